#pragma once
// What the ISA, PCI and ECP channels share: starting the port access driver's service, its
// device, access to the channel's own port groups, and the port I/O primitives.
//
// Port access belongs to the thread that opened the channel (ioperm is per thread): calls from
// any other thread must not touch the ports (OnPortThread).
#include <cstdint>
#include <initializer_list>
#include <thread>

#include "portdrv/dispatch.h"

namespace commdrv {

struct PortServiceState {
  bool started = false;          // the library holds a start of the service
  portdrv::DeviceHandle device;  // the driver's device, open while device.open
  std::thread::id owner;         // the thread that opened the ports
};

extern PortServiceState PortService;

// Starts the service (4 or 5 when it cannot), then opens the device (5 when this machine has
// no port I/O, 6 when access is refused). 0 on success; on failure nothing is kept.
int OpenPortService();

struct PortSpan {
  uint16_t first;
  uint32_t count;
};
// Declares the ports the channel drives and asks for access to the group of each port in
// groups. 6 when a grant is refused; the caller then releases everything.
int GrantPortGroups(std::initializer_list<PortSpan> declared, std::initializer_list<uint32_t> groups);

// Gives the access back, closes the device and ends the library's use of the service.
void ReleasePortDevice();

// The calling thread is the one that opened the ports.
bool OnPortThread();

uint8_t PortInByte(uint32_t port);
void PortOutByte(uint32_t port, uint8_t value);
uint16_t PortInWord(uint32_t port);
void PortOutWord(uint32_t port, uint16_t value);

}  // namespace commdrv
