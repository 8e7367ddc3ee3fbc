// TMainWindow: keys and characters for the engine, focus and caret, size, scroll bar and find.
#include "frontend/main_window.h"

#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/engine_gate.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "frontend/command_ids.h"
#include "frontend/dialog_common.h"
#include "frontend/front_state.h"
#include "frontend/key_queue.h"
#include "frontend/window_helpers.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"

namespace frontend {

using namespace ui;

const TResponseEntry TMainWindow::kResponses[] = {
    OnMessage<WM_CREATE, &TMainWindow::EvCreate>(),
    OnMessage<WM_KEYDOWN, &TMainWindow::EvKeyDown>(),
    OnMessage<WM_KEYUP, &TMainWindow::EvKeyUp>(),
    OnMessage<WM_CHAR, &TMainWindow::EvChar>(),
    OnMessage<WM_LBUTTONDOWN, &TMainWindow::EvLButtonDown>(),
    OnMessage<WM_LBUTTONUP, &TMainWindow::EvLButtonUp>(),
    OnMessage<WM_SIZE, &TMainWindow::EvSize>(),
    OnMessage<WM_SETFOCUS, &TMainWindow::EvSetFocus>(),
    OnMessage<WM_KILLFOCUS, &TMainWindow::EvKillFocus>(),
    OnMessage<WM_MDIACTIVATE, &TMainWindow::EvMDIActivate>(),
    OnMessage<WM_GETMINMAXINFO, &TMainWindow::EvGetMinMaxInfo>(),
    OnMessage<WM_VSCROLL, &TMainWindow::EvVScroll>(),
    OnCommand<kCmFind, &TMainWindow::CmFind>(),
    OnEnabler<kCmFind, &TMainWindow::CeFind>(),
    OnCommand<kCmFindNext, &TMainWindow::CmFindNext>(),
    OnEnabler<kCmFindNext, &TMainWindow::CeFindNext>(),
};

// The own table is searched first, so an event matched here never reaches the base by itself.
// Handlers that still need the base's behaviour, such as EvKeyDown and EvSize, call it by name.
bool TMainWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TOVWindow::Find(ev); }

TMainWindow::TMainWindow(TMDIClient& parent, const char* title) : TOVWindow(parent, title) {}

TMainWindow::~TMainWindow() {
  // PaintDirtyRegions and FlushWindowScrolls call through these two entries after testing only for
  // null, so a window that goes away must take its pointer out.
  if (WindowTable.Command == this) WindowTable.Command = nullptr;
  if (WindowTable.CurrentCode == this) WindowTable.CurrentCode = nullptr;
}

// Screen rows below CodeRows belong to the code view and the console starts at CodeRows. With
// CodeRows 22, console window row 3 is screen row 25, while code window row 3 is screen row 4.
int TMainWindow::ScreenRowOffset() const { return IsCommandWindow() ? engine::Scr.CodeRows : 1; }

int TMainWindow::EvCreate() {
  int r = TOVWindow::EvCreate();
  SetScrollRange(SB_VERT, 0, 1000);
  return r;
}

// ---- input

void TMainWindow::SendToEngine(uint16_t character, uint16_t key) {
  // The modifiers are stored with the input when it is posted, so a key that waits in the queue
  // keeps the state it was pressed with.
  EngineKeys().Post({character, key, KeyModifierWord()});
  RunEngine();
}

