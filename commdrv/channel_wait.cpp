#include "commdrv/channel_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "host/tick.h"

namespace commdrv {
namespace {

// While a fake clock runs, a peer still needs real time to answer: each wait looks at the
// descriptor for this long before the fake clock is moved on by the whole wait.
constexpr int kRealSliceWithFakeClockMs = 5;

}  // namespace

bool WaitForDescriptor(int fd, short events, uint32_t ms) {
  const bool fake = host::FakeClockActive();
  pollfd p{fd, events, 0};
  int sliceMs = fake ? std::min<int>(static_cast<int>(std::min<uint32_t>(ms, 1000000)),
                                     kRealSliceWithFakeClockMs)
                     : static_cast<int>(std::min<uint32_t>(ms, 1000000));
  int ready;
  do {
    ready = poll(&p, 1, sliceMs);
  } while (ready < 0 && errno == EINTR);
  if (ready > 0 && (p.revents & events) != 0) return true;
  if (ready > 0) {
    // Hang-up or error without data: the wait still takes its time, so callers that loop
    // on the tick do not spin.
    host::SleepMs(ms);
    return false;
  }
  if (fake) host::AdvanceFakeClock(ms);
  return false;
}

}  // namespace commdrv
