#include "commdrv/serial_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "commdrv/channel_wait.h"
#include "commdrv/serial_device.h"
#include "commdrv/vxodrv.h"
#include "host/tick.h"

namespace commdrv {

SerialChannelState Serial;

namespace {

// The speed constant for a baud rate, or B0 when the system has none.
speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
  }
}

bool ApplyLineSettings(int fd, int baud) {
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
  tio.c_cflag |= CS8 | CREAD | CLOCAL | CRTSCTS;  // 8N1, CTS flow control on output
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  speed_t constant = SpeedConstant(baud);
  if (constant != B0 && cfsetspeed(&tio, constant) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  return constant != B0 || SetExactSpeed(fd, baud);
}

// Raises DTR and RTS. A device without modem lines (a pseudo-terminal) is fine.
bool RaiseModemLines(int fd) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  if (ioctl(fd, TIOCMBIS, &lines) == 0) return true;
  return errno == ENOTTY || errno == EINVAL || errno == ENOTSUP;
}

// What the port holds, into pending; false when it holds nothing. Bytes that come are the
// reply, or its start: nothing more is watched for.
bool ReadPending() {
  const ssize_t got = read(Serial.fd, Serial.pending, sizeof Serial.pending);
  if (got <= 0) return false;
  Serial.filled = static_cast<int>(got);
  Serial.lineFreeUs = 0;
  return true;
}

// The watch for a reply: it is kept for a reply due at least kWatchMinUs ahead (more than
// kWatchLeadUs); its sleep ends kWatchLeadUs before the reply can come, and it ends kWatchUs,
// plus two bytes' time, after that.
constexpr uint64_t kWatchMinUs = 2000;
constexpr uint64_t kWatchLeadUs = 500;
constexpr uint64_t kWatchUs = 1500;

// The reply to the bytes sent last cannot come before the line has carried them. A process
// that has slept for milliseconds when it comes runs only once the machine wakes it, which on
// a busy machine takes up to a millisecond more, and every acknowledged chunk of a download
// waits for that. So a receive that starts well before the reply is due sleeps until shortly
// before, then reads without sleeping until a byte comes or the reply is overdue. A reply
// due sooner is waited for as before: a process that has only just gone to sleep is woken at
// once. One due later than an ordinary wait is left to the ordinary waits. True when bytes
// came; watched tells whether the watch took the place of an ordinary wait.
bool WatchForReply(bool& watched) {
  const uint64_t due = Serial.lineFreeUs;
  if (due == 0 || host::FakeClockActive()) return false;
  uint64_t now = host::MonotonicUs();
  if (due > now + kWatchLeadUs + uint64_t{kSerialPollMs} * 1000u) return false;
  Serial.lineFreeUs = 0;
  if (due < now + kWatchMinUs) return false;
  watched = true;
  pollfd p{Serial.fd, POLLIN, 0};
  const uint64_t sleepUs = due - kWatchLeadUs - now;
  const timespec timeout{static_cast<time_t>(sleepUs / 1000000u), static_cast<long>(sleepUs % 1000000u * 1000u)};
  // A hang-up or a signal ends the watch; the next ordinary wait takes its time.
  const int ready = ppoll(&p, 1, &timeout, nullptr);
  if (ready > 0) return (p.revents & POLLIN) && ReadPending();
  if (ready < 0) return false;
  const uint64_t end = due + kWatchUs + static_cast<uint64_t>(2 * Serial.usPerByte);
  for (now = host::MonotonicUs(); now < end; now = host::MonotonicUs()) {
    if (ReadPending()) return true;
    sched_yield();
  }
  return false;
}

void CloseDescriptor(int fd) {
  ioctl(fd, TIOCNXCL);  // the exclusive mark outlives the descriptor on some terminals
  flock(fd, LOCK_UN);
  close(fd);
}

}  // namespace

