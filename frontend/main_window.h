#pragma once
// TMainWindow: the character-cell terminal onto the engine's text screen and the place where the
// front end drives the engine. It hands keys, characters and scroll actions to the engine, resumes
// it, serves the requests it posts, paints the cells that changed, scrolls pixels when the engine
// scrolls rows, and keeps the caret at the engine's cursor. The command window and the code
// windows derive from it.
#include <cstdint>

#include "frontend/ov_window.h"

namespace frontend {

class TMainWindow : public TOVWindow {
 public:
  TMainWindow(ui::TMDIClient& parent, const char* title);
  ~TMainWindow() override;

  bool IsCommandWindow() const { return WindowNumber() == kCommandWindowNumber; }
  // The text-screen row shown in window row 0.
  int ScreenRowOffset() const;

  virtual void RunEngine();
  virtual void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;
  void HandleEngineRequest();
  // Request 4: the engine's find in the console or the code view, answered in its find block.
  void FindRequest();

  bool Find(ui::TEventInfo& ev) override;
  int GetLine(int line, char* buffer) override;
  int LineUp() override;
  int LineDown() override;
  void SelectionBegin() override;
  void SelectionEnd() override;
  int FormatLine(int row) override;
  int GetMinHeight() override { return 2 * CellHeight(); }
  void EvSize(unsigned sizeType, const ui::TSize& size) override;
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags) override;

  int EvCreate();
  void EvKeyUp(unsigned key, unsigned repeat, unsigned flags);
  void EvChar(unsigned ch, unsigned repeat, unsigned flags);
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  void EvSetFocus(ui::HWND lost);
  void EvKillFocus(ui::HWND gained);
  void EvMDIActivate(ui::HWND activated, ui::HWND deactivated);
  void EvGetMinMaxInfo(ui::MINMAXINFO& info);
  void EvVScroll(unsigned code, unsigned thumb, ui::HWND control);
  void CmFind();
  void CeFind(ui::TCommandEnabler& ce);
  void CmFindNext();
  void CeFindNext(ui::TCommandEnabler& ce);

  // The code cursor is on while a code window has the keys and off while the command window
  // has them: when it does not match this window, the engine switches it.
  void MatchCodeCursor();
  void UpdateCaret();
  void ShowCaretIf(bool show);
  // Paints the cells of this window's dirty rectangle and takes request 5 when it is its own.
  // Rows scrolled one after another are kept and moved together (FlushScroll): the picture
  // moves once per batch and the rows that changed are painted from the cells.
  void PaintDirty();
  void ScrollRows();
  void FlushScroll();
  // Cells from first to end (exclusive), in text-screen rows.
  void PaintCells(ui::TDC& dc, int firstCol, int firstRow, int endCol, int endRow);
  // True once the window has had its first paint (cells are drawn only after it).
  bool FirstPainted() const { return firstPainted_; }

 protected:
  // Hands one input to the engine (in order behind those still waiting) and resumes it.
  void SendToEngine(uint16_t character, uint16_t key);

 private:
  void PaintScreenRows(ui::TDC& dc, const ui::TRect& cells);
  void DrawRun(ui::TDC& dc, int startCol, int endCol, int windowRow, uint8_t attr, const char* text);
  void DrawBreakMark(ui::TDC& dc, int windowRow);
  int DirtyIndex() const { return IsCommandWindow() ? 0 : 1; }

  bool inSize_ = false;
  bool firstPainted_ = false;
  bool caretShown_ = false;
  uint16_t caretColumn_ = 0xFFFF, caretRow_ = 0xFFFF;
  int lastAttr_ = -1;
  // Scrolls taken and not yet shown: the band (window rows), how many rows it moves (up when
  // positive) and the text-screen rows to paint after the move (empty when first >= end).
  struct PendingScroll {
    int rows = 0;
    int bandTop = 0, bandEnd = 0;
    int paintFirst = 0, paintEnd = 0;
  } pendingScroll_;

  static const ui::TResponseEntry kResponses[];
};

// Serves the scroll request and paints the dirty cells of the console and code windows.
void PaintDirtyRegions();
// Shows the scrolls the console and code windows still keep.
void FlushWindowScrolls();
// Windows of request codes not served yet: logged once each.
void LogUnservedRequest(unsigned code, const char* what);

}  // namespace frontend
