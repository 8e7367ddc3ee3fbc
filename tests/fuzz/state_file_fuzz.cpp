// The state file VXODEBUG.DAT: the history ring, the function-key texts and the define table
// read at start-up, then written back as at the end.
#include "engine/command_history.h"
#include "engine/engine_words.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "engine/state_file.h"
#include "program/install_hooks.h"
#include "program/symbol_store.h"
#include "target/install_hooks.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

using namespace target;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    fuzz::KeepAreaBlocks();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    engine::Eng.DebugAreaSize = 4;
    program::AllocSymbolTables();
    ready = true;
  }
  program::ResetSymbolTables();
  engine::HistoryClear();
  engine::ForgetStoreTexts();
  fuzz::WriteWorkFile("VXODEBUG.DAT", data, size);
  engine::LoadStateFile();
  if (engine::History.Valid) fuzz::NoteReached();
  engine::SaveStateFile();
  fuzz::ClearWorkFolder();
  return 0;
}
