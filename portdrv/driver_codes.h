#pragma once
// The port access driver's device, its control codes and the status values it answers with.
#include <cstdint>

namespace portdrv {

constexpr uint32_t kVxoDevDeviceType = 0xC350;  // VXODEV_DEVICE_TYPE

// Control codes: device type 0xC350, buffered method.
constexpr uint32_t IOCTL_VXODEV_READ_PORT_UCHAR = 0xC3506400;
constexpr uint32_t IOCTL_VXODEV_READ_PORT_USHORT = 0xC3506404;
constexpr uint32_t IOCTL_VXODEV_GET_BOARD_PORT = 0xC3506414;
constexpr uint32_t IOCTL_VXODEV_FIND_BOARD_PORT = 0xC3506418;
constexpr uint32_t IOCTL_VXODEV_READ_PORT_ULONG = 0xC350641C;
constexpr uint32_t IOCTL_VXODEV_NOP_0 = 0xC3506480;
constexpr uint32_t IOCTL_VXODEV_NOP_1 = 0xC3506484;
constexpr uint32_t IOCTL_VXODEV_GRANT_IO = 0xC3506488;
constexpr uint32_t IOCTL_VXODEV_REVOKE_IO = 0xC350648C;
constexpr uint32_t IOCTL_VXODEV_WRITE_PORT_UCHAR = 0xC350A440;
constexpr uint32_t IOCTL_VXODEV_WRITE_PORT_USHORT = 0xC350A444;
constexpr uint32_t IOCTL_VXODEV_WRITE_PORT_ULONG = 0xC350A454;

// Status values of a completed request.
constexpr uint32_t STATUS_SUCCESS = 0x00000000;
constexpr uint32_t STATUS_UNSUCCESSFUL = 0xC0000001;
constexpr uint32_t STATUS_INVALID_DEVICE_REQUEST = 0xC0000002;
constexpr uint32_t STATUS_INVALID_HANDLE = 0xC0000008;
constexpr uint32_t STATUS_NO_SUCH_DEVICE = 0xC000000E;
constexpr uint32_t STATUS_ACCESS_DENIED = 0xC0000022;
constexpr uint32_t STATUS_BUFFER_TOO_SMALL = 0xC0000023;
constexpr uint32_t STATUS_NOT_SUPPORTED = 0xC00000BB;

// The lookup's answer when no board is on the bus.
constexpr uint32_t kNoBoardPort = 2;

}  // namespace portdrv