void TMainWindow::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (engine::Hs.PendingKeyInput) {
    // A key stops a paste that is still being typed, and goes no further.
    engine::Hs.PendingKeyInput = nullptr;
    engine::Hs.PendingInputBuffer[0] = 0;
    return;
  }
  TOVWindow::EvKeyDown(key, repeat, flags);
  if (KeyModifierWord() == 24) return;
  uint16_t mapped = 0, character = 0;
  // While the window is an icon or a selection is under way, only the keys of the first switch get
  // through; the cursor keys and the remaining function keys are dropped.
  bool restricted = IsIconic() || (SelectionState() != kSelIdle && SelectionState() != kSelJustActivated);
  switch (key) {
    case VK_HOME: case VK_CLEAR: mapped = 62; break;
    case VK_END: case VK_HELP: mapped = 63; break;
    case VK_ESCAPE: character = 27; break;
    case VK_F5: mapped = 102; break;
    case VK_F7: mapped = 104; break;
    case VK_F8: mapped = 105; break;
    case VK_F10: mapped = 107; break;
    default: break;
  }
  // Function keys run from 98 for F1 to 107 for F10. F5, F7, F8 and F10 have the same numbers in
  // the first switch (F5 is 98 + 4 = 102), so there they work in the restricted state too.
  if (!restricted && mapped == 0 && character == 0) {
    switch (key) {
      case VK_PRIOR: mapped = 55; break;
      case VK_NEXT: mapped = 54; break;
      case VK_LEFT: mapped = 59; break;
      case VK_UP: mapped = 58; break;
      case VK_RIGHT: mapped = 60; break;
      case VK_DOWN: mapped = 61; break;
      case VK_INSERT: mapped = 56; break;
      case VK_DELETE: mapped = 57; break;
      default:
        if (key >= VK_F1 && key <= VK_F10) mapped = static_cast<uint16_t>(98 + key - VK_F1);
        break;
    }
  }
  // Keys without a mapping end here; those that produce text come back as WM_CHAR and are sent by
  // EvChar.
  if (mapped == 0 && character == 0) return;
  if (!restricted) {
    if (key == VK_F10 && (KeyModifierWord() & 8)) {
      // Alt+F10: the popup menu at the engine's caret cell.
      int row = engine::Hs.CaretRow - ScreenRowOffset();
      // The menu opens one cell to the right of the caret. The row is held at 0 or more because
      // the caret may stand in a screen row above this window's first one.
      ShowPopupMenu(0, TPoint((engine::Hs.CaretColumn + 1) * CellWidth(), std::max(0, row) * CellHeight()));
      return;
    }
    ShowCaretIf(true);
  }
  SendToEngine(character, mapped);
}

void TMainWindow::EvKeyUp(unsigned, unsigned, unsigned) {
  uint16_t m = GetShiftState();
  if (m == 24) return;
  SetKeyModifierWord(m);
  // The modifiers are written straight into the engine's input only when it is not busy and no key
  // waits; otherwise the change would overtake inputs queued before it.
  if (!EngineInputBusy() && EngineKeys().Empty()) engine::Hs.EngineInput.Modifiers = m;
  RunEngine();
}

void TMainWindow::EvChar(unsigned ch, unsigned, unsigned) {
  uint16_t s = SelectionState();
  if (s != kSelIdle && s != kSelJustActivated) return;
  if (ch == 27) return;  // Esc reaches the engine as its key
  // The byte is sign-extended: 0x41 stays 0x0041, but 0xE9 becomes 0xFFE9. Code that compares
  // characters from 0x80 up has to expect the high byte set.
  SendToEngine(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(ch & 0xFF))), 0);
}

void TMainWindow::EvVScroll(unsigned code, unsigned thumb, HWND) {
  uint16_t key;
  switch (code) {
    case SB_LINEUP: key = engine::kEventLineUp; break;
    case SB_LINEDOWN: key = engine::kEventLineDown; break;
    case SB_PAGEUP: key = engine::kEventPageUp; break;
    case SB_PAGEDOWN: key = engine::kEventPageDown; break;
    case SB_THUMBPOSITION: key = engine::kEventThumb; break;
    case SB_THUMBTRACK: key = engine::kEventThumbTrack; break;
    case SB_TOP: key = engine::kEventTop; break;
    case SB_BOTTOM: key = engine::kEventBottom; break;
    // Other codes, such as SB_ENDSCROLL, send nothing to the engine.
    default: return;
  }
  // The thumb position and window number are not part of the queued entry, so they must be in
  // place before SendToEngine resumes the engine.
  engine::Hs.EngineInput.Thumb = static_cast<uint16_t>(thumb);
  engine::Hs.EngineInput.WindowNumber = static_cast<uint16_t>(WindowNumber());
  SendToEngine(0, key);
}

void TMainWindow::EvLButtonDown(unsigned modKeys, const TPoint& p) {
  // Windows counts HideCaret calls, so this one needs the matching ShowCaret in EvLButtonUp.
  // Neither touches caretShown_, which follows only ShowCaretIf and focus changes.
  HideCaret();
  TOVWindow::EvLButtonDown(modKeys, p);
}

void TMainWindow::EvLButtonUp(unsigned modKeys, const TPoint& p) {
  TOVWindow::EvLButtonUp(modKeys, p);
  ShowCaret();
}

// ---- lines for selection, copy and find

