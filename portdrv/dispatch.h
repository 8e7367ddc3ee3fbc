#pragma once
// The port access driver: its service, its device and the dispatch of the device's requests,
// run in the process of the communication library over the port back end (port_hal.h).
//
// A process (on Linux a thread, see port_hal.h) gets port access only for the ports its open
// handle declared, one 8-port group per grant, in a permission map of its own; everything
// else is refused with nothing changed. A process's access is revoked on request and when
// its last handle closes. Requests are handled one at a time.
#include <cstdint>
#include <vector>

#include "portdrv/port_hal.h"

namespace portdrv {

struct PortRange {
  uint16_t first = 0;
  uint32_t count = 0;
};

// An open handle of the device: the process that opened it and the port ranges declared on it.
struct DeviceHandle {
  bool open = false;
  ProcessId process = 0;
  std::vector<PortRange> declared;
};

enum class RequestKind { Create, Close, DeviceControl, Read, Write };

// A request as the dispatch routines see it. Buffered method: input and output share one
// system buffer of max(inputLength, outputLength) bytes, read before it is written.
struct Request {
  RequestKind kind = RequestKind::DeviceControl;
  uint32_t code = 0;
  uint8_t* systemBuffer = nullptr;
  uint32_t inputLength = 0;
  uint32_t outputLength = 0;
  uint32_t status = 0;       // stored when the request is completed
  uint32_t information = 0;  // bytes returned
};

// The service: the driver is loaded by its first user (DriverEntry) and unloaded after its
// last user has stopped and every handle is closed (DriverUnload).
uint32_t StartService();
void StopService();
bool ServiceLoaded();

uint32_t DispatchCreateClose(DeviceHandle& handle, Request& request);
uint32_t DispatchDeviceControl(DeviceHandle& handle, Request& request);

// The user side of the device. OpenDevice fails with STATUS_NO_SUCH_DEVICE while the driver is
// not loaded, and with the back end's answer when the caller cannot have port access at all.
uint32_t OpenDevice(DeviceHandle& handle);
// Declares ports that the handle's channel drives; grants are limited to them.
void DeclarePorts(DeviceHandle& handle, uint16_t first, uint32_t count);
uint32_t DeviceIoControl(DeviceHandle& handle, uint32_t code, const void* input, uint32_t inputLength,
                         void* output, uint32_t outputLength, uint32_t* returned);
void CloseDevice(DeviceHandle& handle);

// For tests: whether the process holds the port, and the driver back to its state after load
// (nothing is given back to the port back end).
bool PortGranted(ProcessId process, uint16_t port);
void ResetPortDriver();

}  // namespace portdrv
