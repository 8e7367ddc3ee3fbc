// The memory window: lines, the unit cursor, the sideways scroll, units, radix and address.
#include "frontend/memory_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "commands/engine_gate.h"
#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/list_windows.h"
#include "frontend/memory_dialogs.h"
#include "host/messages.h"
#include "target/board_config.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;
using enum host::MessageId;

namespace {

// Float units: where the value's text begins after the unit's bytes.
constexpr int kSingleTextOffset = 16;
// Added to the unit's column so that the cursor lies on the readable value and not on the bytes
// before it.
constexpr int kDoubleTextOffset = 28;
// The limit for byte, word and dword units alike; it counts units, not bytes.
constexpr int kMaxByteColumns = 32;
constexpr int kMaxAsciiColumns = 128;

// The whole 32-bit space at one byte a line has 0x100000000 lines, one more than a uint32_t holds,
// so the count stops at UINT32_MAX instead of wrapping to 0.
uint32_t ClampLines(uint64_t lines) { return static_cast<uint32_t>(std::min<uint64_t>(lines, UINT32_MAX)); }

}  // namespace

// The map is a list of low and high pairs, both ends included, closed by a 0,0 pair or by the
// table's end. The first range that holds the address wins. When none does, low and high are left
// untouched, which the constructor relies on for its defaults.
bool FindAddressRange(uint32_t address, uint32_t& low, uint32_t& high) {
  const uint32_t* map = BoardConfig.MemoryMap;
  for (int i = 0; i < kMemoryMapRanges; ++i) {
    const uint32_t l = map[2 * i], h = map[2 * i + 1];
    if (l == 0 && h == 0) {
      if (i != 0) break;
      low = 0;  // an empty map is the whole space
      high = 0xFFFFFFFF;
      return true;
    }
    if (l <= address && address <= h) {
      low = l;
      high = h;
      return true;
    }
  }
  return false;
}

const TResponseEntry TMemoryWindow::kResponses[] = {
    OnCommand<kCmMemoryByte, &TMemoryWindow::CmByte>(),    OnEnabler<kCmMemoryByte, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemoryWord, &TMemoryWindow::CmWord>(),    OnEnabler<kCmMemoryWord, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemoryDword, &TMemoryWindow::CmDword>(),   OnEnabler<kCmMemoryDword, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemorySingle, &TMemoryWindow::CmSingle>(),  OnEnabler<kCmMemorySingle, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemoryDouble, &TMemoryWindow::CmDouble>(),  OnEnabler<kCmMemoryDouble, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemoryAscii, &TMemoryWindow::CmAscii>(),   OnEnabler<kCmMemoryAscii, &TMemoryWindow::CeUnit>(),
    OnCommand<kCmMemoryHex, &TMemoryWindow::CmHex>(),     OnEnabler<kCmMemoryHex, &TMemoryWindow::CeRadix>(),
    OnCommand<kCmMemoryDecimal, &TMemoryWindow::CmDecimal>(), OnEnabler<kCmMemoryDecimal, &TMemoryWindow::CeRadix>(),
    OnCommand<kCmMemoryAddress, &TMemoryWindow::CmAddress>(), OnEnabler<kCmMemoryAddress, &TMemoryWindow::CeAddress>(),
    OnCommand<kCmMemoryData, &TMemoryWindow::CmData>(),    OnEnabler<kCmMemoryData, &TMemoryWindow::CeData>(),
};

bool TMemoryWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TMemoryWindow::TMemoryWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kMemoryWindow) {
  uint32_t low = 0, high = 0xFFFFFFFF;
  // Looks up the first range's own low address, so the window opens at the start of the first
  // range.
  FindAddressRange(BoardConfig.MemoryMap[0], low, high);
  Layout_.Start = low;
  Layout_.Radix = kRadixHex;
  Layout_.Count = 16;
  Layout_.UnitIndex = kUnitByte;
  Layout_.UnitSize = 1;
  Layout_.ColumnWidth = 2;
  // A request other than 0 makes the next formatted line complete the layout; GetRowLine then
  // takes over the new line shape.
  Layout_.LayoutRequest = 1;
  ItemsPerRow = 16;
  ApplyLineShape();
  // Sixteen one-byte units fill a line, so a range 0 to 0xFFFF gives 65535 / 16 + 1 = 4096 lines.
  LineCount = ClampLines((uint64_t{high} - low) / 16 + 1);
  ApplyLayout(0);
}

