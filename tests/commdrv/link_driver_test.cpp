// The communication library's serial channel, driven against a pseudo-terminal whose far
// end the test plays itself.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "commdrv/serial_channel.h"
#include "commdrv/vxodrv.h"
#include "host/tick.h"

namespace {

// The far end of a pseudo-terminal, named to the library as COM3.
class PeerLine {
 public:
  // Creates the master side and puts the slave's name in VXO_COM3, so opening port 3 reaches this
  // object. The slave cannot be opened until grantpt and unlockpt have run.
  PeerLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    char name[128] = {};
    ptsname_r(master_, name, sizeof name);
    slave_ = name;
    setenv("VXO_COM3", slave_.c_str(), 1);
  }
  // The library lets go of the slave before the master disappears. The real clock is restored here
  // for tests that switched to the fake one, even when an assertion ends them early.
  ~PeerLine() {
    VxeCloseCommonDriver();
    close(master_);
    unsetenv("VXO_COM3");
    host::UseRealClock();
  }
  // A failed ASSERT returns only from Send, so the calling test continues.
  void Send(std::vector<uint8_t> bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Collects up to count bytes, but gives back fewer if the line is quiet for 2000 ms or a read
  // fails, so callers check the size. It never reads beyond count; further bytes stay queued for
  // the next call.
  std::vector<uint8_t> Take(size_t count) {
    std::vector<uint8_t> got;
    while (got.size() < count) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) break;
      uint8_t buf[1024];
      ssize_t n = read(master_, buf, std::min(sizeof buf, count - got.size()));
      if (n <= 0) break;
      got.insert(got.end(), buf, buf + n);
    }
    return got;
  }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

TEST(LinkDriver, MovesBytesBothWaysOnTheNamedPort) {
  PeerLine line;
  ASSERT_EQ(VxeOpenCommonDriver(3, 1152), 0);
  EXPECT_EQ(VxePutCharCommonDriver(0x141), 0);  // only the low 8 bits go
  std::vector<uint8_t> block(600);
  // Since 7 is odd, the low bytes run through all 256 values before repeating (i = 37 gives 259,
  // stored as 3). Control characters are thus included, and a line not in raw mode would alter
  // some of them.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(VxePutBlockCommonDriver(block.data(), static_cast<int>(block.size())), 0);
  EXPECT_EQ(VxeSendBreakCommonDriver(), 0);
  // One single byte, 600 of the block and one for the break make 602.
  std::vector<uint8_t> got = line.Take(602);
  ASSERT_EQ(got.size(), 602u);
  EXPECT_EQ(got.front(), 0x41);
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 1, got.end() - 1), block);
  EXPECT_EQ(got.back(), 0xFE);  // the break is an ordinary byte

  line.Send({0x55, 0x66, 0x77});
  uint8_t in[3] = {};
  EXPECT_EQ(VxeGetBlockCommonDriver(in, 3, 1000), 0);
  EXPECT_EQ(in[0], 0x55);
  EXPECT_EQ(in[2], 0x77);
}

TEST(LinkDriver, ByteSeenByTheCheckIsDeliveredByTheNextReceive) {
  PeerLine line;
  // The speed is given in hundreds of baud, so 96 means 9600.
  ASSERT_EQ(VxeOpenCommonDriver(3, 96), 0);
  EXPECT_EQ(VxeGetCheckCommonDriver(), 0);
  line.Send({0x5A});
  int seen = 0;
  // The byte may take a moment to cross the pseudo-terminal, so the check is repeated up to 40
  // times and stops at the first sight of it.
  for (int i = 0; i < 40 && seen == 0; ++i) seen = VxeGetCheckCommonDriver();
  ASSERT_EQ(seen, 1);
  EXPECT_EQ(VxeGetCheckCommonDriver(), 1);  // still waiting, not consumed
  uint8_t byte = 0;
  // With a time-out of 0 there is no time to wait for the line, so the byte must come from what
  // the check already holds.
  EXPECT_EQ(VxeGetCharCommonDriver(&byte, 0), 0);  // nothing more on the line
  EXPECT_EQ(byte, 0x5A);
  EXPECT_EQ(VxeGetCheckCommonDriver(), 0);
}

