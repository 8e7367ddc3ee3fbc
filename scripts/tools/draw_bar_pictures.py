#!/usr/bin/env python3
"""Draws the debugger's own button pictures (16 x 16, the button face 20 x 20, the program's icon
32 x 32) into
frontend/bitmaps/<command id>.png, in the colours and outline style of the Tango set whose
generic pictures lie beside them. Run it by hand after changing a picture; the build only reads
the PNG files. Needs nothing beyond Python 3."""
import os
import struct
import sys
import zlib

# Tango palette.
BUTTER = ("#fce94f", "#edd400", "#c4a000")
ORANGE = ("#fcaf3e", "#f57900", "#ce5c00")
CHOC = ("#e9b96e", "#c17d11", "#8f5902")
GREEN = ("#8ae234", "#73d216", "#4e9a06")
BLUE = ("#729fcf", "#3465a4", "#204a87")
PLUM = ("#ad7fa8", "#75507b", "#5c3566")
RED = ("#ef2929", "#cc0000", "#a40000")
ALU = ("#eeeeec", "#d3d7cf", "#babdb6", "#888a85", "#555753", "#2e3436")
WHITE = "#ffffff"

# A 3 x 5 font for the few letters and digits the pictures carry.
FONT = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["110", "001", "010", "100", "111"], "3": ["110", "001", "010", "001", "110"],
    "A": ["010", "101", "111", "101", "101"], "R": ["110", "101", "110", "101", "101"],
    "I": ["111", "010", "010", "010", "111"], "O": ["010", "101", "101", "101", "010"],
    "/": ["001", "001", "010", "100", "100"], "x": ["000", "101", "010", "101", "000"],
    "=": ["000", "111", "000", "111", "000"], "F": ["111", "100", "110", "100", "100"],
    ">": ["100", "010", "001", "010", "100"], "_": ["000", "000", "000", "000", "111"],
}


def rgba(colour, alpha=255):
    c = colour.lstrip("#")
    return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), alpha)


class Canvas:
    def __init__(self, w=16, h=16):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def dot(self, x, y, colour, alpha=255):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = rgba(colour, alpha)

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def box(self, x0, y0, x1, y1, outline, inside=None):
        if inside:
            self.fill(x0, y0, x1, y1, inside)
        for x in range(x0, x1 + 1):
            self.dot(x, y0, outline)
            self.dot(x, y1, outline)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, outline)
            self.dot(x1, y, outline)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, inside, outline):
        for y in range(self.h):
            for x in range(self.w):
                d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                if d <= (r - 1) ** 2:
                    self.dot(x, y, inside)
                elif d <= r ** 2:
                    self.dot(x, y, outline)

    def ring(self, cx, cy, r, colour):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if r - 1 <= d <= r:
                    self.dot(x, y, colour)

    def text(self, x, y, s, colour):
        for ch in s:
            for r, row in enumerate(FONT[ch]):
                for c, bit in enumerate(row):
                    if bit == "1":
                        self.dot(x + c, y + r, colour)
            x += 4

    def png(self):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# ---- pieces

def window(c, x0=0, y0=1, x1=15, y1=14, title=BLUE[1]):
    """A window: dark outline, blue title bar, white body."""
    c.box(x0, y0, x1, y1, ALU[5], WHITE)
    c.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title)
    c.dot(x1 - 2, y0 + 1, WHITE)


def code_lines(c, x0, y0, rows, colour=ALU[3]):
    """Indented text lines, one every second row."""
    indents = [0, 2, 2, 4, 2, 0]
    lengths = [7, 6, 5, 4, 6, 5]
    for i in range(rows):
        x = x0 + indents[i % 6]
        c.line(x, y0 + 2 * i, x + lengths[i % 6], y0 + 2 * i, colour)


def arrow_head(c, x, y, direction, colour):
    """A filled arrow head whose tip is (x, y)."""
    for i in range(3):
        for j in range(-i, i + 1):
            if direction == "down":
                c.dot(x + j, y - i, colour)
            elif direction == "up":
                c.dot(x + j, y + i, colour)
            elif direction == "left":
                c.dot(x + i, y + j, colour)
            else:
                c.dot(x - i, y + j, colour)


def page(c):
    c.box(1, 0, 12, 15, ALU[4], WHITE)


# ---- the pictures

def face():
    c = Canvas(20, 20)
    c.fill(0, 0, 19, 19, ALU[1])
    c.line(0, 0, 19, 0, WHITE)
    c.line(0, 0, 0, 19, WHITE)
    c.line(1, 19, 19, 19, ALU[4])
    c.line(19, 1, 19, 19, ALU[4])
    c.line(2, 18, 18, 18, ALU[3])
    c.line(18, 2, 18, 18, ALU[3])
    return c


def trace():  # into the call: the arrow bends down into the indented line
    c = Canvas()
    page(c)
    code_lines(c, 3, 2, 6)
    c.line(14, 2, 14, 8, GREEN[2])
    c.line(13, 2, 13, 8, GREEN[2])
    c.line(9, 9, 13, 9, GREEN[2])
    c.line(9, 10, 14, 10, GREEN[2])
    arrow_head(c, 7, 10, "left", GREEN[2])
    return c