// ---- layout

void TMemoryWindow::ApplyLineShape() {
  // These values are copies derived from Layout_, used by the cursor, painting and scrolling sums.
  // Run this again after each change of the count or the unit, or those sums go wrong. Sixteen
  // units split at 8; an odd count gives 0xFFFF, which no unit index reaches.
  ItemsPerRow = Layout_.Count;
  UnitGap = Layout_.UnitIndex == kUnitAscii ? 0 : 1;
  // The formatter puts one more blank after the middle unit of an even count, characters too.
  SplitUnit = Layout_.Count % 2 == 0 ? static_cast<uint16_t>(Layout_.Count / 2) : 0xFFFF;
}

void TMemoryWindow::CompleteLayout() {
  Layout_.LayoutRequest = 2;
  char unused[4];
  FormatMemoryWindowLine(unused, sizeof unused, 0, Layout_, -1);
  if (Layout_.LayoutRequest != 0) Layout_.LayoutRequest = 1;  // not done: the next line does it
  ApplyLineShape();
}

// Returns false with no lines when the address is outside the map or the line size is still 0,
// which also guards the division below.
bool TMemoryWindow::CountLines(uint32_t address) {
  uint32_t low = 0, high = 0;
  if (!FindAddressRange(address, low, high) || LineSize() == 0) {
    LineCount = 0;
    return false;
  }
  // Every line starts inside the range: counted from the grid's start, not the range's.
  const uint32_t from = Layout_.Start <= high ? Layout_.Start : low;
  // For a range up to 0xFFFF and a grid that starts at 5, sixteen bytes a line give 65530 / 16 + 1
  // = 4096 lines, the last one partly beyond the range.
  LineCount = ClampLines((uint64_t{high} - from) / LineSize() + 1);
  return true;
}

uint32_t TMemoryWindow::CursorAddress() const {
  const uint64_t offset = uint64_t{CursorLine()} * LineSize() + uint64_t{ItemIndex} * Layout_.UnitSize;
  return static_cast<uint32_t>(Layout_.Start + offset);
}

// The unit's column in the whole line, without the sideways scroll; use it with text fetched for
// kSearchRow. With a stride of 3 and the split at 8, unit 8 begins 25 cells after kDataColumn: 24
// for the units before it and one for the extra blank.
int TMemoryWindow::UnitColumnInLine(int unit) const {
  int column = unit * UnitStride() + kDataColumn;
  if (unit >= SplitUnit) ++column;
  if (Layout_.UnitIndex == kUnitSingle) column += kSingleTextOffset;
  if (Layout_.UnitIndex == kUnitDouble) column += kDoubleTextOffset;
  return column;
}

// The cursor unit's column on screen, counted from FirstUnit. The extra blank counts only if the
// split lies to the right of the first visible unit, because GetRowLine cuts it away otherwise.
// With a stride of 3, first unit 5, split 8 and cursor on unit 9, this is 4 * 3 + 1 = 13 cells
// after kDataColumn.
int TMemoryWindow::CursorUnitColumn() const {
  int column = (ItemIndex - FirstUnit) * UnitStride() + kDataColumn;
  if (ItemIndex >= SplitUnit && SplitUnit > FirstUnit) ++column;
  if (Layout_.UnitIndex == kUnitSingle) column += kSingleTextOffset;
  if (Layout_.UnitIndex == kUnitDouble) column += kDoubleTextOffset;
  return column;
}

// ---- lines

int TMemoryWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  // Noted before the call, since the formatter clears the request when it completes the layout.
  const bool relaid = Layout_.LayoutRequest != 0;
  char whole[kRowTextSize] = {};
  FormatMemoryWindowLine(whole, sizeof whole, static_cast<int>(line), Layout_, FirstUnit ? FirstUnit : -1);
  // Asked once more, because the formatting just done can change whether the base class answers
  // for the row.
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  if (relaid) ApplyLineShape();
  // A search gets the whole line, so the columns it finds do not depend on the sideways scroll;
  // PaintLine shifts them later.
  if (row == kSearchRow || FirstUnit == 0) {
    std::snprintf(buffer, size, "%s", whole);
  } else {
    // Keeps the address part at the left and drops the units before FirstUnit. With a stride of 3,
    // first unit 10 and split 8, the text continues 31 cells after kDataColumn, the extra blank
    // included. A start beyond the text leaves only the address part.
    size_t from = kDataColumn + size_t{FirstUnit} * static_cast<size_t>(UnitStride());
    if (FirstUnit >= SplitUnit) ++from;
    const size_t length = std::strlen(whole);
    std::snprintf(buffer, size, "%.*s%s", static_cast<int>(kDataColumn), whole, from < length ? whole + from : "");
  }
  if (row == kSearchRow) return 0;
  return row == CursorRow ? kRowCursor : kRowNormal;
}

