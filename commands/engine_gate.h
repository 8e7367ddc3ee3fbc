#pragma once
// The engine gate: front-end dialogs and windows run an engine service at once, on the front
// end's stack, while the engine waits somewhere in its command loop. The gate saves and puts
// back the engine's error state, traps aborts and turns an engine error into a status report.
#include <cstdint>

#include "engine/interpreter.h"
#include "host/hook.h"

namespace engine {

enum EngineGateOp : int {
  kGateBreakPoint = 0, kGateLoad = 2, kGateDeleteWatch = 3, kGateAddress = 4, kGateStoreValues = 5,
  kGateShowPc = 7, kGateGoToLine = 8, kGateReloadBreaks = 9, kGateSaveBreaks = 10,
  kGateRedrawCode = 11, kGateTrace = 13,
};

struct EngineGateWords {
  uint32_t InGate = 0;  // 1 while the gate runs
  char SavedCommandText[kLineSize] = {};  // the suspended command's text around a load
};
extern EngineGateWords EngineGate;

// Where the gate reaches services built elsewhere. A hook not installed runs nothing.
struct EngineGateHookTable {
  // Operation 5: the data list on the line written from the address in parameter 1
  // with the radix in parameter 2 and the memory window's unit (parameter 3); the number of
  // bytes written goes to parameter 4.
  host::Hook<void(CommandLine& line)> StoreValues{"StoreValues"};
};
extern EngineGateHookTable EngineGateHooks;

// Runs operation op on the text: 0 on success, 1 after an error (already reported as a
// status). Operations 4 and 5 leave their results in the request's parameter slots.
int RunEngineCommand(const char* text, int op);

}  // namespace engine
