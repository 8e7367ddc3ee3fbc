// Exact exchanges of the wire layer against a scripted peer: block reads and writes (split at
// unit boundaries and at the top of the address space, cut off in the middle), fills (by
// access size, to the top of the space, busy for ever, silent) and the stop poll (a stop, a
// stray byte, nothing waiting).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/tick.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/monitor_wire.h"
#include "tests/target/wire_peer.h"

namespace {

using wirepeer::Script;

constexpr int kAck = 0x00;
constexpr int kBusy = 0x01;

// The answer and acknowledgement of a single read.
Script& ReadsByte(Script& s, uint32_t address, uint8_t value) {
  return s.ExpectCommand(kCmdRead8, {address}).Answer({value, kAck});
}

// Values wrap modulo 256, so a start of 0 and a count of 256 ends with 0xFF.
std::vector<uint8_t> Counting(uint8_t first, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

struct WireCase {
  const char* name;
  // A function rather than a finished script, so that each test builds its own copy.
  std::function<Script()> script;
  // The call under test; it may fill the buffer.
  std::function<uint32_t(std::vector<uint8_t>& buffer)> call;
  // 0 means success; another value is also expected in the link's stored error.
  uint32_t result;
  std::vector<uint8_t> buffer;  // what the call left in the buffer (when not empty)
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const WireCase& c, std::ostream* out) { *out << c.name; }

// The second operand of a block command is the address after the last byte: 0x1004 to 0x1008 moves
// four bytes. A block reaching 0xFFFFFFFF would need the end 0x100000000, which does not fit in 32
// bits, so the last unit has to travel by a single access.
std::vector<WireCase> BlockCases() {
  return {
      {"a block of unit 4 reads its odd head and tail singly, the middle in one 'P'",
       [] {
         // Ten bytes from 0x1001 split into three up to the word boundary 0x1004, one whole word,
         // and three from 0x1008 to 0x100A.
         Script s;
         ReadsByte(s, 0x1001, 0x11);
         ReadsByte(s, 0x1002, 0x12);
         ReadsByte(s, 0x1003, 0x13);
         s.ExpectCommand(kCmdBlockRead, {0x1004, 0x1008}).Answer({0x14, 0x15, 0x16, 0x17, kAck});
         ReadsByte(s, 0x1008, 0x18);
         ReadsByte(s, 0x1009, 0x19);
         return ReadsByte(s, 0x100A, 0x1A);
       },
       [](std::vector<uint8_t>& b) {
         b.resize(10);
         return VxoRcvBlock(0x1001, b.data(), 10, 4);
       },
       0, Counting(0x11, 10)},
      {"a block ending at the top leaves its last byte to the byte read",
       [] {
         // The exclusive end 0xFFFFFFFF covers 15 bytes, 0xA0 to 0xAE; the sixteenth, 0xAF, comes
         // from the byte read.
         Script s;
         s.ExpectCommand(kCmdBlockRead, {0xFFFFFFF0, 0xFFFFFFFF}).Answer(Counting(0xA0, 15)).Answer({kAck});
         return ReadsByte(s, 0xFFFFFFFF, 0xAF);
       },
       [](std::vector<uint8_t>& b) {
         b.resize(16);
         return VxoRcvBlock(0xFFFFFFF0, b.data(), 16, 1);
       },
       0, Counting(0xA0, 16)},
      {"a block of unit 4 ending at the top leaves its last word to the word read",
       [] {
         // With unit 4 the block stops a whole word early, after 12 bytes. The word 0xBFBEBDBC
         // arrives low byte first as BC BD BE BF and so continues the count.
         Script s;
         s.ExpectCommand(kCmdBlockRead, {0xFFFFFFF0, 0xFFFFFFFC}).Answer(Counting(0xB0, 12)).Answer({kAck});
         return s.ExpectCommand(kCmdRead32, {0xFFFFFFFC}).AnswerDword(0xBFBEBDBC).Answer({kAck});
       },
       [](std::vector<uint8_t>& b) {
         b.resize(16);
         return VxoRcvBlock(0xFFFFFFF0, b.data(), 16, 4);
       },
       0, Counting(0xB0, 16)},
      {"a block over the top goes on from address 0",
       [] {
         // Four bytes from 0xFFFFFFFE become one by block, one by byte read at the last address,
         // and two by a new block from address 0.
         Script s;
         s.ExpectCommand(kCmdBlockRead, {0xFFFFFFFE, 0xFFFFFFFF}).Answer({0xC0, kAck});
         ReadsByte(s, 0xFFFFFFFF, 0xC1);
         return s.ExpectCommand(kCmdBlockRead, {0, 2}).Answer({0xC2, 0xC3, kAck});
       },
       [](std::vector<uint8_t>& b) {
         b.resize(4);
         return VxoRcvBlock(0xFFFFFFFE, b.data(), 4, 1);
       },
       0, Counting(0xC0, 4)},
      {"a cached read at the top fills its line without a wrapped end",
       [] {
         // The call wants only four bytes at 0xFFFFFFFC, but the cache fetches the 16 bytes from
         // 0xFFFFFFF0, again with the last one read singly.
         Script s;
         s.ExpectCommand(kCmdBlockRead, {0xFFFFFFF0, 0xFFFFFFFF}).Answer(Counting(0xD0, 15)).Answer({kAck});
         return ReadsByte(s, 0xFFFFFFFF, 0xDF);
       },
       [](std::vector<uint8_t>& b) {
         MonitorLink.VxoReadCache.enabled = true;
         const uint32_t value = VxoReadMemoryUnit(0xFFFFFFFC, 4);
         // Taken apart low byte first, so the buffer shows the bytes in memory order, DC to DF.
         b = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
              static_cast<uint8_t>(value >> 24)};
         return MonitorLink.VxoError;
       },
       0, {0xDC, 0xDD, 0xDE, 0xDF}},
      {"a reply cut in the middle of a block read fails with the receive time-out",
       [] {
         // Only 8 of the 16 bytes are scripted and no acknowledgement follows, so the ninth read
         // times out.
         Script s;
         return s.ExpectCommand(kCmdBlockRead, {0x3000, 0x3010}).Answer(Counting(0xE0, 8));
       },
       [](std::vector<uint8_t>& b) {
         b.assign(16, 0);
         const uint32_t first = VxoRcvBlock(0x3000, b.data(), 16, 1);
         // The link stays silent afterwards: nothing more is sent.
         const uint32_t second = VxoRcvBlock(0x4000, b.data(), 16, 1);
         // Both calls have to report the same error; 0xBAD differs from the expected 2 and makes
         // the case fail otherwise. A byte sent by the second call would show up as a mismatch,
         // since the script is used up by then.
         return first == second ? first : 0xBAD;
       },
       2, {}},
      {"a block write ending at the top sends its last byte with the byte write",
       [] {
         // The block carries 255 bytes, 0x00 to 0xFE, with one acknowledgement after the last of
         // them; 0xFF follows in a byte write that has its own.
         Script s;
         s.ExpectCommand(kCmdBlockWrite, {0xFFFFFF00, 0xFFFFFFFF});
         for (int i = 0; i < 255; ++i) s.Expect({i});
         s.Answer({kAck});
         return s.ExpectCommand(kCmdWrite8, {0xFFFFFFFF}).Expect({0xFF}).Answer({kAck});
       },
       [](std::vector<uint8_t>& b) {
         b = Counting(0, 256);
         return VxoSndBlock(0xFFFFFF00, b.data(), 256, 1);
       },
       0, {}},
  };
}

// Fills use the same exclusive end as blocks. The value goes out as a full 32-bit operand even for
// byte and halfword fills, whereas a byte write sends its value as one byte.
std::vector<WireCase> FillCases() {
  return {
      {"a byte fill works until the closing acknowledgement",
       [] {
         Script s;
         return s.ExpectCommand(kCmdFill8, {0x2000, 0x2020, 0x5A}).Answer({kBusy, kBusy, kAck});
       },
       [](std::vector<uint8_t>&) { return VxoFillMemory(0x2000, 0x5A, 0x20, 1); }, 0, {}},
      {"a halfword fill writes its odd ends as bytes and its middle with 'S'",
       [] {
         // The eight bytes split into 1 + 6 + 1. The pattern stays aligned to even addresses with
         // its low byte first, so the odd address 0x2001 gets the high byte 0x12 and the even
         // address 0x2008 the low byte 0x34.
         Script s;
         s.ExpectCommand(kCmdWrite8, {0x2001}).Expect({0x12}).Answer({kAck});
         s.ExpectCommand(kCmdFill16, {0x2002, 0x2008, 0x1234}).Answer({kAck});
         return s.ExpectCommand(kCmdWrite8, {0x2008}).Expect({0x34}).Answer({kAck});
       },
       [](std::vector<uint8_t>&) { return VxoFillMemory(0x2001, 0x1234, 8, 2); }, 0, {}},
      {"a word fill to the top leaves its last word to the word write",
       [] {
         // Three words go by the fill, up to 0xFFFFFFFC, and the fourth by a word write.
         Script s;
         s.ExpectCommand(kCmdFill32, {0xFFFFFFF0, 0xFFFFFFFC, 0xCAFEF00D}).Answer({kAck});
         return s.ExpectCommand(kCmdWrite32, {0xFFFFFFFC, 0xCAFEF00D}).Answer({kAck});
       },
       [](std::vector<uint8_t>&) { return VxoFillMemory(0xFFFFFFF0, 0xCAFEF00D, 16, 4); }, 0, {}},
      {"a fill that answers busy for ever fails with the sequence error",
       [] {
         Script s;
         return s.ExpectCommand(kCmdFill8, {0x2000, 0x2100, 0}).AnswerForever(kBusy);
       },
       [](std::vector<uint8_t>&) { return VxoFillMemory(0x2000, 0, 0x100, 1); }, kErrSequence, {}},
      {"a fill that answers nothing fails with the sequence error",
       [] {
         // Silence during a fill gives the sequence error, unlike the cut block read above, which
         // reports the receive time-out.
         Script s;
         return s.ExpectCommand(kCmdFill8, {0x2000, 0x2100, 0});
       },
       [](std::vector<uint8_t>&) { return VxoFillMemory(0x2000, 0, 0x100, 1); }, kErrSequence, {}},
  };
}

// Used both for the breakpoint slot and for the program counter the peer returns, so that the stop
// falls on a known breakpoint.
constexpr uint32_t kStopPc = 0x4000;

// The monitor's part after a stop byte: both replies, then the system and general registers.
Script& StopReplies(Script& s) {
  s.ExpectCommand(kCmdStopReply1).Answer({kAck}).ExpectCommand(kCmdStopReply2).Answer({kAck});
  s.ExpectCommand(kCmdReadSystemRegs);
  // Eleven zero words stand for the system registers. Each general register then holds its own
  // number, and the program counter follows the 32nd one before the single closing
  // acknowledgement.
  for (int i = 0; i < 11; ++i) s.AnswerDword(0);
  s.Answer({kAck}).ExpectCommand(kCmdReadGeneralRegs);
  for (int i = 0; i < 32; ++i) s.AnswerDword(static_cast<uint32_t>(i));
  return s.AnswerDword(kStopPc).Answer({kAck});
}

std::vector<WireCase> StopPollCases() {
  auto poll = [](std::vector<uint8_t>& b) {
    // The poll starts from a running link with one user breakpoint set; SetUp leaves the link
    // idle, so this has to be done for each case.
    MonitorLink.VxeStatus = kLinkRunning;
    MonitorLink.VxoBreakTable[0] = BreakSlot{kSlotUser, kStopPc};
    uint32_t status = 0;
    const uint32_t result = VxoPollStop(&status);
    // Only bits 8 to 23 of the status are compared: 0x40 in the first byte is bit 14 of the
    // status, and {0, 0} means none of these bits is set.
    b = {static_cast<uint8_t>(status >> 8), static_cast<uint8_t>(status >> 16)};
    return result;
  };
  return {
      {"a stop at a breakpoint is answered and read back",
       [] {
         // The stop byte comes before any expected send, so it is already waiting when the poll
         // looks.
         Script s;
         s.Answer({kStopBreakpoint});
         return StopReplies(s);
       },
       poll, 0, {0x40, 0x00}},
      {"a stray byte during a run fails the link with the sequence error",
       [] {
         Script s;
         return s.Answer({0x42});
       },
       poll, kErrSequence, {0x00, 0x00}},
      {"with nothing waiting the poll sends nothing and the target still runs",
       [] { return Script{}; }, poll, 0, {0x00, 0x00}},
  };
}

class WirePeer : public ::testing::TestWithParam<WireCase> {
 protected:
  // The link is reset before its fields are set, as the reset would otherwise act on them. It is
  // marked open by hand because no test here goes through opening the channel.
  void SetUp() override {
    host::UseFakeClock();
    ResetMonitorLinkState();
    MonitorLink.open = true;
    MonitorLink.VxeStatus = kLinkIdle;
  }
  // Link state and clock are global, so both are put back for tests that run later in the same
  // process.
  void TearDown() override {
    ResetMonitorLinkState();
    host::UseRealClock();
  }
};

TEST_P(WirePeer, ExchangesExactlyTheScript) {
  const WireCase& c = GetParam();
  wirepeer::Install(c.script());
  std::vector<uint8_t> buffer;
  EXPECT_EQ(c.call(buffer), c.result) << c.name;
  // The two checks complete each other: Mismatch() reports a wrong or surplus byte, Finished() a
  // script the call left before its end.
  EXPECT_EQ(wirepeer::Mismatch(), "") << c.name;
  EXPECT_TRUE(wirepeer::Finished()) << c.name;
  // An empty expectation means the buffer is not compared, not that it has to be empty.
  if (!c.buffer.empty()) {
    EXPECT_EQ(buffer, c.buffer) << c.name;
  }
  if (c.result != 0) {
    EXPECT_EQ(MonitorLink.VxoError, c.result) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, WirePeer, ::testing::ValuesIn(BlockCases()));
INSTANTIATE_TEST_SUITE_P(Fills, WirePeer, ::testing::ValuesIn(FillCases()));
INSTANTIATE_TEST_SUITE_P(StopPoll, WirePeer, ::testing::ValuesIn(StopPollCases()));

// A fill kept busy for ever ends within the time a fill may take, busy bytes or not.
TEST_F(WirePeer, ABusyFillEndsInBoundedTime) {
  // Runs without a parameter, so GetParam() must not be called here.
  Script s;
  wirepeer::Install(s.ExpectCommand(kCmdFill8, {0x2000, 0x2100, 0}).AnswerForever(kBusy));
  EXPECT_EQ(VxoFillMemory(0x2000, 0, 0x100, 1), kErrSequence);
  // The ticks are absolute rather than measured from the call, so the upper bound leaves no room
  // for a fake clock that starts far from zero. Each busy byte adds one millisecond, which is what
  // brings the deadline nearer.
  EXPECT_GE(host::Tick(), kFillAckTimeoutMs);
  EXPECT_LT(host::Tick(), 2 * kFillAckTimeoutMs);
}

}  // namespace