def step():  # over the call: the arrow jumps over a line
    c = Canvas()
    page(c)
    code_lines(c, 3, 2, 6)
    for x, y in [(4, 6), (5, 5), (6, 4), (7, 4), (8, 4), (9, 4), (10, 5), (11, 6), (11, 7), (11, 8)]:
        c.dot(x, y, BLUE[2])
        c.dot(x, y - 1, BLUE[1])
    arrow_head(c, 11, 11, "down", BLUE[2])
    return c


def ret():  # out of the function: the arrow leaves the page upwards to the left
    c = Canvas()
    c.box(5, 3, 15, 15, ALU[4], WHITE)
    code_lines(c, 7, 6, 5)
    c.line(10, 12, 10, 2, ORANGE[2])
    c.line(11, 12, 11, 2, ORANGE[1])
    c.line(3, 1, 10, 1, ORANGE[2])
    c.line(3, 2, 11, 2, ORANGE[1])
    arrow_head(c, 0, 1, "left", ORANGE[2])
    arrow_head(c, 0, 2, "left", ORANGE[2])
    return c


def eye(c, cx, cy, big=True):
    w = 7 if big else 4
    for dx in range(-w, w + 1):
        h = int((1 - (dx / (w + 1)) ** 2) * (4 if big else 3))
        c.dot(cx + dx, cy - h, ALU[5])
        c.dot(cx + dx, cy + h, ALU[5])
        for y in range(cy - h + 1, cy + h):
            c.dot(cx + dx, y, WHITE)
    c.disc(cx + 0.5, cy + 0.5, 3 if big else 2, BLUE[0], BLUE[2])
    c.dot(cx, cy, ALU[5])


def watch():
    c = Canvas()
    eye(c, 8, 7)
    c.text(1, 11, "x=", GREEN[2])
    c.line(9, 13, 14, 13, GREEN[2])
    return c


def ins_glass():
    c = Canvas()
    # A structure's fields, and the glass over them.
    c.box(0, 0, 10, 11, ALU[4], WHITE)
    for y in (2, 5, 8):
        c.line(2, y, 4, y, CHOC[2])
        c.line(6, y, 8, y, BLUE[1])
    c.ring(8.5, 8.5, 4.5, ALU[5])
    c.disc(8.5, 8.5, 3.5, "#dbe7f3", "#dbe7f3")
    c.line(11, 11, 14, 14, CHOC[2])
    c.line(12, 11, 15, 14, CHOC[1])
    return c


def layout(n):
    c = Canvas()
    window(c, 0, 0, 15, 15)
    c.fill(2, 4, 7, 13, BLUE[0])
    c.fill(9, 4, 13, 8, GREEN[0])
    c.fill(9, 10, 13, 13, BUTTER[0])
    c.box(2, 4, 7, 13, BLUE[2])
    c.text(4, 6, str(n), WHITE)
    return c


def cascade():
    c = Canvas()
    for i in range(3):
        o = 4 * i
        window(c, o, o, o + 8, o + 7)
    return c


def tile():
    c = Canvas()
    for x, y in [(0, 0), (8, 0), (0, 8), (8, 8)]:
        window(c, x, y, x + 7, y + 7)
    return c


def source_asm():
    c = Canvas()
    c.box(0, 0, 8, 12, ALU[4], WHITE)
    code_lines(c, 2, 2, 5, BLUE[1])
    c.box(7, 3, 15, 15, ALU[4], BUTTER[0])
    c.text(8, 5, "0F", ALU[5])
    c.line(8, 12, 14, 12, ALU[3])
    return c


def bar_position():
    c = Canvas()
    window(c, 0, 0, 15, 15)
    c.fill(1, 3, 14, 4, ALU[2])  # the bar at the top
    c.fill(1, 5, 2, 14, ALU[2])  # and at the left
    for x in (2, 5, 8, 11):
        c.dot(x, 3, ALU[4])
    # Arrow from the top bar round to the left bar.
    c.line(11, 7, 11, 11, ORANGE[2])
    c.line(6, 11, 11, 11, ORANGE[2])
    arrow_head(c, 4, 11, "left", ORANGE[2])
    return c


def window_bar_position():
    """The window bar's counterpart of bar_position: a bar of small windows, moved the other way."""
    c = Canvas()
    window(c, 0, 0, 15, 15)
    c.fill(1, 3, 14, 5, ALU[1])  # the bar at the top
    c.fill(1, 6, 3, 14, ALU[1])  # and at the left
    for x in (2, 6, 10):  # its buttons: small windows
        c.box(x, 3, x + 2, 5, BLUE[2], WHITE)
        c.line(x, 3, x + 2, 3, BLUE[1])
    # Arrow from the left bar round to the top bar.
    c.line(6, 12, 11, 12, GREEN[2])
    c.line(11, 9, 11, 12, GREEN[2])
    arrow_head(c, 11, 7, "up", GREEN[2])
    return c


