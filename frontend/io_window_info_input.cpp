// The detail pane's input: clicks on bits, buttons, fields and values, the context menu, the
// value-name and command pop-ups, the entry box's text, the keys, and page copy.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "frontend/io_window.h"
#include "frontend/io_window_entry.h"
#include "frontend/io_window_info.h"
#include "frontend/io_window_panes.h"
#include "frontend/sub_window.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "iodef/io_register.h"
#include "iodef/iodef_interface.h"

namespace frontend {

using namespace ui;
using iodef::IoView;
using enum host::IoTextId;

namespace {

// CommandPopup tests for the separator by its whole value before it looks at the grey bit, since
// 0xFFFF has that bit set as well. Text ids must therefore fit in 15 bits and stay below 0x7FFF.
constexpr unsigned kSeparator = 0xFFFF;
constexpr unsigned kGreyed = 0x8000;
// Rows and columns are content cells counted from 0, before scrolling. The mouse handlers add
// originCol_ and originRow_ to a cell before comparing it with these.
constexpr int kValueColumn = 11, kAddressRow = 1, kDataRow = 2, kFirstBitColumn = 37;
constexpr int kWrColumn = 22, kRdColumn = 26;
enum { kButtonNone = 0, kButtonRd = 1, kButtonWr = 2 };

bool Shift() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool Ctrl() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// A size other than 1 or 2, 0 included, is shown as four bytes.
int DisplaySize(uint16_t size) { return size == 1 || size == 2 ? size : 4; }
// Four bytes are handled apart because shifting a 32-bit 1 by 32 is undefined. A size of 2 gives
// 0xFFFF.
uint32_t SizeMask(uint16_t size) { return DisplaySize(size) == 4 ? 0xFFFFFFFFu : ((1u << (8 * DisplaySize(size))) - 1u); }

// The characters of the widest number a value field's entry takes: the field's bits (no more
// than the input format's mask holds) at the format's offset, written in its radix.
int EntryDigits(const IoInputFormat& format, uint32_t fieldMask) {
  // A 3-bit field at offset 4 has ones = 7 and largest = 0x70: two characters in hexadecimal,
  // three ("112") in decimal.
  const int bits = std::min(std::popcount(fieldMask), std::popcount(format.mask));
  const uint64_t ones = bits >= 32 ? 0xFFFFFFFFull : (1ull << bits) - 1u;
  const auto largest = static_cast<unsigned long>((ones << format.offset) & 0xFFFFFFFFull);
  char text[16];
  return std::snprintf(text, sizeof text, format.radix == 10 ? "%lu" : "%lX", largest);
}

// The std::string owns its characters, so the result outlives the local buffer.
std::string Text(uint32_t handle) {
  char s[iodef::kIoDefStringSize];
  return iodef::IoDefString(handle, s, sizeof s);
}

}  // namespace

// ---- field bits

uint32_t TIOInfo::ExtractFieldBits(uint32_t mask) const {
  // Gathers the bits under the mask into a number without gaps, lowest first; the mask need not be
  // contiguous. With mask 0x0D and value 0x09, bits 0, 2 and 3 read 1, 0, 1 and the result is 5.
  const uint32_t value = IoView.IoCurrentRegister.value;
  uint32_t v = 0;
  int out = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) {
      if (value & (1u << bit)) v |= 1u << out;
      ++out;
    }
  return v;
}

// The inverse of ExtractFieldBits: mask 0x0D with v = 5 sets bits 0 and 3 and clears bit 2.
// Register bits outside the mask are kept, and bits of v beyond the mask's bit count are ignored.
// Only the held value changes here; nothing is written out until PressButton does it.
void TIOInfo::DepositFieldBits(uint32_t mask, uint32_t v) {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  uint32_t value = reg.value;
  int in = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) {
      if (v & (1u << in))
        value |= 1u << bit;
      else
        value &= ~(1u << bit);
      ++in;
    }
  // The changed mark needs a real difference, while the stale flag goes even when the same value
  // is put in again.
  if (value != reg.value) changedMark_ = 1;
  reg.value = value;
  reg.flags = static_cast<uint16_t>(reg.flags & ~iodef::kNodeStale);
}

// ---- helpers

void TIOInfo::Rebuild() { Update(false); }

void TIOInfo::RefreshWindow() { window_.UpdateScrollBar(1); }

