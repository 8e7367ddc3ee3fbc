// The whole link (interface, session, wire, library) against vxoboard on a pseudo-terminal.
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/vxe_interface.h"
#include "tests/target/link_fixture.h"

namespace {

using linktest::BoardProcess;
using linktest::Matching;

// Drives the link library through its public calls and checks three things side by side: the
// returned codes and data, the shared MonitorLink state, and the command lines the board process
// logs. A test starts a board, which also points the link at that board's device, then connects
// and uses handle 1 from there on. To see what one call puts on the wire, a test notes the log's
// length, makes the call and looks only at the lines after that mark. The fake clock is switched
// on around calls expected to time out, so that long waits pass at once. MonitorLink and the
// driver outlive a test, so the fixture resets them between tests.
constexpr int kPc = 32;
// Comes to 38. The step test writes 1 here to set the zero flag, which is what makes its BE branch
// taken.
constexpr int kPsw = 33 + 5;

class LinkOnBoard : public ::testing::Test {
 protected:
  // Runs while board_ still exists, so the driver is closed with the board process at the other
  // end. The real clock comes back first because a failed ASSERT can leave a test early with the
  // fake one still installed.
  void TearDown() override {
    host::UseRealClock();
    VxeCloseCommonDriver();
    ResetMonitorLinkState();
  }

  // The ASSERT leaves only this helper, not the calling test, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE. Called again in the same test, it replaces the earlier board.
  void StartBoard(const std::vector<std::string>& options = {}) {
    board_ = std::make_unique<BoardProcess>(options);
    ASSERT_TRUE(board_->started());
    linktest::UseDevice(board_->path());
  }

  // Opens the link as the client does: VxeOpen, then the first VxeInit.
  VxeHandle Connect() {
    VxeOpenParam param{};
    VxeHandle handle = VxeOpen(&param);
    openError_ = param.errorCode;
    // A zero handle means the open failed, so there is nothing to initialise. The result of
    // VxeInit is not returned; tests judge the connect by the handle and by what follows.
    if (handle != 0) VxeInit(handle);
    return handle;
  }

  // Returns the library's error code, 0 for success. The length is in bytes whatever the kind;
  // kind is the access unit, 4 for words, 2 for halfwords and 1 for bytes. Taking the vector by
  // value gives the library a buffer of its own to work on.
  uint32_t Write(uint32_t address, std::vector<uint8_t> bytes, uint16_t kind = 4) {
    VxeAddress a{kind, 0, address};
    uint32_t length = static_cast<uint32_t>(bytes.size());
    return VxeWriteMemory(1, &a, &length, bytes.data());
  }

  void WriteCode(uint32_t address, std::vector<uint16_t> halfwords) {
    std::vector<uint8_t> bytes;
    for (uint16_t h : halfwords) {
      // The target is little-endian, so the low byte goes first: 0x8408 is stored as 08 84.
      bytes.push_back(static_cast<uint8_t>(h));
      bytes.push_back(static_cast<uint8_t>(h >> 8));
    }
    ASSERT_EQ(Write(address, bytes, 2), 0u);
  }

  std::vector<uint8_t> Read(uint32_t address, uint32_t count, uint16_t kind = 1) {
    std::vector<uint8_t> bytes(count);
    VxeAddress a{kind, 0, address};
    uint32_t length = count;
    EXPECT_EQ(VxeReadMemory(1, &a, &length, bytes.data()), 0u);
    return bytes;
  }

  uint32_t Reg(int index) {
    uint32_t value = 0;
    EXPECT_EQ(VxeGetReg(1, index, &value), 0u);
    return value;
  }

  // Polls until the target stops; returns the reported status.
  uint32_t WaitForStop() {
    uint32_t status = MonitorLink.VxeStatus;
    // A low byte of zero means the target has stopped. If that already holds, the status from
    // MonitorLink is returned without a poll. The limit of 200 polls turns a target that never
    // stops into a failed comparison in the caller instead of an endless loop.
    for (int i = 0; i < 200 && (MonitorLink.VxeStatus & 0xFF) != 0; ++i) VxeGetBreakStatus(1, &status);
    return status;
  }

