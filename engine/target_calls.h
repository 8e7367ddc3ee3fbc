#pragma once
// The calls the engine core makes into target control: run control, the board's link and
// configuration, the register table, the breakpoint table and the memory read cache. Target
// control fills the table from its install function; until then each call answers as a board
// that is absent and never runs.
#include <cstdint>

#include "host/hook.h"

namespace engine {

struct TargetCallTable {
  // Run control.
  host::Hook<uint32_t()> TargetRunState{"TargetRunState"};
  host::Hook<uint32_t(uint32_t)> SetRunState{"SetRunState"};
  host::Hook<bool()> TargetStillRuns{"TargetStillRuns"};
  host::Hook<void()> PollBackgroundRun{"PollBackgroundRun"};
  host::Hook<void()> PollRunWhileWaiting{"PollRunWhileWaiting"};
  host::Hook<bool()> RunStoppedMeanwhile{"RunStoppedMeanwhile"};
  host::Hook<void()> FinishTargetStop{"FinishTargetStop"};
  host::Hook<void(uint32_t)> RequestRunBreak{"RequestRunBreak"};
  host::Hook<bool()> StopRunningTarget{"StopRunningTarget"};
  // A memory access error a background poll saw, reported once (nothing pending: nothing).
  host::Hook<void()> ReportPendingAccessError{"ReportPendingAccessError"};
  // The board's link and configuration.
  host::Hook<void(int)> InitTarget{"InitTarget"};
  host::Hook<void()> ReinitTargetLink{"ReinitTargetLink"};
  host::Hook<const char*()> LastTargetErrorText{"LastTargetErrorText", [] { return ""; }};
  host::Hook<void(char*)> MonitorCommand{"MonitorCommand"};
  host::Hook<void()> InvalidateTargetReadCache{"InvalidateTargetReadCache"};
  host::Hook<void()> ShowMonitorInfo{"ShowMonitorInfo"};
  // The start-up note shown when the configuration file held no settings (none: nothing).
  host::Hook<void()> ShowNoSettingsNote{"ShowNoSettingsNote"};
  // Register table and breakpoints.
  host::Hook<void(const char*, bool&)> RegisterAssign{"RegisterAssign"};
  host::Hook<const char*(int)> BreakPointCommandText{"BreakPointCommandText"};
};
extern TargetCallTable TargetCalls;

}  // namespace engine
