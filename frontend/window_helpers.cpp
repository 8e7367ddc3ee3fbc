/*
 * Window lookups go through WindowTable: a number becomes a live window or null, and the
 * activating, cycling and maximising helpers act on that result. The engine helpers instead write
 * key codes into Hs.EngineInput, then either run the engine directly until the target stops or
 * post a timer message to the code window.
 */
#include "frontend/window_helpers.h"

#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/ov_window.h"
#include "ui/ui.h"

namespace frontend {

uint16_t GetShiftState() {
  uint16_t m = 0;
  // Bit 0x8000 is the held-down state. Shift with Ctrl gives 1 | 16 = 17.
  if (ui::GetKeyState(ui::VK_SHIFT) & 0x8000) m |= 1;
  if (ui::GetKeyState(ui::VK_MENU) & 0x8000) m |= 8;
  if (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) m |= 16;
  return m;
}

TOVWindow* WindowByNumber(int n) {
  if (n < 0 || n >= kWindowCount) return nullptr;
  TOVWindow* w = WindowTable.Windows[n];
  // A table entry whose window no longer exists counts as absent, so callers need one null test.
  return w && w->IsWindow() ? w : nullptr;
}

ui::TMDIClient* FrameClient() {
  return WindowTable.Frame ? WindowTable.Frame->GetClientWindow() : nullptr;
}

TOVWindow* CurrentChild() { return WindowByNumber(Front.CurrentWindowNumber); }

void ActivateChildWindow(int n) {
  TOVWindow* w = WindowByNumber(n);
  if (!w) return;
  // Tested before the current-window case, so a minimised current window is restored instead of
  // minimised again.
  if (w->IsIconic())
    w->ShowWindow(ui::SW_RESTORE);
  else if (n == Front.CurrentWindowNumber)
    w->ShowWindow(ui::SW_MINIMIZE);
  else
    w->BringWindowToTop();
  if (TOVWindow* current = CurrentChild()) current->ClearSelectionState();
}

void CycleChildWindow(int direction) {
  int n = Front.CurrentWindowNumber;
  if (n == kInspectWindow) return;
  for (int step = 0; step < kWindowCount; ++step) {
    // Adding kWindowCount - 1 steps back without a negative remainder: 0 becomes kWindowCount - 1.
    // The step limit ends the search when no window qualifies.
    n = direction == 0 ? (n + 1) % kWindowCount : (n + kWindowCount - 1) % kWindowCount;
    if (n == kInspectWindow) continue;
    TOVWindow* w = WindowByNumber(n);
    if (!w || w->IsIconic()) continue;
    w->BringWindowToTop();
    w->ClearSelectionState();
    return;
  }
}

void ToggleMaximizeChild() {
  TOVWindow* w = CurrentChild();
  if (!w) return;
  w->ShowWindow(w->IsZoomed() ? ui::SW_RESTORE : ui::SW_MAXIMIZE);
}

void CloseAllInspectWindows() {
  if (Front.InspectSysCommandFlag || !WindowTable.FirstInspect) return;
  TOVWindow* first = WindowTable.FirstInspect;
  // Cleared before Destroy, so code that runs during the destruction finds no first inspect
  // window.
  WindowTable.FirstInspect = nullptr;
  first->Destroy();
  delete first;
}

void BreakAndWaitStopped() {
  uint32_t start = ui::GetTickCount();
  while (engine::TargetRuns() && WindowTable.CurrentCode && !engine::Hs.PendingMessage) {
    engine::Hs.EngineInput.Key = 0;
    engine::Hs.EngineInput.Modifiers = 0;
    engine::Hs.EngineInput.Char = 27;
    WindowTable.CurrentCode->RunEngine();
    if (engine::Interp.CommandPhase == 0xFE) engine::Interp.CommandPhase = 0xFC;
    if (ui::GetTickCount() - start > kBreakWaitLimitMs) break;
  }
  // Reached after the time limit or a pending message too, so a return does not prove that the
  // target stopped.
  engine::Hs.StopPending = 0;
}

void PostEngineKey(uint16_t action) {
  engine::EngineInputWords& in = engine::Hs.EngineInput;
  // Reset first, so modifiers from an earlier action do not linger. Go and Return share key 102
  // and differ just in the 16 set below.
  in.Modifiers = 0;
  switch (action) {
    case kActionStep: in.Key = 107; break;
    case kActionTrace: in.Key = 105; break;
    case kActionGo: in.Key = 102; break;
    case kActionForceBreak:
      in.Key = 0;
      in.Char = 27;
      if (engine::Interp.CommandPhase == 0xFE) engine::Interp.CommandPhase = 0xFC;
      break;
    case kActionCome: in.Key = 104; break;
    case kActionReturn:
      in.Key = 102;
      in.Modifiers = 16;
      break;
    case kActionBreakpoint: in.Key = 106; break;
    default:
      // A window event such as 0x8001 is passed on as the key itself. Other unknown values leave
      // Key as it was, yet the message below is still posted.
      if (action & 0x8000) in.Key = action;
      break;
  }
  if (TMainWindow* code = WindowTable.CurrentCode; code && code->IsWindow()) code->PostMessage(ui::WM_TIMER, 0, 0);
}

void RefreshWindowList(const uint8_t* list) {
  // The list carries no length, so the closing 255 is required.
  for (; *list != 255; ++list) {
    int n = *list;
    TOVWindow* w = WindowByNumber(n);
    if (!w) continue;
    if (n >= kCommandWindowNumber) w->Repaint();
    else w->Refresh();  // the list windows refresh their lines through it
  }
}

}  // namespace frontend
