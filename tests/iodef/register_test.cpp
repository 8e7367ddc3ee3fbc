// Register access through the shipped definitions on the board in this process: the timer
// runs with the (fake) clock, a write is one access of the register's size followed by its
// read-back, pending bits clear by writing 1s, the serial receive data is read only when
// asked for, and a read that is not made leaves the value marked stale.
#include "tests/iodef/iodef_fixture.h"
#include "tests/target/client_fixture.h"

using namespace target;

namespace {

using namespace iodeftest;
using board::IoAccess;

class BoardRegisters : public clienttest::OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    engine::Eng.DebugAreaSize = 16;
    program::AllocSymbolTables();
    ResetIodefWords();
    setenv("TMP", folder_.path().c_str(), 1);
    WriteFile("VXOV831.IO", ShippedFile());
    BoardConfig.BasePio = {board::kPeripheralBase, true};
    ASSERT_GT(iodef::IoLoad(), 0);
  }
  void TearDown() override {
    ResetIodefWords();
    unsetenv("TMP");
    OnBoard::TearDown();
  }
  // Makes the named register the one the detail pane shows.
  iodef::IoNode& Select(const char* name) {
    for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
      char text[64];
      if (std::string(iodef::IoFetchString(iodef::IoNodeRecord(id)->name, text, sizeof text)) == name) {
        EXPECT_EQ(iodef::IoOpenItem(id, 1), 0);
        iodef::IoView.IoCurrentRegister = *iodef::IoNodeRecord(id);
        return iodef::IoView.IoCurrentRegister;
      }
    }
    ADD_FAILURE() << name;
    return iodef::IoView.IoCurrentRegister;
  }
  std::vector<IoAccess> IoLog() {
    std::vector<IoAccess> log;
    board_->Inspect([&](board::Board& b) { log.assign(b.io().log().begin(), b.io().log().end()); });
    return log;
  }
  std::vector<IoAccess> IoLogSince(size_t mark) {
    std::vector<IoAccess> log = IoLog();
    return std::vector<IoAccess>(log.begin() + static_cast<std::ptrdiff_t>(std::min(mark, log.size())), log.end());
  }
  static void ExpectAccess(const IoAccess& a, bool write, uint8_t size, uint32_t address, uint32_t value) {
    EXPECT_EQ(a.write, write);
    EXPECT_EQ(a.size, size);
    EXPECT_EQ(a.address, address);
    EXPECT_EQ(a.value, value);
  }
};

TEST_F(BoardRegisters, TimerReadsDifferByTheCountOfTheTimePassed) {
  iodef::IoNode& r = Select("TMCNT");
  host::UseFakeClock(1000);
  iodef::IoReadRegister();
  // The link's waits move the fake clock when the board is slow to answer; a measurement
  // during which the clock moved on its own is made again.
  bool measured = false;
  for (int attempt = 0; attempt < 5 && !measured; ++attempt) {
    const uint32_t t0 = host::Tick();
    iodef::IoReadRegister();
    const uint32_t first = r.value, t1 = host::Tick();
    host::AdvanceFakeClock(10);
    const uint32_t t2 = host::Tick();
    iodef::IoReadRegister();
    const uint32_t second = r.value, t3 = host::Tick();
    if (t0 != t1 || t2 != t3) continue;
    EXPECT_EQ(second - first, 10 * board::kTimerCountsPerMs);
    measured = true;
  }
  EXPECT_TRUE(measured);
  EXPECT_FALSE(r.flags & iodef::kNodeStale);
}

