#pragma once
// TOVWindow: the base of every debugger child window. It keeps the window's layout record in step
// with its place and state, draws in cells of the record's fixed-pitch font, and gives every
// window the same mouse selection and copy, page copy, text search, popup menu and
// window-switching keys. Subclasses supply the lines and the painting.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/n_classes.h"

namespace frontend {

// Selection states.
enum : uint16_t {
  kSelIdle = 0, kSelPressed = 1, kSelInside = 2, kSelBelow = 4, kSelAbove = 8, kSelEnding = 10,
  kSelContinuous = 0x4000, kSelJustActivated = 0x8000,
};

// The rows the history window shows at most, however tall it is.
constexpr int kHistoryRowsMax = 128;

class TOVWindow : public NMDIChild {
 public:
  TOVWindow(ui::TMDIClient& parent, const char* title);
  ~TOVWindow() override;

  int WindowNumber() const { return number_; }
  WindowLayoutRecord& Record() const { return Layout.Records[number_]; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const NFont* Font() const { return font_.get(); }
  const int* CharWidths() const { return charWidths_.empty() ? nullptr : charWidths_.data(); }
  uint16_t SelectionState() const { return selState_; }
  void ClearSelectionState() { selState_ = kSelIdle; }
  uint16_t KeyModifierWord() const { return modifiers_; }
  // The front-end tick of the last press or activation.
  uint32_t PressTick() const { return pressTick_; }

  // Creation (0), a new layout on an open window (1), bring to top (2).
  void ApplyLayout(int mode);
  void SaveLayout();
  virtual void SetFont(const ui::LOGFONT& lf);
  void Repaint();
  // 1 found, 0 not; the found line (1-based), column and length are kept.
  int SearchText(bool noDialog, int startLine, int limit);
  int FoundLine() const { return foundLine_; }
  int FoundColumn() const { return foundColumn_; }
  int FoundLength() const { return foundLength_; }
  // The text of the line the last match stands in.
  const std::string& FoundText() const { return foundText_; }
  // resumeAtColumn: column is where the search in the last found line goes on (the column after a
  // match), not the start of the previous match.
  void SetSearchStart(uint16_t direction, int lastFoundLine, int column, bool resumeAtColumn = false) {
    searchDirection_ = direction;
    lastFoundLine_ = lastFoundLine;
    foundColumn_ = column;
    resumeAtColumn_ = resumeAtColumn;
  }
  uint16_t SearchDirection() const { return searchDirection_; }
  void SetSearchDirection(uint16_t direction) { searchDirection_ = direction; }
  void SetFoundLine(int line) { foundLine_ = line; }
  int LastFoundLine() const { return lastFoundLine_; }
  void SetLastFoundLine(int line) { lastFoundLine_ = line; }
  int HeaderRows() const { return headerRows_; }
  void SetHeaderRows(int rows) { headerRows_ = rows; }

  // Paints saved or selected rows: text and attribute rows of `stride` bytes.
  void DrawCells(ui::TDC& dc, const char* text, const uint8_t* attrs, int firstRow, int endRow, int firstCol,
                 int endCol, int stride, bool selected);
  void CmPageCopy();
  // Runs the selection one step on (the heartbeat's auto-scroll while the pointer is outside).
  void StepSelection();

  // ---- overridable behaviour
  ui::LRESULT DefWindowProc(unsigned msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
  bool Find(ui::TEventInfo& ev) override;
  void GetWindowClass(ui::TWindowClass& wc) override;
  virtual int GetLine(int line, char* buffer);
  virtual void Refresh() { Repaint(); }
  virtual int LineUp();
  virtual int LineDown();
  virtual void SelectionBegin() {}
  virtual void SelectionEnd() {}
  virtual int FormatLine(int row);
  virtual void DrawSelectedLine(int row, ui::TDC& dc);
  virtual void CopySelection(int column, int row);
  virtual int CharClass(unsigned char c);
  virtual int GetMinHeight() { return 0; }
  virtual void EvSize(unsigned sizeType, const ui::TSize& size);
  virtual void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);

  // ---- handlers
  void EvMDIActivate(ui::HWND activated, ui::HWND deactivated);
  void EvMove(const ui::TPoint& p);
  bool EvSizing(unsigned side, ui::TRect& r);
  void EvSysCommand(unsigned cmd, const ui::TPoint& p);
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  void EvRButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvMouseMove(unsigned modKeys, const ui::TPoint& p);
  bool EvEraseBkgnd(ui::TDC& dc);
  void EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvDestroy();

  // The size value of an internal recomputation (not passed on to the layer).
  static constexpr int kInternalSize = 39030;

 protected:
  // The first line a text search reads: line 0 unless the window's line 0 is a header.
  virtual int FirstSearchLine() const { return 0; }
  void SetWindowNumber(int n) { number_ = n; }
  void SetKeyModifierWord(uint16_t m) { modifiers_ = m; }
  // The popup menu at the pointer (keyState 0xFFFF: at the middle of the window).
  void ShowPopupMenu(unsigned keyState, const ui::TPoint& p);
  bool iconic_ = false;
  uint16_t selState_ = kSelIdle;

 private:
  void MeasureFont();
  void RecomputeCells(const ui::TSize& size);
  void EndSelection();
  // Column 0x7FFF of CopySelection: the selection's text to the clipboard, its rows drawn plain.
  void FinishSelection();
  void DrawWordSelection(ui::TDC& dc, int row, int from, int to);

  int number_ = 0;
  std::unique_ptr<NFont> font_;
  int cellWidth_ = 8, cellHeight_ = 16;
  std::vector<int> charWidths_;
  int columns_ = 1, rows_ = 1;
  int headerRows_ = 0;
  uint16_t modifiers_ = 0;
  // Selection.
  int pressColumn_ = 0, pressRow_ = 0;
  uint32_t pressTick_ = 0;
  int curRow_ = 0;       // the row the selection reaches now
  int wordFrom_ = 0, wordTo_ = 0;
  std::vector<std::string> selRows_;  // whole rows from the anchor on, once the selection left it
  // Search.
  uint16_t searchDirection_ = 1;
  int lastFoundLine_ = 0, foundLine_ = 0, foundColumn_ = 0, foundLength_ = 0;
  bool resumeAtColumn_ = false;
  std::string foundText_;

  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