int TMainWindow::GetLine(int line, char* buffer) {
  // The engine's 0xFFFF is turned into -1 for the caller; any other result counts as success and
  // gives 0.
  return engine::GetViewLineText(buffer, line) == 0xFFFF ? -1 : 0;
}

// Copies one window row into the shared Front.RowText and Front.RowAttr, so the next call
// overwrites the result. The return value is the length without trailing blanks: "ab  c   " gives
// 5.
int TMainWindow::FormatLine(int row) {
  int screenRow = row + ScreenRowOffset();
  int columns = std::min({Columns(), static_cast<int>(engine::Scr.ScreenColumns), kWorkBufferSize - 1});
  // Both buffers are cleared in full before the range test, so a row outside the screen returns 0
  // and leaves blanks, not the text of an earlier row.
  std::memset(Front.RowText, ' ', sizeof Front.RowText);
  std::memset(Front.RowAttr, 7, sizeof Front.RowAttr);
  if (!engine::Scr.Cells || screenRow < 0 || screenRow >= engine::kScreenRowsMax) return 0;
  const uint8_t* cells = engine::Scr.Cells + screenRow * engine::kRowBytes;
  int length = 0;
  for (int c = 0; c < columns; ++c) {
    // A cell is two bytes, the character and then its attribute. Control characters, zero
    // included, become blanks and so do not extend the length.
    uint8_t ch = cells[c * 2];
    Front.RowText[c] = ch < 0x20 ? ' ' : static_cast<char>(ch);
    Front.RowAttr[c] = cells[c * 2 + 1];
    if (Front.RowText[c] != ' ') length = c + 1;
  }
  return length;
}

int TMainWindow::LineUp() {
  // ScrollState is set before the event is sent, and bit 0 is read back afterwards as the answer
  // whether the view scrolled. The base's LineUp runs only if it did, and the mask then drops the
  // 0x8000 mark. LineDown follows the same steps.
  engine::Scr.ScrollState = 0x8000;
  SendToEngine(0, engine::kEventLineUp);
  bool scrolled = engine::Scr.ScrollState & 1;
  engine::Scr.ScrollState &= 1;
  if (!scrolled) return 0;
  TOVWindow::LineUp();
  return 1;
}

int TMainWindow::LineDown() {
  engine::Scr.ScrollState = 0x8000;
  SendToEngine(0, engine::kEventLineDown);
  bool scrolled = engine::Scr.ScrollState & 1;
  engine::Scr.ScrollState &= 1;
  if (!scrolled) return 0;
  TOVWindow::LineDown();
  return 1;
}

void TMainWindow::SelectionBegin() {
  // A code window sends the blur event when a selection begins and the focus event when it ends,
  // so the two calls must stay paired. The command window sends neither.
  if (!IsCommandWindow()) SendToEngine(0, engine::kEventCodeBlur);
}

void TMainWindow::SelectionEnd() {
  if (!IsCommandWindow()) SendToEngine(0, engine::kEventCodeFocus);
}

// ---- size

void TMainWindow::EvSize(unsigned sizeType, const TSize& size) {
  // Paint returns at once while this is set, so nothing is drawn during the base's handling, when
  // the engine still has the old size.
  inSize_ = true;
  TOVWindow::EvSize(sizeType, size);
  inSize_ = false;
  // Minimizing leaves the engine's last rows and columns as they were.
  if (sizeType == SIZE_MINIMIZED) return;
  int rows = std::min(Rows(), 78), columns = std::min(Columns(), 200);
  if (IsCommandWindow()) {
    engine::Scr.ConsoleColumns = static_cast<uint16_t>(columns);
    engine::Scr.ConsoleRows = static_cast<uint16_t>(rows);
  } else {
    engine::Scr.CodeColumns = static_cast<uint16_t>(columns);
    // The two extra rows are the ones PaintCells leaves out at the top and bottom of the code
    // view: 20 window rows give CodeRows 22, of which screen rows 1 to 20 are painted. The
    // console's first row moves with this value.
    engine::Scr.CodeRows = static_cast<uint16_t>(rows + 2);
  }
  ShowScrollBar(SB_VERT, true);
  // Before the cell buffer exists only the sizes are stored; geometry and redraw need the buffer.
  if (engine::Scr.Cells) engine::SetScreenGeometry(WindowNumber());
  engine::Hs.EngineInput.WindowNumber = static_cast<uint16_t>(WindowNumber());
  if (engine::Scr.Cells) engine::RunEngineCommand("", engine::kGateRedrawCode);
  Repaint();
}

