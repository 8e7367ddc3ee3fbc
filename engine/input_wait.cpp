// Waiting for input, the target-hang watchdog and the actions the tool interface asks for.
#include <cstdio>

#include "engine/command_calls.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/program_calls.h"
#include "engine/target_calls.h"
#include "engine/text_screen.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "host/tick.h"

using enum host::StatusLineId;

namespace engine {

// Passes control to the front end and returns nonzero when a key or an event came back. A key
// (below 0x100) is moved into KeyModifiers, KeyCode and KeyChar and cleared from EngineInput, so
// it is delivered once. An event leaves its code in EngineInput.Key for the caller to read.
int YieldForInput(uint16_t status) {
  Hs.EngineStatus = status;
  if (status == kEngineWaiting) {
    Hs.StopPending = 0;
    ProgramCalls.CloseSourceFiles();
    // Trace data shown in the history window went stale: the window is refreshed.
    if (CommandCalls.GetHistoryViewState() == 2) {
      Hs.EngineRequest.Code = kReqRefreshHistory;
      CommandCalls.SetHistoryViewState(0);
    }
  }
  YieldToGui();
  // 255 marks an action that is still running, so a yield made from inside that action does not
  // start it a second time.
  if (Hs.ToolRequest != 0 && Hs.ToolRequest != 255) RunDeferredAction();
  Hs.EngineStatus = 0;
  KeyCommandActive = 0;
  if (Hs.EngineInput.Key < 0x100) {
    Hs.KeyModifiers = static_cast<uint8_t>(Hs.EngineInput.Modifiers);
    Hs.KeyCode = static_cast<uint8_t>(Hs.EngineInput.Key);
    Hs.KeyChar = static_cast<uint8_t>(Hs.EngineInput.Char);
    Hs.EngineInput.Char = 0;
    Hs.EngineInput.Key = 0;
    Hs.EventWaiting = 0;
  } else {
    Hs.KeyChar = 0;
    Hs.EventWaiting = 1;
  }
  return Hs.KeyChar != 0 || Hs.KeyCode != 0 || Hs.EventWaiting;
}

int RequireTargetStopped() {
  if (!(TargetCalls.TargetRunState() & 1)) return 1;
  SetStatusCode(kStatusUnavailableNow, 1);
  return 0;
}

int CheckTargetHang() {
  if (Hs.HangMark == 0) return 0;
  uint32_t elapsed = host::Tick() - Hs.HangMark;
  if (elapsed < Hs.HangInterval) return 0;
  // With an interval of 1000, the watchdog acts from 1000 to 3000 ticks after the mark; at 3001 it
  // arms the timer again instead.
  if (elapsed > Hs.HangInterval + 2000) {
    ArmHangTimer();  // a stale mark: start again
    return 0;
  }
  Hs.HangMark = 0;
  if (!Co.EngineEntered) {
    Hs.PendingMessage = host::kTextTargetHung;
    AbortToMain();
  }
  if (!Hs.StopPending) {
    Hs.PendingMessage = TargetCalls.StopRunningTarget() ? host::kTextRunFailed : host::kTextRunFailedReset;
    Hs.StopPending = 1;
  }
  PollKey();
  // StopPending is tested again because a yield with kEngineWaiting clears it. If the target still
  // runs, the link is set up anew and the message chosen above is dropped.
  if (Hs.StopPending && TargetCalls.TargetStillRuns()) {
    TargetCalls.ReinitTargetLink();
    Hs.PendingMessage = 0;
  }
  int pending = Hs.StopPending;
  Hs.StopPending = 0;
  return pending;
}

void RetryTargetInit() {
  TargetCalls.SetRunState(0);
  Eng.ErrorFlag = 0;
  // A message already pending skips the initialisation; the screen mode is reset in either case.
  GuardedCall([] {
    if (Hs.PendingMessage) return;
    SetHangTimeout(1000);
    TargetCalls.InitTarget(1);
  });
  ResetScreenMode();
}

void RunDeferredAction() {
  uint32_t action = Hs.ToolRequest;
  Hs.ToolRequest = 255;
  switch (action) {
    case 3: PostRequest(kReqActivateWindow, 1, Hs.ToolArgument, 0); break;
    case 9: PostRequest(kReqRefreshLists); break;
    case 10:
      CommandCalls.RedrawCodeView(0);
      PostRequest(kReqRefreshLists);
      break;
    default: CommandCalls.RunToolAction(action); break;
  }
  Hs.ToolRequest = 0;
}

}  // namespace engine
