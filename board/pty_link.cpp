#include "board/pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/tick.h"

namespace board {
namespace {

// ppoll's time-out of us microseconds, in the type ppoll takes.
template <typename Timeout>
Timeout PollTimeout(int (*)(pollfd*, nfds_t, const Timeout*, const sigset_t*), long us) {
  Timeout timeout{};
  timeout.tv_sec = us / 1000000;
  timeout.tv_nsec = us % 1000000 * 1000;
  return timeout;
}

// One direction of the line: lets bytes through at baud / 10 a second (10 bits a byte), or
// everything when baud is 0. A byte may go once the line time before it has passed.
//
// While bytes wait, the line is busy: a wake-up that comes late (poll oversleeps on a loaded
// machine) lets through every byte whose time has come, so the board's own lateness costs no
// line time. A line that stood idle starts again when the next bytes come, less the lateness
// with which the board let go the reply they answer (its late wake-up for the last byte of the
// command and the time it took to make the reply), for every piece of the answer however the
// pseudo-terminal splits it: the other side's turnaround counts, the board's does not, and no
// burst builds up over an idle spell.
class Pacer {
 public:
  explicit Pacer(uint32_t baud) : us_per_byte_(baud ? 10000000.0 / baud : 0.0) {}
  bool paced() const { return us_per_byte_ != 0.0; }
  // Bytes come to an idle line at now; forgiven: microseconds of board lateness not to count.
  void Resume(double now, double forgiven) {
    if (next_ < now - forgiven) next_ = now - forgiven;
  }
  size_t Allowed(size_t wanted, double now) {
    if (!paced() || wanted == 0) return wanted;
    size_t n = 0;
    while (n < wanted && next_ <= now) {
      late_ = now - next_;
      next_ += us_per_byte_;
      ++n;
    }
    return n;
  }
  // How late the board let the last byte go, in microseconds.
  double late() const { return late_; }
  // Microseconds until count more bytes may have gone (0 when they may go now or unpaced).
  double WaitUs(double now, size_t count = 1) const {
    if (!paced() || count == 0) return 0.0;
    const double due = next_ + static_cast<double>(count - 1) * us_per_byte_;
    return due > now ? due - now : 0.0;
  }

 private:
  double us_per_byte_;
  double next_ = 0.0;
  double late_ = 0.0;
};

constexpr int kIdlePollMs = 20;
// Bytes that wait on the line are let through at least this often, however many there are.
constexpr double kLineSliceUs = 1000.0;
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
  // output[0, out_len) came from the board; [0, out_due) may go on the line, [0, out_at) went.
  size_t out_len = 0, out_due = 0, out_at = 0;
  bool out_idle = true;  // nothing handed to the out line since it last ran dry
  // How late the board let go the bytes its last reply answers: the debugger's answer to that
  // reply may come this much earlier on the line, however its bytes are split on the way.
  double answer_credit = 0.0;
  bool connected = false;
  bool busy = false;   // the target ran its last batch and can go on

  while (!*stop) {
    double wait_us = kIdlePollMs * 1000.0;
    if (busy) wait_us = 0.0;
    double now = static_cast<double>(host::MonotonicUs());
    if (input_at < input.size()) {
      // Waiting input goes to the board in slices; the wake-up for its last byte comes on time,
      // since the reply to it waits for that byte.
      const double all = in_pace.WaitUs(now, input.size() - input_at);
      wait_us = std::min(wait_us, std::max(in_pace.WaitUs(now), std::min(all, kLineSliceUs)));
    }
    if (out_due < out_len) {
      // The same for output: the host waits for the last byte of a reply.
      const double all = out_pace.WaitUs(now, out_len - out_due);
      wait_us = std::min(wait_us, std::max(out_pace.WaitUs(now), std::min(all, kLineSliceUs)));
    } else if (out_at == out_len && board.HasOutput()) {
      wait_us = std::min(wait_us, out_pace.WaitUs(now));
    }
    pollfd p{master_, static_cast<short>(POLLIN | (out_at < out_due ? POLLOUT : 0)), 0};
    const auto timeout = PollTimeout(ppoll, std::lround(wait_us));
    const int ready = ppoll(&p, 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) break;

    if (ready > 0 && (p.revents & POLLHUP)) {
      if (connected) {
        // What the debugger sent before it closed the line still arrives, as on a port that
        // drains its output on close.
        if (input_at < input.size()) board.Receive(input.data() + input_at, input.size() - input_at);
        uint8_t rest[4096];
        for (ssize_t n; (n = read(master_, rest, sizeof rest)) > 0;) board.Receive(rest, static_cast<size_t>(n));
        connected = false;
        // The line is emptied before the board logs the hang-up: a debugger that opens it once
        // the log says so loses none of its bytes.
        tcflush(master_, TCIOFLUSH);
        board.Hangup();
        input.clear();
        input_at = 0;
        out_len = out_due = out_at = 0;
        out_idle = true;
      }
      usleep(kIdlePollMs * 1000);
      continue;
    }
    if (ready >= 0) connected = true;

    now = static_cast<double>(host::MonotonicUs());
    if (ready > 0 && (p.revents & POLLIN) && input.size() - input_at < kMaxInput) {
      uint8_t buf[4096];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        if (input_at == input.size()) {
          input.clear();
          input_at = 0;
          in_pace.Resume(now, answer_credit);
        }
        input.insert(input.end(), buf, buf + n);
      }
    }
    const size_t feed = in_pace.Allowed(input.size() - input_at, now);
    if (feed > 0) {
      board.Receive(input.data() + input_at, feed);
      input_at += feed;
    }

    busy = board.Pump();

    if (out_at == out_len) {
      const bool reply = out_idle && board.HasOutput();
      if (reply) {
        // A reply goes out as soon after the bytes it answers as the line allows.
        out_pace.Resume(now, in_pace.late());
        out_idle = false;
      }
      out_len = board.Transmit(output, sizeof output);
      out_due = out_at = 0;
      // The time the board took to make a reply to the bytes just fed is its own lateness too.
      if (reply) answer_credit = in_pace.late() + (feed > 0 ? static_cast<double>(host::MonotonicUs()) - now : 0.0);
      if (out_len == 0 && !board.HasOutput()) out_idle = true;
    }
    out_due += out_pace.Allowed(out_len - out_due, now);
    if (out_at < out_due) {
      const ssize_t n = write(master_, output + out_at, out_due - out_at);
      if (n > 0) out_at += static_cast<size_t>(n);
    }
  }
}

}  // namespace board