// Gives null when the register has no fields or the stored selection is out of range, so callers
// must test the result.
const iodef::IoField* TIOInfo::SelectedField() {
  const iodef::IoNode& reg = IoView.IoCurrentRegister;
  if (reg.fieldCount == 0 || reg.selectedField >= reg.fieldCount) return nullptr;
  return iodef::IoDefField(reg.selectedField);
}

// Takes a signed index so that a step to -1 is refused like one past the end. EvKeyDown relies on
// the false result to scroll instead.
bool TIOInfo::SelectField(int index) {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  if (index < 0 || index >= reg.fieldCount) return false;
  reg.selectedField = static_cast<uint16_t>(index);
  // The selection is kept in the tree's node as well as in the current register, so the two agree.
  if (iodef::IoNode* node = iodef::IoDefNode(IoWin.IoCurrentNodeId)) node->selectedField = reg.selectedField;
  return true;
}

// Maps a cell to a bit number, highest bit leftmost, or -1 off the bits. For 8 bits the row is 9
// cells wide: column 37 is bit 7, column 41 is the blank, column 42 is bit 3 and column 45 is bit
// 0.
int TIOInfo::BitAtColumn(int column) const {
  const int bits = BitCount();
  const int offset = column - kFirstBitColumn;
  // One blank follows each group of four except the last, hence the - 1.
  if (offset < 0 || offset >= bits + bits / 4 - 1) return -1;
  if (offset % 5 == 4) return -1;  // the blank before each further group of four
  // Takes off the blanks already passed: offset 5 has one before it, so it is the fifth bit, i =
  // 4.
  const int i = offset - offset / 5;
  return bits - 1 - i;
}

// The first field that starts on the row wins; the column plays no part, so callers check it
// themselves.
int TIOInfo::FieldAtRow(int row, int) const {
  const iodef::IoNode& reg = IoView.IoCurrentRegister;
  for (uint16_t i = 0; i < reg.fieldCount; ++i)
    if (const iodef::IoField* f = iodef::IoDefField(i); f && f->row == row) return i;
  return -1;
}

// ---- entry box

bool TIOInfo::RunEntry(int column, int row, int cells, int limit, const std::string& text) {
  // Callers set entryKind_ and entryFormat_ first, because AcceptInput judges the text by them.
  // After a true result for a number, the value is in entered_.
  IOinputDialog box(*this, column, row, cells, text.c_str(), limit);
  return box.Execute() == IDOK;
}

// False refuses the text and leaves entered_ as it was. A string is stored at once, whereas a
// number is only left in entered_ for the Edit method to apply.
bool TIOInfo::AcceptInput(const char* text) {
  if (entryKind_ == kEntryString) {
    iodef::IoDefSetString(0, text);
    return true;
  }
  uint32_t number = 0;
  if (iodef::IoDefParseNumber(text, &number, entryFormat_.radix) != 0) return false;
  // Worked out in 64 bits so that the shift loses no high mask bits. With mask 7 and offset 4,
  // allowed is 0x70: 0x50 is taken as 5, but 0x55 is refused for its low bits.
  const uint64_t allowed = static_cast<uint64_t>(entryFormat_.mask) << entryFormat_.offset;
  if (static_cast<uint64_t>(number) & ~allowed) return false;
  const uint32_t v = (number >> entryFormat_.offset) & entryFormat_.mask;
  if (entryKind_ == kEntryField) {
    // A number wider than the field would be cut when it is put in: refused.
    const iodef::IoField* f = iodef::IoDefField(static_cast<uint32_t>(entryField_));
    // For a 3-bit field 9 is refused, since 9 >> 3 is 1. The width test comes first because a
    // shift by 32 would be undefined.
    const int width = f ? std::popcount(f->mask) : 32;
    if (width < 32 && (v >> width) != 0) return false;
  }
  entered_ = v;
  return true;
}

// Changes only the address. Callers follow it with IoRefreshRegister, so that the value shown is
// the one at the new address, and then clear changedMark_.
void TIOInfo::EditAddress() {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  entryKind_ = kEntryAddress;
  entryFormat_ = IoInputFormat{};
  char s[16];
  std::snprintf(s, sizeof s, "%08lX", static_cast<unsigned long>(reg.address1));
  if (RunEntry(kValueColumn, kAddressRow, 9, 9, s)) {
    reg.address1 = entered_;
    // The node is changed too, so that the tree's definition and the current register hold the
    // same address.
    if (iodef::IoNode* node = iodef::IoDefNode(IoWin.IoCurrentNodeId)) node->address1 = entered_;
  }
}

