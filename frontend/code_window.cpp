// TCODEWindow: the current code window, its saved picture and position, locks, clicks and
// commands.
#include "frontend/code_window.h"

#include <algorithm>
#include <cstring>

#include "commands/code_view_ops.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "commands/code_view.h"
#include "engine/engine_hooks.h"
#include "engine/standins.h"
#include "frontend/heartbeat.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"

namespace frontend {

using namespace ui;

// Find looks here first and falls back to TMainWindow, so an entry in this table takes precedence
// over the base window's entry for the same message or command.
const TResponseEntry TCODEWindow::kResponses[] = {
    OnMessage<WM_SETFOCUS, &TCODEWindow::EvSetFocus>(),
    OnMessage<WM_SIZE, &TCODEWindow::EvSize>(),
    OnMessage<WM_LBUTTONUP, &TCODEWindow::EvLButtonUp>(),
    OnMessage<WM_LBUTTONDOWN, &TCODEWindow::EvLButtonDown>(),
    OnMessage<WM_LBUTTONDBLCLK, &TCODEWindow::EvLButtonDblClk>(),
    OnMessage<WM_RBUTTONDOWN, &TCODEWindow::EvRButtonDown>(),
    OnMessage<WM_RBUTTONDBLCLK, &TCODEWindow::EvRButtonDblClk>(),
    OnMessage<WM_TIMER, &TCODEWindow::EvTimer>(),
    OnMessage<WM_INITMENUPOPUP, &TCODEWindow::EvInitMenuPopup>(),
    OnMessage<WM_DESTROY, &TCODEWindow::EvDestroy>(),
    OnCommand<kCmCodeViewSwitch, &TCODEWindow::CmViewSwitch>(),
    OnEnabler<kCmCodeViewSwitch, &TCODEWindow::CeViewSwitch>(),
    OnCommand<kCmModule, &TCODEWindow::CmModule>(),
    OnEnabler<kCmModule, &TCODEWindow::CeViewSwitch>(),
    OnCommand<kCmCodeTop, &TCODEWindow::CmTop>(),
    OnEnabler<kCmCodeTop, &TCODEWindow::CeSourceOnly>(),
    OnCommand<kCmCodeBottom, &TCODEWindow::CmBottom>(),
    OnEnabler<kCmCodeBottom, &TCODEWindow::CeSourceOnly>(),
    OnCommand<kCmCodePcPosition, &TCODEWindow::CmPcPosition>(),
    OnEnabler<kCmCodePcPosition, &TCODEWindow::CeStopped>(),
    OnCommand<kCmCodeFileLock, &TCODEWindow::CmFileLock>(),
    OnEnabler<kCmCodeFileLock, &TCODEWindow::CeFileLock>(),
    OnCommand<kCmCodeFunctionLock, &TCODEWindow::CmFunctionLock>(),
    OnEnabler<kCmCodeFunctionLock, &TCODEWindow::CeFunctionLock>(),
    OnCommand<kCmCodeFlip, &TCODEWindow::CmFlip>(),
    OnEnabler<kCmCodeFlip, &TCODEWindow::CeFlip>(),
    OnCommand<kCmWatch, &TCODEWindow::CmWatch>(),
    OnEnabler<kCmWatch, &TCODEWindow::CeWatch>(),
    OnCommand<kCmInspect, &TCODEWindow::CmInspect>(),
    OnEnabler<kCmInspect, &TCODEWindow::CeInspect>(),
};

bool TCODEWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMainWindow::Find(ev); }

namespace {

bool ProgramRuns() { return (target::TargetRunState() & target::kRunRunning) || engine::TargetRuns(); }
bool SourceMode() { return engine::CodeView.Mode == engine::kViewModeSource; }

// Start, length and name are usable only when this returns true; the name stays untouched on
// failure.
bool CodeLockRange(bool file, uint32_t& start, uint32_t& length, std::string& name) {
  char text[256] = {};
  if (!CodeWindowHook.GetFunctionRange(file ? 1 : 0, start, length, text, sizeof text)) return false;
  name = text;
  return true;
}

// The click position travels apart from the event, through the heartbeat state, so this must be
// called before the event is sent.
void EngineClick(uint16_t column, uint16_t row) {
  Heartbeat.ClickColumn = column;
  Heartbeat.ClickRow = row;
}

// Shows the code at the program counter (outside the engine's own run).
void ShowCodeAtPc() {
  // During the engine's own run, or before the text screen exists, the request is dropped.
  if (engine::Co.EngineEntered || !engine::Scr.Cells) return;
  engine::ShowCodeAtAddress(engine::GetCurrentAddress());
  PaintDirtyRegions();
}

}  // namespace

