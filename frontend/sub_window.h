#pragma once
// TSubWindow: the base of the list windows. Only the visible rows exist: the text and attribute
// of a row are asked of GetRowLine when the row is painted or searched. The base keeps the cursor
// bar (with a committed copy of its place), a 0..1000 scroll bar, one-line scrolls that move the
// pixels, the WordStar keys, the function-key slots, Enter and double click as the row action,
// and the find commands.
#include <cstddef>
#include <cstdint>

#include "frontend/ov_window.h"

namespace frontend {

// Attributes GetRowLine answers.
enum : int { kRowNormal = 7, kRowCursor = 0x70, kRowNone = -1 };
constexpr size_t kRowTextSize = 1024;
// The row given to GetRowLine for a whole line read by the search.
constexpr int kSearchRow = 0xFFFF;
// The flags of the row action started by Enter.
constexpr unsigned kEnterAction = 0xFFFF;

class TSubWindow : public TOVWindow {
 public:
  TSubWindow(ui::TMDIClient& parent, const char* title, int number);
  ~TSubWindow() override = default;

  const char* GetClassName() override { return "TSubWindow"; }
  bool Find(ui::TEventInfo& ev) override;

  // ---- the list
  uint32_t LineCount = 0;
  uint32_t TopLine = 0, SavedTopLine = 0;
  uint16_t CursorRow = 0, SavedCursorRow = 0;
  uint16_t ItemIndex = 0, ItemsPerRow = 0;
  uint16_t PaintedCursorRow = 0;  // window row + 1 of the bar as last painted, 0 none
  uint16_t HasFocus = 0;
  uint16_t ScrollBarState = 0;    // bit 0 range set, bit 1 shown
  uint16_t QuotePrefix = 0;       // after Ctrl+Q

  // The list line of the cursor bar.
  uint32_t CursorLine() const { return TopLine + CursorRow; }
  void Commit() {
    SavedTopLine = TopLine;
    SavedCursorRow = CursorRow;
  }
  // The pre-check every subclass's GetRowLine runs first: true when the row is answered here
  // (the engine's pending message, or a line past the end: empty text).
  bool RowAnsweredByBase(uint32_t line, char* buffer, size_t size);
  // The text of window row `row` (list line `line`) into buffer (size bytes, NUL included) and
  // its attribute: kRowNormal, kRowCursor, kRowNone, or any other value for the mark colour.
  virtual int GetRowLine(int row, uint32_t line, char* buffer, size_t size);

  // ---- refresh and painting
  // The refresh entry point: subclasses recompute LineCount, then call this one.
  virtual void UpdateScrollBar(int force);
  void SetThumb();
  virtual void PaintLine(ui::TDC& dc, int row);
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;
  // Repaints what a move from (oldRow, oldTop) to the present place changed, then commits.
  void RepaintMove(int oldRow, uint32_t oldTop);
  // One row painted at once (outside WM_PAINT).
  void PaintRowNow(int row);
  // Moves the rows below the header by one (d 0 up, 2 down) and returns the row that came into
  // view, for the caller to paint.
  int ScrollBodyOneRow(int d);

  // ---- movements
  int CursorDown();
  int CursorUp();
  virtual int PageDown();
  virtual int PageUp();
  virtual void LineScrolled(int) {}
  virtual void MoveDown();
  virtual void MoveUp();
  virtual void MoveLeft();
  virtual void MoveRight();
  virtual int HScrollHook(int) { return 0; }
  virtual void GotoLine();

  // ---- TOVWindow's slots
  int GetLine(int line, char* buffer) override;
  int FormatLine(int row) override;
  int LineUp() override;
  int LineDown() override;
  void SelectionEnd() override;
  int GetMinHeight() override;
  void EvSize(unsigned sizeType, const ui::TSize& size) override;
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

  // ---- handlers
  virtual void EvChar(unsigned ch, unsigned repeat, unsigned flags);
  virtual void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  // The row action; the base moves the cursor to a clicked row and answers the row (the cursor
  // row for Enter).
  virtual int EvLButtonDblClk(unsigned flags, const ui::TPoint& p);
  virtual void EvMDIActivate(ui::HWND activated, ui::HWND deactivated);
  void EvVScroll(unsigned code, unsigned thumb, ui::HWND control);
  void EvGetMinMaxInfo(ui::MINMAXINFO& info);
  void CmFind();
  void CmFindNext();
  void CeFind(ui::TCommandEnabler& ce);
  void CeFindNext(ui::TCommandEnabler& ce);

  // ---- function-key slots
  virtual void KeyIns() {}
  virtual void KeyDel() {}
  virtual void KeyF1();
  virtual void KeyF2();
  virtual void KeyF3() {}
  virtual void KeyF4();
  virtual void KeyF5();
  virtual void KeyF6() {}
  virtual void KeyF7() {}
  virtual void KeyF8();
  virtual void KeyF9() {}
  virtual void KeyF10();

 protected:
  bool Iconic() const { return iconic_ || IsIconic(); }
  bool DragSelecting() const { return (selState_ & 0x0E) != 0; }
  void RunFind(bool noDialog, bool fromKeyboard);
  // The lines the find searches, in GetLine's numbering: the first one and how many there are.
  // The list's own lines unless the window searches lines it does not show.
  virtual uint32_t SearchStartLine() const { return CursorLine(); }
  virtual uint32_t SearchLineCount() const { return LineCount; }
  // The find commands can be used: no run in progress (the history window: a readable trace).
  bool FindAvailable() const;
  // Moves the cursor to a data row by single steps, painting the move.
  void MoveCursorToRow(int row);

 private:
  static const ui::TResponseEntry kResponses[];
};

// No run (go) is in progress: the enablers of the list windows' commands.
bool NoRunInProgress();
// A beep for a command without an object.
void Beep();

}  // namespace frontend
