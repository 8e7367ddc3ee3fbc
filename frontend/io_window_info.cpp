// The I/O window's detail pane: the cell grid, the three layouts it builds (register, group,
// text layout item), the reader's error, painting only what changed, and scrolling.
#include "frontend/io_window_info.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "frontend/io_window.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "iodef/io_register.h"
#include "iodef/iodef_interface.h"

namespace frontend {

using namespace ui;
using iodef::IoView;

namespace {

constexpr int kCells = kIoGridSize * kIoGridSize;
constexpr uint8_t kForgotten = 0xFF;  // an attribute no cell has: the cell is painted again
constexpr int kScrollBarV = 1, kScrollBarH = 2;
constexpr int kBeyondWindow = 4;  // cells painted past the window's edge

// The cells taken by the character that starts at column c of a grid row: 2 for a lead byte
// (except in the last column), else 1.
int CharacterWidth(const char* row, int c) {
  // The last column counts as one cell even for a lead byte, so callers may read the cell at c + 1
  // whenever the result is 2.
  return host::IsLeadByte(static_cast<unsigned char>(row[c])) && c + 1 < kIoGridSize ? 2 : 1;
}

// Sizes other than 1 and 2 are displayed as 4 bytes, in step with BitCount, which gives 32 bits
// for them.
int DisplaySize(uint16_t size) { return size == 1 || size == 2 ? size : 4; }

}  // namespace

// "H:4-7" gives radix 16, offset 4 and a 4-bit mask 0xF. Text that stops matching part-way keeps
// the defaults for what was not yet parsed: "D" alone is radix 10 with offset 0 and a full mask,
// and an unknown first letter leaves the whole default format.
IoInputFormat ParseGetFormat(const char* text) {
  IoInputFormat f;
  if (!text || !*text) return f;
  if (text[0] == 'H' || text[0] == 'h') f.radix = 16;
  else if (text[0] == 'D' || text[0] == 'd') f.radix = 10;
  else return f;
  const char* p = text + 1;
  if (*p != ':') return f;
  ++p;
  int start = 0, end = -1;
  if (*p < '0' || *p > '9') return f;
  while (*p >= '0' && *p <= '9' && start < 1000) start = start * 10 + (*p++ - '0');
  if (*p != '-') return f;
  ++p;
  if (*p < '0' || *p > '9') return f;
  end = 0;
  while (*p >= '0' && *p <= '9' && end < 1000) end = end * 10 + (*p++ - '0');
  // A reversed range or an end above bit 31 is ignored and leaves offset and mask at their
  // defaults. The range 0-31 is 32 bits wide and needs its own branch, because shifting a 32-bit
  // value by 32 is undefined.
  if (end >= start && end < 32) {
    f.offset = start;
    const int width = end - start + 1;
    f.mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
  }
  return f;
}

const TResponseEntry TIOInfo::kResponses[] = {
    OnMessage<WM_SIZE, &TIOInfo::EvSize>(),
    OnMessage<WM_CHAR, &TIOInfo::EvChar>(),
    OnMessage<WM_KEYDOWN, &TIOInfo::EvKeyDown>(),
    OnMessage<WM_KEYUP, &TIOInfo::EvKeyUp>(),
    OnMessage<WM_LBUTTONDOWN, &TIOInfo::EvLButtonDown>(),
    OnMessage<WM_LBUTTONUP, &TIOInfo::EvLButtonUp>(),
    OnMessage<WM_LBUTTONDBLCLK, &TIOInfo::EvLButtonDblClk>(),
    OnMessage<WM_RBUTTONDOWN, &TIOInfo::EvRButtonDown>(),
    OnMessage<WM_ERASEBKGND, &TIOInfo::EvEraseBkgnd>(),
    OnMessage<WM_VSCROLL, &TIOInfo::EvVScroll>(),
    OnMessage<WM_HSCROLL, &TIOInfo::EvHScroll>(),
};

bool TIOInfo::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

TIOInfo::TIOInfo(TIOWindow& window) : TWindow(&window), window_(window) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  text_.assign(kCells, ' ');
  // The previous text starts as zero bytes while the current text is blanks, so the two differ in
  // every cell and the first Flush paints all it covers.
  prevText_.assign(kCells, 0);
  attr_.assign(kCells, 0);
  prevAttr_.assign(kCells, 0);
  vbar_ = new TScrollBar(this, kScrollBarV, 0, 0, 0, 0, true);
  hbar_ = new TScrollBar(this, kScrollBarH, 0, 0, 0, 0, false);
  if (const TFont* f = window.Font()) {
    LOGFONT lf;
    if (f->GetObject(lf)) SetFont(lf);
  }
}