// The base class formats the text; on the cursor's row the attributes are then rewritten so that
// just the cursor unit is marked, not the whole row. The clamps turn a unit outside the width into
// an empty mark.
int TMemoryWindow::FormatLine(int row) {
  const int length = TSubWindow::FormatLine(row);
  if (row != CursorRow) return length;
  const int width = std::max(length, std::min(Columns(), kWorkBufferSize - 1));
  std::memset(Front.RowAttr, kRowNormal, static_cast<size_t>(width));
  const int from = std::clamp(CursorUnitColumn(), 0, width);
  const int to = std::clamp(from + Layout_.ColumnWidth, 0, width);
  std::memset(Front.RowAttr + from, kRowCursor, static_cast<size_t>(to - from));
  return length;
}

void TMemoryWindow::PaintLine(TDC& dc, int row) {
  // Nothing is drawn during a drag selection.
  if (DragSelecting()) return;
  char text[kRowTextSize];
  text[0] = 0;
  const int attr = GetRowLine(row, TopLine + static_cast<uint32_t>(row), text, sizeof text);
  text[sizeof text - 1] = 0;
  const WindowLayoutRecord& r = Record();
  const TColor back(r.colours[0]), fore(r.colours[1]);
  const int h = CellHeight(), w = CellWidth(), columns = Columns();
  const int textLength = static_cast<int>(std::strlen(text));
  const int length = std::min(textLength, columns);
  dc.SetBkColor(back);
  dc.SetTextColor(fore);
  if (length > 0) dc.TextOut(0, row * h, text, length);
  // Clears the cells behind the text, so that a shorter line leaves no remains of the old one.
  if (length < columns) dc.FillSolidRect(TRect(length * w, row * h, columns * w, (row + 1) * h), dc.GetNearestColor(back));
  if (attr == kRowCursor) {
    // Stored counting from 1, unlike row.
    PaintedCursorRow = static_cast<uint16_t>(row + 1);
    const int column = CursorUnitColumn();
    // The text may end before or within the cursor unit; the width then shrinks, down to 0, and
    // CursorUnitText keeps just what is there.
    const int width = std::clamp(std::min<int>(Layout_.ColumnWidth, textLength - column), 0, int{kRowTextSize} - 1);
    std::snprintf(CursorUnitText, sizeof CursorUnitText, "%.*s", column < textLength ? width : 0,
                  column < textLength ? text + column : "");
    if (HasFocus && column < columns) {
      const int shown = std::min(Layout_.ColumnWidth + 0, columns - column);
      dc.SetBkColor(fore.Complement());
      dc.SetTextColor(back.Complement());
      std::string cell(CursorUnitText);
      // Padded with blanks so that the cursor block keeps its full width where the text is short,
      // and cut where the window ends.
      cell.resize(static_cast<size_t>(shown), ' ');
      dc.TextOut(column * w, row * h, cell.data(), shown);
    }
  }
  if (FoundLine() != 0 && static_cast<uint32_t>(FoundLine()) == TopLine + static_cast<uint32_t>(row) + 1) {
    dc.SetBkColor(fore);
    dc.SetTextColor(back);
    int column = FoundColumn();
    // The hit's column refers to the whole line, so it is moved left by the units scrolled away
    // and by the extra blank if that went too. Columns in the address part do not scroll. A hit
    // hidden at the left is held at kDataColumn.
    if (column >= kDataColumn && FirstUnit > 0) {
      column -= FirstUnit * UnitStride();
      if (FirstUnit >= SplitUnit) --column;
      column = std::max<int>(column, kDataColumn);
    }
    if (column + 1 < columns) {
      const int shown = std::clamp(std::min(FoundLength(), textLength - column), 0, columns - column);
      if (shown > 0) dc.TextOut(column * w, row * h, text + column, shown);
    } else {
      // The hit starts at or beyond the last column, so a marker in the last three cells points to
      // it.
      dc.TextOut(std::max(columns - 3, 0) * w, row * h, ">>>", 3);
    }
  }
}

