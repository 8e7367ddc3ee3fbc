// COFF programs: headers, sections downloaded to the board, symbols, line numbers and types.
#include "program/elf_reader.h"
#include "tests/fuzz/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadObject(data, size, {program::kObjectDefault, program::kObjectXC}, "prog.out");
  return 0;
}
