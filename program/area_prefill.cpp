// The helper threads that clear the store area's memory ahead of a reader.
#include "program/area_prefill.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace program {

namespace {

// The kernel maps and clears pairs side by side on several processors: one alone keeps up
// with the reader only while the system has cleared memory at hand.
constexpr unsigned kMostHelpers = 3;
// Pairs the helpers can track; the area holds fewer.
constexpr uint32_t kMostPairs = 256;

struct PrefillWords {
  std::array<std::thread, kMostHelpers> helpers;
  unsigned helperCount = 0;
  uint8_t* start = nullptr;
  uint32_t first = 0, last = 0;     // the helpers clear the pairs from first up to last
  uint32_t resident = 0;            // as ClearAreaPair takes it
  std::atomic<uint32_t> wanted{0};  // the helpers may clear the pairs below it
  std::atomic<uint32_t> next{0};    // the next pair a helper takes; those below are taken
  std::array<std::atomic<bool>, kMostPairs> cleared{};
  std::atomic<bool> stop{false};
};
PrefillWords Prefill;

void Help() {
  for (;;) {
    if (Prefill.stop.load(std::memory_order_acquire)) return;
    const uint32_t wanted = Prefill.wanted.load(std::memory_order_acquire);
    uint32_t pair = Prefill.next.load(std::memory_order_acquire);
    if (pair >= wanted) {
      Prefill.wanted.wait(wanted, std::memory_order_acquire);
      continue;
    }
    if (!Prefill.next.compare_exchange_weak(pair, pair + 1, std::memory_order_acq_rel)) continue;
    // A pair the kernel refuses is left to the reader, which then sees the refusal itself;
    // the helpers stop taking more.
    if (!ClearAreaPair(Prefill.start, pair, Prefill.resident)) {
      Prefill.stop.store(true, std::memory_order_release);
      return;
    }
    Prefill.cleared[pair].store(true, std::memory_order_release);
  }
}

bool Running() { return Prefill.helperCount > 0; }

}  // namespace

bool ClearAreaPair(uint8_t* start, uint32_t pair, uint32_t resident) {
  uint8_t* at = start + size_t{pair} * kAreaPairBytes;
  // A reused pair may hold only part of its memory (a helper stopped, or refused, in it): it is
  // mapped whole first as well, so that a system out of memory answers here, not at a write.
  const bool mapped = madvise(at, kAreaPairBytes, MADV_POPULATE_WRITE) == 0;
  if (!mapped && errno == ENOMEM) return false;
  if (pair < resident) std::memset(at, 0, kAreaPairBytes);
  return mapped;
}

void StartAreaPrefill(uint8_t* start, uint32_t first, uint32_t last, uint32_t resident) {
  last = std::min(last, kMostPairs);
  if (first >= last || Running()) return;
  Prefill.start = start;
  Prefill.first = first;
  Prefill.last = last;
  Prefill.resident = resident;
  for (auto& pair : Prefill.cleared) pair.store(false, std::memory_order_relaxed);
  Prefill.wanted.store(std::min(last, first + kPrefillAheadPairs));
  Prefill.next.store(first);
  Prefill.stop.store(false);
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned count = std::clamp(processors > 1 ? processors - 1 : 1u, 1u, kMostHelpers);
  for (unsigned i = 0; i < count; ++i) {
    Prefill.helpers[i] = std::thread(Help);
    Prefill.helperCount = i + 1;
  }
}

bool OpenPrefilledPair(uint32_t pair) {
  if (!Running()) return false;
  const uint32_t wanted = std::min(Prefill.last, pair + 1 + kPrefillAheadPairs);
  if (wanted > Prefill.wanted.load(std::memory_order_relaxed)) {
    Prefill.wanted.store(wanted, std::memory_order_release);
    Prefill.wanted.notify_all();
  }
  return pair >= Prefill.first && pair < Prefill.last && Prefill.cleared[pair].load(std::memory_order_acquire);
}

uint32_t StopAreaPrefill() {
  if (!Running()) return 0;
  Prefill.stop.store(true, std::memory_order_release);
  Prefill.wanted.fetch_add(1, std::memory_order_release);
  Prefill.wanted.notify_all();
  for (unsigned i = 0; i < Prefill.helperCount; ++i) Prefill.helpers[i].join();
  Prefill.helperCount = 0;
  // Every pair a helper took may be mapped, cleared whole or in part.
  return Prefill.next.load();
}

}  // namespace program
