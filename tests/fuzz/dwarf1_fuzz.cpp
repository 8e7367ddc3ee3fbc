// ELF programs with DWARF 1: entries, line tables, the GCC tool chain's source information and
// the per-function tables of the CW tool chain.
#include "program/elf_reader.h"
#include "tests/fuzz/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadObject(data, size, {program::kObjectDefault, program::kObjectGcc, program::kObjectCW}, "prog.elf");
  return 0;
}
