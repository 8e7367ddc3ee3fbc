#pragma once
// The search for the board's PCI card and the lookup of its I/O base register.
#include <cstdint>

namespace portdrv {

constexpr uint32_t kPciConfigSize = 256;
// The standard header (ids and base registers): all that an unprivileged reader gets.
constexpr uint32_t kPciHeaderSize = 64;

// Finds the index-th function (0 = the first) of vendor with device id device (0: any).
// Returns 1 with its bus, slot (device number in bits 0-4, function number in bits 5-7) and
// configuration space, or 0 when there is none.
int PciFindDevice(uint16_t vendor, uint16_t device, uint32_t* bus, uint32_t* slot,
                  uint8_t config[kPciConfigSize], uint32_t index);

// The 16-bit configuration word that holds the board's I/O base (I/O-space bit included), or
// kNoBoardPort when no card is found. Flag non-zero looks for the 0x1410/0x0011 card's first
// base register; flag 0 for the 0x1410/0x0020 card's second, else the 0x10B5/0x906E card's.
uint32_t GetBoardPciPort(uint32_t flag, uint32_t index);

}  // namespace portdrv