  std::vector<std::string> LogAfter(size_t mark) {
    // The board logs from another process, so its last lines may arrive a little after the call
    // that caused them has returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto lines = board_->LogLines();
    // Clamping the mark to the log's length gives an empty result, not an iterator past the end,
    // when the log is shorter than the mark.
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())), lines.end());
  }

  // Each prefix must start a line, in this order.
  static void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
    size_t at = 0;
    for (const std::string& prefix : prefixes) {
      while (at < lines.size() && lines[at].rfind(prefix, 0) != 0) ++at;
      ASSERT_LT(at, lines.size()) << "missing in order: " << prefix;
      // Moving past the matched line means one line cannot satisfy two prefixes: the two "00"
      // entries of the connect test need two separate lines. Other lines may stand between
      // matches.
      ++at;
    }
  }

  // Declared before board_, so it is destroyed after it and the folder outlasts the board process.
  linktest::ScratchFolder folder_;
  std::unique_ptr<BoardProcess> board_;
  uint16_t openError_ = 0;
};

TEST_F(LinkOnBoard, FullConnectReadsTheRomIdentification) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  EXPECT_EQ(MonitorLink.VxeStatus, kLinkIdle);
  char text[128] = "\r";
  // The buffer carries the command in and the answer out; the returned length leaves out the
  // terminating zero. That is why the 10-byte buffer further down yields 9 characters.
  int length = VxeCommand(1, text, sizeof text);
  EXPECT_GT(length, 0);
  EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
  std::string id = text;
  size_t rom = id.find("\nROM: ");
  ASSERT_NE(rom, std::string::npos) << id;
  EXPECT_GT(rom, 0u);
  EXPECT_NE(id.find(" (", rom), std::string::npos);
  EXPECT_EQ(id.substr(id.size() - 2), ")\n");

  char small[10] = "\r";  // the answer is bounded by the caller's buffer
  EXPECT_EQ(VxeCommand(1, small, sizeof small), 9);
  EXPECT_EQ(std::string(small), id.substr(0, 9));

  ExpectInOrder(board_->LogLines(), {"sync AA", "00", "00", "'|'", "'}'", "'~' FFF00000 FFF01000", "'P' FFF00100 FFF00180"});
}

