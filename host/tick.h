#pragma once
// The one millisecond tick of the program. Compare ticks by unsigned difference.
#include <cstdint>

namespace host {

uint32_t Tick();

// Tests replace the tick with a fake clock that moves only when told to.
void UseFakeClock(uint32_t start = 0);
void AdvanceFakeClock(uint32_t ms);
// While the fake clock runs, every reading of it also moves it on by ms (0, the default: it
// moves only when told), so that a loop that waits for time to pass ends without real waits.
void SetFakeClockStep(uint32_t ms);
void UseRealClock();
bool FakeClockActive();

// The monotonic clock in microseconds, for waits shorter than a tick; the fake clock does not
// move it.
uint64_t MonotonicUs();

// Sleeps for ms milliseconds (advances the fake clock instead while it is active).
void SleepMs(uint32_t ms);

}  // namespace host