def win(glyph):
    c = Canvas()
    window(c)
    glyph(c)
    return c


def g_watch(c):
    eye(c, 8, 9, big=False)


def g_memory(c):
    for y in (6, 8, 10, 12):
        for x in (2, 6, 10):
            c.line(x, y, x + 2, y, BLUE[2] if x == 2 else ALU[4])


def g_register(c):
    c.text(2, 6, "R", RED[2])
    for y in (6, 8, 10):
        c.line(7, y, 13, y, ALU[4])


def g_stack(c):
    for i, col in enumerate((ORANGE, ORANGE, CHOC)):
        y = 5 + 3 * i
        c.box(3, y, 12, y + 2, col[2], col[0])


def g_local(c):
    c.text(2, 6, "x=", GREEN[2])
    c.line(10, 10, 13, 10, ALU[4])


def g_backtrace(c):
    for i in range(3):
        y = 6 + 3 * i
        c.fill(2 + 2 * i, y, 6 + 2 * i, y + 1, PLUM[1])
    c.line(12, 12, 12, 6, PLUM[2])
    arrow_head(c, 12, 5, "up", PLUM[2])


def g_break(c):
    c.disc(8, 9, 4, RED[0], RED[2])
    c.dot(7, 8, WHITE)


def g_memo(c):
    c.fill(2, 5, 13, 13, BUTTER[0])
    for y in (7, 9, 11):
        c.line(3, y, 12, y, BUTTER[2])


def g_history(c):
    c.disc(8, 9, 4.5, WHITE, ALU[5])
    c.line(8, 9, 8, 6, ALU[5])
    c.line(8, 9, 10, 9, RED[1])


def g_io(c):
    c.text(2, 6, "I/O", BLUE[2])
    c.line(2, 12, 13, 12, CHOC[1])


def g_command(c):
    c.fill(1, 4, 14, 13, ALU[5])
    c.text(2, 6, ">_", GREEN[0])


def g_code(c):
    code_lines(c, 4, 5, 4)
    arrow_head(c, 3, 7, "right", BUTTER[2])
    c.dot(1, 7, BUTTER[2])
    c.dot(2, 7, BUTTER[2])


def g_code1(c):
    code_lines(c, 2, 5, 4)
    c.fill(10, 7, 14, 13, BLUE[0])
    c.text(11, 8, "1", BLUE[2])


def program_icon():  # the program (icon 100, 32 x 32): a chip of the board under the glass
    c = Canvas(32, 32)
    for y in range(6, 27, 4):
        c.fill(2, y, 6, y + 1, ALU[3])
        c.fill(25, y, 29, y + 1, ALU[3])
    c.box(7, 3, 24, 28, ALU[5], ALU[4])
    c.line(8, 4, 23, 4, ALU[3])
    c.disc(10.5, 6.5, 1.5, ALU[3], ALU[3])
    c.disc(15.5, 14.5, 8.5, ALU[5], ALU[5])
    c.disc(15.5, 14.5, 7.5, "#dbe7f3", "#dbe7f3")
    for x, y in [(10, 16), (11, 16), (12, 16), (12, 15), (12, 14), (12, 13), (12, 12), (13, 12), (14, 12),
                 (14, 13), (14, 14), (14, 15), (14, 16), (15, 16), (16, 16), (16, 15), (16, 14), (16, 13),
                 (16, 12), (17, 12), (18, 12), (18, 13), (18, 14), (18, 15), (18, 16), (19, 16), (20, 16)]:
        c.dot(x, y, GREEN[2])
        c.dot(x, y + 1, GREEN[1])
    for i in range(6):
        c.line(21 + i, 21 + i - 1, 22 + i, 21 + i - 1, CHOC[2])
        c.line(21 + i, 21 + i, 23 + i, 21 + i, CHOC[1])
        c.line(22 + i, 21 + i + 1, 23 + i, 21 + i + 1, CHOC[2])
    return c


PICTURES = {
    12: face, 100: program_icon, 413: trace, 414: step, 415: ret, 422: watch, 423: ins_glass,
    424: lambda: layout(1), 425: lambda: layout(2), 426: lambda: layout(3),
    24361: cascade, 24362: tile, 445: source_asm, 420: bar_position, 421: window_bar_position,
    531: lambda: win(g_watch), 532: lambda: win(g_memory), 533: lambda: win(g_register),
    534: lambda: win(g_stack), 535: lambda: win(g_local), 536: lambda: win(g_backtrace),
    537: lambda: win(g_break), 538: lambda: win(g_memo), 539: lambda: win(g_history),
    541: lambda: win(g_io), 542: lambda: win(g_command), 543: lambda: win(g_code),
    544: lambda: win(g_code1),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "frontend", "bitmaps")
    for n, draw in PICTURES.items():
        with open(os.path.join(out, f"{n}.png"), "wb") as f:
            f.write(draw().png())


if __name__ == "__main__":
    main()
