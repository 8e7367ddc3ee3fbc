// I/O definition files: each input is loaded as the board's definition file through the
// preprocessor and the reader, then every item is opened and every help text read to its end.
#include <cstdint>
#include <string>

#include "engine/engine_words.h"
#include "iodef/io_reader.h"
#include "iodef/iodef_interface.h"
#include "program/symbol_store.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void ReadHelp(uint32_t position) {
  if (!position) return;
  iodef::IoHelpStart(position);
  char line[200];
  for (int guard = 0; guard < 100000 && !iodef::IoHelpNextLine(line, sizeof line); ++guard) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    const std::string folder = fuzz::EnterWorkFolder() + "/";
    fuzz::QuietHost();
    fuzz::KeepAreaBlocks();
    engine::Eng.DebugAreaSize = 16;
    program::AllocSymbolTables();
    iodef::IoDef.ProgramDirectory = folder;
    ready = true;
  }
  fuzz::WriteWorkFile("VXOV831.IO", data, size);
  iodef::IoLoad();
  if (iodef::IoStores.HighestNode) fuzz::NoteReached();
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode && !iodef::Io.Error; ++id) {
    const iodef::IoNode node = *iodef::IoNodeRecord(id);
    ReadHelp(node.helpPosition);
    if ((node.flags & iodef::kNodeGroup) || iodef::IoOpenItem(id, 1) != 0) continue;
    for (uint32_t i = 0; i < iodef::Io.CurrentItem.fieldCount; ++i)
      if (const iodef::IoField* field = iodef::IoFieldRecord(i)) ReadHelp(field->helpPosition);
  }
  iodef::IoDefClose();
  fuzz::ClearWorkFolder();
  return 0;
}
