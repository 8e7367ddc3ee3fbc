#pragma once
// Channel kind 10: the board's PCI card, whose I/O block (found through the port access
// driver) carries a byte-wide transmit and receive path. Each call returns the library's
// error code.
#include <cstdint>

namespace commdrv {

struct PciChannelState {
  bool open = false;
  uint32_t base = 0;  // I/O base, 0 while closed
};

extern PciChannelState Pci;

int PciOpen();
int PciClose();
int PciSend(const uint8_t* data, int count);
int PciReceive(uint8_t* buffer, int count, int timeoutMs);
bool PciPoll();
int PciSendBreak();

// The card's I/O base from the driver's answer: 0 when that is no usable I/O base register
// (a failed request's 0xFFFF, no card's 2, a memory register without the I/O-space bit).
uint32_t PciBaseFromRegister(uint32_t value);

}  // namespace commdrv