// ---- the unit cursor

int TMemoryWindow::HScrollHook(int recompute) {
  // At least 1, so that the divisions and the steps work before the layout is known.
  const int stride = std::max(1, UnitStride());
  if (recompute) {
    const int fit = (Columns() - kDataColumn - 1) / stride;
    VisibleUnits = static_cast<uint16_t>(std::clamp(fit, 1, std::max<int>(1, Layout_.Count)));
  }
  // The view moves in steps of a third of its width. With 10 visible units, moving the cursor to
  // unit 10 takes FirstUnit from 0 to 3. The minimum of 1 lets the loops end.
  const uint16_t step = static_cast<uint16_t>(std::max(1, VisibleUnits / 3));
  const uint16_t old = FirstUnit;
  while (ItemIndex < FirstUnit) FirstUnit = step < FirstUnit ? static_cast<uint16_t>(FirstUnit - step) : 0;
  while (ItemIndex >= FirstUnit + VisibleUnits) FirstUnit = static_cast<uint16_t>(FirstUnit + step);
  if (FirstUnit == old) return 0;
  // RelayoutFrom and SetAddress pass recompute, having set the saved places and the scroll bar
  // themselves, so nothing is committed for them here.
  if (!recompute) {
    Commit();  // the refresh starts from the committed place: the move that scrolled is kept
    UpdateScrollBar(0);
  }
  return 1;
}

void TMemoryWindow::GotoLine() {
  if (FoundLine() > 0 && FoundColumn() > kDataColumn) {
    // Adding the gap counts the blank before a unit as part of that unit. With a stride of 3 and a
    // gap of 1, a hit 5 cells after kDataColumn gives (5 + 1) / 3 = unit 2.
    const int unit = (FoundColumn() + UnitGap - kDataColumn) / std::max(1, UnitStride());
    ItemIndex = static_cast<uint16_t>(std::clamp(unit, 0, std::max(0, ItemsPerRow - 1)));
    HScrollHook(0);
  }
  TSubWindow::GotoLine();
}

void TMemoryWindow::EvLButtonUp(unsigned modKeys, const TPoint& p) {
  // Only a plain click moves the unit cursor; the end of a drag does not. A click on the address
  // part counts as the first visible unit, and one behind the data as the last unit.
  if (selState_ == kSelPressed && CellWidth() > 0 && CellHeight() > 0) {
    const int column = std::max(p.x / CellWidth(), int{kDataColumn});
    const int unit = (column - kDataColumn) / std::max(1, UnitStride()) + FirstUnit;
    ItemIndex = static_cast<uint16_t>(std::min(unit, std::max(0, ItemsPerRow - 1)));
    // When the row stays the same only the unit has changed, so the repaint is requested here.
    if (p.y / CellHeight() == CursorRow) RepaintMove(0xFFFF, TopLine);
  }
  TSubWindow::EvLButtonUp(modKeys, p);
}

// The base class handles the click first, so that data entry starts from the row it leaves the
// cursor on.
int TMemoryWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  const int row = TSubWindow::EvLButtonDblClk(flags, p);
  CmData();
  return row;
}

void TMemoryWindow::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  if (DragSelecting()) return;
  switch (ch) {
    case 'B': case 'b': SetUnit(kUnitByte); break;
    case 'W': case 'w': SetUnit(kUnitWord); break;
    case 'D': case 'd': SetUnit(kUnitDword); break;
    // F also selects single; double has L, because D is taken by dword.
    case 'S': case 's': case 'F': case 'f': SetUnit(kUnitSingle); break;
    case 'L': case 'l': SetUnit(kUnitDouble); break;
    case 'C': case 'c': SetUnit(kUnitAscii); break;
    case '6': case 'H': case 'h': KeyRadix(kRadixHex); break;
    case '1': KeyRadix(kRadixDecimal); break;
    case 'A': case 'a': CmAddress(); break;
    case 'E': case 'e': CmData(); break;
    default: TSubWindow::EvChar(ch, repeat, flags); break;
  }
}

