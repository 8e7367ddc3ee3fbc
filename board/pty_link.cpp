#include "board/pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace board {
namespace {

uint64_t NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Lets bytes through at baud / 10 a second (10 bits a byte); everything when baud is 0.
class Pacer {
 public:
  explicit Pacer(uint32_t baud) : us_per_byte_(baud ? 10000000.0 / baud : 0.0) {}
  size_t Allowed(size_t wanted) {
    if (us_per_byte_ == 0.0 || wanted == 0) return wanted;
    const double now = static_cast<double>(NowUs());
    // A late wake-up may catch up on the last 2 ms of line time, no more: the line keeps its
    // rate across poll's oversleeping without building up bursts after an idle spell.
    if (next_ < now - 2000.0) next_ = now - 2000.0;
    size_t n = 0;
    while (n < wanted && next_ <= now) {
      next_ += us_per_byte_;
      ++n;
    }
    return n;
  }
  // Milliseconds until the next byte may go (0 when one may go now or unpaced).
  int WaitMs() const {
    if (us_per_byte_ == 0.0) return 0;
    const double wait = next_ - static_cast<double>(NowUs());
    return wait <= 0 ? 0 : static_cast<int>(wait / 1000.0) + 1;
  }

 private:
  double us_per_byte_;
  double next_ = 0.0;
};

constexpr int kIdlePollMs = 20;
constexpr size_t kMaxInput = 65536;

}  // namespace

PtyLink::~PtyLink() {
  if (master_ >= 0) close(master_);
}

bool PtyLink::Open(std::string* error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    *error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[256];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    *error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  path_ = name;
  termios t;
  if (tcgetattr(master_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
  }
  return true;
}

void PtyLink::Serve(Board& board, uint32_t baud, const volatile std::sig_atomic_t* stop) {
  Pacer in_pace(baud), out_pace(baud);
  std::vector<uint8_t> input;
  size_t input_at = 0;
  uint8_t output[4096];
  size_t out_len = 0, out_at = 0;
  bool connected = false;
  bool busy = false;   // the target ran its last batch and can go on

  while (!*stop) {
    int timeout = kIdlePollMs;
    if (busy) timeout = 0;
    if (input_at < input.size()) timeout = std::min(timeout, in_pace.WaitMs());
    if (out_at < out_len || board.HasOutput()) timeout = std::min(timeout, out_pace.WaitMs());
    pollfd p{master_, static_cast<short>(POLLIN | (out_at < out_len ? POLLOUT : 0)), 0};
    const int ready = poll(&p, 1, timeout);
    if (ready < 0 && errno != EINTR) break;

    if (ready > 0 && (p.revents & POLLHUP)) {
      if (connected) {
        connected = false;
        board.Hangup();
        input.clear();
        input_at = 0;
        out_len = out_at = 0;
        tcflush(master_, TCIOFLUSH);
      }
      usleep(kIdlePollMs * 1000);
      continue;
    }
    if (ready >= 0) connected = true;

    if (ready > 0 && (p.revents & POLLIN) && input.size() - input_at < kMaxInput) {
      uint8_t buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        if (input_at == input.size()) {
          input.clear();
          input_at = 0;
        }
        input.insert(input.end(), buf, buf + n);
      }
    }
    const size_t feed = in_pace.Allowed(input.size() - input_at);
    if (feed > 0) {
      board.Receive(input.data() + input_at, feed);
      input_at += feed;
    }

    busy = board.Pump();

    if (out_at == out_len) {
      out_len = board.Transmit(output, out_pace.Allowed(board.HasOutput() ? sizeof output : 0));
      out_at = 0;
    }
    if (out_at < out_len) {
      const ssize_t n = write(master_, output + out_at, out_len - out_at);
      if (n > 0) out_at += static_cast<size_t>(n);
    }
  }
}

}  // namespace board
