// TSubWindow: keys, characters, mouse, scroll-bar requests, activation and find.
#include <algorithm>

#include "engine/host_services.h"
#include "engine/standins.h"
#include "frontend/command_ids.h"
#include "host/messages.h"
#include "frontend/dialog_common.h"
#include "frontend/main_window.h"
#include "frontend/sub_window.h"
#include "frontend/window_helpers.h"
#include "target/trace_history.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

const TResponseEntry TSubWindow::kResponses[] = {
    OnMessage<WM_LBUTTONUP, &TSubWindow::EvLButtonUp>(),
    OnMessage<WM_LBUTTONDBLCLK, &TSubWindow::EvLButtonDblClk>(),
    OnMessage<WM_CHAR, &TSubWindow::EvChar>(),
    OnMessage<WM_VSCROLL, &TSubWindow::EvVScroll>(),
    OnMessage<WM_MDIACTIVATE, &TSubWindow::EvMDIActivate>(),
    OnMessage<WM_GETMINMAXINFO, &TSubWindow::EvGetMinMaxInfo>(),
    OnCommand<kCmFind, &TSubWindow::CmFind>(),
    OnEnabler<kCmFind, &TSubWindow::CeFind>(),
    OnCommand<kCmFindNext, &TSubWindow::CmFindNext>(),
    OnEnabler<kCmFindNext, &TSubWindow::CeFindNext>(),
};

bool TSubWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TOVWindow::Find(ev); }

// ---- keys

void TSubWindow::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  // The base class sees the key first, even when the tests below then drop it for this window.
  TOVWindow::EvKeyDown(key, repeat, flags);
  // A modifier word of exactly 24, which is bits 8 and 16 together and no other, makes the key do
  // nothing more here. So does a drag selection in progress, since moving the cursor would disturb
  // it.
  const uint16_t modifiers = KeyModifierWord();
  if (modifiers == 24 || DragSelecting()) return;
  switch (key) {
    case VK_CLEAR:
    case VK_HOME:
      // Without a current code window the key has no effect.
      if (TMainWindow* code = WindowTable.CurrentCode) ActivateChildWindow(code->WindowNumber());
      break;
    case VK_PRIOR: UpdateScrollBar(PageUp()); break;
    case VK_NEXT: UpdateScrollBar(PageDown()); break;
    case VK_LEFT: MoveLeft(); break;
    case VK_RIGHT: MoveRight(); break;
    case VK_UP: MoveUp(); break;
    case VK_DOWN: MoveDown(); break;
    case VK_INSERT:
      // This tests a single bit, so 16 and 17 both copy the page, while F10 below compares the
      // whole word and wants exactly 8.
      if (modifiers & 16)
        CmPageCopy();
      else
        KeyIns();
      break;
    case VK_DELETE: KeyDel(); break;
    case VK_F1: KeyF1(); break;
    case VK_F2: KeyF2(); break;
    case VK_F3: KeyF3(); break;
    case VK_F4: KeyF4(); break;
    case VK_F5: KeyF5(); break;
    case VK_F6: KeyF6(); break;
    case VK_F7: KeyF7(); break;
    case VK_F8: KeyF8(); break;
    case VK_F9: KeyF9(); break;
    case VK_F10:
      // The menu opens about a third of the way across and just under the cursor row. With 80
      // columns and CursorRow 4, x is 80 / 3 + 1 = 27 cell widths and y is 5 cell heights.
      if (modifiers == 8)
        ShowPopupMenu(0, TPoint((Columns() / 3 + 1) * CellWidth(), (CursorRow + 1) * CellHeight()));
      else
        KeyF10();
      break;
    default: break;
  }
}

void TSubWindow::KeyF1() { ToggleMaximizeChild(); }
// Bit 16 picks the direction. The two values are those EvChar passes for characters 2 and 15.
void TSubWindow::KeyF2() { CycleChildWindow((KeyModifierWord() & 16) ? 1 : 0); }
// With bit 16 set the search runs without the dialog. The second argument marks a keyboard call,
// for which RunFind itself checks that the target is stopped.
void TSubWindow::KeyF4() { RunFind((KeyModifierWord() & 16) != 0, true); }
void TSubWindow::KeyF5() { PostEngineKey(kActionGo); }
void TSubWindow::KeyF8() { PostEngineKey(kActionTrace); }
void TSubWindow::KeyF10() { PostEngineKey(kActionStep); }

void TSubWindow::EvChar(unsigned ch, unsigned, unsigned) {
  if (DragSelecting()) return;
  // Character 17 is a prefix that lasts for one character. It is cleared before the range test, so
  // an ordinary letter uses it up too: 17 then 3 jumps to the bottom, but 17, "a", 3 only pages
  // down.
  const bool quoted = QuotePrefix != 0;
  QuotePrefix = 0;
  // Codes 1 to 26 are Ctrl+A to Ctrl+Z and 27 is Escape; printable characters do nothing here.
  if (ch > 27) return;
  switch (ch) {
    case 2: CycleChildWindow(1); break;
    case 3:
      if (quoted)
        EvVScroll(SB_BOTTOM, 0, nullptr);
      else
        UpdateScrollBar(PageDown());
      break;
    case 4: MoveRight(); break;
    case 5: MoveUp(); break;
    case 6: RunFind(false, true); break;
    case 12: RunFind(true, true); break;
    // kEnterAction makes the double-click handler work on the cursor row, so the point passed is
    // not used.
    case 13: EvLButtonDblClk(kEnterAction, TPoint(0, 0)); break;
    case 15: CycleChildWindow(0); break;
    case 17: QuotePrefix = 1; break;
    case 18:
      if (quoted)
        EvVScroll(SB_TOP, 0, nullptr);
      else
        UpdateScrollBar(PageUp());
      break;
    case 19: MoveLeft(); break;
    case 24: MoveDown(); break;
    case 27: PostEngineKey(kActionForceBreak); break;
    default: break;
  }
}

