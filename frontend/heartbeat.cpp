// The heartbeat of the first code window.
#include "frontend/heartbeat.h"

#include <cstdio>
#include <string>

#include "commands/engine_gate.h"
#include "engine/engine_hooks.h"
#include "engine/host_services.h"
#include "frontend/code_window.h"
#include "frontend/command_ids.h"
#include "frontend/cmd_window.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/list_windows.h"
#include "frontend/window_helpers.h"
#include "host/messages.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

HeartbeatWords Heartbeat;
HeartbeatHooks HeartbeatHook;

// Only the words return to their defaults; the functions connected in HeartbeatHook stay.
void ResetHeartbeat() { Heartbeat = HeartbeatWords{}; }

namespace {

std::string Resource(unsigned id) {
  const char* text = host::StringResource(static_cast<int>(id));
  return text ? text : "";
}

void ShowStatus(int mode, const std::string& text) {
  Heartbeat.StatusText = text;
  Heartbeat.StatusMode = mode;
  HeartbeatHook.SetStatusText(mode, text.c_str());
}

bool Shutdown() { return Front.ExitPending & 1; }

// The run commands' enablers see the running bit before the engine goes on (the force-break
// enabler marks them fresh); the tool bar follows.
void RefreshRunEnablers() {
  OV_Frame* frame = WindowTable.Frame;
  if (!frame || !frame->IsWindow()) {
    // With no frame window no enabler can run to set the flag, and HeartbeatTick would stop at its
    // freshness test on each tick.
    Heartbeat.EnablersFresh = true;
    return;
  }
  // kCmForceBreak has to stay in this list: its enabler, CeForceBreak, is what sets EnablersFresh.
  for (unsigned id : {kCmGo, kCmTrace, kCmStep, kCmForceBreak}) {
    TCommandEnabler ce(id);
    frame->EvCommandEnable(ce);
  }
  frame->UpdateBars();
}

// The re-initialise question for a pending message other than 808 and 809; true on Yes.
bool AskReinitialise(const std::string& text) {
  std::string shown = text + "\n" + Resource(802);
  return MessageBox(nullptr, shown.c_str(), "System Error", MB_YESNO | MB_ICONEXCLAMATION | MB_TASKMODAL) == IDYES;
}

// Hands the window its present client size as if it had just been restored, so that its size
// handling runs again. Null, destroyed and minimised windows are skipped.
void RecomputeSize(TMainWindow* w) {
  if (!w || !w->IsWindow() || w->IsIconic()) return;
  TRect r = w->GetClientRect();
  w->EvSize(static_cast<unsigned>(SIZE_RESTORED), TSize(r.Width(), r.Height()));
}

// Shows the engine's pending message once; a failed re-initialisation shows its own message.
void ServePendingMessage() {
  engine::HostServiceWords& hs = engine::Hs;
  // The message box runs its own message loop, so timer ticks can arrive while it is open; a
  // nonzero guard makes HeartbeatTick return before it resumes the engine or opens a second box.
  Heartbeat.MessageGuard = hs.PendingMessage;
  for (;;) {
    uint16_t number = hs.PendingMessage;
    std::string text = Resource(number & 0x7FFF);
    if ((number & 0x7FFF) == 808 || (number & 0x7FFF) == 809) {
      hs.PendingMessage = 0;
      Heartbeat.MessageGuard = 0;
      MessageBox(nullptr, text.c_str(), "System Error", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
      return;
    }
    // Cleared before the retry, so that a nonzero value afterwards can only be a new message.
    hs.PendingMessage = 0;
    if (!AskReinitialise(text)) break;
    engine::RetryTargetInit();
    if (Front.ExitPending & 1) {
      if (WindowTable.Frame) WindowTable.Frame->PostMessage(WM_CLOSE);
      break;
    }
    if (hs.PendingMessage) continue;  // the retry failed: its own message, the same way
    // The guard was set before the loop and still holds the first message, even after failed
    // retries. Its bit 15 decides between asking for a stop and redrawing the windows.
    if (Heartbeat.MessageGuard & 0x8000) {
      hs.StopPending = 1;
    } else {
      RecomputeSize(WindowTable.CurrentCode);
      RecomputeSize(WindowTable.Command);
      if (WindowTable.FirstInspect) WindowTable.FirstInspect->Refresh();
      RefreshSubWindows();
      for (int n = kMemoWindow; n <= kIOWindow; ++n)
        if (TOVWindow* w = WindowByNumber(n)) w->Refresh();
    }
    break;
  }
  Heartbeat.MessageGuard = 0;
}

// The focused command or code window resumes the engine through its own RunEngine; with the focus
// elsewhere, the qualified call uses the TMainWindow version on the first code window.
void ResumeEngine(TMainWindow& self) {
  HWND focus = self.GetFocus();
  TMainWindow* cmd = WindowTable.Command;
  TMainWindow* code = WindowTable.CurrentCode;
  if (cmd && focus == cmd) cmd->RunEngine();
  else if (code && focus == code) code->RunEngine();
  else self.TMainWindow::RunEngine();
}

// The running text (status code of the message "target running") says what the target does
// now: it is not shown once the target has stopped, and goes when it stops.
constexpr uint16_t kRunningStatus = host::MessageId::kMsgTargetRunning + 1;

// A new status code comes first, then the one on show until its countdown ends, and only then the
// legend. Status and legend share Countdown, which works because the legend part is not reached
// while a status is shown.
void StatusStep(bool running) {
  engine::HostServiceWords& hs = engine::Hs;
  if (hs.StatusCode == kRunningStatus && !running) hs.StatusCode = 0;
  if (Heartbeat.StatusShown == kRunningStatus && !running) {
    Heartbeat.StatusShown = 0;
    Heartbeat.Countdown = 0;
    ShowStatus(0, "");
  }
  if (hs.StatusCode != 0) {
    uint16_t code = hs.StatusCode;
    // Buffer messages share one shown code: 0x4005 becomes 0x6000, whose 0x2000 bit selects mode
    // 2. The text is still taken from the unchanged hs.StatusCode.
    if (code & 0x4000) code = 0x2000 | 0x4000;
    ShowStatus((code & 0x2000) ? 2 : 1, StatusCodeText(hs.StatusCode));
    // Overwriting the legend words too makes the current legend look changed later, so it returns
    // once the status has run out.
    Heartbeat.StatusShown = Heartbeat.LegendShown = Heartbeat.LegendPending = code;
    Heartbeat.Countdown = kStatusTicks;
    hs.StatusCode = 0;
    return;
  }
  if (Heartbeat.StatusShown) {
    if (Heartbeat.Countdown) --Heartbeat.Countdown;
    if (Heartbeat.Countdown == 0) Heartbeat.StatusShown = 0;
    return;
  }
  // Legend: a quick run of changes shows only the last.
  uint16_t word = Front.StatusLegend;
  // With a delay of 2, a changed word is noted on one tick, counted down to 1 on the next and
  // shown on the one after; another change in between starts the delay again.
  if (word != Heartbeat.LegendShown) {
    if (word != Heartbeat.LegendPending) {
      Heartbeat.LegendPending = word;
      Heartbeat.Countdown = kLegendDelayTicks;
    } else if (Heartbeat.Countdown == 0 || --Heartbeat.Countdown == 0) {
      Heartbeat.LegendShown = word;
      ShowStatus(0, Resource(700 + (word & 0x3FFF)));
    }
  }
  // Legend 14 lasts only while the shift state is 24. After that the current window's legend is
  // requested, with numbers above 11 sharing that of 11: window 12 gives 0x400B, which is string
  // 711.
  if ((Heartbeat.LegendShown & 0x3FFF) == 14 && GetShiftState() != 24) {
    int n = Front.CurrentWindowNumber >= kCommandWindowNumber ? int{kCommandWindowNumber} : int{Front.CurrentWindowNumber};
    Front.StatusLegend = static_cast<uint16_t>(n | 0x4000);
  }
}

}  // namespace

// The flag bits are tested from the highest down, and the first one set decides. 0x8005 gives
// string 705, 0x4000 the message buffer as it stands, 0x1000 the buffer without its leading
// newline and spaces, and 0x2005 string 5.
std::string StatusCodeText(uint16_t code) {
  std::string text;
  if (code & 0x8000) return Resource(700 + (code & 0x7FFF));
  if (code & 0x4000) return engine::Hs.MessageBuffer;
  if (code & 0x1000) {
    text = engine::Hs.MessageBuffer;
  } else {
    text = Resource(code & 0xFFF);
  }
  size_t from = 0;
  if (from < text.size() && text[from] == '\n') ++from;
  while (from < text.size() && text[from] == ' ') ++from;
  return text.substr(from);
}

// The order matters: enablers and pending messages are dealt with before the engine is resumed,
// and the displays are updated after it, from the state it leaves behind.
void HeartbeatTick() {
  if (Shutdown()) return;
  engine::HostServiceWords& hs = engine::Hs;
  ++Heartbeat.Ticks;
  // The gate runs an engine service on this stack (a load pumps messages for its progress):
  // the engine is neither resumed nor its messages shown until the service has ended.
  if (engine::EngineGate.InGate) return;
  // At 55 ms a tick, this is about every 1.8 seconds.
  if (Heartbeat.Ticks % 32 == 0) PollExternalStop();
  TCODEWindow* self = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  if (!self) return;
  if (!Heartbeat.EnablersFresh) RefreshRunEnablers();
  if (!Heartbeat.EnablersFresh || Heartbeat.MessageGuard) return;
  if (hs.PendingMessage) {
    ServePendingMessage();
    return;
  }
  const bool running = engine::TargetRuns();
  // The engine is still resumed in this tick; the cleared flag makes the next tick refresh the
  // enablers first.
  if (running != Heartbeat.LastRunningBit) {
    Heartbeat.LastRunningBit = running;
    Heartbeat.EnablersFresh = false;
  }
  if (Front.SelectionOwner) Front.SelectionOwner->StepSelection();
  ResumeEngine(*self);
  // The engine's run may have ended the program, so the flag is tested again before anything more
  // is shown.
  if (Shutdown()) return;
  // The run state is read again because the engine may have started or stopped the target since
  // running was taken.
  StatusStep(engine::TargetRuns() || (target::TargetRunState() & kRunRunning) != 0);
  if (running) Heartbeat.HintCountdown = kHintTicks;
  // Zero means idle. A running target reloads 20 on each tick, so the hint goes on the 19th tick
  // after the last running one.
  if (Heartbeat.HintCountdown && --Heartbeat.HintCountdown == 0) {
    Heartbeat.HintShown = false;
    HeartbeatHook.RemoveMenuHint();
  }
  uint32_t pc = engine::GetCurrentAddress();
  if (pc != Heartbeat.LastPc) {
    Heartbeat.LastPc = pc;
    char text[16];
    std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(pc));
    Heartbeat.AddressText = text;
    HeartbeatHook.SetAddressText(text);
  }
  if (TOVWindow* current = CurrentChild(); current && current->SelectionState() == kSelJustActivated &&
                                           FrontTicks() - current->PressTick() > 10)
    current->ClearSelectionState();
  if (!Heartbeat.PasteBlock.empty() && !hs.PendingKeyInput) Heartbeat.PasteBlock.clear();
  if (Heartbeat.DeferredActivation) {
    // The countdown is loaded and decremented in the same tick, so the activation comes on the
    // tenth. The stored number is one higher than the window's: 1 activates window 0.
    if (Heartbeat.DeferredCountdown == 0) Heartbeat.DeferredCountdown = kActivationDelayTicks;
    if (--Heartbeat.DeferredCountdown == 0) {
      int n = Heartbeat.DeferredActivation - 1;
      Heartbeat.DeferredActivation = 0;
      if (n != Front.CurrentWindowNumber) ActivateChildWindow(n);
    }
  }
  if (TCODEWindow* code = CurrentCodeWindow(); code && engine::CodeTitle()[0] &&
                                               code->KeptTitle() != engine::CodeTitle())
    SetCodeWindowTitle(*code);
}

void TCODEWindow::EvTimer(unsigned) { HeartbeatTick(); }

}  // namespace frontend