TCODEWindow::TCODEWindow(TMDIClient& parent, const char* title) : TMainWindow(parent, title) {
  std::string english = "Code";
  // The title decides the window number: the Japanese and the English title both make this the
  // first code window, and any other title makes it the second. The literal is converted because
  // titles are compared in code page 932.
  if (title == host::Utf8ToCp932("コード")) {
    SetWindowNumber(kCodeWindow);
  } else if (title == english) {
    SetWindowNumber(kCodeWindow);
    // The English title also switches the engine's Japanese flag off.
    engine::Eng.JapaneseFlag = 0;
  } else {
    SetWindowNumber(kCode1Window);
  }
  Attr.Style |= WS_VSCROLL;
  ApplyLayout(0);
}

TCODEWindow::~TCODEWindow() {
  // The partner's link is cleared only if it still points here, so a pairing made since then is
  // left alone.
  if (other_ && other_->other_ == this) other_->other_ = nullptr;
}

CodeWindowHooks CodeWindowHook;

TCODEWindow* CurrentCodeWindow() { return static_cast<TCODEWindow*>(WindowTable.CurrentCode); }

// ---- the current code window

void TCODEWindow::SavePosition() {
  // The storage is created at the first save and reused afterwards.
  if (!savedPosition_) savedPosition_ = std::make_unique<engine::CodeViewWords>();
  *savedPosition_ = engine::CodeView;
  positionSaved_ = true;
}

void TCODEWindow::RestorePosition() {
  // With nothing saved, or after ForgetSavedPosition, the engine's present position stays in
  // force.
  if (!positionSaved_ || !savedPosition_) return;
  engine::CodeView = *savedPosition_;
}

void TCODEWindow::SavePicture() {
  // The picture is limited to what the text screen can hold, so a larger window has margins that
  // Paint fills.
  int columns = std::min(Columns(), engine::kScreenColumns), rows = std::min(Rows(), engine::kScreenRowsMax - 1);
  pictureColumns_ = columns;
  pictureRows_ = rows;
  pictureText_.assign(static_cast<size_t>(columns) * rows, ' ');
  // Cells not copied below remain blanks with attribute 7, also when there is no text screen yet.
  pictureAttrs_.assign(static_cast<size_t>(columns) * rows, 7);
  if (!engine::Scr.Cells) return;
  // Code starts at screen row 1, and CodeRows counts two rows more than the window shows. With 20
  // window rows CodeRows is 22, and screen rows 1 to 20 are copied to picture rows 0 to 19.
  for (int r = 0; r < rows && r + 1 < engine::Scr.CodeRows - 1; ++r) {
    const uint8_t* cells = engine::Scr.Cells + (r + 1) * engine::kRowBytes;
    for (int c = 0; c < columns; ++c) {
      uint8_t ch = cells[c * 2];
      // Each cell is a character byte followed by an attribute byte; control characters are stored
      // as blanks.
      pictureText_[r * columns + c] = ch < 0x20 ? ' ' : static_cast<char>(ch);
      pictureAttrs_[r * columns + c] = cells[c * 2 + 1];
    }
  }
}

