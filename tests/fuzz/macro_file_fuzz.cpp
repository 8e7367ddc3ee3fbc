// Macro command files (the < command): the engine, with no board behind it, reads the file
// as typed command lines: macro definitions, blocks, loops and the commands themselves.
// A file that keeps the engine busy is stopped with Esc, as a user would. Each input has an
// engine of its own, started from the words a fresh process holds. Time is a fake clock that
// every reading moves on by a millisecond: a file that waits or loops is given up on after
// as many readings, not after real seconds, and costs every run the same.
#include <string>
#include <string_view>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "host/tick.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/engine_reset.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

// The file's first line that holds more than blanks, as the engine echoes it.
std::string FirstCommandLine(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) return std::string(line.substr(first));
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    fuzz::KeepAreaBlocks();
    fuzz::KeepEngineBlocks();
    fuzz::ResetEngineWords();
    host::UseFakeClock();
    host::SetFakeClockStep(1);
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
    // The reader echoes each line it takes as a command.
    const std::string first = FirstCommandLine({reinterpret_cast<const char*>(data), size});
    if (!first.empty() && driver.TextAfter("< IN.MAC").find(first) != std::string::npos) fuzz::NoteReached();
    if (!driver.QuitSeen() && !driver.Quit()) __builtin_trap();
  }
  fuzz::ResetEngineWords();
  fuzz::ClearWorkFolder();
  return 0;
}
