#pragma once
// Status polling of the bus channels, timed on the program's millisecond tick.
#include <cstdint>

#include "host/tick.h"

namespace commdrv {

// Calls ready() until it answers true (then true) or ms have passed since the first call
// (then false). It is called at least once.
template <typename Ready>
bool PollFor(uint32_t ms, Ready ready) {
  const uint32_t start = host::Tick();
  for (;;) {
    if (ready()) return true;
    if (host::Tick() - start >= ms) return false;
  }
}

constexpr uint32_t kBusSendTimeoutMs = 5000;  // a send waits this long for the card
constexpr uint32_t kBusDrainReads = 300;      // status reads of a drain

inline uint32_t TimeoutOf(int ms) { return ms > 0 ? static_cast<uint32_t>(ms) : 0; }

}  // namespace commdrv
