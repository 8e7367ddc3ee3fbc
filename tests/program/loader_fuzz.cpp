// libFuzzer entry for the ELF and DWARF 2 readers: each input is loaded as a program file
// (symbols only, so nothing goes to a target) under every tool-chain kind in turn.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine_words.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/symbol_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/loader-fuzz-" + std::to_string(getpid()) + ".elf";
  static bool ready = false;
  if (!ready) {
    engine::Eng.DebugAreaSize = 4;
    program::AllocSymbolTables();
    ready = true;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  static const uint16_t kinds[] = {program::kObjectDefault, program::kObjectGcc, program::kObjectXC, program::kObjectCW};
  static unsigned n = 0;
  program::ResetSymbolTables();
  program::Load.LoadFlags = program::kLoadSymbolsOnly;
  engine::Eng.ObjectKind = kinds[n++ % 4];
  program::ReadElfFile(path.c_str(), program::kReadSymbols);
  return 0;
}
