// Reads and writes of the target's I/O space.
#include "target/little_endian.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

namespace {

// The low-order byte comes first in the reply, so bytes 34 12 read with size 2 give 0x1234. A
// failure is reported before 0 is returned, so the value alone does not tell it from a port that
// reads 0.
uint32_t In(uint32_t address, uint16_t size) {
  VxeAddress request{size, 0, address};
  uint32_t length = size;
  uint8_t bytes[4] = {};
  if (ReportTargetError(VxeInIo(TargetClient.Handle, &request, &length, bytes)) != 0) return 0;
  return LoadLittleEndian(bytes, size);
}

// All four bytes of the value are laid out low byte first, but the length passed is only the
// access size: a byte write of 0x1234 offers 34.
void Out(uint32_t address, uint32_t value, uint16_t size) {
  VxeAddress request{size, 0, address};
  uint32_t length = size;
  uint8_t bytes[4];
  StoreLittleEndian(bytes, value, 4);
  ReportTargetError(VxeOutIo(TargetClient.Handle, &request, &length, bytes));
}

}  // namespace

uint8_t TargetInByte(uint32_t address) { return static_cast<uint8_t>(In(address, 1)); }
uint16_t TargetInWord(uint32_t address) { return static_cast<uint16_t>(In(address, 2)); }
uint32_t TargetInDword(uint32_t address) { return In(address, 4); }
void TargetOutByte(uint32_t address, uint32_t value) { Out(address, value, 1); }
void TargetOutWord(uint32_t address, uint32_t value) { Out(address, value, 2); }
void TargetOutDword(uint32_t address, uint32_t value) { Out(address, value, 4); }

}  // namespace target
