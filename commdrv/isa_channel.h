#pragma once
// Channel kind 9: the board's ISA card, a data port at base + 0 and a status/control port at
// base + 2, driven by polling. Each call returns the library's error code.
#include <cstdint>

namespace commdrv {

struct IsaChannelState {
  bool open = false;
  uint32_t base = 0;  // I/O base, 0 while closed
};

extern IsaChannelState Isa;

int IsaOpen(int base);
int IsaClose();
int IsaSend(const uint8_t* data, int count);
int IsaReceive(uint8_t* buffer, int count, int timeoutMs);
bool IsaPoll();
int IsaSendBreak();

}  // namespace commdrv
