// The helper thread that clears the store area's memory ahead of a reader.
#include "program/area_prefill.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace program {

namespace {

struct PrefillWords {
  std::thread helper;
  uint8_t* start = nullptr;
  uint32_t first = 0, last = 0;     // the helper clears the pairs from first up to last
  std::atomic<uint32_t> wanted{0};  // the helper may clear the pairs below it
  std::atomic<uint32_t> cleared{0};  // every pair from the first below it is cleared
  std::atomic<bool> stop{false};
};
PrefillWords Prefill;

void Help(uint32_t next) {
  for (;;) {
    const uint32_t wanted = Prefill.wanted.load(std::memory_order_acquire);
    if (Prefill.stop.load(std::memory_order_acquire)) return;
    if (next >= wanted) {
      Prefill.wanted.wait(wanted, std::memory_order_acquire);
      continue;
    }
    // A pair the kernel refuses is left to the reader, which then sees the refusal itself.
    if (!PopulateAreaPair(Prefill.start, next)) return;
    Prefill.cleared.store(++next, std::memory_order_release);
  }
}

}  // namespace

bool PopulateAreaPair(uint8_t* start, uint32_t pair) {
  return madvise(start + size_t{pair} * kAreaPairBytes, kAreaPairBytes, MADV_POPULATE_WRITE) == 0;
}

void StartAreaPrefill(uint8_t* start, uint32_t first, uint32_t last) {
  if (first >= last || Prefill.helper.joinable()) return;
  Prefill.start = start;
  Prefill.first = first;
  Prefill.last = last;
  Prefill.wanted.store(std::min(last, first + kPrefillAheadPairs));
  Prefill.cleared.store(first);
  Prefill.stop.store(false);
  Prefill.helper = std::thread(Help, first);
}

bool OpenPrefilledPair(uint32_t pair) {
  if (!Prefill.helper.joinable()) return false;
  const uint32_t wanted = std::min(Prefill.last, pair + 1 + kPrefillAheadPairs);
  if (wanted > Prefill.wanted.load(std::memory_order_relaxed)) {
    Prefill.wanted.store(wanted, std::memory_order_release);
    Prefill.wanted.notify_one();
  }
  return pair >= Prefill.first && pair < Prefill.cleared.load(std::memory_order_acquire);
}

uint32_t StopAreaPrefill() {
  if (!Prefill.helper.joinable()) return 0;
  Prefill.stop.store(true, std::memory_order_release);
  Prefill.wanted.fetch_add(1, std::memory_order_release);
  Prefill.wanted.notify_one();
  Prefill.helper.join();
  return Prefill.cleared.load();
}

}  // namespace program
