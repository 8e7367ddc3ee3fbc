#pragma once
// C expressions over the globals of eval_fixture.c, with the values gdb's p/x prints for them
// on the built file (checked against gdb by the evaluator tests when gdb is installed).
#include <cstdint>

namespace evaltest {

struct GdbCase {
  const char* expression;
  uint32_t value;  // as gdb's p/x prints it: in the width of the result's type
};
inline const GdbCase kGdbTable[] = {
    {"counter", 0x7},
    {"counter * 3 + 1", 0x16},
    {"big > 1", 0x1},
    {"-1 < total", 0x0},
    {"neg", 0xfffe},
    {"neg < 0", 0x1},
    {"small", 0xc8},
    {"small + 1", 0xc9},
    {"letter", 0x41},
    {"table[2]", 0x1e},
    {"grid[1][2]", 0x6},
    {"origin.x", 0xffff},
    {"origin.y", 0x9},
    {"fl.a", 0x5},
    {"fl.b", 0x11},
    {"fl.c", 0x9},
    {"fl.d", 0x7f},
    {"hue", 0x6},
    {"hue == 6", 0x1},
    {"head->next->value", 0x2},
    {"head->pts[1].y", 0xa},
    {"first.next->pts[0].x", 0x3},
    {"*cursor", 0x14},
    {"cursor[1]", 0x1e},
    {"*(cursor + 2)", 0x28},
    {"cursor - table", 0x1},
    {"&table[2]", 0x20018},
    {"&grid[1]", 0x2002c},
    {"head->next", 0x20048},
    {"sizeof(struct point)", 0x8},
    {"sizeof(struct node)", 0x18},
    {"sizeof(grid)", 0x18},
    {"sizeof(fl)", 0x4},
    {"sizeof table[0]", 0x4},
    {"(char)counter", 0x7},
    {"(unsigned char)big", 0x1},
    {"(short)big", 0x1},
    {"counter ? table[0] : table[1]", 0xa},
    {"table[3] / 7", 0x5},
    {"-7 / 2", 0xfffffffd},
    {"grid[1][0] << 4", 0x40},
    {"((struct point *)&origin)->y", 0x9},
    {"head->next->next == 0", 0x1},
    {"!counter", 0x0},
    {"&((struct node *)0)->pts", 0x8},
    {"&((struct flags *)0)->d", 0x2},
    {"&((struct node *)0)->pts[1].y", 0x14},
    {"(neg & 0xff) | 0x100", 0x1fe},
    {"big >> 4", 0x8000000},
    {"counter % 4 - 5", 0xfffffffe},
    {"minus", 0xffff},
    {"newline", 0xa},
    {"text", 0x2000},
    {"*text", 0x61},
    {"text[1]", 0x62},
    {"name[1]", 0x79},
    {"&name", 0x20094},
    {"&origin", 0x20038},
    {"&fl", 0x20040},
    {"head", 0x20060},
    {"cursor", 0x20014},
};

}  // namespace evaltest
