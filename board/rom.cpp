/*
 * Fills the monitor ROM through Memory::Poke: three identification strings packed back to back in
 * a zero-padded 128-byte block, then a two-byte little-endian instruction at each vector.
 */
#include "board/rom.h"

#include <cstring>

namespace board {

void BuildMonitorRom(Memory& memory, uint32_t id_address) {
  uint8_t block[128] = {};
  size_t at = 0;
  for (const char* s : {kRomIdName, kRomIdVersion, kRomIdNote}) {
    // The extra byte keeps each string's terminating NUL.
    const size_t n = std::strlen(s) + 1;
    std::memcpy(block + at, s, n);
    at += n;
  }
  memory.Poke(id_address, block, sizeof block);

  auto put16 = [&](uint32_t a, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    memory.Poke(a, b, 2);
  };
  for (uint32_t v = 0xFFFFFE00; v < 0xFFFFFFE0; v += 0x10) put16(v, 0x6400);   // RETI
  put16(0xFFFFFFE0, 0x6401);   // debug trap: BRKRET
  put16(0xFFFFFFF0, 0x6800);   // reset: HALT
}

}  // namespace board