// Edits the whole register, ignoring field limits; the mask keeps the entry to the register's own
// size.
void TIOInfo::EditValue() {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  entryKind_ = kEntryValue;
  entryFormat_ = IoInputFormat{};
  entryFormat_.mask = SizeMask(reg.size);
  const int size = DisplaySize(reg.size);
  char s[16];
  std::snprintf(s, sizeof s, "%0*lX", 2 * size, static_cast<unsigned long>(reg.value & entryFormat_.mask));
  // The box has one cell more than the digits: a size of 2 shows four digits in five cells.
  if (!RunEntry(kValueColumn, kDataRow, 2 * size + 1, 2 * size + 1, s)) return;
  const uint32_t v = entered_ & entryFormat_.mask;
  if (v != (reg.value & entryFormat_.mask)) changedMark_ = 1;
  reg.value = v;
  reg.flags = static_cast<uint16_t>(reg.flags & ~iodef::kNodeStale);
}

void TIOInfo::EditField(int index) {
  const iodef::IoField* fp = iodef::IoDefField(static_cast<uint32_t>(index));
  if (!fp || fp->kind != iodef::kFieldValue) return;
  // Works on a copy, so nothing below depends on the table entry staying put while the box is up.
  const iodef::IoField f = *fp;
  const int k = IoView.IoCurrentRegister.nameExcess;
  char format[iodef::kIoDefStringSize], text[64];
  // The definition's format is used as it stands with one unsigned long, so it must convert just
  // that. Without one the value is shown in hexadecimal.
  iodef::IoDefString(f.putFormat, format, sizeof format);
  if (!format[0]) std::snprintf(format, sizeof format, "%%lX");
  std::snprintf(text, sizeof text, format, static_cast<unsigned long>(ExtractFieldBits(f.mask)));
  const int len = static_cast<int>(std::strlen(text));
  entryKind_ = kEntryField;
  entryField_ = index;
  entryFormat_ = ParseGetFormat(Text(f.getFormat).c_str());
  // The box takes the widest value the field can hold, however short the value shown.
  const int cells = std::max(len, EntryDigits(entryFormat_, f.mask)) + 1;
  // Scrolls first, because the box is placed by content cell and that cell has to be in view.
  ScrollIntoView(k + 20, f.row, cells);
  // AcceptInput has already taken off the format's offset, so entered_ is in the gapless form
  // DepositFieldBits expects.
  if (RunEntry(k + 20, f.row, cells, cells, text)) DepositFieldBits(f.mask, entered_);
}

// The result of RunEntry is not needed, as AcceptInput stores the string itself.
void TIOInfo::EditString(int index) {
  const iodef::IoField* fp = iodef::IoDefField(static_cast<uint32_t>(index));
  if (!fp) return;
  const iodef::IoField f = *fp;
  char text[iodef::kIoDefStringSize];
  iodef::IoDefGetString(0, text, sizeof text);
  entryKind_ = kEntryString;
  entryField_ = index;
  ScrollIntoView(f.column, f.row, f.length + 1);
  // The text may be longer than the box: a length of 10 gives 11 cells and a limit of 21.
  RunEntry(f.column, f.row, f.length + 1, 2 * f.length + 1, text);
}

// ---- pop-ups

int TIOInfo::CommandPopup(TPoint at, const std::vector<unsigned>& ids) {
  // Returns the 1-based number of the chosen command, so callers compare with positions in their
  // own list, not with text ids. Separators take no number but greyed commands do, which keeps the
  // numbers the same whatever is greyed.
  TPopupMenu menu;
  unsigned number = 0;
  for (unsigned id : ids) {
    if (id == kSeparator) {
      menu.AppendMenu(MF_SEPARATOR);
      continue;
    }
    const char* text = host::StringResource(static_cast<int>(id & 0x7FFF));
    menu.AppendMenu((id & kGreyed) ? MF_GRAYED : MF_STRING, ++number, text ? text : "");
  }
  const TPoint s = ClientToScreen(at);
  return static_cast<int>(menu.TrackPopupMenuReturn(s.x, s.y));
}

