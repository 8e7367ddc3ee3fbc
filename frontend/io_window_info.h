#pragma once
// TIOInfo: the detail pane of the I/O window. It shows the item selected in the tree (a
// register bit by bit with its fields, a group's items, a text layout item, or the reader's
// error), lets the user change the register value held in the window's copy and read or write
// it on the target. It draws into a 200 by 200 grid of cells kept in memory and paints only the
// cells that changed since the previous frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "iodef/io_records.h"
#include "ui/ui.h"

namespace frontend {

class TIOWindow;

constexpr int kIoGridSize = 200;
// Cell attributes.
enum : uint8_t { kCellNormal = 0, kCellHighlight = 1, kCellPressed = 2 };

// The input format of a value field ("H" or "D", optionally ":start-end").
struct IoInputFormat {
  int radix = 16;
  int offset = 0;
  uint32_t mask = 0xFFFFFFFF;
};
IoInputFormat ParseGetFormat(const char* text);

class TIOInfo : public ui::TWindow {
 public:
  explicit TIOInfo(TIOWindow& window);
  ~TIOInfo() override;
  bool Find(ui::TEventInfo& ev) override;
  const char* GetClassName() override { return "TIOInfo"; }
  void GetWindowClass(ui::TWindowClass& wc) override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;

  // Redraws now; full first forgets the previous frame.
  void Update(bool full);
  void SetColors(ui::TColor text, ui::TColor background);
  void SetFont(const ui::LOGFONT& lf);
  void ScrollTo(int column, int row);
  // What the window resets when it opens another item.
  void ResetView();
  // Forgets both frames (a reload).
  void ClearFrames();
  // The entry box's OK: whether the text is taken.
  bool AcceptInput(const char* text);

  int CellWidth() const { return cellWidth_; }
  int LineHeight() const { return lineHeight_; }
  int OriginColumn() const { return originCol_; }
  int OriginRow() const { return originRow_; }
  const ui::TFont* Font() const { return font_.get(); }
  bool ValueChanged() const { return changedMark_ != 0; }
  void ClearChangedMark() { changedMark_ = 0; }
  // The reader's error line as last shown ("" when none).
  std::string ErrorShown;
  // The content as last built (tests): one row's text and a cell's attribute.
  std::string RowText(int row) const;
  uint8_t CellAttr(int column, int row) const;

  // ---- handlers
  void EvSize(unsigned sizeType, const ui::TSize& size);
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvKeyUp(unsigned key, unsigned repeat, unsigned flags);
  void EvChar(unsigned ch, unsigned repeat, unsigned flags);
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  void EvRButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonDblClk(unsigned modKeys, const ui::TPoint& p);
  void EvVScroll(unsigned code, unsigned thumb, ui::HWND control);
  void EvHScroll(unsigned code, unsigned thumb, ui::HWND control);
  bool EvEraseBkgnd(ui::TDC&) { return true; }

  // Builds a pop-up menu from string ids (0xFFFF a separator, bit 15 greyed) at a point of the
  // pane; the 1-based number of the item chosen, 0 for none.
  int CommandPopup(ui::TPoint at, const std::vector<unsigned>& ids);
  // The value names of the selected field, the current one checked, at a point (or below the
  // current value's text); the chosen one becomes the current value name and is deposited.
  void ValuePopup(const ui::TPoint* at);
  // Page copy of the content to the clipboard.
  void CopyPage();

 private:
  // Cells.
  void MoveTo(int column, int row);
  void Write(const char* text, int length = -1);
  void WriteAt(int column, int row, const char* text, uint8_t attr = kCellNormal);
  void ClearCells();
  void Draw(bool full, ui::TDC& dc);
  void BuildContent();
  void BuildRegister();
  void BuildGroup();
  void BuildLayout();
  void Flush(ui::TDC& dc);
  void PaintRun(ui::TDC& dc, int column, int row, int length, uint8_t attr);
  void SetScrollRanges();
  void RemoveScrollRanges();
  void PlaceScrollBars();
  void ScrollBy(bool vertical, unsigned code, unsigned thumb);
  int VisibleColumns() const;
  int VisibleRows() const;
  void ScrollIntoView(int column, int row, int width);
  void ScrollByCell(int dx, int dy);

  // Register editing.
  uint32_t ExtractFieldBits(uint32_t mask) const;
  void DepositFieldBits(uint32_t mask, uint32_t v);
  void Rebuild();
  void RefreshWindow();
  bool SelectField(int index);
  const iodef::IoField* SelectedField();
  int FieldAtRow(int row, int column) const;
  // The entry box over (column, row), width cells, text limit; true when it closed with OK.
  bool RunEntry(int column, int row, int cells, int limit, const std::string& text);
  void EditAddress();
  void EditValue();
  void EditField(int index);
  void EditString(int index);
  void DepositValueName(int index, uint32_t nameIndex);
  void SelectInTree(uint16_t id, uint16_t groupCursor);
  void ShowFieldHelp();
  void ToggleBit(int column);
  int BitAtColumn(int column) const;  // bit number, -1 for none
  void PressButton(int which);
  void StepValueName(int index, int step);
  void MoveStrField(unsigned key);
  int BitCount() const;

  TIOWindow& window_;
  ui::TScrollBar* vbar_ = nullptr;
  ui::TScrollBar* hbar_ = nullptr;
  std::vector<char> text_, prevText_;
  std::vector<uint8_t> attr_, prevAttr_;
  ui::TColor textColor_ = ui::TColor::Black, bkColor_ = ui::TColor::White;
  std::unique_ptr<ui::TFont> font_;
  int cellWidth_ = 8, lineHeight_ = 20, lineGap_ = 4;
  int contentWidth_ = 1, contentHeight_ = 1;
  int col_ = 0, row_ = 0;
  uint8_t curAttr_ = kCellNormal;
  int originCol_ = 0, originRow_ = 0;
  uint16_t changedMark_ = 0;
  int rdState_ = 0, wrState_ = 0, captured_ = 0;
  std::string* copyBuffer_ = nullptr;
  int copyStride_ = 0;
  bool lastKeyHandled_ = false;
  bool drawing_ = false;
  int hScrollMax_ = 0, vScrollMax_ = 0;
  // The entry in progress.
  enum EntryKind { kEntryAddress, kEntryValue, kEntryField, kEntryString } entryKind_ = kEntryValue;
  IoInputFormat entryFormat_;
  uint32_t entered_ = 0;
  int entryField_ = 0;
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
