// The board's peripheral block on a fake clock: the timer runs with the tick and raises its
// pending bits, the controller clears them by writing 1s, the serial unit sends, loops back,
// overruns and empties its receiver when the data is read; other addresses keep latching.
#include <gtest/gtest.h>

#include "board/io_space.h"
#include "host/tick.h"

namespace {

using namespace board;

class Peripheral : public ::testing::Test {
 protected:
  struct FakeClock {
    FakeClock() { host::UseFakeClock(5000); }
    ~FakeClock() { host::UseRealClock(); }
  };
  uint32_t Pending() { return io_.Read(kIcPnd, 2); }
  FakeClock clock_;  // before the block, which starts at the tick it sees
  IoSpace io_;
};

TEST_F(Peripheral, TimerCountsWithTheTickOnlyWhileEnabled) {
  const uint32_t first = io_.Read(kTmCnt, 4);
  host::AdvanceFakeClock(10);
  EXPECT_EQ(io_.Read(kTmCnt, 4) - first, 10 * kTimerCountsPerMs);
  io_.Write(kTmCtl, 0, 1);  // stopped
  const uint32_t stopped = io_.Read(kTmCnt, 4);
  host::AdvanceFakeClock(7);
  EXPECT_EQ(io_.Read(kTmCnt, 4), stopped);
  EXPECT_EQ(io_.Read(kTmCtl, 1), 0u);
  io_.Write(kTmCtl, kTmCtlCe | kTmCtlClr, 1);  // cleared and running again; CLR reads 0
  EXPECT_EQ(io_.Read(kTmCnt, 4), 0u);
  EXPECT_EQ(io_.Read(kTmCtl, 1), kTmCtlCe);
  host::AdvanceFakeClock(3);
  EXPECT_EQ(io_.Read(kTmCnt, 2), 3 * kTimerCountsPerMs);  // a partial read sees the low half
}

TEST_F(Peripheral, TimerMatchAndOverflowSetPendingBitsClearedByOnes) {
  struct Case {
    uint32_t start, compare, ms, pending;
  } cases[] = {
      {0, 5000, 4, 0},                          // compare not reached yet
      {0, 5000, 5, kPendTcm},                   // reached exactly
      {0xFFFFF000, 0x10, 5, kPendTov | kPendTcm},  // wraps, then passes the compare value
      {0xFFFFF000, 0xFFFFFFFF, 4, 0},          // 4000 counts stop just short of both
      {0xFFFFF000, 0x20000, 5, kPendTov},
      {7, 7, 1, 0},                            // standing on the compare value: next match a turn away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    io_.Write(kTmCmp, c.compare, 4);
    io_.Write(kTmCnt, c.start, 4);
    io_.Write(kIcPnd, kPendAll, 2);
    host::AdvanceFakeClock(c.ms);
    EXPECT_EQ(Pending(), c.pending);
  }
  io_.Write(kTmCnt, 0xFFFFFFFF, 4);
  io_.Write(kTmCmp, 0, 4);
  host::AdvanceFakeClock(1);
  EXPECT_EQ(Pending(), kPendTov | kPendTcm);
  io_.Write(kIcPnd, kPendTov, 1);  // only the written 1 clears
  EXPECT_EQ(Pending(), kPendTcm);
}

TEST_F(Peripheral, MaskKeepsItsBitsAndTouchesNoPendingBit) {
  EXPECT_EQ(io_.Read(kIcMsk, 2), kPendAll);
  io_.Write(kIcMsk, 0xFFE5, 2);
  EXPECT_EQ(io_.Read(kIcMsk, 2), 0x05u);
  EXPECT_EQ(Pending(), 0u);
}

TEST_F(Peripheral, SerialSendsInOneMillisecondAndLoopsBack) {
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy);
  io_.Write(kSTxd, 'A', 1);  // no loop-back: the byte leaves the board
  EXPECT_EQ(io_.Read(kSStat, 1), 0u);
  host::AdvanceFakeClock(kSerialByteMs);
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy);
  EXPECT_EQ(Pending(), kPendStx);

  io_.Write(kSCtl, kSCtlLb, 1);
  io_.Write(kSTxd, 'B', 1);
  io_.Write(kSTxd, 'C', 1);  // transmitter busy: lost
  host::AdvanceFakeClock(kSerialByteMs);
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy | kSStatRfull);
  EXPECT_EQ(Pending(), kPendStx | kPendSrx);
  EXPECT_EQ(io_.Read(kSRxd, 1), 'B');
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy);  // reading the data emptied the receiver
  EXPECT_EQ(io_.Read(kSRxd, 1), 'B');          // the data stays readable
}

TEST_F(Peripheral, SecondByteIntoAFullReceiverIsAnOverrun) {
  io_.peripherals().SerialInput('x');
  io_.peripherals().SerialInput('y');
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy | kSStatRfull | kSStatOvr);
  EXPECT_EQ(Pending(), kPendSrx | kPendSov);
  EXPECT_EQ(io_.Read(kSStat, 4) >> 16 & 0xFF, uint32_t{'x'});  // a wide read covers the data too...
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy | kSStatOvr);  // ...and empties the receiver
  io_.Write(kSStat, kSStatOvr | kSStatTrdy, 1);
  EXPECT_EQ(io_.Read(kSStat, 1), kSStatTrdy);
}

TEST_F(Peripheral, AddressesOutsideTheBlockLatchAndEveryAccessIsLogged) {
  io_.Write(0x800, 0x12345678, 4);
  io_.Write(kPeripheralBase + 0x80, 0xAB, 1);  // unused address inside the block
  EXPECT_EQ(io_.Read(0x800, 4), 0x12345678u);
  EXPECT_EQ(io_.Read(kPeripheralBase + 0x80, 1), 0u);
  io_.Write(kIcMsk, 0x3, 2);
  ASSERT_EQ(io_.log().size(), 5u);
  const IoAccess& mask = io_.log().back();
  EXPECT_TRUE(mask.write);
  EXPECT_EQ(mask.size, 2);
  EXPECT_EQ(mask.address, kIcMsk);
  EXPECT_EQ(mask.value, 3u);
}

}  // namespace