TEST_F(LinkOnBoard, ConnectFaultsGiveTheirCodes) {
  struct Case {
    std::vector<std::string> options;
    uint16_t code;
  } cases[] = {{{"--silent"}, 14}, {{"--board-kind", "08320000"}, 15}, {{"--bad-checksum"}, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    ASSERT_NO_FATAL_FAILURE(StartBoard(c.options));
    // Set only once the board is up, and taken back before the log is read. The silent board shows
    // the retries: ten sync bytes, one for each try.
    host::UseFakeClock();  // the connect's pauses and the ten tries pass at once
    VxeOpenParam param{};
    EXPECT_EQ(VxeOpen(&param), 0);
    EXPECT_EQ(param.errorCode, c.code);
    host::UseRealClock();
    if (c.code == 14) {
      EXPECT_EQ(Matching(LogAfter(0), "sync AA").size(), 10u);
    }
    // Closes the driver so that the next case opens afresh on the device of its own board.
    VxeCloseCommonDriver();
  }
}

TEST_F(LinkOnBoard, MissedAcknowledgementSilencesTheLinkUntilReconnect) {
  ASSERT_NO_FATAL_FAILURE(StartBoard({"--drop-ack", "3"}));
  ASSERT_EQ(Connect(), 1);  // the identification block took the first acknowledgement
  Read(0x100, 1);           // the second
  host::UseFakeClock();
  uint8_t byte = 0;
  VxeAddress at{1, 0, 0x200};
  uint32_t length = 1;
  EXPECT_EQ(VxeReadMemory(1, &at, &length, &byte), 20u);
  EXPECT_EQ(length, 0u);
  // The clock having reached 5000 ticks shows that the read waited for the missing acknowledgement
  // before it gave up with 20.
  EXPECT_GE(host::Tick(), 5000u);
  host::UseRealClock();

  // From this mark on, seven different calls must return 20 and add nothing to the log: after a
  // failure the link refuses them before sending a byte.
  size_t mark = board_->LogLines().size();
  length = 1;
  EXPECT_EQ(VxeReadMemory(1, &at, &length, &byte), 20u);
  EXPECT_EQ(VxeWriteMemory(1, &at, &length, &byte), 20u);
  EXPECT_EQ(VxeSetReg(1, kPc, 0x1000), 20u);
  EXPECT_EQ(VxeRun(1), 20u);
  EXPECT_EQ(VxeStep(1), 20u);
  EXPECT_EQ(VxeBreak(1), 20u);
  uint16_t state = 0;
  EXPECT_EQ(VxeInfo(1, &state), 20u);
  EXPECT_TRUE(LogAfter(mark).empty());

  // Initialising again is the way back. It clears the held error, and as only one acknowledgement
  // was to be dropped, the next read succeeds.
  EXPECT_EQ(VxeInit(1), 0u);
  EXPECT_EQ(Read(0x200, 1).size(), 1u);
  EXPECT_EQ(MonitorLink.VxoError, 0u);
}

TEST_F(LinkOnBoard, CommandSequencesOnTheWire) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  size_t mark = board_->LogLines().size();
  std::vector<uint8_t> block(600);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(Write(0x10000, block), 0u);
  auto lines = LogAfter(mark);
  // Writes are cut into blocks of 256 bytes with an exclusive end address: 600 bytes make 256 +
  // 256 + 88, and 88 is 0x58, hence the last end of 00010258.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "'Q' 00010000 00010100 => 00");
  EXPECT_EQ(lines[1], "'Q' 00010100 00010200 => 00");
  EXPECT_EQ(lines[2], "'Q' 00010200 00010258 => 00");
  EXPECT_EQ(Read(0x10000, 600, 4), block);

  ASSERT_EQ(Write(0x1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 0u);
  mark = board_->LogLines().size();
  // Ten bytes from 1001 split into a head of 3 (1001-1003), one aligned word (1004-1007) and a
  // tail of 3 (1008-100A). The first command fetches the 16-byte line for the two ends, the second
  // the word between them.
  EXPECT_EQ(Read(0x1001, 10, 4), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  lines = LogAfter(mark);
  ASSERT_EQ(lines.size(), 2u);  // the head and tail come from the cached line
  EXPECT_EQ(lines[0].rfind("'P' 00001000 00001010", 0), 0u);
  EXPECT_EQ(lines[1].rfind("'P' 00001004 00001008", 0), 0u);

  mark = board_->LogLines().size();
  ASSERT_EQ(Write(0x1003, {0x5A}, 1), 0u);
  lines = LogAfter(mark);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "'L' 00001003 5A => 00");
  EXPECT_EQ(Read(0x1002, 2, 2), (std::vector<uint8_t>{2, 0x5A}));  // the write dropped the stale line
}

TEST_F(LinkOnBoard, UnalignedUnitsRoundTrip) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  // The EE background makes a stray write visible: bytes next to the unaligned word at 2002-2005
  // and the halfword at 2009-200A must keep it.
  ASSERT_EQ(Write(0x2000, std::vector<uint8_t>(16, 0xEE)), 0u);
  ASSERT_EQ(Write(0x2002, {0x11, 0x22, 0x33, 0x44}, 4), 0u);  // one word across two
  ASSERT_EQ(Write(0x2009, {0x55, 0x66}, 2), 0u);              // one halfword across two
  EXPECT_EQ(Read(0x2000, 12, 1),
            (std::vector<uint8_t>{0xEE, 0xEE, 0x11, 0x22, 0x33, 0x44, 0xEE, 0xEE, 0xEE, 0x55, 0x66, 0xEE}));
  EXPECT_EQ(Read(0x2002, 4, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(Read(0x2009, 2, 2), (std::vector<uint8_t>{0x55, 0x66}));
}

TEST_F(LinkOnBoard, FillsCoverExactlyTheirRange) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  ASSERT_EQ(Write(0x7000, std::vector<uint8_t>(32, 0xEE)), 0u);
  size_t mark = board_->LogLines().size();
  const uint8_t word[] = {0x11, 0x22, 0x33, 0x44};
  // The pattern follows the address, not the start of the range: address 7001 takes pattern byte
  // 1, so the fill begins with 22, and 11 first appears at 7004. The ten bytes end at 700A, and
  // only 7004-7007 is a whole aligned word, so just one 'T' is sent, with the pattern as the
  // little-endian value 44332211.
  VxeAddress at{4, 0, 0x7001};
  EXPECT_EQ(VxeFillMemory(1, &at, 10, 4, word), 0u);
  const uint8_t half[] = {0x99, 0x88};
  // Starting on an odd address, the fill begins with the second byte, 88. The one aligned
  // halfword, 7012, goes out as 'S' with the value 8899.
  VxeAddress at2{2, 0, 0x7011};
  EXPECT_EQ(VxeFillMemory(1, &at2, 4, 2, half), 0u);
  std::vector<uint8_t> expected = {0xEE, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0xEE,
                                   0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x88, 0x99, 0x88, 0x99, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(Read(0x7000, 24, 4), expected);
  auto lines = LogAfter(mark);
  EXPECT_EQ(Matching(lines, "'T'").size(), 1u);
  EXPECT_EQ(Matching(lines, "'T' 00007004 00007008 44332211").size(), 1u);
  EXPECT_EQ(Matching(lines, "'S' 00007012 00007014 00008899").size(), 1u);
}

TEST_F(LinkOnBoard, RunWithTwoBreakpointsPatchesAndRestores) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  WriteCode(0x3000, {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000});
  VxeAddress first{0, 0, 0x3004}, second{0, 0, 0x3008};
  ASSERT_EQ(VxeSetBreakpoint(1, &first), 0u);
  ASSERT_EQ(VxeSetBreakpoint(1, &second), 0u);
  // A second breakpoint at the same address is refused with 17.
  EXPECT_EQ(VxeSetBreakpoint(1, &second), 17u);
  ASSERT_EQ(VxeSetReg(1, kPc, 0x3000), 0u);
  size_t mark = board_->LogLines().size();
  ASSERT_EQ(VxeRun(1), 0u);
  EXPECT_EQ(WaitForStop(), kLinkBreakpoint);
  EXPECT_EQ(Reg(kPc), 0x3004u);
  // The mark was taken after the breakpoints were set, so these lines show the break instructions
  // being written by the run itself, before 'g', and the original 0000 going back after the stop.
  ExpectInOrder(LogAfter(mark), {"'A' 00003004", "'D' 00003004 6C24", "'A' 00003008", "'D' 00003008 6C24", "'`'",
                                 "'a'", "'b'", "'g' pc=00003000", "stop FF", "'U'", "'w'", "'r'", "'q'",
                                 "'A' 00003004", "'D' 00003004 0000", "'A' 00003008", "'D' 00003008 0000"});
  // Six bytes from 3004 take in both patched halfwords, 3004 and 3008.
  EXPECT_EQ(Read(0x3004, 6, 2), std::vector<uint8_t>(6, 0));

  // Running on from a breakpoint steps off it first and stops at the next one.
  ASSERT_EQ(VxeRun(1), 0u);
  EXPECT_EQ(WaitForStop(), kLinkBreakpoint);
  EXPECT_EQ(Reg(kPc), 0x3008u);
}

TEST_F(LinkOnBoard, StepsStopWhereTheInstructionGoes) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  WriteCode(0x5000, {0x8408});          // BE +8
  WriteCode(0x5010, {0xAC00, 0x0100});  // JAL +0x100
  WriteCode(0x5020, {0x1805});          // JMP [r5]
  WriteCode(0x5030, {0x6800});          // HALT
  // Each case steps one instruction from pc and names where it must land. The odd r5 value 5201
  // must lead to 5200, since bit 0 of a jump target is dropped.
  struct Case {
    const char* what;
    uint32_t pc, psw, r5, expected;
  } cases[] = {{"branch taken", 0x5000, 1, 0, 0x5008},
               {"branch not taken", 0x5000, 0, 0, 0x5002},
               {"jump and link", 0x5010, 0, 0, 0x5110},
               {"jump through r5", 0x5020, 0, 0x5201, 0x5200},
               {"halt is stepped over", 0x5030, 0, 0, 0x5032}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(VxeSetReg(1, kPc, c.pc), 0u);
    ASSERT_EQ(VxeSetReg(1, kPsw, c.psw), 0u);
    ASSERT_EQ(VxeSetReg(1, 5, c.r5), 0u);
    ASSERT_EQ(VxeStep(1), 0u);
    EXPECT_EQ(Reg(kPc), c.expected);
    uint32_t status = 0;
    EXPECT_EQ(VxeGetBreakStatus(1, &status), 0u);
    EXPECT_EQ(status, kLinkStepDone);
  }
  // Register 31 still holds the link address from the JAL case: 5010 plus the instruction's 4
  // bytes.
  EXPECT_EQ(Reg(31), 0x5014u);
  EXPECT_EQ(Read(0x5008, 2, 2), (std::vector<uint8_t>{0, 0}));  // every step break is gone again
  EXPECT_EQ(Read(0x5110, 2, 2), (std::vector<uint8_t>{0, 0}));
}

