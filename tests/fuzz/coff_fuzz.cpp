// COFF programs: headers, sections downloaded to the board, symbols, line numbers and types.
#include "program/elf_reader.h"
#include "tests/fuzz/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint16_t kind : {program::kObjectDefault, program::kObjectXC}) fuzz::LoadObject(data, size, kind, "prog.out");
  return 0;
}
