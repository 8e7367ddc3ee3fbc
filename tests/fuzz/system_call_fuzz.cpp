// The target's system calls, served as at a stop at the system-call entry: the input is the
// target's memory at kImage (written to the simulated board) and, at its start, the calls to
// make: a count byte, then per call its code and its argument's offset into the image (a code
// with its top bit set first gets the handle of the last create or open as its block's first
// word, as a program passes a handle on). The calls read what they take from that memory: strings to print, argument blocks, host file
// names, buffers and their lengths. Files land in the working folder.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "target/board_config.h"
#include "target/host_files.h"
#include "target/register_table.h"
#include "target/system_calls.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/fuzz_support.h"

using namespace target;

namespace {

constexpr uint32_t kImage = 0xFE010000;  // board RAM
constexpr uint32_t kEntry = 0xFE000100;
constexpr size_t kImageBytes = 0x10000;
constexpr int kMaxCalls = 8;
// The calls that read target memory (1, the key poll, takes nothing from it).
constexpr uint32_t kCodes[] = {kCallPutChar, kCallPutString, kCallCreate, kCallOpen,
                               kCallClose, kCallRead, kCallWrite, kCallSeek};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartWithBoard();
  fuzz::UseBoardPeer();
  // The memory map: the image and the 64 KB after it, then a range of its own that a block
  // may not run into. A call moves at most that much, not the board's megabytes.
  const uint32_t map[] = {kImage, kImage + 0x1FFFF, kImage + 0x20000, kImage + 0x2FFFF, 0, 0};
  std::copy(std::begin(map), std::end(map), BoardConfig.MemoryMap);
  const uint32_t imageBytes = static_cast<uint32_t>(std::min(size, kImageBytes));
  if (size == 0 || !WriteCallBytes(kImage, data, imageBytes)) {
    fuzz::ClearWorkFolder();
    return 0;
  }
  // The files the calls name are made in the working folder.
  fuzz::EnterWorkFolder();
  SystemCalls.SystemCallEntry = kEntry;
  const int calls = std::min<int>(data[0], kMaxCalls);
  bool served = false;
  uint32_t handle = kHostCallFailed;
  for (int i = 0; i < calls && 4 + 3 * static_cast<size_t>(i) <= size; ++i) {
    const uint8_t* record = data + 1 + 3 * i;
    const uint32_t code = kCodes[(record[0] & 0x7F) % (sizeof kCodes / sizeof kCodes[0])];
    const uint32_t argument = kImage + (record[1] | record[2] << 8);
    if (record[0] & 0x80) {
      const uint8_t word[4] = {static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8),
                               static_cast<uint8_t>(handle >> 16), static_cast<uint8_t>(handle >> 24)};
      WriteCallBytes(argument, word, sizeof word);
    }
    SetRegisterValue(1, kSystemCallMark | code);
    SetRegisterValue(2, argument);
    SetRegisterValue(kRegisterPc, kEntry);
    ServiceSystemCall();
    if (code == kCallCreate || code == kCallOpen) handle = RegisterValue(2);
    // A file call that succeeded read its block (and, opening, its name) from the board.
    if (code >= kCallCreate && RegisterValue(2) != kHostCallFailed) served = true;
  }
  if (served) fuzz::NoteReached();
  CloseAllHostFiles();
  ResetSystemCalls();
  // The next input finds zeros past its end, as the first did.
  static const uint8_t zeros[kImageBytes] = {};
  WriteCallBytes(kImage, zeros, imageBytes);
  fuzz::ClearWorkFolder();
  return 0;
}
