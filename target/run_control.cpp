// The run loop: starting the target, polling it for a stop and working out the cause, stop
// requests and their escalation, background runs with pass-counted restarts, and pausing a
// running target for an access.
#include "target/run_control.h"

#include <algorithm>
#include <cstring>

#include "engine/console_output.h"
#include "engine/command_calls.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/line_editor.h"
#include "engine/macro_table.h"
#include "host/messages.h"
#include "host/tick.h"
#include "target/breakpoints.h"
#include "target/register_table.h"
#include "target/target_client.h"
#include "target/trace_access.h"

namespace target {

RunControlWords Run;
RunControlHookTable RunHooks;

namespace {

constexpr uint32_t kStopStatusBits = 0x00FFFC00;  // status bits 10 to 23
constexpr int kFirstStopBit = 10;
using enum host::MessageId;
using enum host::StatusLineId;
constexpr uint32_t kUnansweredLimit = 9;  // the link is reset once more cycles than this went unanswered
constexpr uint32_t kRestartWindowMs = 100;
// Quitting: how long the break may go unanswered before the link is synchronised again, and
// the pause between two looks for the stop.
constexpr uint32_t kQuitStopWaitMs = 1000;
constexpr uint32_t kQuitPollMs = 5;

bool InSourceStep() { return Run.StepLoopState == 1 || Run.StepLoopState == 2; }

bool AtSystemCallEntry() {
  uint32_t entry = 0;
  return RunHooks.SystemCallEntry(&entry) &&
         RegisterValue(kRegisterPc) == entry;
}

bool IsSilentCause(int cause) {
  return cause == kCauseIdle || cause == kCauseBreakpoint || cause == kCauseStepDone;
}

// The stop cause of a status word: 160 + its lowest bit among bits 10 to 23, 0 when none.
int StopCauseOf(uint32_t status) {
  const uint32_t bits = status & kStopStatusBits;
  if (bits == 0) return 0;
  int bit = kFirstStopBit;
  while (!(bits & (1u << bit))) ++bit;
  return 160 + bit;
}

// The bookkeeping once the loop has seen the stop.
void NoteStopSeen() {
  EndTargetRun(Run.BreakSent);
  Run.CycleCount = 0;
  Run.UnansweredBreaks = 0;
  Run.BreakSent = false;
  Run.RunState = kRunStopSeen;
}

// The link failed while the target ran: whatever it does now, no stop can be seen.
void EndRunWithoutStop() {
  Run.TargetStarted = false;
  Run.RunFailed = true;
  Run.StopCause = 0;
  Run.StopTextFlag = false;
}

// Keeps the command line being typed when a stop is about to abandon it, so that the keys
// are typed again after the report instead of being lost (or the rest of them taken for a
// command of their own).
void HoldTypedLine() {
  if (!engine::Co.EngineEntered || engine::KeyInput.KeyMode != 1 || engine::Interp.CommandPhase == 1) return;
  const size_t length = std::min<size_t>(engine::LineEdit.End, sizeof Run.HeldLine - 1);
  std::memcpy(Run.HeldLine, engine::LineEdit.Buffer, length);
  Run.HeldLine[length] = 0;
}

void ShowRunningMessage() {
  engine::Hs.NoBeepOnce = 1;
  engine::SetStatusCode(kMsgTargetRunning);
  engine::KeyInput.StatusNoticeShown = 2;
  Run.RunningMessageState = 2;
}

}  // namespace

void ResetRunControl() { Run = RunControlWords{}; }

uint32_t TargetGo(int mode) {
  if (Run.RunKind == kKindSystemCall)
    WriteCallRegisters();
  else if (Run.StepLoopState != 2)
    WriteRegisters(-1);
  if (Run.RunKind != kKindSystemCall) {
    RunHooks.RunStarting();
    RunHooks.NotifyToolStatus(4);
  }
  if (mode != 1 && (Run.RunState & kRunByGo) && Trace.CaptureOnGo) TraceOn();
  const uint32_t code = mode == 1 ? VxeStep(TargetClient.Handle) : VxeRun(TargetClient.Handle);
  if (code == 0) {
    Run.TargetStarted = true;
    // A history window showing trace data is refreshed at the next wait for input after this run.
    if (engine::CommandCalls.GetHistoryViewState() == 1) engine::CommandCalls.SetHistoryViewState(2);
  } else if (mode == 1 && code == kVxeForceBreak) {
    VxeGetErrorString(TargetClient.Handle, static_cast<int>(code), TargetClient.TargetErrorText, kTargetErrorTextSize);
  } else {
    ReportTargetError(code);
  }
  return code;
}

uint32_t IssueTargetGo(int mode) { return TargetGo(mode); }

void RefreshRegisters() { ReadRegisters(-1); }
void RefreshPc() { ReadRegisters(kRegisterPc); }

int CheckTargetStopped() {
  if (!Run.TargetStarted) return 1;
  uint16_t state = 0;
  if (const uint32_t code = VxeInfo(TargetClient.Handle, &state); code != 0) {
    ReportTargetError(code);
    EndRunWithoutStop();
    return 1;
  }
  if (state == 8) return 0;
  uint32_t status = 0;
  if (const uint32_t code = VxeGetBreakStatus(TargetClient.Handle, &status); code != 0) {
    ReportTargetError(code);
    EndRunWithoutStop();
    return 1;
  }
  if (InSourceStep()) {
    RefreshPc();
    if (AtSystemCallEntry()) RefreshRegisters();
  } else {
    RefreshRegisters();
  }
  if (!(AtSystemCallEntry() && engine::Interp.CommandPhase != kPhaseStopping)) {
    TargetTrace(0);
    RunHooks.NotifyToolStatus(104);
  }
  Run.TargetStarted = false;
  int cause = StopCauseOf(status);
  // After a link reset no stop byte came: the sync of the reconnect stopped the target, as
  // the unanswered break asked.
  if (Run.LinkReset && (cause == 0 || cause == kCauseIdle)) cause = kCauseForcedBreak;
  Run.StopCause = cause;
  if (cause != 0 && IsSilentCause(cause)) {
    Run.BreakAddressMask = 0xFFFFFFFF;
    Run.StopTextFlag = false;
  } else if (cause != 0) {
    VxeGetErrorString(TargetClient.Handle, cause, TargetClient.TargetErrorText, kTargetErrorTextSize);
    Run.StopTextFlag = true;
    if (InSourceStep()) Run.StepLoopState = 16;
  } else if (engine::Hs.StatusCode == 0) {
    TargetClient.TargetErrorText[0] = 0;
  }
  return 1;
}

int RequestTargetBreak() {
  if (!Run.TargetStarted) return 0;
  ReportTargetError(VxeBreak(TargetClient.Handle));
  return 1;
}

void TargetBreak() { VxeBreak(TargetClient.Handle); }

int PollTargetStop() {
  if (!CheckTargetStopped()) return 0;
  if (Run.RunKind >= kKindRun && Run.RunKind <= kKindSystemCall) {
    const bool served = RunHooks.ServiceSystemCall();
    if (served && !Run.StopRequested) {
      Run.RunKind = kKindSystemCall;
      TargetGo(kModeRun);
      return 0;
    }
    Run.RunKind = kKindIdle;
  }
  Run.StopRequested = false;
  return 1;
}

int PollExternalStop() { return 0; }

int CheckRunState() {
  PollExternalStop();
  return PollTargetStop();
}

int StopTarget() {
  if (Run.RunKind == kKindSystemCall || Run.RunKind == kKindStopRequested) TargetBreak();
  Run.StopRequested = true;
  if (CheckRunState()) return 0;
  return RequestTargetBreak();
}

int CheckEscapeKey() {
  if (engine::PollKey() == 27) Run.EscSeen = 1;
  if (!Run.EscSeen) return 0;
  Run.EscSeen = 0;
  // The keys polled meanwhile are taken: an Esc among them means a stop is being handled.
  if (engine::Hs.KeyChar == 27) engine::Interp.CommandPhase = kPhaseStopping;
  engine::Hs.KeyChar = 0;
  engine::Hs.KeyCode = 0;
  engine::Hs.PollResult = 0;
  return 1;
}

int RunPollStep() {
  if (CheckEscapeKey()) {
    if (StopTarget()) Run.BreakSent = true;
  } else if (Run.RunningMessageState == 0 && Run.CycleCount > 10 && Run.RunKind != kKindStep &&
             Run.RunKind != kKindSystemCall) {
    ShowRunningMessage();
  }
  if (CheckRunState()) {
    NoteStopSeen();
    return 1;
  }
  if (Run.BreakSent && ++Run.UnansweredBreaks > kUnansweredLimit) {
    // The link is reset, the target is not: the stop shown is where the board holds it.
    ResyncTarget();
    Run.LinkReset = true;
  }
  return 0;
}

int RunWaitLoop(int force) {
  while (Run.RunState == kRunRunning) {
    ++Run.CycleCount;
    const bool reading = engine::KeyInput.KeyMode == 1 || engine::Macro.Depth > 0;
    const bool poll = force || Run.BreakSent || (reading && Run.CycleCount % 4 == 0);
    if (poll) {
      if (!RunPollStep()) continue;
      // After a link reset no stop byte came: where the target stands is no breakpoint
      // arrival to count a pass of.
      if (!Run.RunFailed && !Run.LinkReset && CheckBreakPointHit()) {
        Run.RunState = kRunIdle;
        Run.BackgroundGo = Run.BackgroundGoCopy;
        RunUntilStop();
        Run.Restarted = true;
        Run.LastRestartTick = host::Tick();
        continue;
      }
      engine::Interp.CommandPhase = 0;
      Run.StopReported = true;
      Run.SavedCodeCursor = false;
      return 1;
    }
    if (!Run.Restarted || host::Tick() - Run.LastRestartTick >= kRestartWindowMs) break;
  }
  return 0;
}

void RunTarget(int mode) {
  Run.WatchdogArmed = mode == kModeResume;
  if (Run.WatchdogArmed) engine::ArmHangTimer();
  ++Run.RunCount;
  const uint32_t code = TargetGo(mode == kModeStep ? 1 : 0);
  if (code != 0 && code != kVxeForceBreak) {
    // The target was not started: there is no run to wait for and no stop to report. A link
    // that failed has said so; any other refusal is said on the console too.
    if (!TargetLinkFailed()) engine::ReportError(kMsgLastTargetError);
    Run.RunFailed = true;
    Run.BackgroundGo = 0;
    Run.RunState = kRunIdle;
    EndTargetRun(false);
    return;
  }
  Run.RunState = kRunRunning;
  if (mode == kModeResume || Run.BackgroundGo == 2) {
    Run.BackgroundGo = 0;
    return;
  }
  Run.RunKind = mode == kModeStep ? kKindStep : kKindRun;
  while (!CheckRunState()) {
    if (CheckEscapeKey() || engine::Interp.CommandPhase == kPhaseStopWanted || Run.StepStop) {
      Run.StepStop = 0;
      Run.RunKind = kKindStopRequested;
      engine::Interp.CommandPhase = kPhaseStopping;
      engine::ArmHangTimer();
      Run.WatchdogArmed = true;
      if (StopTarget()) Run.BreakSent = true;
    }
    if (Run.WatchdogArmed && engine::CheckTargetHang()) engine::AbortToMain();
  }
  engine::SetHangTimeout(1000);
  Run.RunState = kRunIdle;
  EndTargetRun(Run.BreakSent);
}

void RunUntilStop() {
  for (;;) {
    ResetAndRunTarget(kModeRun);
    if (Run.RunState != kRunIdle) return;  // in the background: its poll counts the passes
    if (Run.RunFailed || !CheckBreakPointHit()) return;
  }
}

void EndTargetRun(bool /*breakSent*/) {
  Run.RunningMessageState = 0;
  Run.WatchdogArmed = false;
  engine::ClearHangTimer();
  if (engine::KeyInput.StatusNoticeShown & 1) engine::LeaveScreenMode();
}

void PauseTarget() {
  if (Run.RunState != kRunRunning) return;
  Run.LinkReset = false;
  if (StopTarget() == 0 && !Run.TargetStarted) {
    // The target had stopped by itself, or the link failed: that is reported, not resumed.
    NoteStopSeen();
    return;
  }
  Run.BreakSent = true;
  while (!RunPollStep()) {
  }
  // A run that the link lost, or whose target the link had to reset, is over: its end is
  // reported and nothing starts the target again.
  if (Run.RunFailed || Run.LinkReset) return;
  Run.RunState = kRunPaused;
  engine::SetStatusCode(kStatusPaused, 1);
}

void ResumeTarget() {
  if (Run.RunState != kRunPaused) return;
  Run.RunState = kRunResuming;
  Run.BackgroundGoCopy = 2;
  ResetAndRunTarget(kModeResume);
  // A restart that failed leaves a finished run whose end is reported.
  Run.RunState = Run.RunFailed ? kRunStopSeen : kRunRunning;
}

void StopTargetForQuit() {
  if (!Run.TargetStarted) return;
  // The stop is wanted by the one who quits: the poll looks for it (a stop wanted from outside
  // keeps the poll away while the front end asks its question), and no system call is served.
  Run.RunKind = kKindStopRequested;
  Run.StopRequested = true;
  engine::Interp.CommandPhase = kPhaseStopping;
  if (!CheckTargetStopped()) {
    TargetBreak();
    const uint32_t start = host::Tick();
    while (!CheckTargetStopped() && !TargetLinkFailed()) {
      if (host::Tick() - start >= kQuitStopWaitMs) {
        // The break went unanswered: the sync of a reconnect stops the target, and the
        // reconnect writes the replaced instructions back. One that fails leaves the link
        // failed, and closing it names what stayed in memory.
        ResyncTarget();
        break;
      }
      host::SleepMs(kQuitPollMs);
    }
  }
  Run.TargetStarted = false;
  Run.StopRequested = false;
  Run.RunKind = kKindIdle;
  Run.RunState = kRunIdle;
  Run.BackgroundGo = 0;
  engine::Interp.CommandPhase = 0;
  EndTargetRun(false);
}

void ShutdownTarget() {
  StopTargetForQuit();
  DisconnectTarget();
}

int CheckBreakPointHit() {
  const uint32_t pc = RegisterValue(kRegisterPc);
  for (int i = BreakPoints.Count - 1; i >= 0; --i) {
    BreakPointRecord& r = BreakPoints.Records[i];
    if (r.state != kBreakEnabled || ((r.address ^ pc) & Run.BreakAddressMask) != 0) continue;
    if (r.passCount < 2) {
      BreakPoints.HitNumber = static_cast<uint16_t>(i + 1);
      if (r.command != 0) engine::SetPendingBreakCommand(static_cast<uint16_t>(i + 1));
      return 0;
    }
    --r.passCount;
    if (CheckEscapeKey() || engine::Interp.CommandPhase == kPhaseStopping) return 0;
    return 1;
  }
  return 0;
}

int IsStopAtBreakPoint() {
  const uint32_t pc = RegisterValue(kRegisterPc);
  for (int i = BreakPoints.Count - 1; i >= 0; --i) {
    const BreakPointRecord& r = BreakPoints.Records[i];
    if (r.state == kBreakEnabled && r.address == pc && r.passCount < 2) {
      BreakPoints.HitNumber = static_cast<uint16_t>(i + 1);
      return 1;
    }
  }
  return 0;
}

using namespace engine;

uint32_t TargetRunState() { return Run.RunState; }

bool TargetStillRuns() { return (Run.RunState & kRunRunning) && Run.TargetStarted; }

uint32_t SetRunState(uint32_t value) {
  Run.RunState = value;
  return value;
}

void PollBackgroundRun() {
  // Called as every command line begins and while one is typed.
  BeginTargetCommand();
  if (Run.RunState == kRunRunning) RunWaitLoop(0);
  // A stop abandons a command line being typed (its report comes first): keep the keys.
  if (Run.RunState == kRunStopSeen) HoldTypedLine();
}

void PollRunWhileWaiting() {
  PollBackgroundRun();
  if (RunStoppedMeanwhile() && KeyInput.KeyMode == 1 && Co.EngineEntered) AbortToMain();
}

bool RunStoppedMeanwhile() { return Run.RunState == kRunStopSeen; }

bool TargetStopPending() {
  return (Run.RunState == kRunRunning && (Run.EscSeen || Run.BreakSent || Run.StopRequested)) ||
         Run.RunState == kRunStopSeen;
}

void RequestRunBreak(uint32_t value) { Run.EscSeen = value; }

bool StopRunningTarget() { return StopTarget() == 0; }

int ResetAndRunTarget(int flag) {
  BreakPoints.HitNumber = 0;
  Run.CycleCount = 0;
  Run.UnansweredBreaks = 0;
  Run.BreakSent = false;
  Run.StopReported = false;
  Run.Restarted = false;
  Run.StopTextFlag = false;
  Run.RunFailed = false;
  Run.LinkReset = false;
  RunTarget(flag);
  return 0;
}

void FinishTargetStop() {
  if (Run.RunState == kRunStopSeen) {
    // An Esc typed to stop the run has done its work: it does not also end the next listing.
    Out.BreakRequest = 0;
    // A run that ended without a stop has no location to show: its failure is on the console.
    if (!Run.RunFailed) {
      if (!Run.StopReported && !Run.LinkReset) CheckBreakPointHit();
      ShowStopLocation(0);
      ShowStopMessage();
    }
    Run.RunState = kRunIdle;
    Run.RunFailed = false;
    Run.StopReported = false;
  }
  if (Run.HeldLine[0] != 0) {
    QueueCommandText(Run.HeldLine, 1);
    Run.HeldLine[0] = 0;
  }
}

}  // namespace target