void TMainWindow::EvGetMinMaxInfo(MINMAXINFO& info) {
  info.ptMinTrackSize.y = GetMinHeight() + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION);
}

// ---- focus and caret

void TMainWindow::MatchCodeCursor() {
  // Before the windows exist (and once the program ends) the engine is not resumed from here.
  if (!Front.FrameReady || engine::Hs.StartupExitState != 0 || (Front.ExitPending & 1)) return;
  bool on = engine::CodeView.Focus != 0;
  // The engine offers only a toggle, so it may be called only on a mismatch: cursor on in the
  // command window, or off in a code window. Called without this test it would undo a correct
  // state.
  if (on != IsCommandWindow()) return;
  engine::ToggleCodeCursor();
  RunEngine();
}

void TMainWindow::EvSetFocus(HWND) {
  if (engine::Hs.PendingMessage & 0x8000) return;
  BreakAndWaitStopped();
  MatchCodeCursor();
  // UpdateCaret and ShowCaretIf return unless FocusWindow is this window, so it is set before
  // either is called.
  Front.FocusWindow = this;
  CreateCaret(CellWidth(), CellHeight());
  // A caret made by CreateCaret starts hidden, and the position 0xFFFF keeps UpdateCaret from
  // taking the caret as already placed.
  caretShown_ = false;
  caretColumn_ = caretRow_ = 0xFFFF;
  UpdateCaret();
  if (SelectionState() == kSelIdle || SelectionState() == kSelJustActivated) ShowCaretIf(true);
}

void TMainWindow::EvKillFocus(HWND) {
  DestroyCaret();
  caretShown_ = false;
  if (Front.FocusWindow == this) Front.FocusWindow = nullptr;
}

void TMainWindow::EvMDIActivate(HWND activated, HWND deactivated) {
  if (activated == this) {
    BreakAndWaitStopped();
    MatchCodeCursor();
  }
  TOVWindow::EvMDIActivate(activated, deactivated);
  if (activated == this) SetFocus();
}

void TMainWindow::UpdateCaret() {
  if (Front.FocusWindow != this) return;
  uint16_t column = engine::Hs.CaretColumn, row = engine::Hs.CaretRow;
  if (column == 0xFFFF) {
    ShowCaretIf(false);
    return;
  }
  if (column == caretColumn_ && row == caretRow_) return;
  int offset = ScreenRowOffset();
  int windowRow;
  if (IsCommandWindow()) {
    // A caret in the other view's part of the screen leaves this window's caret where it is.
    if (row < offset) return;
    windowRow = row - offset;
  } else {
    if (row >= engine::Scr.CodeRows) return;
    windowRow = row - 1;
  }
  SetCaretPos(column * CellWidth(), windowRow * CellHeight());
  caretColumn_ = column;
  caretRow_ = row;
  ShowCaretIf(true);
}

void TMainWindow::ShowCaretIf(bool show) {
  if (Front.FocusWindow != this || GetCaretOwner() != this) return;
  uint16_t s = SelectionState();
  if (s != kSelIdle && s != kSelJustActivated) return;
  // ShowCaret and HideCaret are counted by Windows, so they are called only when the state
  // changes; repeated hides would otherwise need as many shows.
  if (show == caretShown_) return;
  if (show && engine::Hs.CaretColumn == 0xFFFF) return;
  if (show) ShowCaret(); else HideCaret();
  caretShown_ = show;
}

// ---- find

void TMainWindow::CmFind() {
  if (!engine::RequireTargetStopped()) return;
  engine::QueueCommandText("\x11\x06", 1);
  RunEngine();
}

void TMainWindow::CmFindNext() {
  if (!engine::RequireTargetStopped()) return;
  engine::QueueCommandText("\x0c", 1);
  RunEngine();
}

void TMainWindow::CeFind(TCommandEnabler& ce) {
  ce.Enable(!(target::TargetRunState() & target::kRunRunning) && !engine::TargetRuns());
}

void TMainWindow::CeFindNext(TCommandEnabler& ce) {
  // Unlike CmFind, searching again also needs a text from an earlier search.
  ce.Enable(!(target::TargetRunState() & target::kRunRunning) && !engine::TargetRuns() && !CurrentFindText().empty());
}

}  // namespace frontend