// ---- units, radix, address

void TMemoryWindow::KeyRadix(uint16_t radix) {
  // SetRadix refuses float and character units silently; a key press gets a beep instead.
  if (!engine::RequireTargetStopped()) return;
  if (!RadixAllowed()) {
    Beep();
    return;
  }
  SetRadix(radix);
}

void TMemoryWindow::SetUnit(uint16_t kind) {
  if (!engine::RequireTargetStopped() || kind == Layout_.UnitIndex) return;
  // Read the top address before the unit changes, since the line size it is computed from changes
  // with it.
  const uint32_t top = TopAddress();
  Layout_.UnitIndex = kind;
  // A count of 0 leaves the number of units to the formatter, which CompleteLayout calls next.
  Layout_.Count = 0;
  RelayoutFrom(top);
}

uint32_t TMemoryWindow::TopAddress() const {
  return static_cast<uint32_t>(Layout_.Start + uint64_t{TopLine} * LineSize());
}

// After a change of unit or radix: the line that held top stays on top, the cursor on its first
// unit.
void TMemoryWindow::RelayoutFrom(uint32_t top) {
  // The layout comes first because the line size used below depends on it.
  CompleteLayout();
  TopLine = SavedTopLine = LineSize() ? (top - Layout_.Start) / LineSize() : 0;
  if (!CountLines(top)) engine::SetStatusCode(kMsgMapError);
  ItemIndex = 0;
  FirstUnit = 0;
  UpdateScrollBar(1);
  HScrollHook(1);
}

void TMemoryWindow::SetRadix(uint16_t radix) {
  if (!engine::RequireTargetStopped() || radix == Layout_.Radix) return;
  // Decimal units are integers: float and character units keep their form.
  if (!RadixAllowed()) return;
  const uint32_t top = TopAddress();
  Layout_.Radix = radix;
  RelayoutFrom(top);
}

// Returns 1 when the address is taken and 0 otherwise. The address and the column count are
// checked before the layout is touched, so a refused entry leaves the display as it was. A count
// of 0 keeps the present one.
int TMemoryWindow::SetAddress(uint32_t address, int columns) {
  uint32_t low = 0, high = 0;
  if (!FindAddressRange(address, low, high)) {
    engine::SetStatusCode(kMsgMapError);
    return 0;
  }
  if (columns != 0) {
    const uint16_t kind = Layout_.UnitIndex;
    // Relies on byte, word and dword being the lowest unit kinds. Float units are limited to one a
    // line.
    const int limit = kind == kUnitAscii ? kMaxAsciiColumns : kind <= kUnitDword ? kMaxByteColumns : 1;
    if (columns < 0 || columns > limit) {
      engine::SetStatusCode(kMsgBadData);
      return 0;
    }
    Layout_.Count = static_cast<uint16_t>(columns);
    CompleteLayout();
  }
  const uint32_t size = LineSize();
  if (size == 0) return 0;
  // The grid shifts so that the address starts a line.
  Layout_.Start = low + (address - low) % size;
  LineCount = ClampLines((uint64_t{high} - Layout_.Start) / size + 1);
  const uint32_t line = (address - Layout_.Start) / size;
  const uint32_t rows = static_cast<uint32_t>(std::max(1, Rows()));
  // When all lines fit, the view stays at the top and the cursor goes to the line. This case must
  // come first, as it keeps LineCount - rows below from wrapping.
  if (LineCount <= rows) {
    SavedTopLine = 0;
    SavedCursorRow = static_cast<uint16_t>(line);
  } else if (line > LineCount - rows) {
    SavedTopLine = LineCount - rows;
    SavedCursorRow = static_cast<uint16_t>(line - SavedTopLine);
  } else {
    SavedTopLine = line;
    SavedCursorRow = 0;
  }
  ItemIndex = 0;
  FirstUnit = 0;
  Layout_.LayoutRequest = 1;
  UpdateScrollBar(1);
  HScrollHook(1);
  return 1;
}