TEST_F(LinkOnBoard, BreakRequestStopsARunningLoop) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  WriteCode(0x4000, {0x8A00});  // BR to itself
  ASSERT_EQ(VxeSetReg(1, kPc, 0x4000), 0u);
  ASSERT_EQ(VxeRun(1), 0u);
  uint16_t state = 0;
  EXPECT_EQ(VxeInfo(1, &state), 0u);
  // VxeInfo reports 8 while the target runs and 0 once it has stopped, as the end of this test
  // checks.
  EXPECT_EQ(state, 8);

  // Refused while the target runs, and never taken for success.
  uint8_t byte = 0x77;
  VxeAddress at{1, 0, 0x4000};
  uint32_t length = 1;
  EXPECT_NE(VxeReadMemory(1, &at, &length, &byte), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_NE(VxeSetBreakpoint(1, &at), 0u);
  char command[16] = "\r";
  EXPECT_EQ(VxeCommand(1, command, sizeof command), 0);
  EXPECT_EQ(command[0], '\0');

  EXPECT_EQ(VxeBreak(1), 0u);
  // The first request may return before the stop is seen, so it is repeated until the status shows
  // one, at most 100 times. The loop is a single instruction, so the PC can only be 4000.
  for (int i = 0; i < 100 && (MonitorLink.VxeStatus & 0xFF) != 0; ++i) VxeBreak(1);
  uint32_t status = 0;
  EXPECT_EQ(VxeGetBreakStatus(1, &status), 0u);
  EXPECT_EQ(status, kLinkForcedBreak);
  EXPECT_EQ(Reg(kPc), 0x4000u);
  EXPECT_EQ(VxeInfo(1, &state), 0u);
  EXPECT_EQ(state, 0);
}

