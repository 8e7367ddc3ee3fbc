#pragma once
// The serial-port channel: COM<n> is the device named by VXO_COM<n>, else /dev/ttyS<n-1>.
#include <cstdint>
#include <string>

#include "commdrv/serial_device.h"

namespace commdrv {

constexpr int kSerialReceiveBufferSize = 4096;

struct SerialChannelState {
  int fd = -1;  // the open port, -1 when closed
  // Bytes received and not yet taken: pending[taken, filled). One read takes what the port holds.
  int taken = 0;
  int filled = 0;
  uint8_t pending[kSerialReceiveBufferSize] = {};
  // Microseconds the line takes for a byte at the port's speed (10 bits a byte).
  double usPerByte = 0;
  // When the line will have carried the bytes sent last, in microseconds of the monotonic
  // clock; 0 once a receive has watched for their reply.
  uint64_t lineFreeUs = 0;
};

extern SerialChannelState Serial;

// Port settings applied at open.
constexpr uint32_t kSerialPollMs = 51;            // one read waits 1 ms per byte + 50 ms
constexpr uint32_t kSerialWriteConstantMs = 1000;  // write time-out: constant part
constexpr uint32_t kSerialWritePerByteMs = 50;     // and per byte still to be written

// Each returns the last-error code of the operation (0 on success).
int SerialOpen(int port, int speedHundreds);
void SerialClose();
int SerialSend(const uint8_t* data, int count);
bool SerialPoll();
int SerialReceiveByte(uint8_t* byte, int timeoutMs);
int SerialReceiveBlock(uint8_t* buffer, int count, int timeoutMs);

// Sets the line speed in baud on an open terminal; exact speeds go through the
// arbitrary-rate interface. False when the device refuses.
bool SetExactSpeed(int fd, int baud);

}  // namespace commdrv
