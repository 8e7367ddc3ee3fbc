// The GCC tool chain's common type file "__elfcom.elf", read next to a program into a store
// that holds nothing else yet.
#include "engine/engine_words.h"
#include "program/elf_reader.h"
#include "program/symbol_store.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    fuzz::KeepAreaBlocks();
    engine::Eng.DebugAreaSize = 4;
    program::AllocSymbolTables();
    ready = true;
  }
  fuzz::WriteWorkFile("__elfcom.elf", data, size);
  program::ResetSymbolTables();
  engine::Eng.ObjectKind = program::kObjectGcc;
  program::ReadCommonTypeTable((fuzz::EnterWorkFolder() + "/prog.elf").c_str());
  if (program::Store.TypeCount) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