TEST_F(BoardRegisters, AWriteIsOneAccessOfItsSizeThenTheReadBack) {
  iodef::IoNode& r = Select("ICMSK");
  r.value = 0x05;
  const size_t mark = IoLog().size();
  iodef::IoWriteRegister();
  const std::vector<IoAccess> log = IoLogSince(mark);
  ASSERT_EQ(log.size(), 2u);
  ExpectAccess(log[0], true, 2, board::kIcMsk, 0x05);
  ExpectAccess(log[1], false, 2, board::kIcMsk, 0x05);
  EXPECT_EQ(r.value, 0x05u);

  // The register with two addresses writes both and reads neither back.
  iodef::IoNode& data = Select("SDATA");
  data.value = 0x41;
  const size_t mark2 = IoLog().size();
  iodef::IoWriteRegister();
  const std::vector<IoAccess> both = IoLogSince(mark2);
  ASSERT_EQ(both.size(), 2u);
  ExpectAccess(both[0], true, 1, 0xC022, 0x41);
  ExpectAccess(both[1], true, 1, 0xC023, 0x41);
}

TEST_F(BoardRegisters, WritingOneClearsAPendingBit) {
  iodef::IoNode& pending = Select("ICPND");
  pending.value = board::kPendAll;
  iodef::IoWriteRegister();
  EXPECT_EQ(pending.value, 0u);
  board_->Inspect([](board::Board& b) { b.io().peripherals().SerialInput('a'); });
  iodef::IoReadRegister();
  EXPECT_EQ(pending.value, board::kPendSrx);
  pending.value = board::kPendSrx;
  iodef::IoWriteRegister();
  EXPECT_EQ(pending.value, 0u);
}

TEST_F(BoardRegisters, ReceiveDataIsReadOnlyWhenAskedFor) {
  board_->Inspect([](board::Board& b) { b.io().peripherals().SerialInput('Z'); });
  Select("SRXD");
  const size_t mark = IoLog().size();
  iodef::IoReadRegister();
  EXPECT_TRUE(IoLogSince(mark).empty());
  EXPECT_EQ(iodef::IoView.IoCurrentRegister.flags, iodef::kNodeNotRead | iodef::kNodeStale);

  iodef::IoNode& status = Select("SSTAT");
  iodef::IoReadRegister();
  EXPECT_EQ(status.value, board::kSStatTrdy | board::kSStatRfull);

  iodef::IoNode& received = Select("SRXD");
  const size_t mark2 = IoLog().size();
  iodef::IoRefreshRegister();
  const std::vector<IoAccess> log = IoLogSince(mark2);
  ASSERT_EQ(log.size(), 1u);
  ExpectAccess(log[0], false, 1, board::kSRxd, 'Z');
  EXPECT_EQ(received.value, uint32_t{'Z'});
  EXPECT_EQ(received.flags, iodef::kNodeNotRead);  // still not read periodically, no longer stale

  iodef::IoNode& after = Select("SSTAT");
  iodef::IoReadRegister();
  EXPECT_EQ(after.value, board::kSStatTrdy);
}

TEST_F(BoardRegisters, AReadNotMadeMarksTheValueStale) {
  iodef::IoNode& r = Select("TMCTL");
  const size_t mark = IoLog().size();
  r.size = 0;  // no size: no access
  r.value = 0x77;
  iodef::IoReadRegister();
  EXPECT_TRUE(r.flags & iodef::kNodeStale);
  EXPECT_EQ(r.value, 0x77u);
  iodef::IoWriteRegister();
  EXPECT_TRUE(IoLogSince(mark).empty());

  // A message of an earlier failure waiting for the front end stops every access.
  r.size = 1;
  engine::Hs.PendingMessage = 5;
  iodef::IoReadRegister();
  iodef::IoWriteRegister();
  iodef::IoRefreshRegister();
  EXPECT_TRUE(IoLogSince(mark).empty());
  EXPECT_TRUE(r.flags & iodef::kNodeStale);
  engine::Hs.PendingMessage = 0;
  iodef::IoReadRegister();
  EXPECT_FALSE(r.flags & iodef::kNodeStale);
  EXPECT_EQ(r.value, board::kTmCtlCe);
  EXPECT_EQ(IoLogSince(mark).size(), 1u);
}

}  // namespace