TEST_F(LinkOnBoard, HardwareKindBreakAtPcStartsTheRunPastIt) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  // The closing branch to itself keeps the target running until VxeBreak ends the run.
  WriteCode(0x4100, {0x0000, 0x0000, 0x8A00});
  VxeAddress hw{kVxeHardwareBreakKind, 0, 0x4100};
  ASSERT_EQ(VxeSetBreakpoint(1, &hw), 0u);
  ASSERT_EQ(VxeSetReg(1, kPc, 0x4100), 0u);
  size_t mark = board_->LogLines().size();
  ASSERT_EQ(VxeRun(1), 0u);
  VxeBreak(1);
  WaitForStop();
  // This kind of breakpoint is written as 6C44, not 6C24. The run starts at 4102 because the
  // two-byte instruction at 4100 has already been passed.
  ExpectInOrder(LogAfter(mark), {"'D' 00004100 6C44", "'g' pc=00004102", "'D' 00004100 0000"});
}

TEST_F(LinkOnBoard, StepThatNeverStopsLeavesNoPatchBehindAfterReconnect) {
  ASSERT_NO_FATAL_FAILURE(StartBoard({"--hang"}));
  ASSERT_EQ(Connect(), 1);
  // The step plants its break at 6002, the next instruction. The value 4141 there is not zero, so
  // putting it back can be told from memory that was never written.
  WriteCode(0x6000, {0x0000, 0x4141});
  ASSERT_EQ(VxeSetReg(1, kPc, 0x6000), 0u);
  host::UseFakeClock();
  EXPECT_EQ(VxeStep(1), 19u);
  host::UseRealClock();
  size_t mark = board_->LogLines().size();
  EXPECT_EQ(VxeReset(1), 0u);
  // The failed step could not restore 6002, so the original halfword has to be written once
  // VxeReset has synchronised with the board again.
  ExpectInOrder(LogAfter(mark), {"sync AA", "'D' 00006002 4141"});
  EXPECT_EQ(Read(0x6002, 2, 2), (std::vector<uint8_t>{0x41, 0x41}));
}

