/*
 * Drives the card through registers in one block of 0x80 ports, whose base comes from the port
 * device. Opening asks for that base, gets the block granted, enables the link and drains old
 * input before the channel counts as open. Sending and receiving are handshakes on a data and a
 * status register for each byte.
 */
#include "commdrv/pci_channel.h"

#include "commdrv/bus_wait.h"
#include "commdrv/port_service.h"
#include "commdrv/vxodrv.h"
#include "portdrv/driver_codes.h"

namespace commdrv {

PciChannelState Pci;

namespace {

// Registers, offsets from the base.
constexpr uint32_t kTransmitData = 0x40;
constexpr uint32_t kTransmitStatus = 0x44;  // bit 0 busy; writing 1 starts the send
constexpr uint32_t kReceiveData = 0x48;
constexpr uint32_t kReceiveStatus = 0x4C;   // bit 0 a byte waits; writing 0 acknowledges it
constexpr uint32_t kBreak = 0x60;
constexpr uint32_t kControl = 0x6A;         // 16 bits; bit 1 enables the link
constexpr uint32_t kBlockSize = 0x80;

uint32_t GetPciIoBase() {
  // The preset 0xFFFF is one of the values PciBaseFromRegister rejects, so a request that delivers
  // nothing ends as base 0. The device must already be open.
  uint32_t value = 0xFFFF, returned = 0;
  portdrv::DeviceIoControl(PortService.device, portdrv::IOCTL_VXODEV_GET_BOARD_PORT, nullptr, 0, &value,
                           sizeof value, &returned);
  return PciBaseFromRegister(value);
}

bool Received() { return (PortInByte(Pci.base + kReceiveStatus) & 1) != 0; }

void PciDrain() {
  for (uint32_t i = 0; i < kBusDrainReads; ++i) {
    if (Received()) {
      PortInByte(Pci.base + kReceiveData);
      // Without the acknowledgement the status would go on showing the same byte.
      PortOutByte(Pci.base + kReceiveStatus, 0);
    }
  }
}

// Read, changed and written back so the other control bits keep their state.
void PciEnableBoard() { PortOutWord(Pci.base + kControl, static_cast<uint16_t>(PortInWord(Pci.base + kControl) | 0x2)); }

bool Usable() { return Pci.open && OnPortThread(); }

}  // namespace

uint32_t PciBaseFromRegister(uint32_t value) {
  // Bit 0 marks an I/O address in a PCI base register, so it must be set. 0xE401 gives 0xE400; a
  // value below 0x80, such as 1, gives 0, which the open treats as invalid.
  if (value == 0 || value == 0xFFFF || (value & 1) == 0 || value > 0xFFFF) return 0;
  return value & ~(kBlockSize - 1);
}

int PciOpen() {
  if (Pci.open && PciClose() != kDrvOk) return kDrvDeviceOpenFailed;
  int error = OpenPortService();
  if (error != kDrvOk) return error;
  const uint32_t base = GetPciIoBase();
  if (base == 0) {
    // From here on each failure must release the device that OpenPortService opened.
    ReleasePortDevice();
    return kDrvPciPortInvalid;
  }
  error = GrantPortGroups({{static_cast<uint16_t>(base), kBlockSize}},
                          {base + 0x40, base + 0x48, base + 0x60, base + 0x68, base + 0x70});
  if (error != kDrvOk) {
    ReleasePortDevice();
    return error;
  }
  // The card's configuration is the system's business here: its I/O window is set and
  // decoding is on before the library runs.
  Pci.base = base;
  PciEnableBoard();
  PciDrain();
  Pci.open = true;
  return kDrvOk;
}

int PciClose() {
  if (!Pci.open) return kDrvOk;
  if (!OnPortThread()) return kDrvTransmitFailed;
  // Draining needs the base and the device, so it comes before both are given up.
  PciDrain();
  Pci = PciChannelState{};
  ReleasePortDevice();
  return kDrvOk;
}

int PciSend(const uint8_t* data, int count) {
  if (!Usable() || count < 0 || (data == nullptr && count > 0)) return kDrvTransmitFailed;
  for (int i = 0; i < count; ++i) {
    // Waits for the previous byte to leave, so the last byte of a block may still be on its way
    // when the send returns.
    if (!PollFor(kBusSendTimeoutMs, [] { return (PortInByte(Pci.base + kTransmitStatus) & 1) == 0; }))
      return kDrvTransmitFailed;
    // The data must be in place before the status write starts the send.
    PortOutByte(Pci.base + kTransmitData, data[i]);
    PortOutByte(Pci.base + kTransmitStatus, 1);
  }
  return kDrvOk;
}

int PciReceive(uint8_t* buffer, int count, int timeoutMs) {
  if (!Usable() || count < 0 || (buffer == nullptr && count > 0)) return kDrvReceiveTimeout;
  for (int i = 0; i < count; ++i) {
    if (!PollFor(TimeoutOf(timeoutMs), Received)) return kDrvReceiveTimeout;
    // The byte is read before it is acknowledged, since the acknowledgement frees the register for
    // the next one.
    buffer[i] = PortInByte(Pci.base + kReceiveData);
    PortOutByte(Pci.base + kReceiveStatus, 0);
  }
  return kDrvOk;
}

bool PciPoll() { return Usable() && Received(); }

int PciSendBreak() {
  if (!Usable()) return kDrvTransmitFailed;
  PortOutByte(Pci.base + kBreak, 0x20);
  return kDrvOk;
}

}  // namespace commdrv
