// The expression evaluator on arbitrary text, through the ? and V commands of an engine with
// no board behind it and a few defines set (names, nested defines, registers, memory). The
// input is one command line: line ends and NULs become blanks. One engine serves input after
// input; a new one starts (from a fresh process's words) when an input ended it.
#include <memory>
#include <string>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "program/evaluator.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/engine_reset.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

constexpr size_t kLineBytes = 240;  // within the command line's length

std::unique_ptr<EngineDriver> StartEngine() {
  EngineDriver::Options options;
  options.timeoutMs = 2000;
  options.consoleRows = 10;
  options.codeRows = 3;
  options.transcriptSink = [](int) {};  // nothing kept from input to input
  auto driver = std::make_unique<EngineDriver>(options);
  fuzz::QuietHost();
  if (!driver->Start()) __builtin_trap();
  for (const char* line : {"DEF TWO 1+1", "#DEFINE FOUR TWO*2", "DEF REG r1+4", "DEF WORD *(int*)0x100",
                           "DEF SELF SELF+1", "DEF PAIR (TWO,FOUR)"})
    if (!driver->TypeLine(line)) __builtin_trap();
  return driver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<EngineDriver> driver;
  if (!driver) {
    fuzz::EnterWorkFolder();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    fuzz::KeepAreaBlocks();
    fuzz::ResetEngineWords();
    driver = StartEngine();
  }
  std::string text(reinterpret_cast<const char*>(data), size < kLineBytes ? size : kLineBytes);
  for (char& c : text)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  program::Evaluator.Pos = nullptr;
  for (const char* command : {"? ", "V "}) {
    if (driver->QuitSeen()) break;
    if (!driver->TypeLine(command + text))
      for (int i = 0; i < 3 && !driver->RunUntilWaiting(false); ++i) driver->SendKey(27, 0, 0);
  }
  if (program::Evaluator.Pos) fuzz::NoteReached();
  if (driver->QuitSeen()) {
    driver.reset();
    fuzz::ResetEngineWords();
    driver = StartEngine();
  }
  return 0;
}