// The order matters: the old window's position and picture are taken while the engine's view and
// screen still belong to it, and only then do the current pointer, the geometry and the position
// change over.
void SelectCodeWindow(TCODEWindow& w) {
  TCODEWindow* old = CurrentCodeWindow();
  if (old == &w) return;
  if (old) {
    old->SavePosition();
    if (!old->IsIconic()) {
      // The highlight is removed before the copy, or the picture would keep it for as long as the
      // window is not current.
      if (engine::Scr.Cells) engine::ClearLineHighlight();
      old->SavePicture();
    }
  }
  WindowTable.CurrentCode = &w;
  auto columns = static_cast<uint16_t>(std::min(w.Columns(), 200));
  // The two extra rows are the screen rows around the code: a window of 30 rows gives CodeRows 32,
  // and the cap of 78 gives at most 80.
  auto rows = static_cast<uint16_t>(std::min(w.Rows(), 78) + 2);
  // A new geometry lays the screen out again: only when the size differs.
  bool changed = columns != engine::Scr.CodeColumns || rows != engine::Scr.CodeRows;
  // The sizes are stored even when the screen does not exist yet, so they are known once it does.
  engine::Scr.CodeColumns = columns;
  engine::Scr.CodeRows = rows;
  if (engine::Scr.Cells && changed) engine::SetScreenGeometry(w.WindowNumber());
  w.RestorePosition();
  // The refresh draws from the position just restored. It is left out while the engine itself is
  // running and when no view mode is set.
  if (engine::Scr.Cells && engine::CodeView.Mode != engine::kViewModeNone && !engine::Co.EngineEntered)
    engine::RefreshCodeView();
  if (old && engine::Hs.EngineRequest.Code != engine::kReqSwitchCodeWindow) old->Repaint();
  w.Repaint();
}

void SetCodeWindowTitle(TCODEWindow& w) {
  std::string title = engine::CodeTitle();
  // The engine's title is kept bare, without the lock suffix or "-1".
  w.keptTitle_ = title;
  // A file or function lock is named only in the window that holds it, because its partner has bit
  // 15 set. Flip mode sets no such bit, so both captions show it.
  if ((w.lockMode_ & 0xF) >= kLockFile && (w.lockMode_ & 0x8000) == 0) title += w.lockSuffix_;
  if (w.WindowNumber() != kCodeWindow) title += "-1";
  w.SetCaption(title.c_str());
}

void TCODEWindow::Paint(TDC& dc, bool erase, TRect& rect) {
  if (WindowTable.CurrentCode == this || IsIconic()) {
    TMainWindow::Paint(dc, erase, rect);
    return;
  }
  // Not current: the rows it showed when it stopped being current.
  int cw = CellWidth(), ch = CellHeight();
  // Rounded up so that a partly exposed row is drawn too: with 16-pixel cells a bottom edge at 33
  // gives (33 + 15) / 16 = 3 rows. The result is then limited to the saved picture.
  int endRow = std::min((rect.bottom + ch - 1) / ch, pictureRows_);
  int endCol = std::min((rect.right + cw - 1) / cw, pictureColumns_);
  if (Font()) dc.SelectObject(*Font());
  // A region wholly outside the picture gives an empty range, and no cells are drawn.
  if (endRow > rect.top / ch && endCol > rect.left / cw)
    DrawCells(dc, pictureText_.data(), pictureAttrs_.data(), rect.top / ch, endRow, rect.left / cw, endCol,
              pictureColumns_, false);
  TColor background(Record().colours[0]);
  TRect client = GetClientRect();
  // The picture keeps its old size when the window has grown, so the areas to its right and below
  // it are filled here.
  if (pictureColumns_ * cw < client.right) dc.FillSolidRect(TRect(pictureColumns_ * cw, 0, client.right, client.bottom), background);
  if (pictureRows_ * ch < client.bottom) dc.FillSolidRect(TRect(0, pictureRows_ * ch, client.right, client.bottom), background);
}

void TCODEWindow::Refresh() {
  Repaint();
  if (other_) other_->Repaint();
}

void TCODEWindow::EvSetFocus(HWND lost) {
  // While bit 15 of PendingMessage is set, a focus change neither switches the current window nor
  // reaches the base class.
  if (engine::Hs.PendingMessage & 0x8000) return;
  SelectCodeWindow(*this);
  TMainWindow::EvSetFocus(lost);
}

