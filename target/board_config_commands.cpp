// The INIT sequence and the INIT, RESET and MAP commands.
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "program/symbol_store.h"
#include "target/board_config.h"
#include "target/command_handlers.h"
#include "target/target_client.h"
#include "target/target_memory.h"
#include "program/program_hooks.h"

namespace target {

namespace {

// Starts the debugger from the configured map and initial values, repeats that start on command,
// and prints the map. InitTarget fills BoardConfig first and then derives PC and r3 from it, so
// the configuration must be in place before the registers are set.
constexpr int kRegisterSp = 3;
constexpr int kRegisterPc = 32;
constexpr uint32_t kDefaultStackOffset = 256;
using enum host::MessageId;

}  // namespace

using namespace engine;

void InitTarget(int flag) {
  if (flag == 1) program::ReloadSymbolTables();
  if (TargetClient.RunsWithoutBoard) {
    ResetBoardConfig();
  } else {
    ReinitTarget(flag);
    ReadTargetConfig(flag);
  }
  InitHooks.CloseAllHostFiles();
  const uint32_t firstLow = BoardConfig.MemoryMap[0];
  BoardConfig.StartPc = BoardConfig.InitPc.given ? BoardConfig.InitPc.value : firstLow;
  // Without initial values both come from the first range: one beginning at 0x1000 gives PC 0x1000
  // and r3 0x1100.
  BoardConfig.StartSp = BoardConfig.InitSp.given ? BoardConfig.InitSp.value : firstLow + kDefaultStackOffset;
  InitHooks.SetRegister(kRegisterPc, BoardConfig.StartPc);
  InitHooks.SetRegister(kRegisterSp, BoardConfig.StartSp);
  if (flag == 1) InitHooks.ShowCodeAt(BoardConfig.StartPc);
}

void CmdInit(CommandLine& line) {
  if (TargetIsRunning()) {
    return line.Fail(kMsgNotWhileRunning);
  }
  InitTarget(1);
  // After a bad line PC and r3 are already set, but breakpoints, watches and radix stay as they
  // were.
  if (Eng.ErrorFlag) return;
  InitHooks.ClearBreakPoints();
  InitHooks.ForgetSystemCallEntry();
  InitHooks.DeleteAllWatches();
  Hs.PendingMessage = 0;
  Eng.Radix = 16;
  InitHooks.ResetEvaluatorMode();
  ResetScreenMode();
  program::ViewCalls.RequestViewRefresh();
}

void CmdReset(CommandLine&) {
  ResetTarget();
  ClientHooks.RefreshRegisters();
  program::ViewCalls.RequestViewRefresh();
}

void CmdMap(CommandLine&) {
  const uint32_t* map = BoardConfig.MemoryMap;
  ConsolePrintf("\nMAP: ");
  // Range 0 is printed even when MapWordCount is 0, because the default map still holds one range.
  // A count of 6 adds ranges 1 and 2 below.
  ConsolePrintf("[%2d] %08lX - %08lX\n", 0, map[0], map[1]);
  for (int n = 1; n < BoardConfig.MapWordCount / 2; ++n) {
    ConsolePrintf("     [%2d] %08lX - %08lX\n", n, map[2 * n], map[2 * n + 1]);
  }
}

}  // namespace target
