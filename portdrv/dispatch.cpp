/*
 * Carries out port requests for processes and keeps the record of which ports each of them holds.
 * DeviceIoControl copies the caller's input into a system buffer, DispatchDeviceControl picks the
 * routine by request code, and the result is copied back. A port read or write needs an earlier
 * grant, and a grant needs an open handle on which the port was declared, so the order is
 * StartService, OpenDevice, DeclarePorts, grant, access. The shared driver state sits behind one
 * lock, and its user and handle counts decide when the driver unloads.
 */
#include "portdrv/dispatch.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <mutex>

#include "portdrv/debug_print.h"
#include "portdrv/driver_codes.h"
#include "portdrv/pci_search.h"

namespace portdrv {
namespace {

constexpr uint32_t kPorts = 0x10000;

// The ports one process holds, and how many handles it has open.
struct ProcessPorts {
  // Mirrors what SetPortAccess was told, so that exactly these ports can be given back later.
  std::bitset<kPorts> granted;
  int handles = 0;
};

struct DriverState {
  // Recursive because OpenDevice and DeviceIoControl hold it while they call a dispatch routine
  // that takes it again.
  std::recursive_mutex lock;  // one request at a time
  bool loaded = false;
  // Successful StartService calls not yet matched by StopService.
  int users = 0;
  // Open handles of all processes together; the driver stays loaded while there are some.
  int handles = 0;
  std::map<ProcessId, ProcessPorts> processes;
};
DriverState Driver;

using Hold = std::lock_guard<std::recursive_mutex>;

// Checks no length, so callers test HasInput first. memcpy is used because the buffer promises no
// alignment.
uint32_t ReadWord(const Request& r, uint32_t offset) {
  uint32_t value;
  std::memcpy(&value, r.systemBuffer + offset, sizeof value);
  return value;
}

// Overwrites the input, which shares the buffer, so each input word must be read before this call.
void WriteWord(Request& r, uint32_t value) {
  std::memcpy(r.systemBuffer, &value, sizeof value);
  r.information = sizeof value;
}

bool HasInput(const Request& r, uint32_t bytes) { return r.systemBuffer != nullptr && r.inputLength >= bytes; }
bool HasOutput(const Request& r, uint32_t bytes) { return r.systemBuffer != nullptr && r.outputLength >= bytes; }

bool Declared(const DeviceHandle& handle, uint32_t port) {
  return std::any_of(handle.declared.begin(), handle.declared.end(), [port](const PortRange& range) {
    // The first test keeps the subtraction from wrapping, and comparing the distance avoids
    // computing the end of the range.
    return port >= range.first && port - range.first < range.count;
  });
}

// Calls f(first, count) for each run of set ports in the map.
template <typename F>
void ForEachRun(const std::bitset<kPorts>& ports, F f) {
  for (uint32_t p = 0; p < kPorts;) {
    if (!ports[p]) {
      ++p;
      continue;
    }
    uint32_t end = p;
    while (end < kPorts && ports[end]) ++end;
    // The count stays 32 bits wide because a fully set map is one run of 0x10000 ports.
    f(static_cast<uint16_t>(p), end - p);
    p = end;
  }
}

bool Granted(ProcessId process, uint32_t first, uint32_t count) {
  auto it = Driver.processes.find(process);
  // The range test comes before the bitset is indexed: four ports from 0xFFFE would end at 0x10002
  // and are refused.
  if (it == Driver.processes.end() || first + count > kPorts) return false;
  for (uint32_t p = first; p < first + count; ++p) {
    if (!it->second.granted[p]) return false;
  }
  return true;
}

void ForgetIfUnused(ProcessId process) {
  auto it = Driver.processes.find(process);
  if (it != Driver.processes.end() && it->second.handles == 0 && it->second.granted.none()) Driver.processes.erase(it);
}

// Takes back all ports of the process, whichever handle they were granted through. Having none is
// a success too. The entry itself stays while the process has handles open.
uint32_t RevokeProcess(ProcessId process) {
  auto it = Driver.processes.find(process);
  if (it == Driver.processes.end()) return STATUS_SUCCESS;
  ForEachRun(it->second.granted, [process](uint16_t first, uint32_t count) {
    CurrentPortHal().SetPortAccess(process, first, count, false);
  });
  // Must come before ForgetIfUnused, which erases only an entry without granted ports.
  it->second.granted.reset();
  ForgetIfUnused(process);
  return STATUS_SUCCESS;
}

uint32_t Complete(Request& r, uint32_t status) {
  r.status = status;
  // A failed request returns no bytes, whatever its routine had set.
  if (status != STATUS_SUCCESS) r.information = 0;
  return status;
}

void DriverEntry() {
  DbgPrint("VxoDev : Start DriverEntry().\n");
  Driver.loaded = true;
}

void DriverUnload() {
  for (auto& [process, ports] : Driver.processes) {
    // The init capture makes a copy, since C++17 does not let a lambda capture a structured
    // binding by its plain name.
    ForEachRun(ports.granted, [process = process](uint16_t first, uint32_t count) {
      CurrentPortHal().SetPortAccess(process, first, count, false);
    });
  }
  Driver.processes.clear();
  Driver.loaded = false;
}

// The port reads and writes reach only ports that the caller holds.
uint32_t PortRead(Request& r, ProcessId caller, unsigned bits) {
  if (!HasInput(r, 4) || !HasOutput(r, 4)) return STATUS_BUFFER_TOO_SMALL;
  uint32_t port = ReadWord(r, 0) & 0xFFFF;
  // A 16-bit read goes to the even port: 0x301 reads at 0x300 and needs both 0x300 and 0x301
  // granted.
  if (bits == 16) port &= 0xFFFE;
  if (!Granted(caller, port, bits / 8)) return STATUS_ACCESS_DENIED;
  WriteWord(r, CurrentPortHal().In(static_cast<uint16_t>(port), bits));
  return STATUS_SUCCESS;
}

uint32_t PortWrite(Request& r, ProcessId caller, unsigned bits) {
  if (!HasInput(r, 8)) return STATUS_BUFFER_TOO_SMALL;
  const uint32_t port = ReadWord(r, 0) & 0xFFFF;
  if (!Granted(caller, port, bits / 8)) return STATUS_ACCESS_DENIED;
  uint32_t value = ReadWord(r, 4);
  if (bits == 8) value &= 0xFF;
  if (bits == 16) value &= 0xFFFF;
  CurrentPortHal().Out(static_cast<uint16_t>(port), bits, value);
  return STATUS_SUCCESS;
}

}  // namespace

uint32_t StartService() {
  Hold hold(Driver.lock);
  if (!Driver.loaded) {
    const uint32_t status = CurrentPortHal().Start();
    // A failed start adds no user, so it must not be paired with StopService.
    if (status != STATUS_SUCCESS) return status;
    DriverEntry();
  }
  ++Driver.users;
  return STATUS_SUCCESS;
}

void StopService() {
  Hold hold(Driver.lock);
  if (Driver.users > 0) --Driver.users;
  // With handles still open the driver stays loaded, and the last close unloads it instead.
  if (Driver.users == 0 && Driver.handles == 0 && Driver.loaded) DriverUnload();
}

bool ServiceLoaded() {
  Hold hold(Driver.lock);
  return Driver.loaded;
}

namespace {

// Grants the calling process the ports of the port's 8-port group that the handle declared.
uint32_t GrantIoAccess(DeviceHandle& handle, ProcessId caller, uint32_t port) {
  port &= 0xFFFF;
  // Only the process that opened the handle can be granted ports through it.
  if (caller != handle.process || !Declared(handle, port)) return STATUS_ACCESS_DENIED;
  PortHal& hal = CurrentPortHal();
  ProcessPorts& ports = Driver.processes[caller];
  struct Run {
    uint32_t first, count;
  };
  std::vector<Run> runs;
  const uint32_t group = port & ~7u;
  for (uint32_t p = group; p < group + 8; ++p) {
    // Ports already held are left out, so the rollback below takes back only what this call gave.
    // With 0x300 to 0x307 declared, 0x303 held and port 0x305 asked for, the runs are 0x300 with 3
    // ports and 0x304 with 4.
    if (!Declared(handle, p) || ports.granted[p]) continue;
    if (!runs.empty() && runs.back().first + runs.back().count == p) ++runs.back().count;
    else runs.push_back({p, 1});
  }
  size_t done = 0;
  while (done < runs.size() && hal.SetPortAccess(caller, static_cast<uint16_t>(runs[done].first), runs[done].count, true)) ++done;
  // All or nothing: when one run is refused, the runs before it are given back and the map is
  // still untouched.
  if (done < runs.size()) {
    for (size_t i = 0; i < done; ++i) hal.SetPortAccess(caller, static_cast<uint16_t>(runs[i].first), runs[i].count, false);
    return STATUS_ACCESS_DENIED;
  }
  for (const Run& run : runs) {
    for (uint32_t p = run.first; p < run.first + run.count; ++p) ports.granted[p] = true;
  }
  return STATUS_SUCCESS;
}

}  // namespace

uint32_t DispatchCreateClose(DeviceHandle& handle, Request& r) {
  Hold hold(Driver.lock);
  r.information = 0;
  if (r.kind == RequestKind::Create) {
    // Creating on an open handle succeeds without counting again, so a single close balances it.
    if (!handle.open) {
      handle.open = true;
      handle.process = CurrentPortHal().CurrentProcess();
      ++Driver.processes[handle.process].handles;
      ++Driver.handles;
    }
    return Complete(r, STATUS_SUCCESS);
  }
  if (r.kind == RequestKind::Close) {
    if (handle.open) {
      handle.open = false;
      --Driver.handles;
      // The opener's entry is used, not the caller's, so the right ports are released when another
      // process closes the handle.
      ProcessPorts& ports = Driver.processes[handle.process];
      // Closing one of several handles keeps the ports granted through it; they go with the
      // process's last handle.
      if (--ports.handles <= 0) {
        ports.handles = 0;
        RevokeProcess(handle.process);
      }
      // A handle opened again starts with no declared ports.
      handle.declared.clear();
      if (Driver.users == 0 && Driver.handles == 0 && Driver.loaded) DriverUnload();
    }
    return Complete(r, STATUS_SUCCESS);
  }
  return Complete(r, STATUS_INVALID_DEVICE_REQUEST);
}

uint32_t DispatchDeviceControl(DeviceHandle& handle, Request& r) {
  Hold hold(Driver.lock);
  r.information = 0;
  if (r.kind != RequestKind::DeviceControl || !handle.open) return Complete(r, STATUS_INVALID_DEVICE_REQUEST);
  const ProcessId caller = CurrentPortHal().CurrentProcess();
  switch (r.code) {
    case IOCTL_VXODEV_READ_PORT_UCHAR: return Complete(r, PortRead(r, caller, 8));
    case IOCTL_VXODEV_READ_PORT_USHORT: return Complete(r, PortRead(r, caller, 16));
    case IOCTL_VXODEV_READ_PORT_ULONG: return Complete(r, PortRead(r, caller, 32));
    case IOCTL_VXODEV_WRITE_PORT_UCHAR: return Complete(r, PortWrite(r, caller, 8));
    case IOCTL_VXODEV_WRITE_PORT_USHORT: return Complete(r, PortWrite(r, caller, 16));
    case IOCTL_VXODEV_WRITE_PORT_ULONG: return Complete(r, PortWrite(r, caller, 32));
    case IOCTL_VXODEV_GET_BOARD_PORT:
      if (!HasOutput(r, 4)) return Complete(r, STATUS_BUFFER_TOO_SMALL);
      WriteWord(r, GetBoardPciPort(0, 0));
      return Complete(r, STATUS_SUCCESS);
    case IOCTL_VXODEV_FIND_BOARD_PORT: {
      if (!HasInput(r, 4) || !HasOutput(r, 4)) return Complete(r, STATUS_BUFFER_TOO_SMALL);
      const uint32_t in = ReadWord(r, 0);
      // The two low bytes become separate arguments: 0x0201 calls GetBoardPciPort(1, 2).
      WriteWord(r, GetBoardPciPort(in & 0xFF, (in >> 8) & 0xFF));
      return Complete(r, STATUS_SUCCESS);
    }
    case IOCTL_VXODEV_NOP_0:
    case IOCTL_VXODEV_NOP_1: return Complete(r, STATUS_SUCCESS);
    case IOCTL_VXODEV_GRANT_IO:
      if (!HasInput(r, 4)) return Complete(r, STATUS_BUFFER_TOO_SMALL);
      return Complete(r, GrantIoAccess(handle, caller, ReadWord(r, 0)));
    case IOCTL_VXODEV_REVOKE_IO: return Complete(r, RevokeProcess(caller));
    default: return Complete(r, STATUS_INVALID_DEVICE_REQUEST);
  }
}

uint32_t OpenDevice(DeviceHandle& handle) {
  Hold hold(Driver.lock);
  if (!Driver.loaded) return STATUS_NO_SUCH_DEVICE;
  if (handle.open) return STATUS_SUCCESS;
  // Asked before anything is counted, so a refusal leaves the handle closed and needs no
  // CloseDevice.
  const uint32_t access = CurrentPortHal().ProbeAccess();
  if (access != STATUS_SUCCESS) return access;
  Request r;
  r.kind = RequestKind::Create;
  return DispatchCreateClose(handle, r);
}

void DeclarePorts(DeviceHandle& handle, uint16_t first, uint32_t count) {
  Hold hold(Driver.lock);
  if (!handle.open) return;
  // Cuts the range at the end of the port space: 0x20 ports from 0xFFF0 become 0x10.
  count = std::min(count, kPorts - first);
  if (count > 0) handle.declared.push_back({first, count});
}

uint32_t DeviceIoControl(DeviceHandle& handle, uint32_t code, const void* input, uint32_t inputLength,
                         void* output, uint32_t outputLength, uint32_t* returned) {
  if (returned != nullptr) *returned = 0;
  if (input == nullptr) inputLength = 0;
  if (output == nullptr) outputLength = 0;
  // Sized for the larger direction, as input and output share it; with both lengths 0 the request
  // gets a null buffer, which HasInput and HasOutput reject.
  std::vector<uint8_t> system(std::max(inputLength, outputLength));
  if (inputLength > 0) std::memcpy(system.data(), input, inputLength);
  Request r;
  r.code = code;
  r.systemBuffer = system.empty() ? nullptr : system.data();
  r.inputLength = inputLength;
  r.outputLength = outputLength;
  {
    Hold hold(Driver.lock);
    if (!handle.open) return STATUS_INVALID_HANDLE;
    DispatchDeviceControl(handle, r);
  }
  // Never copies more than the caller's output buffer holds.
  const uint32_t copied = std::min(r.information, outputLength);
  if (copied > 0) std::memcpy(output, system.data(), copied);
  if (returned != nullptr) *returned = copied;
  return r.status;
}

void CloseDevice(DeviceHandle& handle) {
  Request r;
  r.kind = RequestKind::Close;
  DispatchCreateClose(handle, r);
}

bool PortGranted(ProcessId process, uint16_t port) {
  Hold hold(Driver.lock);
  return Granted(process, port, 1);
}

// Afterwards the driver counts as not loaded, so StartService must run before OpenDevice can
// succeed.
void ResetPortDriver() {
  Hold hold(Driver.lock);
  Driver.loaded = false;
  Driver.users = 0;
  Driver.handles = 0;
  Driver.processes.clear();
}

}  // namespace portdrv
