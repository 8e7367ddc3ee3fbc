#pragma once
// Run control: starting, stepping and stopping the target for the engine, the run loop that
// polls the board while the engine stays responsive, stop causes and their texts, pass
// counts, pausing a running target for a memory access, and the stop report.
#include <cstdint>

#include "engine/command_line.h"
#include "host/hook.h"
#include "target/run_control_engine.h"

namespace target {

// RunState values.
enum : uint32_t {
  kRunIdle = 0, kRunRunning = 1, kRunStopSeen = 2, kRunPaused = 4, kRunResuming = 8, kRunByGo = 0x80,
};
// RunKind values.
enum : uint16_t { kKindIdle = 0, kKindRun = 1, kKindStep = 2, kKindSystemCall = 3, kKindStopRequested = 4 };
// CommandPhase values run control uses.
enum : uint16_t { kPhaseConsoleGo = 0xFE, kPhaseStopping = 0xFC, kPhaseStopWanted = 0xFF };
// Stop causes (160 + the lowest status bit).
enum : int {
  kCauseIdle = 172, kCauseForcedBreak = 173, kCauseBreakpoint = 174, kCauseStepDone = 175,
  kCauseUnknownException = 176, kCauseExceptionTrap = 177, kCauseBreakSignal = 179,
};
// Run modes of RunTarget.
enum : int { kModeRun = 0, kModeStep = 1, kModeResume = 256 };

struct RunControlWords {
  uint32_t RunState = kRunIdle;
  uint16_t RunKind = kKindIdle;
  bool TargetStarted = false;
  bool StopRequested = false;
  bool BreakSent = false;
  uint32_t CycleCount = 0;
  uint32_t UnansweredBreaks = 0;
  bool StopReported = false;
  bool SavedCodeCursor = false;
  uint32_t EscSeen = 0;
  uint16_t StepLoopState = 0;  // 0 none, 1 first instruction of a source step, 2 later ones, 16 a stop cause
  uint16_t StepStop = 0;       // set from outside to end a step loop or a run wait
  bool StopTextFlag = false;
  int StopCause = 0;
  uint32_t BreakAddressMask = 0xFFFFFFFF;
  uint16_t BackgroundGo = 0;
  uint16_t BackgroundGoCopy = 0;
  uint16_t RunningMessageState = 0;  // 0 nothing, 1 a stop text shown, 2 the running text shown
  bool WatchdogArmed = false;
  bool Restarted = false;            // a pass-counted breakpoint restarted the run
  uint32_t LastRestartTick = 0;
  uint32_t RunCount = 0;
  int TemporaryRecord = -1;          // index of the temporary record of a G to an address
  // The run ended, or never began, without a stop: a target-access call failed, and no
  // stop is reported for it.
  bool RunFailed = false;
  // The link was reset while a stop was awaited: what the target was doing is gone, so a
  // paused run is not resumed.
  bool LinkReset = false;
  // The command line being typed when a stop abandoned it; it is typed again after the report.
  char HeldLine[256] = {};
};
extern RunControlWords Run;

// Where run control reaches parts built elsewhere. A hook not installed does nothing or answers no.
struct RunControlHookTable {
  // Code view: shows the address (source form when it shows source and a line is known).
  host::Hook<void(uint32_t address)> ShowCodeAt{"ShowCodeAt"};
  // Code view: true while it shows source.
  host::Hook<bool()> CodeViewShowsSource{"CodeViewShowsSource"};
  // Target system calls: serves a call when the target stopped at the entry; true when one
  // was served.
  host::Hook<bool()> ServiceSystemCall{"ServiceSystemCall"};
  // The system-call entry's address, false when none is set.
  host::Hook<bool(uint32_t* address)> SystemCallEntry{"SystemCallEntry"};
  // Back-trace: the return address of the current function, false when it is not found.
  host::Hook<bool(uint32_t* address)> GetReturnAddress{"GetReturnAddress"};
  // The register window is told that a run starts.
  host::Hook<void()> RunStarting{"RunStarting"};
  // The tool interface's status notice: 4 before the target starts, 104 after it stopped.
  host::Hook<void(uint16_t code)> NotifyToolStatus{"NotifyToolStatus"};
};
extern RunControlHookTable RunHooks;

// Back to the state after load.
void ResetRunControl();
// While the target runs: message 125 ("not while the target runs") as the command error, and
// true. The registers and stack of a running target cannot be read.
bool RefuseWhileRunning();

// Wrappers of the target-access calls.
uint32_t TargetGo(int mode);
uint32_t IssueTargetGo(int mode);
int CheckTargetStopped();
void RefreshRegisters();
void RefreshPc();
int RequestTargetBreak();
void TargetBreak();

// The run loop.
int PollTargetStop();
int CheckRunState();
int StopTarget();
int CheckEscapeKey();
int RunPollStep();
int RunWaitLoop(int force);
void RunTarget(int mode);
void RunUntilStop();
void EndTargetRun(bool breakSent);
void PauseTarget();
void ResumeTarget();
int PollExternalStop();
// Quitting while the target runs: stops it as Esc does (a break; when that goes unanswered, a
// resynchronised link), so that every instruction a break replaced is back in memory; no
// stop is reported. Works inside and outside the engine.
void StopTargetForQuit();
// Closes the link at exit, after stopping a running target.
void ShutdownTarget();

// Breakpoint passes: 1 when a record matched the PC and the run is to go on.
int CheckBreakPointHit();
// 1 when the PC stands at an enabled breakpoint whose pass count is used up.
int IsStopAtBreakPoint();

// The stop report.
void ShowStopLocation(int flags);
void ShowStopMessage();
void ReportMemoryAccessError(int code);

// Execution commands.
void GoWithBreaks(engine::CommandLine& line, int flags);
// count steps; over: step over calls. 1 when the loop ended early.
int StepLoop(uint32_t count, bool over);
int StepInstruction(bool over);
int StepSourceLine(bool over);
// Runs to the address under a temporary target breakpoint (none when a record is there).
void RunToAddress(uint32_t address);

// Points the memory layer, the client, the link and the INIT sequence at run control and the
// register table (part of InstallTargetHooks).
void InstallRunControlHooks();

}  // namespace target
