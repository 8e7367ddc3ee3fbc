// The monitor's replies: the link connects, reads registers, memory and I/O, plants a break,
// runs, steps and resets against a peer that answers with the input's bytes, whatever was
// asked.
#include <cstdint>

#include "target/monitor_link_state.h"
#include "target/vxe_interface.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VxeHandle handle = 0;
  if (!handle) {
    fuzz::EnterWorkFolder();
    fuzz::QuietHost();
    // Opened on a healthy board; the inputs then answer each reconnect.
    fuzz::UseBoardPeer();
    VxeOpenParam param{};
    handle = VxeOpen(&param);
    if (!handle) __builtin_trap();
    VxeInit(handle);
    // Every input reconnects through its own bytes, the first as well.
    MonitorLink.fullConnectValid = false;
  }
  fuzz::EnterWorkFolder();
  fuzz::UseBytePeer(data, size);
  VxeInit(handle);
  uint32_t registers[kVxeRegisterCount] = {};
  VxeReadAllReg(handle, registers);
  uint8_t buffer[80] = {};
  for (VxeAddress at : {VxeAddress{4, 0, 0x1000}, VxeAddress{1, 0, 0xFFF00101}, VxeAddress{2, 0, 0xFFFFFFF0}}) {
    uint32_t length = 40;
    VxeReadMemory(handle, &at, &length, buffer);
  }
  VxeAddress io{2, 0, 0x100};
  uint32_t ioLength = 2;
  VxeInIo(handle, &io, &ioLength, buffer);
  VxeAddress breakAt{0, 0, 0x2000};
  VxeSetBreakpoint(handle, &breakAt);
  uint32_t length = 8;
  VxeAddress write{4, 0, 0x3000};
  VxeWriteMemory(handle, &write, &length, buffer);
  VxeRun(handle);
  uint16_t state = 0;
  uint32_t status = 0;
  VxeInfo(handle, &state);
  VxeGetBreakStatus(handle, &status);
  VxeBreak(handle);
  VxeStep(handle);
  VxeRemoveBreakPoint(handle, &breakAt);
  VxeReset(handle);
  // Past the connect's sync byte: the replies were read as such.
  if (size - fuzz::BytePeerLeft() > 1) fuzz::NoteReached();
  fuzz::ClearWorkFolder();
  return 0;
}
