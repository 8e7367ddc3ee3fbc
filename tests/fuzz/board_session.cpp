#include "tests/fuzz/board_session.h"

#include "engine/engine_words.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "engine/text_screen.h"
#include "program/install_hooks.h"
#include "program/load_command.h"
#include "program/symbol_store.h"
#include "target/install_hooks.h"
#include "target/target_client.h"
#include "tests/fuzz/fuzz_support.h"

using namespace target;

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
  engine::InstallCommandHooks();
  engine::Eng.DebugAreaSize = 4;
  program::AllocSymbolTables();
  UseBoardPeer();
  if (ConnectTarget() != 0) __builtin_trap();
}

namespace {

// Once: the code window takes no rows, as when the front end has no room for it.
void DetachCodeWindow() {
  static bool detached = false;
  if (detached) return;
  detached = true;
  engine::Scr.CodeRows = 0;
  engine::SetScreenGeometry(engine::kCommandWindow);
}

}  // namespace

void LoadObject(const uint8_t* data, size_t size, std::initializer_list<uint16_t> kinds, const char* fileName) {
  StartWithBoard();
  DetachCodeWindow();
  const std::string path = WriteWorkFile(fileName, data, size);
  bool reached = false;
  for (uint16_t kind : kinds) {
    UseBoardPeer();
    // The store emptied here, and the file added to it (LA): the readers run as under L,
    // without L's save of the debugger's state file around the reset, which no input changes.
    program::ResetSymbolTables();
    program::Load.LoadFlags = program::kLoadAdd;
    program::Load.Cancelled = false;
    engine::Eng.ObjectKind = kind;
    engine::Eng.ErrorFlag = 0;
    program::LoadObjectFile(path.c_str(), 0);
    if (program::Store.SymbolCount || program::Store.TypeCount) reached = true;
  }
  if (reached) NoteReached();
  ClearWorkFolder();
}

}  // namespace fuzz
