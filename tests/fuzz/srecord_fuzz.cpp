// Memory image files in Motorola S-records (RD): each record checked and its bytes written to
// the simulated board, with and without an offset.
#include "engine/host_services.h"
#include "commands/image_files.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartWithBoard();
  fuzz::UseBoardPeer();
  fuzz::WriteWorkFile("IMAGE.S", data, size);
  bool written = false;
  for (uint32_t offset : {0u, 0xFE000000u}) {
    program::ImageFiles = program::ImageFileWords{};
    program::ImageFiles.File = engine::SysOpenFile("IMAGE.S", 0);
    if (program::ImageFiles.File <= 0) __builtin_trap();
    program::ImageFiles.FileSize = size;
    uint32_t first = 0, last = 0;
    const program::ImageStatus status = program::ReadSRecordImage(offset, &first, &last);
    if (status == program::ImageStatus::Ok && last >= first) written = true;
    engine::SysCloseFile(program::ImageFiles.File);
  }
  if (written) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