// ---- scroll bar

void TSubWindow::EvVScroll(unsigned code, unsigned thumb, HWND) {
  // span is the largest useful TopLine. With 100 lines and 20 rows it is 80; with 10 lines it is
  // 0, as the plain unsigned subtraction would wrap.
  const uint32_t rows = static_cast<uint32_t>(Rows());
  const uint32_t span = LineCount > rows ? LineCount - rows : 0;
  // Only the page codes change this; the thumb and end jumps pass 0 to UpdateScrollBar.
  int result = 0;
  switch (code) {
    case SB_LINEUP: LineUp(); return;
    case SB_LINEDOWN: LineDown(); return;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
      result = code == SB_PAGEUP ? PageUp() : PageDown();
      // The history window keeps its place in frames: it refreshes from there at once.
      if (WindowNumber() == kHistoryWindow) {
        UpdateScrollBar(result);
        return;
      }
      break;
    case SB_THUMBPOSITION:
      TopLine = static_cast<uint32_t>(uint64_t{span} * std::min(thumb, 1000u) / 1000);
      break;
    case SB_TOP: TopLine = 0; break;
    case SB_BOTTOM: TopLine = span; break;
    default: return;
  }
  // A list that fits in the window starts at its first line. The cursor is then pulled back onto
  // the last line if it would lie past it: with 5 lines, TopLine 0 and CursorRow 9, it becomes 4.
  if (rows >= LineCount) TopLine = 0;
  // The cursor keeps its window row while the list has a line there.
  if (LineCount > 0 && uint64_t{TopLine} + CursorRow >= LineCount) CursorRow = static_cast<uint16_t>(LineCount - 1 - TopLine);
  Commit();
  UpdateScrollBar(result);
}

// ---- mouse

void TSubWindow::EvLButtonUp(unsigned modKeys, const TPoint& p) {
  // The cell height is tested before it divides. At 16 pixels a row, y = 45 is row 2; a release
  // within the header rows leaves the cursor where it is.
  if (selState_ == kSelPressed && CellHeight() > 0) {
    int row = p.y / CellHeight();
    if (row >= HeaderRows()) MoveCursorToRow(row);
  }
  TOVWindow::EvLButtonUp(modKeys, p);
}

int TSubWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  if (flags == kEnterAction) {
    ClearSelectionState();
    return CursorRow;
  }
  // A cell height of 0 counts as row 0 instead of dividing by zero.
  int row = CellHeight() > 0 ? p.y / CellHeight() : 0;
  if (row != CursorRow) MoveCursorToRow(row);
  ClearSelectionState();
  return row;
}

// ---- activation and size limits

void TSubWindow::EvMDIActivate(HWND activated, HWND deactivated) {
  // This runs both when the window gains and when it loses activation, before any state here
  // changes.
  BreakAndWaitStopped();
  HasFocus = activated == this ? 1 : 0;
  // PaintedCursorRow holds the row plus one, with 0 for none, hence the subtraction. HasFocus is
  // set beforehand so that the repaint runs with the new value.
  if (PaintedCursorRow && LineCount && !Iconic()) PaintRowNow(PaintedCursorRow - 1);
  TOVWindow::EvMDIActivate(activated, deactivated);
  if (activated == this && IsWindow()) SetFocus();
}

void TSubWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
  // The tracking size covers the whole window, so both frame edges and the caption are added to
  // the minimum height: 40 with a frame of 4 and a caption of 20 gives 68.
  info.ptMinTrackSize.y = GetMinHeight() + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
  DefaultProcessing();
}

// ---- find

void TSubWindow::RunFind(bool noDialog, bool fromKeyboard) {
  // The history window depends on the trace being readable, other windows on a stopped target.
  // Menu calls pass fromKeyboard false, as their enablers have already tested FindAvailable.
  if (WindowNumber() == kHistoryWindow) {
    // The trace is searched only when it can be read, and only downwards.
    if (!target::IsTraceReadable()) {
      engine::SetStatusCode(host::kStatusUnavailableNow, 1);
      return;
    }
    SetSearchDirection(0x8001);
  } else if (fromKeyboard && !engine::RequireTargetStopped()) {
    return;
  }
  // Line numbers are unsigned but the search takes int, so both are capped at the largest int. A
  // false result leaves the cursor and the last found line alone.
  if (!SearchText(noDialog, static_cast<int>(std::min<uint32_t>(SearchStartLine(), 0x7FFFFFFF)),
                  static_cast<int>(std::min<uint32_t>(SearchLineCount(), 0x7FFFFFFF))))
    return;
  // The found line must be used and saved before it is reset to 0.
  GotoLine();
  SetLastFoundLine(FoundLine());
  SetFoundLine(0);
}

void TSubWindow::CmFind() { RunFind(false, false); }
void TSubWindow::CmFindNext() { RunFind(true, false); }
bool TSubWindow::FindAvailable() const {
  return WindowNumber() == kHistoryWindow ? target::IsTraceReadable() != 0 : NoRunInProgress();
}

void TSubWindow::CeFind(TCommandEnabler& ce) { ce.Enable(FindAvailable()); }
// Repeating a search also needs a text from an earlier one.
void TSubWindow::CeFindNext(TCommandEnabler& ce) { ce.Enable(FindAvailable() && !CurrentFindText().empty()); }

}  // namespace frontend
