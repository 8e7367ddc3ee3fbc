// ELF programs with DWARF 2: headers, segments downloaded to the board, symbols, units,
// lines and types, under the GCC tool chain and the default one.
#include "program/elf_reader.h"
#include "tests/fuzz/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadObject(data, size, {program::kObjectGcc, program::kObjectDefault}, "prog.elf");
  return 0;
}
