// ELF programs with the vendor tool chain's debug sections: records and line tables.
#include "program/elf_reader.h"
#include "tests/fuzz/board_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadObject(data, size, {program::kObjectVendor}, "prog.elf");
  return 0;
}