// A chunk of a download keeps the line busy for 23 ms at 115,200 baud, and its
// acknowledgement is watched for around then: a reply that comes while the receive sleeps or
// reads is taken, and a reply that never comes still ends the receive with its time-out.
TEST(LinkDriver, TheReplyToAChunkIsTakenWhenItComesAndMissedWhenItDoesNot) {
  PeerLine line;
  ASSERT_EQ(VxeOpenCommonDriver(3, 1152), 0);
  // At ten bits a byte, 265 bytes are 2650 bits, which take 23 ms at 115,200 baud.
  const std::vector<uint8_t> chunk(265, 0x51);
  // The replies fall well before, just before and just after those 23 ms; -1 stands for no reply.
  for (const int replyAfterMs : {2, 22, 24, -1}) {
    SCOPED_TRACE(replyAfterMs);
    ASSERT_EQ(VxePutBlockCommonDriver(chunk.data(), static_cast<int>(chunk.size())), 0);
    // The whole chunk is taken off the line first, so the reply delay counts from its arrival at
    // the far end.
    ASSERT_EQ(line.Take(chunk.size()).size(), chunk.size());
    std::thread peer([&] {
      if (replyAfterMs < 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(replyAfterMs));
      line.Send({0x5A});
    });
    uint8_t ack = 0;
    const int result = VxeGetCharCommonDriver(&ack, 200);
    // The thread uses this pass's locals by reference, so it must end before the pass does.
    peer.join();
    if (replyAfterMs < 0) {
      EXPECT_EQ(result, kDrvReceiveTimeout);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ack, 0x5A);
    }
  }
}

TEST(LinkDriver, SpeedsAreSetExactly) {
  PeerLine line;
  for (int hundreds : {96, 576, 768, 1152}) {
    SCOPED_TRACE(hundreds);
    ASSERT_EQ(VxeOpenCommonDriver(3, hundreds), 0);
    struct termios2 tio;
    // termios2 holds the speed as a plain number. The older interface uses fixed constants, and
    // 76800 is not among the usual ones.
    ASSERT_EQ(ioctl(commdrv::Serial.fd, TCGETS2, &tio), 0);
    EXPECT_EQ(tio.c_ospeed, static_cast<speed_t>(hundreds * 100));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // Neither flag set means no parity and one stop bit.
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(VxeCloseCommonDriver(), 0);
  }
}

