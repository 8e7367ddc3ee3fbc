#pragma once
// The hardware layer under the port access driver and the communication library's bus
// channels: port I/O, PCI configuration reads and port permissions per process.
#include <cstdint>

namespace portdrv {

// Whoever port permissions belong to. On Linux that is a thread: ioperm is per thread.
using ProcessId = uint64_t;

class PortHal {
 public:
  virtual ~PortHal() = default;

  // Loading the driver: STATUS_SUCCESS, STATUS_NOT_SUPPORTED when this machine has no port
  // back end, or another failure status.
  virtual uint32_t Start() = 0;
  // Whether the calling process can be given port access at all: STATUS_SUCCESS,
  // STATUS_NOT_SUPPORTED (no port I/O in this build or on this processor) or
  // STATUS_ACCESS_DENIED.
  virtual uint32_t ProbeAccess() = 0;
  virtual ProcessId CurrentProcess() = 0;
  // Opens (on) or closes ports first .. first + count - 1 to the process. False when refused;
  // nothing is changed then.
  virtual bool SetPortAccess(ProcessId process, uint16_t first, uint32_t count, bool on) = 0;

  // One IN or OUT instruction of 8, 16 or 32 bits; reads are zero-extended.
  virtual uint32_t In(uint16_t port, unsigned bits) = 0;
  virtual void Out(uint16_t port, unsigned bits, uint32_t value) = 0;

  // Reads size bytes from offset of the PCI configuration space of bus and slot (device
  // number in bits 0-4, function number in bits 5-7). Returns the bytes read: 0 when the bus
  // does not exist, 2 (a vendor id of 0xFFFF) when the slot is empty, and possibly fewer than
  // asked where the system shows only part of the space (64 bytes to an unprivileged reader).
  virtual uint32_t ReadConfig(uint32_t bus, uint32_t slot, uint32_t offset, uint8_t* buffer,
                              uint32_t size) = 0;
};

// The back end in use: the one installed, else this machine's.
PortHal& CurrentPortHal();
// Installs a back end (nullptr: this machine's again). It must outlive its use.
void InstallPortHal(PortHal* hal);

}  // namespace portdrv
