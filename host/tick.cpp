/*
 * Serves the millisecond tick, the microsecond clock and the sleep; one shared state decides
 * whether tick and sleep use a fake counter.
 */
#include "host/tick.h"

#include <time.h>

namespace host {
namespace {
struct TickState {
  bool fake = false;
  uint32_t fakeNow = 0;
  uint32_t fakeStep = 0;
};
TickState tickState;
}  // namespace

uint32_t Tick() {
  if (tickState.fake) {
    // At 100 with step 10, two readings give 100 and then 110.
    const uint32_t now = tickState.fakeNow;
    tickState.fakeNow += tickState.fakeStep;
    return now;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Kept to 32 bits, so it wraps after about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint64_t MonotonicUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

void UseFakeClock(uint32_t start) {
  tickState.fake = true;
  tickState.fakeNow = start;
}
void AdvanceFakeClock(uint32_t ms) { tickState.fakeNow += ms; }
void SetFakeClockStep(uint32_t ms) { tickState.fakeStep = ms; }
void UseRealClock() { tickState.fake = false; }
bool FakeClockActive() { return tickState.fake; }

void SleepMs(uint32_t ms) {
  if (tickState.fake) {
    tickState.fakeNow += ms;
    return;
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000L)};
  // An interrupted nanosleep leaves the remaining time in ts, so the next round sleeps just that.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace host