TEST(LinkDriver, FailedOpensReportTheirCodes) {
  PeerLine line;
  // A port that another holder has locked.
  int holder = open(line.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(VxeOpenCommonDriver(3, 1152), 1);
  EXPECT_EQ(VxeGetLastErrorCode(), 1);
  // Closing the only descriptor of that open also releases its lock.
  close(holder);

  setenv("VXO_COM4", "/nonexistent/tty", 1);
  EXPECT_EQ(VxeOpenCommonDriver(4, 1152), 1);
  EXPECT_EQ(VxeGetLastErrorCode(), 1);
  setenv("VXO_COM4", "/dev/null", 1);  // not a terminal
  // /dev/null opens without error but rejects terminal settings, so this reaches a later step than
  // the nonexistent path does.
  EXPECT_EQ(VxeOpenCommonDriver(4, 1152), 1);
  unsetenv("VXO_COM4");
}

TEST(LinkDriver, DefaultDeviceNames) {
  unsetenv("VXO_COM2");
  // Device numbers start at 0, so COM2 is ttyS1.
  EXPECT_EQ(commdrv::SerialDeviceName(2), "/dev/ttyS1");
  setenv("VXO_COM2", "/tmp/x", 1);
  EXPECT_EQ(commdrv::SerialDeviceName(2), "/tmp/x");
  EXPECT_EQ(commdrv::SerialDeviceLabel(2), "COM2: /tmp/x (VXO_COM2)");
  // Set but empty: the default device, and the label says why it was taken.
  setenv("VXO_COM2", "", 1);
  EXPECT_EQ(commdrv::SerialDeviceName(2), "/dev/ttyS1");
  EXPECT_EQ(commdrv::SerialDeviceLabel(2), "COM2: /dev/ttyS1 (VXO_COM2 is empty)");
  unsetenv("VXO_COM2");
  EXPECT_EQ(commdrv::SerialDeviceLabel(2), "COM2: /dev/ttyS1");
}

TEST(LinkDriver, ReceiveTimeOutMeasuredAcrossTickWrap) {
  PeerLine line;
  ASSERT_EQ(VxeOpenCommonDriver(3, 1152), 0);
  // The start is 4096 ms before the wrap, so a 5000 ms wait ends near tick 904. Comparing the tick
  // with an absolute deadline would go wrong here; the difference from the start does not. The
  // clock is switched only after the open.
  host::UseFakeClock(0xFFFFF000u);  // the tick wraps during the wait
  uint8_t byte = 0;
  EXPECT_EQ(VxeGetCharCommonDriver(&byte, 5000), 2);
  uint32_t waited = host::Tick() - 0xFFFFF000u;
  EXPECT_GE(waited, 5000u);
  // The tick advances in polling steps, so the wait may overshoot slightly; three steps are
  // allowed.
  EXPECT_LT(waited, 5000u + 3 * commdrv::kSerialPollMs);
  EXPECT_EQ(VxeGetLastErrorCode(), 2);
  EXPECT_EQ(VxePutCharCommonDriver(1), 0);
  EXPECT_EQ(VxeGetLastErrorCode(), 0);  // each export starts afresh
}

TEST(LinkDriver, BlockReceiveTimesEachByteNotTheWhole) {
  PeerLine line;
  ASSERT_EQ(VxeOpenCommonDriver(3, 1152), 0);
  std::thread peer([&line] {
    for (uint8_t b = 1; b <= 5; ++b) {
      // Four gaps of 120 ms add up to more than the 400 ms time-out, though each alone is shorter.
      // The last gap of 700 ms is longer than it.
      std::this_thread::sleep_for(std::chrono::milliseconds(b == 5 ? 700 : 120));
      line.Send({b});
    }
  });
  uint8_t in[5] = {};
  EXPECT_EQ(VxeGetBlockCommonDriver(in, 4, 400), 0);  // 480 ms in all, 120 ms a byte
  EXPECT_EQ(in[3], 4);
  EXPECT_EQ(VxeGetBlockCommonDriver(in + 4, 1, 400), 2);  // one byte slower than its time-out
  // The fifth byte is sent after the receive has given up, so the thread must finish before line
  // is destroyed.
  peer.join();
}

}  // namespace

namespace {

TEST(LinkDriver, SharedLibraryExportsExactlyTheNineFunctions) {
  const char* bin = std::getenv("VXO_BIN");
  ASSERT_NE(bin, nullptr);
  // Lists the dynamic symbols the library defines, leaving out those it imports.
  std::string command = std::string("nm -D --defined-only ") + bin + "/libvxodrv.so";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The name is the last field of each nm line, after the address and the type letter.
    size_t space = text.rfind(' ');
    names.push_back(space == std::string::npos ? text : text.substr(space + 1));
  }
  ASSERT_EQ(pclose(pipe), 0);
  // Sorting makes the comparison independent of nm's order; the expected names are already in byte
  // order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"VxeCloseCommonDriver",    "VxeGetBlockCommonDriver", "VxeGetCharCommonDriver",
                                       "VxeGetCheckCommonDriver", "VxeGetLastErrorCode",     "VxeOpenCommonDriver",
                                       "VxePutBlockCommonDriver", "VxePutCharCommonDriver",  "VxeSendBreakCommonDriver"};
  // The lists must be equal, so a helper that becomes visible by accident fails the test just as a
  // lost export does.
  EXPECT_EQ(names, expected);
}

}  // namespace
