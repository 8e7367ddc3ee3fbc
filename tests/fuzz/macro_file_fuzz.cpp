// Macro command files (the < command): the engine, with no board behind it, reads the file
// as typed command lines: macro definitions, blocks, loops and the commands themselves.
// A file that keeps the engine busy is stopped with Esc, as a user would.
#include <string>

#include "engine/host_services.h"
#include "engine/install_hooks.h"
#include "engine/macro_table.h"
#include "engine/text_screen.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/tools/engine_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    fuzz::KeepAreaBlocks();
    ready = true;
  }
  fuzz::WriteWorkFile("IN.MAC", data, size);
  {
    EngineDriver::Options options;
    options.timeoutMs = 2000;
    // A small screen: the engine clears and redraws it at every start.
    options.consoleRows = 10;
    options.codeRows = 3;
    EngineDriver driver(options);
    fuzz::QuietHost();
    if (!driver.Start()) __builtin_trap();
    if (!driver.TypeLine("< IN.MAC")) {
      for (int i = 0; i < 3 && !driver.RunUntilWaiting(false); ++i) driver.SendKey(27, 0, 0);
    }
    if (!driver.QuitSeen() && !driver.Quit()) __builtin_trap();
  }
  // The engine keeps these for the life of the process, which here holds one engine an input.
  for (void* block : {static_cast<void*>(engine::Ring.Base), static_cast<void*>(engine::Scr.Cells),
                      static_cast<void*>(engine::Macro.Table), static_cast<void*>(engine::Macro.Heap)})
    engine::FreeMem(block);
  fuzz::ClearWorkFolder();
  return 0;
}