void TCODEWindow::EvSize(unsigned sizeType, const TSize& size) {
  TCODEWindow* previous = CurrentCodeWindow();
  // A window that is not current borrows that role for the length of the size change; minimizing
  // needs no measuring and skips this.
  bool borrowed = sizeType != SIZE_MINIMIZED && previous && previous != this;
  if (borrowed) {
    // The engine's rows follow this window's size while it is measured.
    previous->SavePosition();
    // Set directly and not through SelectCodeWindow, which would also take a picture of the old
    // window and change the geometry.
    WindowTable.CurrentCode = this;
    RestorePosition();
  }
  TMainWindow::EvSize(sizeType, size);
  if (sizeType != SIZE_MINIMIZED) {
    // Taken while this window is still the current one, since the picture is copied from the
    // engine's screen rows.
    SavePicture();
    if (borrowed) {
      SavePosition();
      // With no current window SelectCodeWindow skips its saving steps, which were just done here,
      // and goes on to restore the previous window's geometry and position.
      WindowTable.CurrentCode = nullptr;
      SelectCodeWindow(*previous);
    }
  } else if (previous == this && other_ && !other_->IsIconic()) {
    // A minimized current window brings its partner to the top, unless that is minimized as well.
    other_->BringWindowToTop();
  }
}

void TCODEWindow::RunEngine() {
  TMainWindow::RunEngine();
  // The reverse of TCMDWindow::RunEngine: once the engine has turned the code focus off,
  // activation goes back to the command window, but not while an exit is pending.
  if (engine::CodeView.Focus) return;
  TOVWindow* current = CurrentChild();
  if (current && current == WindowTable.Command) return;
  if (WindowTable.Command && WindowTable.Command->IsWindow() && Front.ExitPending == 0)
    ActivateChildWindow(kCommandWindowNumber);
}

void TCODEWindow::StartHeartbeat() {
  if (WindowNumber() != kCodeWindow || heartbeatRunning_) return;
  // The flag holds the result of SetTimer, so a failed start can be tried again by a later call.
  heartbeatRunning_ = SetTimer(kHeartbeatTimer, kHeartbeatMs);
}

void TCODEWindow::EvDestroy() {
  if (WindowNumber() == kCodeWindow && heartbeatRunning_) {
    KillTimer(kHeartbeatTimer);
    heartbeatRunning_ = false;
  }
  // The partner takes over as current, or nobody does when there is none, so the table never keeps
  // a pointer to a destroyed window.
  if (WindowTable.CurrentCode == this) WindowTable.CurrentCode = other_;
  TOVWindow::EvDestroy();
}

// ---- mouse

void TCODEWindow::SendEvent(uint16_t key) { SendToEngine(0, key); }

// True means the click was used up as a trace or step action and the caller must stop; false
// leaves it to normal handling.
bool TCODEWindow::ShiftClick(unsigned modKeys, uint16_t action) {
  // Any selection state other than just-activated rules the action out, so a Shift click during a
  // selection keeps its usual meaning.
  if (!(modKeys & MK_SHIFT) || SelectionState() & ~kSelJustActivated) return false;
  TOVWindow* current = CurrentChild();
  if (current != this) return false;
  PostEngineKey(action);
  return true;
}

void TCODEWindow::EvLButtonDown(unsigned modKeys, const TPoint& p) {
  if (ShiftClick(modKeys, kActionTrace)) return;
  TMainWindow::EvLButtonDown(modKeys, p);
}

void TCODEWindow::EvLButtonUp(unsigned modKeys, const TPoint& p) {
  // Only a press that did not become a selection counts as a click. The state is read before the
  // base handler sees the release.
  if (SelectionState() == kSelPressed) {
    lastClickColumn_ = p.x / CellWidth();
    // One is added because code starts at screen row 1: with 16-pixel cells y = 40 is window row 2
    // and screen row 3.
    lastClickRow_ = p.y / CellHeight() + 1;
    engine::Hs.EngineInput.Modifiers = 0;
    EngineClick(static_cast<uint16_t>(lastClickColumn_), static_cast<uint16_t>(lastClickRow_));
    SendEvent(engine::kEventClick);
  }
  TMainWindow::EvLButtonUp(modKeys, p);
}

