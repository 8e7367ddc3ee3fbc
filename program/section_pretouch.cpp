// The helper thread that reads a mapped file's sections ahead of the readers.
#include "program/section_pretouch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace program {

namespace {

constexpr size_t kPageBytes = 4096;
// A section below this is read by its reader as soon as it is taken: nothing to gain.
constexpr size_t kLeastSectionBytes = 0x40000;
// What the helper reads of the largest section in one round; the others less, by their size.
constexpr size_t kRoundBytes = 0x80000;
constexpr size_t kMostSections = 16;

struct Section {
  const uint8_t* start = nullptr;
  size_t size = 0;
  size_t done = 0;  // bytes read so far; only the helper changes it
};

struct PretouchWords {
  std::thread helper;
  std::mutex lock;
  std::condition_variable added;
  std::array<Section, kMostSections> sections;
  size_t count = 0;  // sections given; under lock
  std::atomic<bool> stop{false};
};
PretouchWords Pretouch;

// Reads one byte of each page of [at, at + n).
void Touch(const uint8_t* at, size_t n) {
  uint8_t sum = 0;
  for (size_t i = 0; i < n; i += kPageBytes) sum = static_cast<uint8_t>(sum + *static_cast<const volatile uint8_t*>(at + i));
  asm volatile("" : : "r"(sum));
}

void Help() {
  size_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(Pretouch.lock);
      Pretouch.added.wait(hold, [&] { return Pretouch.stop.load() || Pretouch.count > seen; });
      if (Pretouch.stop.load()) return;
      seen = Pretouch.count;
    }
    // Rounds over every section given so far, until each is read through.
    for (bool left = true; left;) {
      left = false;
      size_t largest = 0;
      for (size_t i = 0; i < seen; ++i) largest = std::max(largest, Pretouch.sections[i].size);
      for (size_t i = 0; i < seen; ++i) {
        if (Pretouch.stop.load(std::memory_order_relaxed)) return;
        Section& s = Pretouch.sections[i];
        if (s.done >= s.size) continue;
        const size_t share = std::max<size_t>(kPageBytes, kRoundBytes * (s.size / kPageBytes) / std::max<size_t>(1, largest / kPageBytes));
        const size_t n = std::min(share, s.size - s.done);
        Touch(s.start + s.done, n);
        s.done += n;
        left = left || s.done < s.size;
      }
      std::lock_guard<std::mutex> hold(Pretouch.lock);
      if (Pretouch.count > seen) {
        seen = Pretouch.count;
        left = true;
      }
    }
  }
}

}  // namespace

void PretouchSection(const uint8_t* start, size_t size) {
  if (!start || size < kLeastSectionBytes) return;
  {
    std::lock_guard<std::mutex> hold(Pretouch.lock);
    if (Pretouch.count >= kMostSections) return;
    Pretouch.sections[Pretouch.count++] = Section{start, size, 0};
  }
  if (Pretouch.helper.joinable()) {
    Pretouch.added.notify_one();
    return;
  }
  Pretouch.stop.store(false);
  try {
    Pretouch.helper = std::thread(Help);
  } catch (const std::system_error&) {
    // No helper: the readers take the faults themselves.
  }
}

void StopPretouch() {
  if (Pretouch.helper.joinable()) {
    {
      std::lock_guard<std::mutex> hold(Pretouch.lock);
      Pretouch.stop.store(true);
    }
    Pretouch.added.notify_one();
    Pretouch.helper.join();
  }
  std::lock_guard<std::mutex> hold(Pretouch.lock);
  Pretouch.count = 0;
}

}  // namespace program