void TMemoryWindow::CeUnit(TCommandEnabler& ce) {
  ce.Enable(NoRunInProgress());
  // The list follows the order of the menu ids from kCmMemoryByte on. 0xFFFF fills the place of an
  // id between double and character that is no unit.
  static constexpr uint16_t kKinds[] = {kUnitByte, kUnitWord, kUnitDword, kUnitSingle, kUnitDouble, 0xFFFF, kUnitAscii};
  const unsigned index = ce.GetId() - kCmMemoryByte;
  const bool on = index < std::size(kKinds) && kKinds[index] == Layout_.UnitIndex;
  ce.SetCheck(on ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TMemoryWindow::CeRadix(TCommandEnabler& ce) {
  ce.Enable(NoRunInProgress() && RadixAllowed());
  const uint16_t radix = ce.GetId() == kCmMemoryHex ? kRadixHex : kRadixDecimal;
  ce.SetCheck(radix == Layout_.Radix ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// ---- data entry

void TMemoryWindow::CursorUnitAddress(char* addressText, size_t addressSize, char* unitText, size_t unitSize) {
  // Remembered so that EnterData can tell whether the user has typed another address.
  CursorUnitAddressValue = CursorAddress();
  if (addressSize) std::snprintf(addressText, addressSize, "%08lX", static_cast<unsigned long>(CursorUnitAddressValue));
  if (!unitSize) return;
  unitText[0] = 0;
  if (LineCount == 0) return;
  char line[kRowTextSize] = {};
  // Fetched as a search row, so the text is the whole line and matches UnitColumnInLine however
  // far the view is scrolled.
  GetRowLine(kSearchRow, CursorLine(), line, sizeof line);
  const std::string whole = line;
  const size_t column = static_cast<size_t>(UnitColumnInLine(ItemIndex));
  std::string unit = column < whole.size() ? whole.substr(column, Layout_.ColumnWidth) : "";
  // Blanks around the value are removed; a unit of nothing but blanks gives an empty text.
  const size_t first = unit.find_first_not_of(' ');
  unit = first == std::string::npos ? "" : unit.substr(first, unit.find_last_not_of(' ') - first + 1);
  std::snprintf(unitText, unitSize, "%s", unit.c_str());
}

// Stores the text's values at the address, moves the cursor behind them and returns the next
// unit's address and text in the same buffers. The result is 0 on success and 1 on failure,
// including when nothing was written.
int TMemoryWindow::EnterData(uint32_t address, char* addressText, size_t addressSize, char* dataText, size_t dataSize) {
  engine::EngineRequestBlock& request = engine::Hs.EngineRequest;
  request.Param[0] = static_cast<intptr_t>(address);
  request.Param[1] = Layout_.Radix == kRadixDecimal ? 10 : 16;
  // The command gets a pointer to the live layout, valid for the length of this call.
  request.Param[2] = reinterpret_cast<intptr_t>(&Layout_);
  request.Param[3] = 0;
  if (engine::RunEngineCommand(dataText, engine::kGateStoreValues) != 0) return 1;
  // Taken out before the refresh, because the request block is shared.
  const uint16_t written = static_cast<uint16_t>(request.Param[3]);
  // The gate runs outside the engine: the windows that show memory are refreshed here.
  RefreshSubWindows();
  if (written == 0) return 1;
  // If the user typed another address, the window moves there first, so that the steps below start
  // from the right unit.
  if (address != CursorUnitAddressValue && !SetAddress(address, 0)) return 1;
  // Four bytes written in units of two move the cursor two units on.
  for (unsigned i = 0; i < written / std::max<unsigned>(1, Layout_.UnitSize); ++i) MoveRight();
  CursorUnitAddress(addressText, addressSize, dataText, dataSize);
  return 0;
}

void TMemoryWindow::CmAddress() {
  if (!engine::RequireTargetStopped()) return;
  RunMemoryAddressDialog(*this);
}

void TMemoryWindow::CmData() {
  // Character units cannot be edited through the dialog.
  if (!engine::RequireTargetStopped() || Layout_.UnitIndex == kUnitAscii) return;
  char address[16], unit[kRowTextSize];
  CursorUnitAddress(address, sizeof address, unit, sizeof unit);
  // Drops the selected list entry so that the cursor unit's text is proposed instead;
  // TMemEnterDialog loads its fields from these two histories.
  AddressHistory.Select(-1);
  AddressHistory.SetSelString(address);
  DataHistory.Select(-1);
  DataHistory.SetSelString(unit);
  RunMemoryDataDialog(*this);
}

}  // namespace frontend
