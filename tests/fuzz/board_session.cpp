#include "tests/fuzz/board_session.h"

#include "engine/engine_words.h"
#include "engine/install_hooks.h"
#include "program/install_hooks.h"
#include "program/load_command.h"
#include "program/symbol_store.h"
#include "target/install_hooks.h"
#include "target/target_client.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

void StartWithBoard() {
  static bool started = false;
  if (started) return;
  started = true;
  EnterWorkFolder();
  QuietHost();
  KeepAreaBlocks();
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::Eng.DebugAreaSize = 4;
  program::AllocSymbolTables();
  UseBoardPeer();
  if (ConnectTarget() != 0) __builtin_trap();
}

void LoadObject(const uint8_t* data, size_t size, uint16_t kind, const char* fileName) {
  StartWithBoard();
  UseBoardPeer();
  std::string path = WriteWorkFile(fileName, data, size);
  program::ResetSymbolTables();
  program::Load.LoadFlags = program::kLoadAll;
  program::Load.Cancelled = false;
  engine::Eng.ObjectKind = kind;
  engine::Eng.ErrorFlag = 0;
  program::LoadObjectFile(path.c_str(), 0);
  ClearWorkFolder();
}

}  // namespace fuzz
