#pragma once
// Empty hooks called at fixed points of commands, and small accessors for the front end.
#include <cstdint>

namespace engine {

// At the start of the file-based commands: mode 3 for RD, else 0.
void FileCommandHook(int mode);
// At the end of the step report.
void StepReportHook();
// Around a register read or write of the tool interface.
void BeforeRegisterAccessHook();
void AfterRegisterAccessHook();
// After each write to target memory.
void AfterTargetWriteHook();
// The current program counter (the code windows' heartbeat).
uint32_t GetCurrentAddress();

}  // namespace engine
