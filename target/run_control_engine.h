#pragma once
// The calls the engine makes into run control, the register table and the breakpoint table.

#include <cstdint>

namespace target {

// Run control.
uint32_t TargetRunState();
uint32_t SetRunState(uint32_t value);
// True while a run has been started and its stop not seen yet.
bool TargetStillRuns();
// The engine's poll of a background run while it waits or works.
void PollBackgroundRun();
// A wake-up without a key while waiting for input: polls a background run; a stop seen while
// a line is being edited abandons the line so that the command loop reports the stop.
void PollRunWhileWaiting();
// True when the run loop has seen a stop whose report is pending.
bool RunStoppedMeanwhile();
// True from a stop request (Esc, a break sent) until the stop has been reported.
bool TargetStopPending();
// Reports a stop that the run loop has seen.
void FinishTargetStop();
// Esc while the target runs: the run loop stops the target at its next check.
void RequestRunBreak(uint32_t value);
// Stop request with one poll: true when that poll saw the target stopped.
bool StopRunningTarget();
// Clears the per-run words and starts the target (RunTarget's modes).
int ResetAndRunTarget(int flag);

// Register table: tries a console line of the form "_name=value" or "name=value" as a
// register assignment. isRegister tells whether a register was named; ErrorFlag is set when
// the line was not one (or its value was bad).
void RegisterAssign(const char* text, bool& isRegister);
// The program counter of the engine's register copy.
uint32_t ReadProgramCounter();

// Breakpoints: the command text of breakpoint n (1 to 15), or null.
const char* BreakPointCommandText(int n);
// With a text: stores it as the saved breakpoint text (the project file's breakpoints).
// With null: saves the current breakpoints and returns the text, or null when there are none.
const char* StoreBreakPointText(const char* text);

}  // namespace target