TIOInfo::~TIOInfo() = default;

void TIOInfo::GetWindowClass(TWindowClass& wc) {
  TWindow::GetWindowClass(wc);
  wc.style |= CS_DBLCLKS;
}

void TIOInfo::SetColors(TColor text, TColor background) {
  textColor_ = text;
  bkColor_ = background;
  if (IsWindow()) Invalidate(false);
}

void TIOInfo::SetFont(const LOGFONT& lf) {
  LOGFONT fixed = lf;
  // Characters are placed at column times cell width, so the grid asks for a fixed-pitch font
  // whatever the window's own font is.
  fixed.lfPitchAndFamily = static_cast<uint8_t>(fixed.lfPitchAndFamily | FIXED_PITCH);
  font_ = std::make_unique<TFont>(fixed);
  cellWidth_ = std::max(1, font_->GetAveWidth());
  // A quarter of the font height is added below each line: a height of 16 gives a gap of 4 and
  // lines of 20 pixels. PaintRun fills that gap separately.
  lineGap_ = font_->GetHeight() / 4;
  lineHeight_ = std::max(1, font_->GetHeight() + lineGap_);
  if (IsWindow()) Invalidate(false);
}

void TIOInfo::ResetView() {
  // MoveTo and Write only ever enlarge these extents, so without this reset a small item would
  // keep the scroll ranges of a larger one shown before it.
  contentWidth_ = contentHeight_ = 1;
  changedMark_ = 0;
  ScrollTo(0, 0);
}

void TIOInfo::ClearFrames() {
  std::fill(text_.begin(), text_.end(), ' ');
  std::fill(attr_.begin(), attr_.end(), 0);
  // Neither value matches a cell of the cleared frame, so the next Flush repaints everything in
  // view, whatever was on the screen.
  std::fill(prevText_.begin(), prevText_.end(), 0);
  std::fill(prevAttr_.begin(), prevAttr_.end(), kForgotten);
}

