// libFuzzer entry for the object readers: each input is loaded as a program file (symbols
// only, so nothing goes to a target) through the COFF reader, which hands ELF files to the
// ELF reader, under every tool-chain kind: COFF, ELF with DWARF 2 or DWARF 1 (with
// its source info and per-function tables) and the vendor sections. Seed it with the loader
// fixtures of the build.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine_words.h"
#include "program/coff_reader.h"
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
  static const uint16_t kinds[] = {program::kObjectDefault, program::kObjectGcc, program::kObjectXC, program::kObjectCW,
                                   program::kObjectVendor};
  // Every kind for every input, so that an input always takes the same paths.
  for (uint16_t kind : kinds) {
    program::ResetSymbolTables();
    program::Load.LoadFlags = program::kLoadSymbolsOnly;
    engine::Eng.ObjectKind = kind;
    program::ReadCoffFile(path.c_str(), program::kReadSymbols);
  }
  return 0;
}