void TCODEWindow::EvLButtonDblClk(unsigned modKeys, const TPoint& p) {
  if (ShiftClick(modKeys, kActionTrace)) return;
  int column = p.x / CellWidth(), row = p.y / CellHeight() + 1;
  // If the second click landed in another cell, a single click is played there first, so the
  // engine's cursor position is asked for before the double click. The base handler is called for
  // the press because Shift has already been ruled out.
  if (column != lastClickColumn_ || row != lastClickRow_) {
    TMainWindow::EvLButtonDown(modKeys, p);
    EvLButtonUp(modKeys, p);
  }
  EngineClick(static_cast<uint16_t>(column), static_cast<uint16_t>(row));
  SendEvent(engine::kEventDoubleClick);
  // Keeps the button release that follows a double click from being taken for another single
  // click.
  ClearSelectionState();
}

void TCODEWindow::EvRButtonDown(unsigned modKeys, const TPoint& p) {
  if (ShiftClick(modKeys, kActionStep)) return;
  TOVWindow::EvRButtonDown(modKeys, p);
}

void TCODEWindow::EvRButtonDblClk(unsigned modKeys, const TPoint&) { ShiftClick(modKeys, kActionStep); }

void RetitleCodeMenu(HMENU popup) {
  // The ids stay the same and only the texts change, so the command table and enablers still
  // match.
  TMenu menu(popup);
  std::string view = GetResourceString(SourceMode() ? 1001 : 1002);
  std::string line = GetResourceString(SourceMode() ? 1003 : 1004);
  menu.ModifyMenu(kCmCodeViewSwitch, MF_BYCOMMAND | MF_STRING, kCmCodeViewSwitch, view.c_str());
  menu.ModifyMenu(kCmCodeLineNumber, MF_BYCOMMAND | MF_STRING, kCmCodeLineNumber, line.c_str());
}

void TCODEWindow::EvInitMenuPopup(HMENU popup, unsigned, bool sysMenu) {
  // The system menu has none of these items and is left alone.
  if (sysMenu || !popup) return;
  RetitleCodeMenu(popup);
}

// ---- commands

void TCODEWindow::CmViewSwitch() {
  if (!engine::RequireTargetStopped()) return;
  // The event names the view to change to, the opposite of the one shown.
  PostEngineKey(SourceMode() ? engine::kEventShowDisassembly : engine::kEventShowSource);
}

void TCODEWindow::CeViewSwitch(TCommandEnabler& ce) {
  ce.Enable(engine::ModuleCount() > 0 && !(target::TargetRunState() & target::kRunRunning) && !engine::TargetRuns());
}

void TCODEWindow::CmModule() { PostEngineKey(engine::kEventModuleList); }

void TCODEWindow::CmTop() { SendToEngine(0, engine::kEventTop); }
void TCODEWindow::CmBottom() { SendToEngine(0, engine::kEventBottom); }

void TCODEWindow::CeSourceOnly(TCommandEnabler& ce) { ce.Enable(SourceMode() && !engine::TargetRuns()); }

void TCODEWindow::CmPcPosition() {
  if (!engine::RequireTargetStopped()) return;
  // The engine's screen is updated first, so that the repaint shows the new position.
  ShowCodeAtPc();
  Repaint();
}

void TCODEWindow::CeStopped(TCommandEnabler& ce) { ce.Enable(!ProgramRuns()); }

void TCODEWindow::SetLock(uint16_t mode, uint32_t start, uint32_t length) {
  lockMode_ = mode;
  lockStart_ = start;
  lockLength_ = length;
}

void TCODEWindow::ToggleLock(uint16_t mode) {
  if (!other_) return;
  // The same command a second time releases the lock in both windows. The partner of a file or
  // function lock does not match here, since its mode also has bit 15.
  if (lockMode_ == mode) {
    SetLock(kLockNone, 0, 0);
    other_->SetLock(kLockNone, 0, 0);
  } else {
    uint32_t start = 0, length = 0;
    std::string name;
    // Without a range both windows keep the lock they had.
    if (!CodeLockRange(mode == kLockFile, start, length, name)) return;
    SetLock(mode, start, length);
    // Both windows store the same range; bit 15 tells the partner that its share is everything
    // outside it.
    other_->SetLock(static_cast<uint16_t>(mode | kLockHeldByOther), start, length);
    // One leading underscore, as C compilers put before symbol names, is dropped: _main is shown
    // as [main()].
    if (mode == kLockFunction && !name.empty() && name[0] == '_') name.erase(0, 1);
    lockSuffix_ = mode == kLockFile ? "[" + name + "]" : "[" + name + "()]";
  }
  SetCodeWindowTitle(*this);
  SetCodeWindowTitle(*other_);
}

