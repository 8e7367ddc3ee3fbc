#pragma once
// A port back end for tests: ports reach simulated bus cards, configuration reads reach their
// configuration spaces, and each process has a permission map of its own. It counts the port
// accesses and those outside the current process's grant, and it can refuse port access or
// fail to load. A status read that finds nothing moves a fake clock on by 1 ms.
#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "board/bus_device.h"
#include "portdrv/port_hal.h"

namespace portdrv {

class SimulatedPortHal : public PortHal {
 public:
  // Routes the card's ports here; it must outlive the back end.
  void Attach(board::BusDevice& card);
  // Puts a 256-byte configuration space (kept by its card) at bus and slot.
  void AttachPci(uint32_t bus, uint32_t slot, const uint8_t* config);

  uint32_t Start() override { return startStatus; }
  uint32_t ProbeAccess() override { return accessStatus; }
  ProcessId CurrentProcess() override { return current; }
  bool SetPortAccess(ProcessId process, uint16_t first, uint32_t count, bool on) override;
  uint32_t In(uint16_t port, unsigned bits) override;
  void Out(uint16_t port, unsigned bits, uint32_t value) override;
  uint32_t ReadConfig(uint32_t bus, uint32_t slot, uint32_t offset, uint8_t* buffer, uint32_t size) override;

  // Settings.
  uint32_t startStatus = 0;    // STATUS_SUCCESS, or why the driver cannot load
  uint32_t accessStatus = 0;   // STATUS_SUCCESS, STATUS_NOT_SUPPORTED or STATUS_ACCESS_DENIED
  bool refuseGrants = false;   // access seems possible, but every grant is refused
  uint32_t configBytes = 256;  // what one configuration read gives at most (64: unprivileged)
  uint32_t buses = 1;          // buses 0 .. buses - 1 exist
  ProcessId current = 1;       // the process that runs now

  // What happened.
  uint64_t accesses() const;      // port reads and writes
  uint64_t outsideGrant() const;  // of those, to a port the current process did not hold
  bool Holds(ProcessId process, uint16_t port) const;

 private:
  board::BusDevice* Route(uint16_t port) const;
  void Count(uint16_t port, unsigned bits);

  struct PciSlot {
    uint32_t bus, slot;
    const uint8_t* config;
  };
  mutable std::mutex lock_;
  std::vector<board::BusDevice*> cards_;
  std::vector<PciSlot> pci_;
  std::map<ProcessId, std::bitset<0x10000>> grants_;
  uint64_t accesses_ = 0;
  uint64_t outsideGrant_ = 0;
};

}  // namespace portdrv
