#pragma once
// The "<" command file's bytes read ahead of the line reader, a block at a time.
#include <cstdint>

namespace engine {

struct CommandFileAheadWords {
  uint8_t Bytes[512] = {};
  uint16_t Next = 0, Held = 0;  // Bytes[Next..Held) are still to be taken
};
extern CommandFileAheadWords CommandFileAhead;

}  // namespace engine