TEST_F(LinkOnBoard, IoRangesAdvanceTheRequest) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  ASSERT_EQ(Connect(), 1);
  uint8_t out[6] = {1, 2, 3, 4, 5, 6};
  VxeAddress at{2, 0, 0x800};
  uint32_t length = 6;
  ASSERT_EQ(VxeOutIo(1, &at, &length, out), 0u);
  EXPECT_EQ(at.address, 0x806u);
  size_t mark = board_->LogLines().size();
  uint8_t in[6] = {};
  // VxeOutIo left the address just past the range, at 806, so it is set back before the same ports
  // are read.
  at.address = 0x800;
  ASSERT_EQ(VxeInIo(1, &at, &length, in), 0u);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 6), std::vector<uint8_t>(out, out + 6));
  ExpectInOrder(LogAfter(mark), {"'G' 00000800", "'G' 00000802", "'G' 00000804"});

  uint8_t wide[12] = {};  // an 8-byte unit is two words; a partial last unit stays in bounds
  VxeAddress at8{8, 0, 0x800};
  length = 6;
  ASSERT_EQ(VxeInIo(1, &at8, &length, wide), 0u);
  // The address advances by the whole 8-byte unit, to 808, although only the 6 requested bytes are
  // stored; wide[6] must stay 0.
  EXPECT_EQ(at8.address, 0x808u);
  EXPECT_EQ(wide[5], 6);
  EXPECT_EQ(wide[6], 0);
}

TEST_F(LinkOnBoard, TraceLogFramesCallsAndBytes) {
  ASSERT_NO_FATAL_FAILURE(StartBoard());
  // Switched on before the connect, so that the log also holds VxeOpen and the sync byte.
  MonitorLink.log.logSwitch = 1;
  ASSERT_EQ(Connect(), 1);
  Read(0x1000, 4, 4);
  VxeClose(1);
  std::string text = linktest::ReadFile("VxoMon.log");
  for (const char* fragment : {"#   PORT: COM1 - 115200\n", "BEGIN { VxeOpen() ComDev - 00000001", "SND(T-C) AA",
                            "RCV(T-R) AA", "} END   VxeOpen() vxoerr - 00000000",
                            "BEGIN { VxeReadMemory() address - 00001000", "SND(T-C) 50 \n", "SND(T-D) 00 10 00 00 10 10 00 00",
                            "} END   VxeReadMemory() vxoerr  - 00000000", "\n\n# End of Logging\n"}) {
    EXPECT_NE(text.find(fragment), std::string::npos) << fragment << "\n" << text;
  }

  // A command whose first byte is FC controls the trace log. It returns 0, and so does an unknown
  // keyword, which also leaves the buffer empty.
  char command[16] = "\xFCLOGOFF";
  EXPECT_EQ(VxeCommand(1, command, sizeof command), 0);
  ResetMonitorLinkState();
  linktest::UseDevice(board_->path());
  ASSERT_EQ(Connect(), 1);
  EXPECT_NE(linktest::ReadFile("VxoMon.log").find("\n# Don't Logging\n"), std::string::npos);

  std::strcpy(command, "\xFClogon");  // keywords in any case
  EXPECT_EQ(VxeCommand(1, command, sizeof command), 0);
  EXPECT_EQ(MonitorLink.log.logSwitch, 1);
  Read(0x1000, 1);
  std::strcpy(command, "\xFC" "logoff");
  VxeCommand(1, command, sizeof command);
  text = linktest::ReadFile("VxoMon.log");
  // Switching the log on while connected starts the file over, so the note left by the connect
  // without logging is gone; switching it off writes the end line.
  EXPECT_EQ(text.find("Don't Logging"), std::string::npos);
  EXPECT_NE(text.find("BEGIN { VxeReadMemory()"), std::string::npos);
  EXPECT_NE(text.find("# End of Logging"), std::string::npos);

  std::strcpy(command, "\xFCwhatever");
  EXPECT_EQ(VxeCommand(1, command, sizeof command), 0);
  EXPECT_EQ(command[0], '\0');
}

}  // namespace
