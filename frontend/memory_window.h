#pragma once
// TMemoryWindow: the memory window (1), a dump of one memory-map range, one line a row, in a
// unit (byte, word, dword, single or double float, ASCII) and radix. A cursor stands on one unit
// of the cursor row; the data part scrolls sideways by units when the line is wider than the
// window. The address dialog moves the view; the data dialog writes values unit by unit.
#include <cstddef>
#include <cstdint>

#include "frontend/sub_window.h"
#include "target/memory_commands.h"
#include "ui/dialog.h"

namespace frontend {

// Unit kinds: indexes into "BWDSLTA".
enum MemoryUnitKind : uint16_t {
  kUnitByte = 0, kUnitWord = 1, kUnitDword = 2, kUnitSingle = 3, kUnitDouble = 4, kUnitAscii = 6,
};

// The memory-map range {low, high} holding an address; false when none does. The map before
// the configuration is read (or emptied) is the whole address space.
bool FindAddressRange(uint32_t address, uint32_t& low, uint32_t& high);

class TMemoryWindow : public TSubWindow {
 public:
  TMemoryWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "MemoryWindow"; }
  bool Find(ui::TEventInfo& ev) override;

  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  int FormatLine(int row) override;
  void PaintLine(ui::TDC& dc, int row) override;
  int HScrollHook(int recompute) override;
  void GotoLine() override;
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  void EvChar(unsigned ch, unsigned repeat, unsigned flags) override;
  void KeyF6() override { CmData(); }
  void KeyF7() override { CmAddress(); }

  // Unit kind and radix (kRadixHex or kRadixDecimal); the top line keeps its address.
  void SetUnit(uint16_t kind);
  void SetRadix(uint16_t radix);
  // Shows the address at the start of the cursor row; columns 0 keeps the count. 1 done, 0
  // refused (status 108 outside the map, status 1 for a count the unit cannot take).
  int SetAddress(uint32_t address, int columns);
  // The cursor unit's address ("%08lX") and text, read from the cursor line as it is now.
  void CursorUnitAddress(char* addressText, size_t addressSize, char* unitText, size_t unitSize);
  // Writes the data text from the address, moves the unit cursor past what was written and
  // gives the next unit's address and text: 0, or 1 when nothing more is to be done.
  int EnterData(uint32_t address, char* addressText, size_t addressSize, char* dataText, size_t dataSize);

  void CmAddress();
  void CmData();
  void CeUnit(ui::TCommandEnabler& ce);
  void CeRadix(ui::TCommandEnabler& ce);
  void CeAddress(ui::TCommandEnabler& ce) { ce.Enable(NoRunInProgress()); }
  void CeData(ui::TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && Layout_.UnitIndex != kUnitAscii); }

  const target::MemoryWindowLayout& DumpLayout() const { return Layout_; }
  uint32_t LineSize() const { return uint32_t{Layout_.Count} * Layout_.UnitSize; }
  // The address of the cursor unit (cursor line, unit index).
  uint32_t CursorAddress() const;
  // Where the cursor unit's text begins in a whole line (column 0 = the address's first digit).
  int UnitColumnInLine(int unit) const;

  static constexpr uint16_t kDataColumn = 11;
  uint16_t FirstUnit = 0;
  uint16_t VisibleUnits = 1;
  uint16_t UnitGap = 1;
  uint16_t SplitUnit = 0xFFFF;
  char CursorUnitText[kRowTextSize] = {};
  uint32_t CursorUnitAddressValue = 0;
  // The address and data fields' lists of the two dialogs.
  ui::TComboBoxData AddressHistory, DataHistory;

 private:
  void CmByte() { SetUnit(kUnitByte); }
  void CmWord() { SetUnit(kUnitWord); }
  void CmDword() { SetUnit(kUnitDword); }
  void CmSingle() { SetUnit(kUnitSingle); }
  void CmDouble() { SetUnit(kUnitDouble); }
  void CmAscii() { SetUnit(kUnitAscii); }
  void CmHex() { SetRadix(target::kRadixHex); }
  void CmDecimal() { SetRadix(target::kRadixDecimal); }
  // The radix commands are refused (with a beep on the key path) for float and ASCII units.
  bool RadixAllowed() const { return Layout_.UnitIndex <= kUnitDword; }
  void KeyRadix(uint16_t radix);
  // Completes the layout for the kind and radix set, then the gap and split of the line.
  void CompleteLayout();
  void ApplyLineShape();
  // The lines of the range from the line grid's start; 0 with status 108 when no range holds
  // the address.
  bool CountLines(uint32_t address);
  uint32_t TopAddress() const;
  void RelayoutFrom(uint32_t top);
  int CursorUnitColumn() const;
  int UnitStride() const { return UnitGap + Layout_.ColumnWidth; }

  target::MemoryWindowLayout Layout_;
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