// Does nothing unless the selected field has value names to choose from. A null position, as the
// arrow keys pass, puts the menu just below the field.
void TIOInfo::ValuePopup(const TPoint* at) {
  iodef::IoField* fp = iodef::IoDefField(IoView.IoCurrentRegister.selectedField);
  if (!fp || (fp->kind != iodef::kFieldFlag && fp->kind != iodef::kFieldFlagS)) return;
  const iodef::IoField f = *fp;
  TPopupMenu menu;
  for (uint32_t n = f.firstValue; n < f.endValue; ++n) {
    const iodef::IoValueName* vn = iodef::IoDefValueName(n);
    if (!vn) break;
    // Items are numbered from 1 so that the first value name can be chosen too.
    menu.AppendMenu(n == f.firstValue2 ? MF_CHECKED : MF_STRING, n - f.firstValue + 1, Text(vn->text).c_str());
  }
  const int k = IoView.IoCurrentRegister.nameExcess;
  // Turns content cells into client pixels, taking off the scroll origin; this undoes the sum the
  // mouse handlers do.
  const TPoint below((k + 20 - originCol_) * cellWidth_, (f.row + 1 - originRow_) * lineHeight_);
  const TPoint s = ClientToScreen(at ? *at : below);
  const unsigned chosen = menu.TrackPopupMenuReturn(s.x, s.y);
  if (chosen == 0) return;
  // Undoes the numbering from 1: with firstValue 12, item 3 is value name 14.
  DepositValueName(IoView.IoCurrentRegister.selectedField, f.firstValue + chosen - 1);
}

// Keeps the field's current value name and the register's bits in step. A name outside the field's
// own range is refused before either is touched.
void TIOInfo::DepositValueName(int index, uint32_t nameIndex) {
  iodef::IoField* fp = iodef::IoDefField(static_cast<uint32_t>(index));
  const iodef::IoValueName* vn = iodef::IoDefValueName(nameIndex);
  if (!fp || !vn || nameIndex < fp->firstValue || nameIndex >= fp->endValue) return;
  fp->firstValue2 = static_cast<uint16_t>(nameIndex);
  DepositFieldBits(fp->mask, vn->value);
}

// Steps through the value names and wraps at both ends. Adding count keeps the remainder from
// going negative: with four names, stepping -1 from 0 gives (0 - 1 + 4) % 4 = 3.
void TIOInfo::StepValueName(int index, int step) {
  iodef::IoField* fp = iodef::IoDefField(static_cast<uint32_t>(index));
  if (!fp || fp->endValue <= fp->firstValue) return;
  const int count = fp->endValue - fp->firstValue;
  int at = static_cast<int>(fp->firstValue2) - fp->firstValue;
  // A current name outside the field's range counts as the first one.
  if (at < 0 || at >= count) at = 0;
  at = (at + step + count) % count;
  const iodef::IoValueName* vn = iodef::IoDefValueName(static_cast<uint32_t>(fp->firstValue + at));
  if (vn) ScrollIntoView(IoView.IoCurrentRegister.nameExcess + 20 + vn->column, vn->row, static_cast<int>(Text(vn->text).size()));
  DepositValueName(index, static_cast<uint32_t>(fp->firstValue + at));
}

// ---- help

void TIOInfo::ShowFieldHelp() {
  const iodef::IoField* fp = SelectedField();
  if (!fp || !fp->helpPosition) return;
  const iodef::IoField f = *fp;
  const TPoint at = ClientToScreen(TPoint(cellWidth_ * f.helpColumn, lineHeight_ * f.helpRow));
  // The limit is set before the pane is shown because TIOHelp::Paint stops at HelpLines.
  if (TIOHelp* help = window_.Help()) help->HelpLines = f.helpLines;
  window_.ShowHelpPane(Text(f.name).c_str(), f.helpPosition, at.x, at.y, cellWidth_ * (f.helpWidth + 1),
                       lineHeight_ * (f.helpLines + 1));
}

// ---- tree

void TIOInfo::SelectInTree(uint16_t id, uint16_t groupCursor) {
  // The group cursor is set before SelectNode so that it is in place when the new node is chosen.
  // It is a row number, so 1 means the first item.
  IoWin.IoGroupCursor = groupCursor;
  IoWin.IoLastGroupId = kIoNoGroup;
  window_.SelectNode(id);
}

// ---- mouse

