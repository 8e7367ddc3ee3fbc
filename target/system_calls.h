#pragma once
// Target system calls: a program on the board calls its system-call entry (normally
// tarvik_syscall, whose first instruction is the never-taken branch 0x9A00) with r1 = 0xFE00
// + a call code and its argument in r2. The debugger keeps the link's one hardware-kind
// breakpoint there; run control asks ServiceSystemCall at each stop, which puts the result
// in r2 and lets the run go on. SYSC shows and changes the entry.
#include <cstdint>

namespace target {

constexpr uint16_t kSystemCallEntryWord = 0x9A00;
constexpr uint32_t kSystemCallMark = 0xFE00;
constexpr uint32_t kStringLimit = 0x10000;  // call 2 prints at most 64 KB

struct SystemCallWords {
  uint32_t SystemCallEntry = 0;  // 0 while system calls are off
};
extern SystemCallWords SystemCalls;

// Serves a call when the target stopped at the entry: 1 when the run is to go on.
int ServiceSystemCall();
// SYSC OFF: the hardware-kind breakpoint goes, user breakpoints at the entry come back.
void SystemCallOff();
// After a load: makes address the entry unless it is already (a second L switched the entry off
// first, LP did not). True when the breakpoint was set.
bool RegisterSystemCallEntry(uint32_t address);

// Back to the state after load (tests).
void ResetSystemCalls();
// Run control, the breakpoint table, INIT and the load command reach the entry and the host
// files through these (part of InstallTargetHooks).
void InstallSystemCallHooks();

}  // namespace target
