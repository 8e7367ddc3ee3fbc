// Plugs run control and the register table into the parts that call them through hooks:
// the memory layer, the client, the link, the INIT sequence, the program loader and the
// evaluator.
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "program/evaluator.h"
#include "program/load_command.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/link_hooks.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

namespace {

bool TargetRunning() { return (Run.RunState & kRunRunning) != 0; }

int StopRequestWord() { return engine::Interp.CommandPhase; }

void ClearBreakPoints() {
  const bool windowInUse = BreakPoints.WindowInUse;
  ResetBreakPointTable();
  BreakPoints.WindowInUse = windowInUse;
}

}  // namespace

void InstallRunControlHooks() {
  MemoryHooks.TargetRunning = TargetRunning;
  MemoryHooks.PauseTarget = PauseTarget;
  MemoryHooks.ResumeTarget = ResumeTarget;
  ClientHooks.RefreshRegisters = RefreshRegisters;
  LinkStopRequestHook = StopRequestWord;
  InitHooks.SetRegister = SetRegisterValue;
  InitHooks.ClearBreakPoints = ClearBreakPoints;
  program::LoadHooks.SetProgramCounter = [](uint32_t pc) { SetRegisterValue(kRegisterPc, pc); };
  program::LoadHooks.ReadProgramCounter = [] { return RegisterValue(kRegisterPc); };
  program::LoadHooks.SaveBreakPoints = [] { SaveBreakPoints(1); };
  program::LoadHooks.ClearBreakPoints = ClearBreakPoints;
  program::EvaluatorHooks.RunState = [] { return static_cast<uint32_t>(Run.RunState); };
  // PRINTF's string directive reads target memory through the map.
  engine::ReadTargetByteHook = [](uint32_t address, uint8_t* out) {
    const uint16_t saved = TargetMemory.AccessErrorKind;
    TargetMemory.AccessErrorKind = 0;
    const uint8_t byte = ReadTargetByte(address);
    const bool ok = TargetMemory.AccessErrorKind == 0;
    TargetMemory.AccessErrorKind = saved;
    if (ok) *out = byte;
    return ok;
  };
}

}  // namespace target