void TIOInfo::EvLButtonDown(unsigned, const TPoint& p) {
  // Finds what lies under the click by testing areas in turn: string fields in a layout, otherwise
  // bits, buttons, address, data and last the field rows. The branches form one chain, so a click
  // has one effect at most, and the closing Rebuild shows it.
  IoWin.IoDetailActive = 1;
  SetFocus();
  if (IoWin.IoDetailMode == kIoDetailNone) return;
  const int c = p.x / cellWidth_ + originCol_, r = p.y / lineHeight_ + originRow_;
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  if (IoWin.IoDetailMode == kIoDetailGroup) {
    if (r >= 1 && r <= IoWin.IoGroupItemCount) IoWin.IoGroupCursor = static_cast<uint16_t>(r);
  } else if (reg.flags & iodef::kNodeLayout) {
    for (uint16_t i = 0; i < reg.fieldCount; ++i) {
      const iodef::IoField* f = iodef::IoDefField(i);
      if (!f || f->kind != iodef::kFieldStr || f->row != r || c < f->column || c >= f->column + f->length) continue;
      SelectField(i);
      // Rebuilt before the menu opens, so that the new selection is already visible behind it.
      Rebuild();
      if (CommandPopup(p, {kMsgIoChangeData}) == 1) EditString(i);
      break;
    }
  } else if (r == kDataRow && BitAtColumn(c) >= 0) {
    // A click on a bit only selects the first field whose mask holds it. Changing the bit is left
    // to the double click.
    const uint32_t bit = 1u << BitAtColumn(c);
    for (uint16_t i = 0; i < reg.fieldCount; ++i)
      if (const iodef::IoField* f = iodef::IoDefField(i); f && (f->mask & bit)) {
        SelectField(i);
        break;
      }
  } else if (r == kDataRow && (c == kRdColumn || c == kRdColumn + 1 || c == kWrColumn || c == kWrColumn + 1)) {
    // The press is only recorded here; EvLButtonUp decides whether it counts. The capture makes
    // sure the release arrives even when the mouse has left the pane.
    captured_ = c >= kRdColumn ? kButtonRd : kButtonWr;
    (captured_ == kButtonRd ? rdState_ : wrState_) = 1;
    SetCapture();
  } else if (r == kAddressRow && c >= kValueColumn && c <= kValueColumn + 6) {
    if (CommandPopup(p, {kMsgIoChangeAddress}) == 1) {
      EditAddress();
      // The register is read again even if the entry was cancelled, so no unsent edit remains and
      // the mark is cleared.
      iodef::IoRefreshRegister();
      changedMark_ = 0;
    }
  } else if (r == kDataRow && c >= kValueColumn && c <= kValueColumn + 2 * DisplaySize(reg.size)) {
    if (CommandPopup(p, {kMsgIoChangeData}) == 1) EditValue();
  } else if (const int index = FieldAtRow(r, c); index >= 0) {
    // FieldAtRow returns only indexes whose field was found, so the pointer needs no test.
    const iodef::IoField f = *iodef::IoDefField(static_cast<uint32_t>(index));
    const int k = reg.nameExcess;
    const int nameEnd = 2 + static_cast<int>(Text(f.name).size());
    if (c >= 2 && c < nameEnd) {
      SelectField(index);
    } else if (f.kind == iodef::kFieldFlagS) {
      for (uint32_t n = f.firstValue; n < f.endValue; ++n) {
        const iodef::IoValueName* vn = iodef::IoDefValueName(n);
        if (!vn) break;
        const int from = k + 20 + vn->column, to = from + static_cast<int>(Text(vn->text).size());
        // These value names stand side by side in the pane, so a click on one deposits it without
        // a menu. The range is half open: a four-letter name at column 30 takes 30 to 33.
        if (vn->row == r && c >= from && c < to) {
          SelectField(index);
          DepositValueName(index, n);
          break;
        }
      }
    } else if (f.kind == iodef::kFieldFlag && c >= k + 20) {
      SelectField(index);
      Rebuild();
      ValuePopup(&p);
    } else if (f.kind == iodef::kFieldValue && c >= k + 20) {
      SelectField(index);
      Rebuild();
      if (CommandPopup(p, {kMsgIoChangeValue}) == 1) EditField(index);
    }
  }
  Rebuild();
}