int SerialOpen(int port, int speedHundreds) {
  SerialClose();
  std::string device = SerialDeviceName(port);
  // Only a character device is opened: a FIFO's open would wait for a writer.
  int unfitError = 0;
  if (SerialDeviceUnfit(device, unfitError) != nullptr) return kDrvSerialOpenFailed;
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return kDrvSerialOpenFailed;
  // Exclusive use: a port that another program holds is refused.
  if (!isatty(fd) || flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return kDrvSerialOpenFailed;
  }
  long baud = static_cast<long>(speedHundreds) * 100;
  if (baud <= 0 || baud > 4000000 || !ApplyLineSettings(fd, static_cast<int>(baud)) ||
      !RaiseModemLines(fd)) {
    CloseDescriptor(fd);
    return kDrvSerialOpenFailed;
  }
  Serial.fd = fd;
  Serial.taken = Serial.filled = 0;
  Serial.usPerByte = 10000000.0 / static_cast<double>(baud);
  Serial.lineFreeUs = 0;
  return kDrvOk;
}

void SerialClose() {
  if (Serial.fd >= 0) CloseDescriptor(Serial.fd);
  Serial.fd = -1;
  Serial.taken = Serial.filled = 0;
  Serial.usPerByte = 0;
  Serial.lineFreeUs = 0;
}

int SerialSend(const uint8_t* data, int count) {
  if (Serial.fd < 0 || count < 0 || (data == nullptr && count > 0)) return kDrvTransmitFailed;
  int done = 0;
  while (done < count) {
    ssize_t put = write(Serial.fd, data + done, static_cast<size_t>(count - done));
    if (put > 0) {
      done += static_cast<int>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return kDrvTransmitFailed;
    // The port takes nothing (flow control holds it): give up after one write time-out.
    uint32_t limit = kSerialWriteConstantMs + kSerialWritePerByteMs * static_cast<uint32_t>(count - done);
    uint32_t start = host::Tick();
    bool writable = false;
    while (!writable && host::Tick() - start < limit) {
      writable = WaitForDescriptor(Serial.fd, POLLOUT, limit - (host::Tick() - start));
    }
    if (!writable) return kDrvTransmitFailed;
  }
  if (count > 0 && Serial.usPerByte > 0)
    Serial.lineFreeUs = std::max(host::MonotonicUs(), Serial.lineFreeUs) + static_cast<uint64_t>(count * Serial.usPerByte);
  return kDrvOk;
}

bool SerialPoll() {
  if (Serial.taken < Serial.filled) return true;
  if (Serial.fd < 0) return false;
  Serial.taken = Serial.filled = 0;
  if (ReadPending()) return true;
  bool watched = false;
  if (WatchForReply(watched)) return true;
  return !watched && WaitForDescriptor(Serial.fd, POLLIN, kSerialPollMs) && ReadPending();
}

int SerialReceiveByte(uint8_t* byte, int timeoutMs) {
  if (!SerialPoll()) {
    uint32_t start = host::Tick();
    uint32_t limit = timeoutMs > 0 ? static_cast<uint32_t>(timeoutMs) : 0;
    bool arrived = false;
    while (!arrived && host::Tick() - start < limit) arrived = SerialPoll();
    if (!arrived) return kDrvReceiveTimeout;
  }
  const uint8_t received = Serial.pending[Serial.taken++];
  if (byte != nullptr) *byte = received;
  return kDrvOk;
}

int SerialReceiveBlock(uint8_t* buffer, int count, int timeoutMs) {
  if (buffer == nullptr && count > 0) return kDrvReceiveTimeout;
  int done = 0;
  while (done < count) {
    // Whatever is already pending is copied at once; each wait is for the next byte.
    const int ready = Serial.filled - Serial.taken;
    if (ready > 0) {
      const int n = ready < count - done ? ready : count - done;
      std::memcpy(buffer + done, Serial.pending + Serial.taken, static_cast<size_t>(n));
      Serial.taken += n;
      done += n;
      continue;
    }
    int error = SerialReceiveByte(buffer + done, timeoutMs);
    if (error != kDrvOk) return error;
    ++done;
  }
  return kDrvOk;
}

}  // namespace commdrv
