// libFuzzer entry for the I/O definition preprocessor and reader: each input is loaded as the
// board's definition file, then every item is opened and every help text read to its end.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine_words.h"
#include "iodef/io_reader.h"
#include "iodef/iodef_interface.h"
#include "program/symbol_store.h"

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
  static const std::string folder = "/tmp/iodef-fuzz-" + std::to_string(getpid()) + "/";
  static bool ready = false;
  if (!ready) {
    engine::Eng.DebugAreaSize = 16;
    program::AllocSymbolTables();
    std::string make = "mkdir -p " + folder;
    if (std::system(make.c_str()) != 0) return 0;
    iodef::IoDef.ProgramDirectory = folder;
    setenv("TMP", folder.c_str(), 1);
    ready = true;
  }
  FILE* f = std::fopen((folder + "VXOV831.IO").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  iodef::IoLoad();
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode && !iodef::Io.Error; ++id) {
    const iodef::IoNode node = *iodef::IoNodeRecord(id);
    ReadHelp(node.helpPosition);
    if ((node.flags & iodef::kNodeGroup) || iodef::IoOpenItem(id, 1) != 0) continue;
    for (uint32_t i = 0; i < iodef::Io.CurrentItem.fieldCount; ++i)
      if (const iodef::IoField* field = iodef::IoFieldRecord(i)) ReadHelp(field->helpPosition);
  }
  iodef::IoDefClose();
  return 0;
}