std::string TIOInfo::RowText(int row) const {
  if (row < 0 || row >= kIoGridSize) return {};
  std::string s(&text_[static_cast<size_t>(row) * kIoGridSize], kIoGridSize);
  // For a blank row the search returns npos, and adding 1 wraps to 0, so the whole string is
  // erased and the result is empty.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

uint8_t TIOInfo::CellAttr(int column, int row) const {
  if (column < 0 || row < 0 || column >= kIoGridSize || row >= kIoGridSize) return 0;
  return attr_[static_cast<size_t>(row) * kIoGridSize + static_cast<size_t>(column)];
}

// ---- cells

void TIOInfo::MoveTo(int column, int row) {
  col_ = column;
  row_ = row;
  // Merely moving to a row counts it as content, even if nothing is written there. While a copy is
  // being built the height stays frozen, since Write uses it as the copy's row limit.
  if (!copyBuffer_ && row >= 0 && row < kIoGridSize) contentHeight_ = std::max(contentHeight_, row + 1);
}

void TIOInfo::Write(const char* text, int length) {
  if (!text) return;
  const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
  // The column advances even for characters outside the grid, so text starting left of column 0 or
  // running past the edge is clipped without shifting the part that fits.
  for (size_t i = 0; i < n; ++i, ++col_) {
    if (row_ < 0 || row_ >= kIoGridSize || col_ < 0 || col_ >= kIoGridSize) continue;
    if (copyBuffer_) {
      // The copy is one flat string of copyStride_ characters per row. Text is kept out of the
      // last two columns of each row and out of rows beyond the content height.
      if (col_ < copyStride_ - 2 && row_ < contentHeight_)
        (*copyBuffer_)[static_cast<size_t>(row_) * static_cast<size_t>(copyStride_) + static_cast<size_t>(col_)] = text[i];
      continue;
    }
    const size_t at = static_cast<size_t>(row_) * kIoGridSize + static_cast<size_t>(col_);
    text_[at] = text[i];
    attr_[at] = curAttr_;
  }
  if (!copyBuffer_) contentWidth_ = std::max(contentWidth_, std::min(col_, kIoGridSize));
}

void TIOInfo::WriteAt(int column, int row, const char* text, uint8_t attr) {
  MoveTo(column, row);
  curAttr_ = attr;
  Write(text);
  // Going back to the normal attribute lets a bare Write after this one, such as the padding
  // behind the data value, come out plain.
  curAttr_ = kCellNormal;
}

void TIOInfo::ClearCells() {
  // A copy build runs through BuildContent too, and must leave the pane's own cells as they are.
  if (copyBuffer_) return;
  std::fill(text_.begin(), text_.end(), ' ');
  std::fill(attr_.begin(), attr_.end(), 0);
}

// ---- the three layouts

void TIOInfo::BuildContent() {
  // Each build starts from blank cells, so the layouts write only what they show and leftovers of
  // the previous item vanish. Group mode is tested first because the register flags say nothing
  // about it.
  ClearCells();
  if (IoWin.IoDetailMode == kIoDetailGroup)
    BuildGroup();
  else if (IoView.IoCurrentRegister.flags & iodef::kNodeLayout)
    BuildLayout();
  else
    BuildRegister();
}

int TIOInfo::BitCount() const {
  const uint16_t size = IoView.IoCurrentRegister.size;
  return size == 1 ? 8 : size == 2 ? 16 : 32;
}

void TIOInfo::BuildRegister() {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  // Names start at column 2 and values at column k + 20. With k = 0 a name has columns 2 to 16
  // before the separator at 17; a larger k moves the separator and all value texts right together.
  const int k = reg.nameExcess;
  const bool stale = (reg.flags & iodef::kNodeStale) != 0;
  const int size = DisplaySize(reg.size);
  char s[iodef::kIoDefStringSize * 2 + 8];
  char name[iodef::kIoDefStringSize], title[iodef::kIoDefStringSize];
  iodef::IoDefString(reg.title, title, sizeof title);
  iodef::IoDefString(reg.name, name, sizeof name);
  std::snprintf(s, sizeof s, " %s (%s)", title, name);
  WriteAt(0, 0, s);
  WriteAt(1, 1, "Address :");
  if (reg.flags & iodef::kNodeTwoAddresses)
    std::snprintf(s, sizeof s, "%08lX (%08lX)", static_cast<unsigned long>(reg.address1), static_cast<unsigned long>(reg.address2));
  else
    std::snprintf(s, sizeof s, "%08lX", static_cast<unsigned long>(reg.address1));
  WriteAt(11, 1, s);
  WriteAt(1, 2, "Data    :");
  if (stale) {
    std::string q(static_cast<size_t>(2 * size), '?');
    WriteAt(11, 2, q.c_str());
  } else {
    // The 4-byte case avoids a shift by 32. For size 2 the mask is 0xFFFF and the value is printed
    // with 4 hex digits, matching the number of question marks a stale value gets.
    const uint32_t mask = size == 4 ? 0xFFFFFFFFu : ((1u << (8 * size)) - 1u);
    std::snprintf(s, sizeof s, "%0*lX", 2 * size, static_cast<unsigned long>(reg.value & mask));
    WriteAt(11, 2, s, changedMark_ ? kCellHighlight : kCellNormal);
  }
  // This continues right behind the digits and fills the value to 8 columns: 2 digits plus 6
  // blanks, or 4 plus 4.
  Write(size == 1 ? "      " : size == 2 ? "    " : "");
  WriteAt(22, 2, "WR", wrState_ ? kCellPressed : kCellHighlight);
  WriteAt(26, 2, "RD", rdState_ ? kCellPressed : kCellHighlight);
  WriteAt(31, 2, "Bit :");
  const int bits = BitCount();
  const iodef::IoField* selected = reg.fieldCount ? iodef::IoDefField(reg.selectedField) : nullptr;
  const uint32_t selectedMask = selected ? selected->mask : 0;
  for (int i = 0; i < bits; ++i) {
    const int bit = bits - 1 - i;
    // The highest bit comes first, and i / 4 leaves a blank column after each group of four. In a
    // 32-bit register bit 31 is at column 37, bit 27 at 42 and bit 0 at 75.
    const int column = 37 + i + i / 4;
    const uint32_t b = 1u << bit;
    WriteAt(column, 0, (reg.valid1 & b) ? "R" : "-");
    WriteAt(column, 1, (reg.valid2 & b) ? "W" : "-");
    WriteAt(column, 2, stale ? "?" : (reg.value & b) ? "1" : "0", (selectedMask & b) ? kCellHighlight : kCellNormal);
  }
  const std::string rfu = host::Utf8ToCp932("RFU/設定禁止");
  for (uint16_t i = 0; i < reg.fieldCount; ++i) {
    iodef::IoField* fp = iodef::IoDefField(i);
    if (!fp) break;
    // The copy f is for reading; the index of the current value name is stored through fp, so that
    // it outlasts this build.
    const iodef::IoField f = *fp;
    const bool isSelected = i == reg.selectedField;
    if (f.helpPosition) WriteAt(0, f.row, "*");
    iodef::IoDefString(f.name, name, sizeof name);
    WriteAt(2, f.row, name, isSelected && IoWin.IoDetailActive ? kCellHighlight : kCellNormal);
    WriteAt(k + 17, f.row, " : ");
    if (f.titles) {
      char block[iodef::kIoDefStringSize];
      iodef::IoDefString(f.titles, block, sizeof block);
      int row = f.titleRow;
      // The block is a run of length-prefixed lines ended by a zero length: the bytes 3 "ABC" 2
      // "DE" 0 put ABC on titleRow and DE on the row below. A length reaching past the buffer ends
      // the loop before it is read.
      for (size_t at = 0; at < sizeof block && block[at]; ++row) {
        const size_t len = static_cast<unsigned char>(block[at]);
        if (at + 1 + len > sizeof block) break;
        MoveTo(k + 20, row);
        Write(block + at + 1, static_cast<int>(len));
        at += 1 + len;
      }
    }
    if (stale) {
      WriteAt(k + 20, f.row, "???");
      continue;
    }
    const uint32_t v = ExtractFieldBits(f.mask);
    if (f.kind == iodef::kFieldFlagS) {
      for (uint32_t n = f.firstValue; n < f.endValue; ++n) {
        iodef::IoValueName* vn = iodef::IoDefValueName(n);
        if (!vn) break;
        const bool current = vn->value == v;
        if (current) fp->firstValue2 = static_cast<uint16_t>(n);
        char text[iodef::kIoDefStringSize];
        iodef::IoDefString(vn->text, text, sizeof text);
        // Plain text cannot carry the highlight, so in a copy the current name is marked by an
        // underscore in the column just before it.
        if (copyBuffer_) WriteAt(k + 19 + vn->column, vn->row, current ? "_" : " ");
        WriteAt(k + 20 + vn->column, vn->row, text, current ? kCellHighlight : kCellNormal);
      }
    } else if (f.kind == iodef::kFieldFlag) {
      // Here only the name matching the value is shown, and the first match wins. Without a match
      // firstValue2 keeps its earlier index and the RFU text is shown.
      bool found = false;
      for (uint32_t n = f.firstValue; n < f.endValue && !found; ++n) {
        iodef::IoValueName* vn = iodef::IoDefValueName(n);
        if (!vn) break;
        if (vn->value != v) continue;
        found = true;
        fp->firstValue2 = static_cast<uint16_t>(n);
        char text[iodef::kIoDefStringSize];
        iodef::IoDefString(vn->text, text, sizeof text);
        WriteAt(k + 20, f.row, text);
      }
      if (!found) WriteAt(k + 20, f.row, rfu.c_str());
    } else if (f.kind == iodef::kFieldValue) {
      char format[iodef::kIoDefStringSize], text[64];
      iodef::IoDefString(f.putFormat, format, sizeof format);
      // A field without an output format is printed in plain hexadecimal; the doubled percent sign
      // leaves "%lX" in the buffer, so 26 shows as 1A.
      if (!format[0]) std::snprintf(format, sizeof format, "%%lX");
      std::snprintf(text, sizeof text, format, static_cast<unsigned long>(v));
      WriteAt(k + 20, f.row, text);
    }
  }
  // The rule under the bits spans the content without widening it.
  const int width = copyBuffer_ ? copyStride_ - 2 : contentWidth_;
  const int saved = contentWidth_;
  // The rule is drawn after the fields because their texts settle the content width. In a copy the
  // width comes from the row stride instead, less its two reserved columns.
  std::string rule(static_cast<size_t>(std::max(0, std::min(width, kIoGridSize))), '-');
  WriteAt(0, 3, rule.c_str());
  contentWidth_ = saved;
}

void TIOInfo::BuildGroup() {
  char label[kRowTextSize];
  const uint16_t group = IoWin.IoCurrentNodeId;
  iodef::FormatIoNodeLabel(group, label, sizeof label, 2);
  WriteAt(1, 0, label);
  uint16_t count = 0;
  // Zero stays in place if the cursor matches no item, so a node from an earlier build is not
  // kept. The item number doubles as its grid row, with the group's own label on row 0.
  IoWin.IoGroupCursorNode = 0;
  for (uint16_t id = iodef::IoNodeChild(group); id != 0 && count < kIoGridSize; id = iodef::IoNodeNext(id, 1)) {
    ++count;
    iodef::FormatIoNodeLabel(id, label, sizeof label, 1);
    const bool cursor = count == IoWin.IoGroupCursor;
    if (cursor) IoWin.IoGroupCursorNode = id;
    WriteAt(3, count, label, cursor && IoWin.IoDetailActive ? kCellHighlight : kCellNormal);
  }
  IoWin.IoGroupItemCount = count;
}

void TIOInfo::BuildLayout() {
  const iodef::IoNode& reg = IoView.IoCurrentRegister;
  char text[iodef::kIoDefStringSize];
  for (uint16_t i = 0; i < reg.fieldCount; ++i) {
    iodef::IoField* fp = iodef::IoDefField(i);
    if (!fp) break;
    const iodef::IoField f = *fp;
    if (f.kind == iodef::kFieldText) {
      iodef::IoDefString(f.name, text, sizeof text);
      WriteAt(f.column, f.row, text);
    } else if (f.kind == iodef::kFieldStr || f.kind == iodef::kFieldStrd) {
      iodef::IoDefGetString(0, text, sizeof text);
      std::string shown(text);
      // Padding to the field's length makes the highlight cover the entire field, even when the
      // string is short or empty; a longer string is cut so it cannot run into its neighbours.
      shown.resize(f.length, ' ');
      const bool highlight = i == reg.selectedField && IoWin.IoDetailActive;
      WriteAt(f.column, f.row, shown.c_str(), highlight ? kCellHighlight : kCellNormal);
    }
  }
}

// ---- drawing

int TIOInfo::VisibleColumns() const {
  TRect c = GetClientRect();
  int w = c.Width() - (vbar_ && vbar_->IsWindowVisible() ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  // Only whole cells count: 383 usable pixels with cells of 8 give 47 columns. The minimum of 1
  // keeps page steps and scroll sums meaningful in a tiny pane.
  return std::max(1, w / cellWidth_);
}

int TIOInfo::VisibleRows() const {
  TRect c = GetClientRect();
  int h = c.Height() - (hbar_ && hbar_->IsWindowVisible() ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  return std::max(1, h / lineHeight_);
}

void TIOInfo::Update(bool full) {
  // A redraw requested while Draw is already running is dropped, not nested, since both would work
  // on the same frames and cursor fields.
  if (drawing_ || !IsWindow()) return;
  TClientDC dc(*this);
  drawing_ = true;
  Draw(full, dc);
  drawing_ = false;
}

void TIOInfo::Paint(TDC& dc, bool, TRect&) {
  if (drawing_) return;
  drawing_ = true;
  // The system may have lost any of the pane's pixels, so comparing with the previous frame would
  // wrongly skip cells; a paint message therefore redraws in full.
  Draw(true, dc);
  drawing_ = false;
}

void TIOInfo::Draw(bool full, TDC& dc) {
  uint16_t value = 0, line = 0;
  const uint16_t error = iodef::IoDefGetError(&value, &line);
  // An error replaces the content and is drawn straight on the window, outside the grid. Both
  // frames are then forgotten, so the first build after the error paints over the message.
  if (error) {
    dc.FillRect(GetClientRect(), TBrush(bkColor_));
    std::string s;
    char part[300];
    if (line) {
      std::snprintf(part, sizeof part, "%s:%d: ", iodef::IoDefFileName(), line);
      s += part;
    }
    if (value) {
      std::snprintf(part, sizeof part, "'%c' ", static_cast<char>(value));
      s += part;
    }
    s += iodef::IoDefErrorText(error);
    if (font_) dc.SelectObject(*font_);
    dc.SetTextColor(textColor_);
    dc.SetBkColor(bkColor_);
    dc.TextOut(0, 0, s);
    ClearFrames();
    ErrorShown = s;
    RemoveScrollRanges();
    return;
  }
  ErrorShown.clear();
  if (full) std::fill(prevAttr_.begin(), prevAttr_.end(), kForgotten);
  if (IoWin.IoDetailMode == kIoDetailNone) {
    // With nothing selected, blank cells still go through Flush, which erases the cells the last
    // item left behind.
    ClearCells();
    Flush(dc);
    RemoveScrollRanges();
    return;
  }
  // The order matters: the build sets the content extents, from which SetScrollRanges works out
  // how far the pane can scroll.
  BuildContent();
  Flush(dc);
  SetScrollRanges();
}

void TIOInfo::Flush(TDC& dc) {
  if (font_) dc.SelectObject(*font_);
  const int lastRow = std::min(kIoGridSize, originRow_ + VisibleRows() + kBeyondWindow);
  const int lastCol = std::min(kIoGridSize, originCol_ + VisibleColumns() + kBeyondWindow);
  std::array<bool, kIoGridSize> changed{};
  for (int r = originRow_; r < lastRow; ++r) {
    const size_t base = static_cast<size_t>(r) * kIoGridSize;
    const char* now = &text_[base];
    const char* before = &prevText_[base];
    // A cell must be painted when its byte or attribute changed, or when it is the second byte
    // of a double-byte character in one frame and not in the other.
    bool nowTrail = false, beforeTrail = false;
    for (int c = 0; c < kIoGridSize; ++c) {
      const size_t at = base + static_cast<size_t>(c);
      changed[static_cast<size_t>(c)] = now[c] != before[c] || attr_[at] != prevAttr_[at] || nowTrail != beforeTrail;
      nowTrail = !nowTrail && CharacterWidth(now, c) == 2;
      beforeTrail = !beforeTrail && CharacterWidth(before, c) == 2;
    }
    auto characterChanged = [&](int c, int width) {
      return changed[static_cast<size_t>(c)] || (width == 2 && changed[static_cast<size_t>(c) + 1]);
    };
    // The row is read by characters from its first column, so that a run of changed cells
    // starts on the lead byte of a character whose trail byte alone changed.
    int c = 0;
    while (c < lastCol) {
      const int width = CharacterWidth(now, c);
      // Only characters lying wholly left of the view are skipped. A double-byte character cut by
      // the left edge is still drawn, starting at a negative x.
      if (c + width <= originCol_ || !characterChanged(c, width)) {
        c += width;
        continue;
      }
      const uint8_t a = attr_[base + static_cast<size_t>(c)];
      int end = c;
      // The run grows while characters have changed and share one attribute, so PaintRun needs a
      // single colour pair. The character at c has already passed both tests, so the run is never
      // empty and the outer loop moves on.
      while (end < lastCol) {
        const int w = CharacterWidth(now, end);
        if (attr_[base + static_cast<size_t>(end)] != a || !characterChanged(end, w)) break;
        end += w;
      }
      PaintRun(dc, c, r, end - c, a);
      c = end;
    }
    // The whole row is recorded, including columns outside the view that were not painted. That
    // holds up because ScrollTo forgets the attributes when the origin moves and EvSize asks for a
    // full redraw.
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(base), text_.begin() + static_cast<std::ptrdiff_t>(base + kIoGridSize),
              prevText_.begin() + static_cast<std::ptrdiff_t>(base));
    std::copy(attr_.begin() + static_cast<std::ptrdiff_t>(base), attr_.begin() + static_cast<std::ptrdiff_t>(base + kIoGridSize),
              prevAttr_.begin() + static_cast<std::ptrdiff_t>(base));
  }
}

void TIOInfo::PaintRun(TDC& dc, int column, int row, int length, uint8_t attr) {
  TColor fg = textColor_, bg = bkColor_;
  // With black text on white, a highlight is white on black, while pressed complements and swaps
  // the pair and so gives black on white. The WR and RD buttons thus lose their inversion while
  // held.
  if (attr == kCellHighlight) {
    fg = textColor_.Complement();
    bg = bkColor_.Complement();
  } else if (attr == kCellPressed) {
    fg = bkColor_.Complement();
    bg = textColor_.Complement();
  }
  const int x = (column - originCol_) * cellWidth_, y = (row - originRow_) * lineHeight_;
  dc.SetTextColor(fg);
  dc.SetBkColor(bg);
  dc.TextOut(x, y, &text_[static_cast<size_t>(row) * kIoGridSize + static_cast<size_t>(column)], length);
  // Text output covers only the font's height, so the gap below is filled here. It takes the plain
  // background even under highlighted cells: with lines of 20 and a gap of 4, pixels 16 to 19.
  dc.FillRect(TRect(x, y + lineHeight_ - lineGap_, x + length * cellWidth_, y + lineHeight_), TBrush(bkColor_));
}

// ---- scrolling

void TIOInfo::RemoveScrollRanges() {
  hScrollMax_ = vScrollMax_ = 0;
  PlaceScrollBars();
}

void TIOInfo::SetScrollRanges() {
  // The range ends at the origin that shows the last content column at the right edge: 100 columns
  // with 40 visible give 60. Zero means all fits, and PlaceScrollBars then hides the bar.
  hScrollMax_ = std::max(0, contentWidth_ - VisibleColumns());
  vScrollMax_ = std::max(0, contentHeight_ - VisibleRows());
  PlaceScrollBars();
}

void TIOInfo::PlaceScrollBars() {
  if (!vbar_ || !hbar_ || !vbar_->IsWindow() || !hbar_->IsWindow()) return;
  const TRect c = GetClientRect();
  const int s = GetSystemMetrics(SM_CXVSCROLL), t = GetSystemMetrics(SM_CYHSCROLL);
  const bool v = vScrollMax_ > 0, h = hScrollMax_ > 0;
  // When both bars show, each stops short of the corner where they would overlap.
  if (v) vbar_->MoveWindow(c.Width() - s, 0, s, c.Height() - (h ? t : 0));
  if (h) hbar_->MoveWindow(0, c.Height() - t, c.Width() - (v ? s : 0), t);
  vbar_->SetRange(0, vScrollMax_);
  vbar_->SetPosition(originRow_);
  hbar_->SetRange(0, hScrollMax_);
  hbar_->SetPosition(originCol_);
  if (v != vbar_->IsWindowVisible()) vbar_->ShowWindow(v ? SW_SHOW : SW_HIDE);
  if (h != hbar_->IsWindowVisible()) hbar_->ShowWindow(h ? SW_SHOW : SW_HIDE);
}

void TIOInfo::ScrollTo(int column, int row) {
  // The limit is the grid, not the content. Nothing is painted here either: callers that want the
  // new position on screen follow up with Update.
  column = std::clamp(column, 0, kIoGridSize - 1);
  row = std::clamp(row, 0, kIoGridSize - 1);
  const int dx = column - originCol_, dy = row - originRow_;
  // The pixels are not moved: every cell in view is painted again at its new place.
  if (dx || dy) std::fill(prevAttr_.begin(), prevAttr_.end(), kForgotten);
  originCol_ = column;
  originRow_ = row;
  if (vbar_ && vbar_->IsWindow()) vbar_->SetPosition(originRow_);
  if (hbar_ && hbar_->IsWindow()) hbar_->SetPosition(originCol_);
}

void TIOInfo::ScrollIntoView(int column, int row, int width) {
  int c = originCol_, r = originRow_;
  const int cols = VisibleColumns(), rows = VisibleRows();
  // The view moves by the least amount: a span of 10 at column 50 in a 40-column view from 0 moves
  // the origin to 20. A column left of the view becomes the new origin.
  if (column < c) c = column;
  else if (column + width > c + cols) c = std::max(0, column + width - cols);
  if (row < r) r = row;
  else if (row >= r + rows) r = row - rows + 1;
  if (c != originCol_ || r != originRow_) {
    ScrollTo(c, r);
    Update(false);
  }
}

void TIOInfo::ScrollByCell(int dx, int dy) {
  int c = originCol_, r = originRow_;
  if (dx < 0 && c > 0) --c;
  if (dx > 0 && contentWidth_ > c + VisibleColumns()) ++c;
  if (dy < 0 && r > 0) --r;
  if (dy > 0 && contentHeight_ > r + VisibleRows()) ++r;
  if (c != originCol_ || r != originRow_) {
    ScrollTo(c, r);
    Update(false);
  }
}

void TIOInfo::ScrollBy(bool vertical, unsigned code, unsigned thumb) {
  const int max = vertical ? vScrollMax_ : hScrollMax_;
  const int page = vertical ? VisibleRows() : VisibleColumns();
  const int now = vertical ? originRow_ : originCol_;
  int to = now;
  // The horizontal bar uses the same codes, since Windows gives the left and right codes the same
  // values as up and down.
  switch (code) {
    case SB_LINEUP: to = now - 1; break;
    case SB_LINEDOWN: to = now + 1; break;
    case SB_PAGEUP: to = now - page; break;
    case SB_PAGEDOWN: to = now + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: to = static_cast<int>(thumb); break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = max; break;
    default: return;
  }
  // Clamping comes before the comparison, so a page step at either end of the range changes
  // nothing and causes no redraw.
  to = std::clamp(to, 0, max);
  if (to == now) return;
  if (vertical)
    ScrollTo(originCol_, to);
  else
    ScrollTo(to, originRow_);
  Update(false);
}

void TIOInfo::EvVScroll(unsigned code, unsigned thumb, HWND) { ScrollBy(true, code, thumb); }
void TIOInfo::EvHScroll(unsigned code, unsigned thumb, HWND) { ScrollBy(false, code, thumb); }

void TIOInfo::EvSize(unsigned, const TSize&) {
  if (IoWin.IoDetailMode == kIoDetailNone) {
    RemoveScrollRanges();
    return;
  }
  // After growing, the pane may reach past the end of the content, so the origin is pulled back:
  // 60 rows with origin 50 and 30 now visible give 30. Content that fits goes back to 0.
  const int c = std::max(0, std::min(originCol_, contentWidth_ - VisibleColumns()));
  const int r = std::max(0, std::min(originRow_, contentHeight_ - VisibleRows()));
  ScrollTo(c, r);
  Update(true);
}

}  // namespace frontend