void TIOInfo::EvLButtonUp(unsigned, const TPoint& p) {
  if (captured_ == kButtonNone) return;
  // Kept in a local because captured_ is cleared before the button acts, which ends the press
  // whatever follows.
  const int which = captured_;
  captured_ = kButtonNone;
  rdState_ = wrState_ = 0;
  ReleaseCapture();
  const int c = p.x / cellWidth_ + originCol_, r = p.y / lineHeight_ + originRow_;
  const int column = which == kButtonRd ? kRdColumn : kWrColumn;
  // The button works only when released over its own two cells; dragging off it cancels the press.
  if (r == kDataRow && (c == column || c == column + 1)) PressButton(which);
  Rebuild();
}

// After a read or a write no edit is waiting to be sent, so the changed mark goes in both cases.
void TIOInfo::PressButton(int which) {
  if (which == kButtonRd)
    iodef::IoRefreshRegister();
  else
    iodef::IoWriteRegister();
  changedMark_ = 0;
}

// In a group, the top row acts as Escape and an item acts as Return, so mouse and keyboard share
// one path. In a register, a double click flips a bit.
void TIOInfo::EvLButtonDblClk(unsigned, const TPoint& p) {
  IoWin.IoDetailActive = 1;
  const int c = p.x / cellWidth_ + originCol_, r = p.y / lineHeight_ + originRow_;
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  if (IoWin.IoDetailMode == kIoDetailGroup) {
    if (r == 0) {
      EvKeyDown(VK_ESCAPE, 1, 0);
    } else if (r >= 1 && r <= IoWin.IoGroupItemCount) {
      char label[kRowTextSize];
      uint16_t id = iodef::IoNodeChild(IoWin.IoCurrentNodeId);
      // Row 1 is the first child itself, so row r lies r - 1 steps further on.
      if (r > 1) id = iodef::IoNodeNext(id, static_cast<uint32_t>(r - 1));
      iodef::FormatIoNodeLabel(id, label, sizeof label, 1);
      const int first = 3 + 3, last = 3 + static_cast<int>(std::strlen(label)) - 1;
      // The cells before the label and a little space after it count as well: a label of 10
      // characters takes columns 3 to 15.
      if (id && c >= first - 3 && c <= last + 3) {
        IoWin.IoGroupCursor = static_cast<uint16_t>(r);
        // The cursor is moved and the content rebuilt before Return is handled, because that key
        // opens IoGroupCursorNode and knows nothing of row r.
        Rebuild();
        EvKeyDown(VK_RETURN, 1, 0);
      }
    }
  } else if (IoWin.IoDetailMode == kIoDetailItem && !(reg.flags & iodef::kNodeLayout) && r == kDataRow) {
    ToggleBit(c);
  }
  RefreshWindow();
}

// Flips the bit only if the selected field holds it. The first click of the pair has already
// selected a field through EvLButtonDown.
void TIOInfo::ToggleBit(int column) {
  const int bit = BitAtColumn(column);
  const iodef::IoField* f = SelectedField();
  // The test for -1 must come before the shift, which is undefined for a negative count.
  if (bit < 0 || !f || !(f->mask & (1u << bit))) return;
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  reg.value ^= 1u << bit;
  changedMark_ = 1;
  reg.flags = static_cast<uint16_t>(reg.flags & ~iodef::kNodeStale);
}

void TIOInfo::EvRButtonDown(unsigned, const TPoint& p) {
  if (IoWin.IoDetailMode != kIoDetailItem) return;
  const uint16_t wasActive = IoWin.IoDetailActive;
  IoWin.IoDetailActive = 1;
  const bool layout = (IoView.IoCurrentRegister.flags & iodef::kNodeLayout) != 0;
  const iodef::IoField* f = SelectedField();
  const unsigned grey = layout ? kGreyed : 0;
  // Help needs a selected field with a help text; the other greyed commands depend only on the
  // layout flag.
  const unsigned helpGrey = layout || !f || !f->helpPosition ? kGreyed : 0;
  const int choice = CommandPopup(p, {kMsgIoShowHelp | helpGrey, kSeparator, kMsgIoRead | grey, kMsgIoWrite | grey, kSeparator,
                                      kMsgIoChangeAddress | grey, kMsgIoChangeData | grey, kSeparator, kMsgIoPageCopy,
                                      kSeparator, kMsgIoReload});
  // Numbers follow the list above without its separators: help 1, read 2, write 3, address 4, data
  // 5, copy 6, reload 7. A change to the list must be matched here.
  switch (choice) {
    case 1: ShowFieldHelp(); break;
    case 2: PressButton(kButtonRd); break;
    case 3: PressButton(kButtonWr); break;
    case 4:
      EditAddress();
      iodef::IoRefreshRegister();
      changedMark_ = 0;
      break;
    case 5: EditValue(); break;
    case 6: CopyPage(); break;
    case 7: window_.CmReload(); break;
    default: break;
  }
  Rebuild();
  if (wasActive != IoWin.IoDetailActive) RefreshWindow();
}

