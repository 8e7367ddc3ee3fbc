/*
 * Drives real x86 ports through ioperm and the IN/OUT instructions, and reads PCI configuration
 * space from the config files below devices_. A thread opens ports with SetPortAccess before it
 * calls In or Out. Configuration reads need no port grant; when a config file cannot be opened,
 * ReadConfig asks HighestBus whether the bus is missing or the slot merely empty. That answer is
 * cached until Start clears it. On other processors the port calls compile to refusals, while
 * configuration reads work as before.
 */
#include "portdrv/linux_port_hal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define VXO_PORT_IO 1
#else
#define VXO_PORT_IO 0
#endif

#include "portdrv/driver_codes.h"

namespace portdrv {
namespace {

// The port whose permission is switched on and off again to see whether access can be had;
// its value is never read or written.
constexpr uint16_t kProbePort = 0x80;

}  // namespace

bool PortIoBuilt() { return VXO_PORT_IO != 0; }

LinuxPortHal::LinuxPortHal(std::string devices) : devices_(std::move(devices)) {}

uint32_t LinuxPortHal::Start() {
  highestBus_ = -2;  // the buses are looked at afresh for each load
  return STATUS_SUCCESS;
}

uint32_t LinuxPortHal::ProbeAccess() {
#if VXO_PORT_IO
  // EPERM without CAP_SYS_RAWIO or under lockdown, ENOSYS where the kernel has no ioperm.
  if (ioperm(kProbePort, 1, 1) != 0) return STATUS_ACCESS_DENIED;
  ioperm(kProbePort, 1, 0);
  return STATUS_SUCCESS;
#else
  return STATUS_NOT_SUPPORTED;
#endif
}

// A thread id, so an id taken on one thread is refused by SetPortAccess on another.
ProcessId LinuxPortHal::CurrentProcess() { return static_cast<ProcessId>(syscall(SYS_gettid)); }

bool LinuxPortHal::SetPortAccess(ProcessId process, uint16_t first, uint32_t count, bool on) {
#if VXO_PORT_IO
  // ioperm reaches only the calling thread's permissions.
  if (process != CurrentProcess() || count == 0 || first + count > 0x10000u) return false;
  return ioperm(first, count, on ? 1 : 0) == 0;
#else
  (void)process, (void)first, (void)count, (void)on;
  return false;
#endif
}

// The thread must hold the ports: on x86 an IN without permission raises a fault instead of
// returning a value.
uint32_t LinuxPortHal::In(uint16_t port, unsigned bits) {
#if VXO_PORT_IO
  switch (bits) {
    case 8: return inb(port);
    case 16: return inw(port);
    default: return inl(port);
  }
#else
  (void)port, (void)bits;
  return 0xFFFFFFFFu;
#endif
}

void LinuxPortHal::Out(uint16_t port, unsigned bits, uint32_t value) {
#if VXO_PORT_IO
  switch (bits) {
    case 8: outb(static_cast<uint8_t>(value), port); break;
    case 16: outw(static_cast<uint16_t>(value), port); break;
    default: outl(value, port); break;
  }
#else
  (void)port, (void)bits, (void)value;
#endif
}

int LinuxPortHal::HighestBus() {
  if (highestBus_ != -2) return highestBus_;
  // Set before the folder is opened, so that a folder that cannot be read is also remembered as
  // having no buses.
  highestBus_ = -1;
  if (DIR* dir = opendir(devices_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      unsigned domain = 0, bus = 0, device = 0, function = 0;
      char end = 0;
      // The trailing %c must find nothing: a result of 4 means the name ended right after the
      // function number, and 5 means extra characters followed.
      if (std::sscanf(entry->d_name, "%4x:%2x:%2x.%1x%c", &domain, &bus, &device, &function, &end) == 4 &&
          domain == 0) {
        highestBus_ = std::max(highestBus_, static_cast<int>(bus));
      }
    }
    closedir(dir);
  }
  return highestBus_;
}

uint32_t LinuxPortHal::ReadConfig(uint32_t bus, uint32_t slot, uint32_t offset, uint8_t* buffer,
                                  uint32_t size) {
  if (buffer == nullptr || size == 0 || bus > 255 || slot > 255) return 0;
  char path[64];
  // Slot 0x23 on bus 0 is device 3, function 1, and gives "/0000:00:03.1/config".
  std::snprintf(path, sizeof path, "/0000:%02x:%02x.%x/config", bus, slot & 0x1F, (slot >> 5) & 7);
  int fd = open((devices_ + path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // With 3 as the highest bus, a failed open on bus 5 returns 0, which ends a caller's scan,
    // while one on bus 2 reads as an empty slot and lets the scan go on.
    if (static_cast<int>(bus) > HighestBus()) return 0;
    uint32_t n = std::min<uint32_t>(size, 2);
    std::memset(buffer, 0xFF, n);
    return n;
  }
  ssize_t got;
  do {
    got = pread(fd, buffer, size, offset);
  } while (got < 0 && errno == EINTR);
  close(fd);
  return got > 0 ? static_cast<uint32_t>(got) : 0;
}

}  // namespace portdrv
