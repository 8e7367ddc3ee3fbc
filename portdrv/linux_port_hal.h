#pragma once
// Port access on Linux: ioperm and IN/OUT for the calling thread (x86 only), and the PCI
// configuration spaces under /sys/bus/pci/devices.
#include <string>

#include "portdrv/port_hal.h"

namespace portdrv {

class LinuxPortHal : public PortHal {
 public:
  // devices: the folder that lists the PCI functions as DDDD:BB:DD.F/config.
  explicit LinuxPortHal(std::string devices = "/sys/bus/pci/devices");

  uint32_t Start() override;
  uint32_t ProbeAccess() override;
  ProcessId CurrentProcess() override;
  bool SetPortAccess(ProcessId process, uint16_t first, uint32_t count, bool on) override;
  uint32_t In(uint16_t port, unsigned bits) override;
  void Out(uint16_t port, unsigned bits, uint32_t value) override;
  uint32_t ReadConfig(uint32_t bus, uint32_t slot, uint32_t offset, uint8_t* buffer,
                      uint32_t size) override;

 private:
  // The highest bus number of domain 0 that has a function; -1 when none. Buses up to it
  // count as present (numbers may have gaps behind bridges).
  int HighestBus();

  std::string devices_;
  int highestBus_ = -2;  // -2: not looked up yet
};

// True when this build can do port I/O (an x86 processor).
bool PortIoBuilt();

}  // namespace portdrv