// ---- page copy

void TIOInfo::CopyPage() {
  // Each row has two extra cells for its line end: with a width of 80 the stride is 82, the
  // carriage return is at 80 and the line feed at 81.
  const int stride = contentWidth_ + 2;
  std::string buffer;
  try {
    buffer.assign(static_cast<size_t>(stride) * static_cast<size_t>(contentHeight_), ' ');
  } catch (const std::bad_alloc&) {
    const char* text = host::StringResource(kMsgIoNoMemory);
    ui::MessageBox(this, text ? text : "", "Memory Error", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return;
  }
  for (int r = 0; r < contentHeight_; ++r) {
    buffer[static_cast<size_t>(r) * static_cast<size_t>(stride) + static_cast<size_t>(stride) - 2] = '\r';
    buffer[static_cast<size_t>(r) * static_cast<size_t>(stride) + static_cast<size_t>(stride) - 1] = '\n';
  }
  // BuildContent runs with copyBuffer_ set and its col_ and row_ are put back afterwards. The
  // pointer refers to a local string, so it must be cleared before this method returns.
  copyBuffer_ = &buffer;
  copyStride_ = stride;
  const int savedCol = col_, savedRow = row_;
  BuildContent();
  copyBuffer_ = nullptr;
  col_ = savedCol;
  row_ = savedRow;
  SetClipboardText(buffer);
}

// ---- keys

void TIOInfo::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  // Assumed handled from the start, so every early return leaves it true for EvKeyUp. Only the end
  // of the method, where the key is forwarded, sets it to false.
  lastKeyHandled_ = true;
  if (key == VK_TAB && !Ctrl()) {
    IoWin.IoDetailActive = IoWin.IoDetailActive ? 0 : 1;
    // The keyboard goes with it: the tree takes its keys itself again.
    if (!IoWin.IoDetailActive) window_.SetFocus();
    RefreshWindow();
    return;
  }
  if (IoWin.IoDetailActive && IoWin.IoDetailMode != kIoDetailNone) {
    iodef::IoNode& reg = IoView.IoCurrentRegister;
    const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    // Comes before the mode branches, so Shift with an arrow scrolls in every mode and never moves
    // a selection.
    if (arrow && Shift()) {
      ScrollByCell(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
      return;
    }
    if (key == VK_BACK || key == VK_ESCAPE) {
      uint32_t index = 0;
      const uint16_t parent = iodef::IoNodeParent(IoWin.IoCurrentNodeId, &index);
      // With no parent there is nowhere to go up to, so the keys are given back to the tree.
      // Otherwise the parent opens with its cursor on the node just left: index 2 becomes row 3.
      if (parent == 0) {
        IoWin.IoDetailActive = 0;
        RefreshWindow();
      } else {
        SelectInTree(parent, static_cast<uint16_t>(index + 1));
      }
      return;
    }
    if (IoWin.IoDetailMode == kIoDetailGroup) {
      if (key == VK_DOWN || key == VK_UP) {
        int cursor = IoWin.IoGroupCursor + (key == VK_DOWN ? 1 : -1);
        // The inner max keeps the upper bound from falling below 1, which std::clamp does not
        // permit; in an empty group the cursor stays at 1.
        cursor = std::clamp(cursor, 1, std::max(1, static_cast<int>(IoWin.IoGroupItemCount)));
        IoWin.IoGroupCursor = static_cast<uint16_t>(cursor);
        ScrollIntoView(3, cursor, 1);
        Rebuild();
        return;
      }
      if (key == VK_RETURN) {
        if (IoWin.IoGroupCursorNode) SelectInTree(IoWin.IoGroupCursorNode, 1);
        return;
      }
    } else if (reg.flags & iodef::kNodeLayout) {
      if (key == VK_RETURN) {
        const iodef::IoField* f = SelectedField();
        if (f && f->kind == iodef::kFieldStr) {
          EditString(reg.selectedField);
          Rebuild();
        }
        return;
      }
      if (arrow) {
        MoveStrField(key);
        return;
      }
    } else {
      if (key == VK_UP || key == VK_DOWN) {
        const int next = reg.selectedField + (key == VK_DOWN ? 1 : -1);
        // Past the first or last field the pane scrolls by a row instead, so text beyond the
        // fields can still be reached.
        if (SelectField(next)) {
          const iodef::IoField* f = SelectedField();
          if (f) ScrollIntoView(0, f->row, 1);
          Rebuild();
        } else {
          ScrollByCell(0, key == VK_DOWN ? 1 : -1);
        }
        return;
      }
      if (key == VK_LEFT || key == VK_RIGHT) {
        const iodef::IoField* f = SelectedField();
        if (!f) return;
        if (f->kind == iodef::kFieldFlagS) {
          StepValueName(reg.selectedField, key == VK_LEFT ? -1 : 1);
        } else if (f->kind == iodef::kFieldFlag) {
          ValuePopup(nullptr);
        } else if (f->kind == iodef::kFieldValue) {
          const TPoint below((reg.nameExcess + 20 - originCol_) * cellWidth_, (f->row + 1 - originRow_) * lineHeight_);
          if (CommandPopup(below, {kMsgIoChangeValue}) == 1) EditField(reg.selectedField);
        }
        Rebuild();
        return;
      }
    }
  }
  // Reached when the pane is inactive or shows nothing, and for keys no branch above took.
  lastKeyHandled_ = false;
  window_.ForwardKeyDown(key, repeat, flags);
}

// Moves the selection between string fields in the arrow's direction, or scrolls one cell when
// there is none that way.
void TIOInfo::MoveStrField(unsigned key) {
  iodef::IoNode& reg = IoView.IoCurrentRegister;
  const iodef::IoField* cur = SelectedField();
  if (!cur) {
    ScrollByCell(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
    return;
  }
  const iodef::IoField now = *cur;
  int best = -1;
  if (key == VK_LEFT || key == VK_RIGHT) {
    const int step = key == VK_LEFT ? -1 : 1;
    for (int i = reg.selectedField + step; i >= 0 && i < reg.fieldCount; i += step) {
      const iodef::IoField* f = iodef::IoDefField(static_cast<uint32_t>(i));
      if (!f || f->kind != iodef::kFieldStr) continue;
      if (f->row == now.row && (step < 0 ? f->column < now.column : f->column > now.column)) best = i;
      // The search ends at the nearest string field in index order, even if it is on another row;
      // in that case best stays -1 and the pane scrolls.
      break;
    }
  } else {
    int bestRow = -1, bestDistance = 0;
    for (int i = 0; i < reg.fieldCount; ++i) {
      const iodef::IoField* f = iodef::IoDefField(static_cast<uint32_t>(i));
      if (!f || f->kind != iodef::kFieldStr) continue;
      if (key == VK_UP ? f->row >= now.row : f->row <= now.row) continue;
      const int distance = std::abs(static_cast<int>(f->column) - static_cast<int>(now.column));
      const bool nearerRow = bestRow < 0 || (key == VK_UP ? f->row > bestRow : f->row < bestRow);
      // The nearest row wins, then the nearest column. Going down from row 5, column 20, a field
      // at row 7, column 18 beats one at row 7, column 10 and one at row 9, column 20. Equal
      // distances keep the lower index.
      if (nearerRow || (f->row == bestRow && distance < bestDistance)) {
        best = i;
        bestRow = f->row;
        bestDistance = distance;
      }
    }
  }
  if (best < 0) {
    ScrollByCell(key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
    return;
  }
  SelectField(best);
  if (const iodef::IoField* f = SelectedField()) ScrollIntoView(f->column, f->row, f->length);
  Rebuild();
}

// Passes on only the release of a key whose press was forwarded, and never that of a plain Tab, so
// the window does not see half a keystroke.
void TIOInfo::EvKeyUp(unsigned key, unsigned, unsigned) {
  if ((key == VK_TAB && !Ctrl()) || lastKeyHandled_) return;
  window_.ForwardDefault();
}

// While the pane is active characters are dropped, since EvKeyDown has dealt with the keys.
void TIOInfo::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  if (IoWin.IoDetailActive == 0) window_.ForwardChar(ch, repeat, flags);
}

}  // namespace frontend
