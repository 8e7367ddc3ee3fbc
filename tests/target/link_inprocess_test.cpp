// The link against the board running in this process, where the test looks at the board's
// memory directly or needs the fake clock on both ends.
#include <gtest/gtest.h>

#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/vxe_interface.h"
#include "tests/target/link_fixture.h"

namespace {

class LinkInProcess : public ::testing::Test {
 protected:
  // The clock, the driver and the link state outlive the fixture, so they are put back here for
  // the next test.
  void TearDown() override {
    host::UseRealClock();
    VxeCloseCommonDriver();
    ResetMonitorLinkState();
  }
  void Connect(linktest::InProcessBoard& board) {
    linktest::UseDevice(board.path());
    VxeOpenParam param{};
    // A failed ASSERT leaves just this helper, which is why callers wrap Connect in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(VxeOpen(&param), 1);
    VxeInit(1);
  }
  void WriteHalfwords(uint32_t address, std::vector<uint16_t> halfwords) {
    std::vector<uint8_t> bytes;
    for (uint16_t h : halfwords) {
      // The target is little-endian: 0x8A00 is sent as 00 8A.
      bytes.push_back(static_cast<uint8_t>(h));
      bytes.push_back(static_cast<uint8_t>(h >> 8));
    }
    VxeAddress at{2, 0, address};
    uint32_t length = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(VxeWriteMemory(1, &at, &length, bytes.data()), 0u);
  }
  linktest::ScratchFolder folder_;
};

TEST_F(LinkInProcess, BreakHalfwordsAreInMemoryOnlyWhileTheTargetRuns) {
  linktest::InProcessBoard board;
  ASSERT_NO_FATAL_FAILURE(Connect(board));
  // 0x8A00 is an always-taken branch with displacement 0, so the target stays at 0x4000 and never
  // runs into the breakpoints.
  WriteHalfwords(0x4000, {0x8A00});          // a loop
  WriteHalfwords(0x4010, {0x1234, 0x5678});  // never reached
  VxeAddress first{0, 0, 0x4010}, second{0, 0, 0x4012};
  ASSERT_EQ(VxeSetBreakpoint(1, &first), 0u);
  ASSERT_EQ(VxeSetBreakpoint(1, &second), 0u);
  // Register index 32 is the program counter.
  ASSERT_EQ(VxeSetReg(1, 32, 0x4000), 0u);
  ASSERT_EQ(VxeRun(1), 0u);
  board.Inspect([](board::Board& b) {
    // 0x6C24 is the break halfword that replaces the instruction while the target runs.
    EXPECT_EQ(b.memory().Read16(0x4010), 0x6C24);
    EXPECT_EQ(b.memory().Read16(0x4012), 0x6C24);
  });
  VxeBreak(1);
  // One request may not be enough, so it is repeated up to 100 times until the low status byte
  // reads 0, meaning stopped.
  for (int i = 0; i < 100 && (MonitorLink.VxeStatus & 0xFF) != 0; ++i) VxeBreak(1);
  EXPECT_EQ(MonitorLink.VxeStatus, kLinkForcedBreak);
  board.Inspect([](board::Board& b) {
    EXPECT_EQ(b.memory().Read16(0x4010), 0x1234);
    EXPECT_EQ(b.memory().Read16(0x4012), 0x5678);
  });

  // A second run saves the real instructions again, not the break halfwords.
  ASSERT_EQ(VxeRun(1), 0u);
  // Had the second run saved 0x6C24 as the original, this stop would write it back and the last
  // check would not find 0x1234.
  VxeBreak(1);
  for (int i = 0; i < 100 && (MonitorLink.VxeStatus & 0xFF) != 0; ++i) VxeBreak(1);
  board.Inspect([](board::Board& b) { EXPECT_EQ(b.memory().Read16(0x4010), 0x1234); });
}

TEST_F(LinkInProcess, StalledFillEndsWithTheSequenceError) {
  board::BoardOptions options;
  options.stall_fill = true;
  linktest::InProcessBoard board(options);
  ASSERT_NO_FATAL_FAILURE(Connect(board));
  // Must follow Connect, because UseDevice switches back to the real clock.
  host::UseFakeClock();
  const uint8_t pattern = 0x5A;
  VxeAddress at{1, 0, 0x8000};
  // 20 is the code whose text is "Communication sequence failed".
  EXPECT_EQ(VxeFillMemory(1, &at, 64, 1, &pattern), 20u);
  // The bounds show that the wait ended at its 15000-tick limit, counted on the fake clock.
  EXPECT_GE(host::Tick(), 15000u);
  EXPECT_LT(host::Tick(), 16000u);
}

}  // namespace