void TCODEWindow::CeLock(TCommandEnabler& ce, uint16_t mode) {
  uint32_t start = 0, length = 0;
  std::string name;
  // The range is looked up last, so it is not asked for when a cheaper test has already failed.
  bool enable = other_ && !(lockMode_ & kLockHeldByOther) && !other_->IsIconic() && !ProgramRuns() &&
                CodeLockRange(mode == kLockFile, start, length, name);
  ce.Enable(enable);
  // Bit 15 is masked out, so the menus of both windows show the check mark.
  ce.SetCheck((lockMode_ & 0xF) == mode ? 1 : 0);
}

void TCODEWindow::CmFileLock() { ToggleLock(kLockFile); }
void TCODEWindow::CeFileLock(TCommandEnabler& ce) { CeLock(ce, kLockFile); }
void TCODEWindow::CmFunctionLock() { ToggleLock(kLockFunction); }
void TCODEWindow::CeFunctionLock(TCommandEnabler& ce) { CeLock(ce, kLockFunction); }

void TCODEWindow::CmFlip() {
  if (!other_) return;
  // Both windows get the same mode without bit 15, so flip mode can be ended from either of them.
  // It replaces a file or function lock and needs no range.
  uint16_t mode = lockMode_ == kLockFlip ? kLockNone : kLockFlip;
  SetLock(mode, 0, 0);
  other_->SetLock(mode, 0, 0);
  lockSuffix_ = other_->lockSuffix_ = mode == kLockFlip ? "[Flip Mode]" : "";
  SetCodeWindowTitle(*this);
  SetCodeWindowTitle(*other_);
}

void TCODEWindow::CeFlip(TCommandEnabler& ce) {
  bool otherShown = other_ && !other_->IsIconic();
  ce.Enable(otherShown);
  // A minimized partner hides the check mark but does not end flip mode.
  ce.SetCheck(otherShown && lockMode_ == kLockFlip ? 1 : 0);
}

// ---- engine requests of the code windows

int AnswerOtherCodeWindow(int fileDiffers, int stopDisplay, uint32_t pc) {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current || !current->Other()) return 0;
  // A minimized partner is never chosen, even if the current window is minimized too; that is why
  // this test comes first.
  if (current->Other()->IsIconic()) return 0;
  if (current->IsIconic()) return 1;
  uint16_t mode = current->LockMode();
  switch (mode & 0xF) {
    case kLockNone: return 0;
    case kLockFlip:
      // The value 0x1000 keeps the stop in the current window even when the file differs.
      if (stopDisplay == 0x1000) return 0;
      return fileDiffers || stopDisplay ? 1 : 0;
    default: {
      // With start 0x1000 and length 0x100, pc 0x1050 is inside. An address below the start wraps
      // to a huge unsigned offset and is outside. The holder keeps stops inside the range and
      // passes the others on; its partner does the opposite.
      bool inside = current->InLockRange(pc);
      bool heldByOther = mode & kLockHeldByOther;
      return inside ? (heldByOther ? 1 : 0) : (heldByOther ? 0 : 1);
    }
  }
}

void SwitchCodeWindow() {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current || !current->Other()) return;
  // With the focus in the current window the partner is raised and the old selection state is
  // dropped; otherwise only the role of current window moves.
  if (Front.FocusWindow == current) {
    current->Other()->BringWindowToTop();
    current->ClearSelectionState();
    current->ShowCaret();
  } else {
    SelectCodeWindow(*current->Other());
  }
}

void ClearCodeLocks() {
  TCODEWindow* current = CurrentCodeWindow();
  if (!current) return;
  current->SetLock(kLockNone, 0, 0);
  if (TCODEWindow* other = current->Other()) {
    other->SetLock(kLockNone, 0, 0);
    // A kept position would be put back when the partner next becomes current; once forgotten,
    // that window takes over the engine's position of the moment.
    other->ForgetSavedPosition();
    other->Repaint();
  }
}

}  // namespace frontend
