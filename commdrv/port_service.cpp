/*
 * Takes port access in steps (service, device, then the grants for a channel's port groups) and
 * gives it back in reverse. One shared state records how far that got, so the same release serves
 * a normal close and an open that failed halfway. The in and out calls go straight to the port
 * layer and look at neither that state nor the calling thread; the OnPortThread check is left to
 * their callers.
 */
#include "commdrv/port_service.h"

#include "commdrv/vxodrv.h"
#include "portdrv/driver_codes.h"
#include "portdrv/port_hal.h"

namespace commdrv {

PortServiceState PortService;

namespace {

int StartPortService() {
  // A start already held is not repeated, so the single StopService in ReleasePortDevice balances
  // it.
  if (PortService.started) return kDrvOk;
  const uint32_t status = portdrv::StartService();
  if (status == portdrv::STATUS_NOT_SUPPORTED) return kDrvServiceOpenFailed;
  if (status != portdrv::STATUS_SUCCESS) return kDrvServiceStartFailed;
  PortService.started = true;
  return kDrvOk;
}

int OpenPortDevice() {
  const uint32_t status = portdrv::OpenDevice(PortService.device);
  if (status == portdrv::STATUS_SUCCESS) return kDrvOk;
  return status == portdrv::STATUS_NOT_SUPPORTED ? kDrvServiceOpenFailed : kDrvDeviceOpenFailed;
}

}  // namespace

int OpenPortService() {
  int error = StartPortService();
  if (error == kDrvOk) error = OpenPortDevice();
  if (error != kDrvOk) {
    ReleasePortDevice();
    return error;
  }
  PortService.owner = std::this_thread::get_id();
  return kDrvOk;
}

int GrantPortGroups(std::initializer_list<PortSpan> declared, std::initializer_list<uint32_t> groups) {
  for (const PortSpan& span : declared) portdrv::DeclarePorts(PortService.device, span.first, span.count);
  for (uint32_t port : groups) {
    uint32_t returned = 0;
    // A port above 0xFFFF is refused without a request; groups granted earlier in the loop stay
    // granted until ReleasePortDevice.
    if (port > 0xFFFF ||
        portdrv::DeviceIoControl(PortService.device, portdrv::IOCTL_VXODEV_GRANT_IO, &port, sizeof port, nullptr, 0,
                                 &returned) != portdrv::STATUS_SUCCESS) {
      return kDrvDeviceOpenFailed;
    }
  }
  return kDrvOk;
}

void ReleasePortDevice() {
  if (PortService.device.open) {
    // The revoke goes through the device, so it must come before the close; its result is ignored
    // so that the release runs on.
    uint32_t zero = 0, returned = 0;
    portdrv::DeviceIoControl(PortService.device, portdrv::IOCTL_VXODEV_REVOKE_IO, &zero, sizeof zero, nullptr, 0,
                             &returned);
    portdrv::CloseDevice(PortService.device);
  }
  if (PortService.started) portdrv::StopService();
  PortService.started = false;
  PortService.owner = std::thread::id();
}

bool OnPortThread() { return PortService.device.open && PortService.owner == std::this_thread::get_id(); }

// The cast keeps the low 16 bits of the port: 0x10378 would reach 0x378.
uint8_t PortInByte(uint32_t port) {
  return static_cast<uint8_t>(portdrv::CurrentPortHal().In(static_cast<uint16_t>(port), 8));
}
void PortOutByte(uint32_t port, uint8_t value) { portdrv::CurrentPortHal().Out(static_cast<uint16_t>(port), 8, value); }
uint16_t PortInWord(uint32_t port) {
  return static_cast<uint16_t>(portdrv::CurrentPortHal().In(static_cast<uint16_t>(port), 16));
}
void PortOutWord(uint32_t port, uint16_t value) { portdrv::CurrentPortHal().Out(static_cast<uint16_t>(port), 16, value); }

}  // namespace commdrv
