// The monitor driven in-process through the board's byte stream.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "board/board.h"
#include "host/tick.h"
#include "tests/board/monitor_client.h"
#include "tests/board/v830_asm.h"

namespace {

using montest::Client;

// Joins the client to a board in the same thread. Nothing runs in the background: Read pumps the
// board itself while it waits, so even a read that is expected to time out gives the target time
// to run.
class InProcess : public montest::Transport {
 public:
  explicit InProcess(board::Board& b) : b_(b) {}
  void Write(const std::vector<uint8_t>& bytes) override { b_.Receive(bytes.data(), bytes.size()); }
  bool Read(uint8_t* out, size_t n, int timeout_ms) override {
    // This deadline follows the real steady clock, so reads still time out in tests that switch
    // the host clock to a fake one.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t got = 0;
    while (got < n) {
      // Output already queued is taken before the board is pumped again. Bytes collected before a
      // timeout are consumed and do not come back on the next read.
      got += b_.Transmit(out + got, n - got);
      if (got == n) break;
      if (std::chrono::steady_clock::now() > end) return false;
      b_.Pump(20000);
    }
    return true;
  }

 private:
  board::Board& b_;
};

constexpr uint32_t kCode = 0xFE000000;

class BoardMonitorTest : public ::testing::Test {
 protected:
  // Options come in through the constructor so that a derived fixture can change them before the
  // board is built.
  explicit BoardMonitorTest(board::BoardOptions options = {})
      : board_(options), link_(board_), client_(link_, 1000) {}

  void Load(const v830asm::Program& p, uint32_t at = kCode) {
    const auto bytes = p.bytes();
    ASSERT_TRUE(board_.LoadImage(at, bytes.data(), bytes.size()));
  }
  // The debugger's way to start a run: registers, system registers, 'b', 'g'.
  void StartAt(uint32_t pc, uint32_t psw = 0) {
    // Indexes 0 to 31 are the general registers and index 32 is the PC.
    std::vector<uint32_t> regs(33, 0);
    regs[3] = 0xFE0F7FF0;
    regs[32] = pc;
    // A failed ASSERT leaves only this helper; the calling test carries on and fails at its own
    // later checks.
    ASSERT_TRUE(client_.WriteRegisters(0x60, regs));
    ASSERT_TRUE(client_.WriteRegisters('a', {0, 0, 0, 0, psw, 0, 0}));
    ASSERT_TRUE(client_.Go());
  }

  // Members are constructed in this order, and it matters: link_ refers to board_, and client_
  // refers to link_.
  board::Board board_;
  InProcess link_;
  Client client_;
};

TEST_F(BoardMonitorTest, SyncBoardQueryAndRomIdentification) {
  ASSERT_TRUE(client_.Sync());
  client_.Raw({'|'});
  EXPECT_EQ(client_.Value(4), 0x08310000u);
  // No ack follows the two words of this reply, so the next command can be sent at once.
  const auto id_address = client_.Value(4);
  ASSERT_TRUE(id_address);

  const auto id = client_.BlockRead(*id_address, *id_address + 128);
  ASSERT_TRUE(id);
  const char* s1 = reinterpret_cast<const char*>(id->data());
  const char* s2 = s1 + std::strlen(s1) + 1;
  const char* s3 = s2 + std::strlen(s2) + 1;
  EXPECT_GT(std::strlen(s1), 0u);
  EXPECT_GT(std::strlen(s2), 0u);
  EXPECT_LT(s3 + std::strlen(s3), s1 + 128) << "three terminated strings in the block";

  client_.Raw({'}'});
  // The declarators are evaluated from left to right, so the three names take the words in the
  // order they arrive.
  const auto start = client_.Value(4), end = client_.Value(4), expected = client_.Value(4);
  ASSERT_TRUE(start && end && expected);
  EXPECT_LE(*start, *id_address);
  EXPECT_GE(*end, *id_address + 128) << "the checksum covers the identification block";
  client_.Command('~', {*start, *end});
  EXPECT_EQ(client_.Value(4), expected);
}

TEST_F(BoardMonitorTest, MemoryWritesAndReadsOfEachSize) {
  ASSERT_TRUE(client_.WriteMem(4, 0x100, 0x11223344));
  ASSERT_TRUE(client_.WriteMem(2, 0x104, 0xBEEF));
  ASSERT_TRUE(client_.WriteMem(1, 0x107, 0x5A));   // the single-byte write 'L'
  EXPECT_EQ(client_.ReadMem(4, 0x100), 0x11223344u);
  EXPECT_EQ(client_.ReadMem(2, 0x104), 0xBEEFu);
  EXPECT_EQ(client_.ReadMem(1, 0x107), 0x5Au);
  // The byte just below the single-byte write is still 0, so 'L' did not touch its neighbour.
  EXPECT_EQ(client_.ReadMem(1, 0x106), 0x00u);
  // The upper half of the little-endian word 0x11223344 lies at 0x102.
  EXPECT_EQ(client_.ReadMem(2, 0x102), 0x1122u);
  EXPECT_EQ(client_.ReadMem(4, 0x80000000), 0xFFFFFFFFu) << "unmapped";
  // The write is acknowledged although ROM does not take it; a nonzero word read back shows that
  // the 0 was not stored.
  ASSERT_TRUE(client_.WriteMem(4, 0xFFF00100, 0));
  EXPECT_NE(client_.ReadMem(4, 0xFFF00100), 0u) << "ROM is not writable";
}

TEST_F(BoardMonitorTest, BlockWriteAndReadOfAnyLength) {
  // The pattern repeats only after 256 bytes and the block starts at an odd address, so a shift by
  // a few bytes or a wrong alignment would show up.
  std::vector<uint8_t> data(600);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(client_.BlockWrite(0xFE000123, data));
  EXPECT_EQ(client_.BlockRead(0xFE000123, 0xFE000123 + 600), data);
  EXPECT_EQ(client_.BlockRead(0x10, 0x10), std::vector<uint8_t>{}) << "empty range: only the ack";

  // Across the end of RAM: the unmapped part reads 0xFF and its writes are lost.
  ASSERT_TRUE(client_.BlockWrite(0x3FFFFE, {1, 2, 3, 4}));
  // RAM ends at 0x400000, so only the first two of the four bytes are kept. The write is
  // acknowledged all the same.
  EXPECT_EQ(client_.BlockRead(0x3FFFFE, 0x400002), (std::vector<uint8_t>{1, 2, 0xFF, 0xFF}));
}

TEST_F(BoardMonitorTest, FillsOfEachSizeEndWithZeroAck) {
  struct FillCase {
    uint8_t command;
    uint32_t start, end, value;
    std::vector<uint8_t> expect;   // bytes from start - 1 to end + 1
  };
  // The first two values are wider than their unit and must be cut: 0x1A5 fills with A5, and
  // 0x1BEEF with EF BE. The zero at each side of the expected bytes shows that the fill starts at
  // start and stops before end.
  const FillCase cases[] = {
      {'R', 0x201, 0x204, 0x1A5, {0, 0xA5, 0xA5, 0xA5, 0}},
      {'S', 0x302, 0x306, 0x1BEEF, {0, 0xEF, 0xBE, 0xEF, 0xBE, 0}},
      {'T', 0x404, 0x40C, 0x11223344, {0, 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11, 0}},
  };
  for (const FillCase& c : cases) {
    const auto acks = client_.Fill(c.command, c.start, c.end, c.value);
    ASSERT_TRUE(acks) << c.command;
    EXPECT_EQ(acks->back(), 0) << c.command;
    EXPECT_EQ(client_.BlockRead(c.start - 1, c.end + 1), c.expect) << c.command;
  }
  // A fill of a whole megabyte: busy bytes first, then the 0.
  const auto acks = client_.Fill('T', 0xFE000000, 0xFE100000, 0xDEADBEEF);
  ASSERT_TRUE(acks);
  EXPECT_GT(acks->size(), 1u);
  // This is the last word of the range, 4 bytes below the exclusive end.
  EXPECT_EQ(client_.ReadMem(4, 0xFE0FFFFC), 0xDEADBEEFu);
}

TEST_F(BoardMonitorTest, IoSpaceKeepsWhatIsWritten) {
  client_.Command('K', {0x8000, 0xCAFEBABE});
  ASSERT_TRUE(client_.Ack());
  client_.Command('I', {0x9001}, 1, 0x42);
  ASSERT_TRUE(client_.Ack());
  client_.Command('J', {0x9002}, 2, 0x1234);
  ASSERT_TRUE(client_.Ack());
  // Reads from the I/O space send the value and then an ack, while the writes above send the ack
  // alone.
  client_.Command('H', {0x8000});
  EXPECT_EQ(client_.Value(4), 0xCAFEBABEu);
  ASSERT_TRUE(client_.Ack());
  client_.Command('F', {0x9001});
  EXPECT_EQ(client_.Value(1), 0x42u);
  ASSERT_TRUE(client_.Ack());
  client_.Command('G', {0x9002});
  EXPECT_EQ(client_.Value(2), 0x1234u);
  ASSERT_TRUE(client_.Ack());
  ASSERT_FALSE(board_.io().log().empty());
  EXPECT_EQ(board_.io().log().front().address, 0x8000u);
}

TEST_F(BoardMonitorTest, RegisterExchange) {
  std::vector<uint32_t> regs(33);
  for (unsigned i = 0; i < 33; ++i) regs[i] = 0x1000 + i;
  regs[32] = 0xFE000011;   // PC loses bit 0
  ASSERT_TRUE(client_.WriteRegisters(0x60, regs));
  const auto back = client_.Registers('q', 33);
  ASSERT_TRUE(back);
  // Register 0 was sent as 0x1000 but reads back as 0.
  EXPECT_EQ((*back)[0], 0u);
  EXPECT_EQ((*back)[31], 0x101Fu);
  EXPECT_EQ((*back)[32], 0xFE000010u);

  // EIPC, EIPSW, FEPC, FEPSW, PSW, TKCW, HCCW
  ASSERT_TRUE(client_.WriteRegisters('a', {0x123, 0xFFFFFFFF, 0x456, 0x3, 0x1F, 0, 1}));
  const auto sys = client_.Registers('r', 11);
  ASSERT_TRUE(sys);
  // EIPC, EIPSW, FEPC, FEPSW, ECR, PSW, PIR, TKCW, DPC, DPSW, HCCW
  EXPECT_EQ((*sys)[0], 0x122u);
  EXPECT_EQ((*sys)[1], board::psw::kMask);
  EXPECT_EQ((*sys)[2], 0x456u);
  EXPECT_EQ((*sys)[3], 0x3u);
  EXPECT_EQ((*sys)[5], 0x1Fu);
  EXPECT_EQ((*sys)[7], 0xE0u) << "TKCW is fixed";
  EXPECT_EQ((*sys)[10], 1u);
}

// loop: add 1,r10 / add 1,r11 / br loop
v830asm::Program CountingLoop() {
  v830asm::Program p(kCode);
  // Each add takes 2 bytes, so the branch sits at kCode + 4 and its offset of -4, counted from the
  // branch itself, leads back to kCode.
  p.addi5(1, 10).addi5(1, 11).b(v830asm::kT, -4);
  return p;
}

TEST_F(BoardMonitorTest, RunStopsAtBreakPatchWithPcThere) {
  Load(CountingLoop());
  // The patch replaces the second add. The target stops before executing it, which leaves r10 at 1
  // and r11 at 0.
  ASSERT_TRUE(client_.WriteMem(2, kCode + 2, 0x6C24));
  StartAt(kCode);
  EXPECT_EQ(client_.Stop(2000), 0xFF);
  const auto regs = client_.Registers('q', 33);
  ASSERT_TRUE(regs);
  EXPECT_EQ((*regs)[32], kCode + 2);
  EXPECT_EQ((*regs)[10], 1u);
  EXPECT_EQ((*regs)[11], 0u);
  EXPECT_EQ((*regs)[3], 0xFE0F7FF0u);

  // Put the instruction back and run again from the registers just read: round the loop
  // once more to the patch.
  const auto add_r11 = v830asm::Program().addi5(1, 11).bytes();
  // The two bytes are joined low byte first, since WriteMem takes the halfword as a value.
  ASSERT_TRUE(client_.WriteMem(2, kCode + 2, add_r11[0] | add_r11[1] << 8));
  // The second patch goes on the first add. Starting at kCode + 2, the restored add raises r11 to
  // 1 and the branch then reaches the patch, before r10 can change again.
  ASSERT_TRUE(client_.WriteMem(2, kCode, 0x6C34));
  ASSERT_TRUE(client_.WriteRegisters(0x60, *regs));
  ASSERT_TRUE(client_.Go());
  EXPECT_EQ(client_.Stop(2000), 0xFF);
  const auto again = client_.Registers('q', 33);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[32], kCode);
  EXPECT_EQ((*again)[11], 1u);
}

TEST_F(BoardMonitorTest, BreakByteStopsARunningLoop) {
  Load(CountingLoop());
  StartAt(kCode);
  for (int i = 0; i < 5; ++i) board_.Pump(10000);
  EXPECT_TRUE(board_.Running());
  // This wait also pumps the board, so the loop keeps counting during it.
  EXPECT_FALSE(client_.Byte(50)) << "no stop byte while the loop runs";
  // The break byte is echoed as the stop byte, which tells this stop from the 0xFF of a patch.
  client_.Raw({0xFE});
  EXPECT_EQ(client_.Stop(1000), 0xFE);
  const auto regs = client_.Registers('q', 33);
  ASSERT_TRUE(regs);
  EXPECT_GT((*regs)[10], 1000u);
}

TEST_F(BoardMonitorTest, ExceptionStopReportsTheProcessorState) {
  v830asm::Program p(kCode);
  // The two moves take 2 bytes each and put the divisor 0 in r1, so the DIV at kCode + 4 raises
  // the exception.
  p.movi(5, 2).movi(0, 1).div(1, 2);
  Load(p);
  StartAt(kCode);
  EXPECT_EQ(client_.Stop(2000), 0xFD);
  const auto sys = client_.Registers('r', 11);
  ASSERT_TRUE(sys);
  EXPECT_EQ((*sys)[4] & 0xFFFF, 0xFF80u) << "ECR";
  EXPECT_EQ((*sys)[0], kCode + 4) << "EIPC: the DIV";
  EXPECT_EQ((*sys)[1], 0u) << "EIPSW: the PSW before";

  // The same with NP set is the unknown stop.
  StartAt(kCode, board::psw::kNp);
  // The program is still in memory, so the same division runs again, now with NP set in the
  // starting PSW.
  EXPECT_EQ(client_.Stop(2000), 0xFC);
}

TEST_F(BoardMonitorTest, HaltWaitsUntilTheBreakByte) {
  Load(v830asm::Program(kCode).halt());
  StartAt(kCode);
  // HALT sends no stop byte of its own; the run stays open until the host breaks it.
  EXPECT_FALSE(client_.Byte(50));
  client_.Raw({0xFE});
  EXPECT_EQ(client_.Stop(1000), 0xFE);
}

TEST_F(BoardMonitorTest, UnknownBytesAreDroppedAndBadProgramsRaiseExceptions) {
  // The 0xFE here arrives while no program runs and must not bring a stop byte.
  client_.Raw({'Z', 0x01, 0xFE, 0x00, '{'});
  EXPECT_FALSE(client_.Byte(20));
  ASSERT_TRUE(client_.Sync());
  // A jump into unwritten RAM whose contents are an unknown floating-point sub-op.
  ASSERT_TRUE(client_.WriteMem(4, 0x2000, 0xFC00F800));
  v830asm::Program p(kCode);
  p.li(0x2000, 5).jmp(5);
  Load(p);
  StartAt(kCode);
  EXPECT_EQ(client_.Stop(2000), 0xFD);
  const auto sys = client_.Registers('r', 11);
  ASSERT_TRUE(sys);
  EXPECT_EQ((*sys)[4] & 0xFFFF, 0xFF90u);
}

TEST_F(BoardMonitorTest, CommandCutOffBySilenceIsAbandoned) {
  // The fake clock is shared by the whole process, so the test has to switch back to the real one
  // at its end.
  host::UseFakeClock(1000);
  client_.Command('B', {});   // the command byte only...
  client_.Raw({0x00, 0x10});  // ...and half the address
  // Exactly one timeout passes, and the Pump lets the board act on it. Otherwise 0xAA would be
  // taken as the third address byte.
  host::AdvanceFakeClock(board_.options().inter_byte_timeout_ms);
  board_.Pump();
  client_.Raw({0xAA});
  EXPECT_EQ(client_.Byte(200), 0xAA) << "the next 0xAA resynchronises";

  // Bytes that keep coming in time complete the command.
  client_.Command('B', {});
  // The four gaps add up to about twice the timeout, yet the command completes, because the limit
  // applies to each gap and not to the whole command. The bytes form the address 0x100, which is
  // still 0 on a new board.
  for (uint8_t b : {0x00, 0x01, 0x00, 0x00}) {
    host::AdvanceFakeClock(board_.options().inter_byte_timeout_ms / 2);
    board_.Pump();
    client_.Raw({b});
  }
  EXPECT_EQ(client_.Value(4), 0u);
  EXPECT_TRUE(client_.Ack());
  host::UseRealClock();
}

TEST_F(BoardMonitorTest, HugeBlockReadIsProducedLazilyAndCanBeAbandoned) {
  // Sent as a bare command because BlockRead would first allocate a buffer for nearly 4 GiB.
  client_.Command('P', {0, 0xFFFFFFFF});
  uint8_t first[4096];
  ASSERT_TRUE(link_.Read(first, sizeof first, 1000));
  client_.Raw({'{'});
  uint8_t rest[8192];
  // Output already queued has to be drained first, since Sync takes the next byte it reads as the
  // echo.
  while (board_.Transmit(rest, sizeof rest) != 0) {
  }
  ASSERT_TRUE(client_.Sync());
  EXPECT_EQ(client_.ReadMem(4, 0), 0u);
}

TEST_F(BoardMonitorTest, RandomBytesNeverStopTheService) {
  // A fixed seed makes the junk the same on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  host::UseFakeClock(0);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> junk(1 + rng() % 64);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    board_.Receive(junk.data(), junk.size());
    board_.Pump(1000);
    uint8_t out[4096];
    // The round limit keeps an extremely long reply, such as a block read started by the junk,
    // from holding the test here.
    for (int i = 0; i < 64 && board_.Transmit(out, sizeof out) != 0; ++i) {
    }
    // Steps of 1 to 400 ms vary the silence between bursts, so half-sent commands meet gaps of
    // different lengths.
    host::AdvanceFakeClock(1 + rng() % 400);
  }
  host::AdvanceFakeClock(1000);
  board_.Pump(1000);
  // Whatever state the junk left (a run, a half command, a long reply), a sync gets through.
  uint8_t out[4096];
  for (int i = 0; i < 64 && board_.Transmit(out, sizeof out) != 0; ++i) {
  }
  bool synced = false;
  // A first 0xAA may be swallowed as an operand of an unfinished command. Other bytes are skipped
  // as leftovers, and after 200 ms without a byte the fake clock moves on by a second before the
  // next try.
  for (int i = 0; i < 3 && !synced; ++i) {
    client_.Raw({0xAA});
    while (auto b = client_.Byte(200)) {
      if (*b == 0xAA) {
        synced = true;
        break;
      }
    }
    host::AdvanceFakeClock(1000);
    board_.Pump(1000);
  }
  EXPECT_TRUE(synced);
  host::UseRealClock();
}

// ---- fault switches ----

board::BoardOptions With(void (*set)(board::BoardOptions&)) {
  // Takes a plain function pointer, so the lambdas passed in cannot capture. It returns finished
  // options that can go straight into the base constructor.
  board::BoardOptions o;
  set(o);
  return o;
}

class BoardSilent : public BoardMonitorTest {
 protected:
  BoardSilent() : BoardMonitorTest(With([](board::BoardOptions& o) { o.silent = true; })) {}
};
TEST_F(BoardSilent, AnswersNothing) {
  // Neither the sync nor the board query may bring a byte.
  client_.Raw({0xAA, '|'});
  EXPECT_FALSE(client_.Byte(100));
}

class BoardOtherKind : public BoardMonitorTest {
 protected:
  BoardOtherKind() : BoardMonitorTest(With([](board::BoardOptions& o) { o.board_kind = 0x08300000; })) {}
};
TEST_F(BoardOtherKind, ReportsTheKindAsked) {
  client_.Raw({'|'});
  EXPECT_EQ(client_.Value(4), 0x08300000u);
}

class BoardBadChecksum : public BoardMonitorTest {
 protected:
  BoardBadChecksum() : BoardMonitorTest(With([](board::BoardOptions& o) { o.bad_checksum = true; })) {}
};
TEST_F(BoardBadChecksum, AnnouncesASumThatDoesNotMatch) {
  client_.Raw({'}'});
  const auto start = client_.Value(4), end = client_.Value(4), expected = client_.Value(4);
  ASSERT_TRUE(start && end && expected);
  client_.Command('~', {*start, *end});
  // Checked on its own, because an empty optional would count as unequal to the announced sum and
  // hide a missing reply.
  const auto computed = client_.Value(4);
  ASSERT_TRUE(computed);
  EXPECT_NE(*computed, *expected);
}

class BoardDropAck : public BoardMonitorTest {
 protected:
  BoardDropAck() : BoardMonitorTest(With([](board::BoardOptions& o) { o.drop_ack = 2; })) {}
};
TEST_F(BoardDropAck, DropsTheNthAcknowledgement) {
  EXPECT_TRUE(client_.WriteMem(4, 0x100, 1));
  // Sent without WriteMem so that the missing ack can be awaited for 100 ms only. The first write
  // used acknowledgement 1, this one loses number 2, and the writes and reads after it are
  // acknowledged again.
  client_.Command('E', {0x104, 2});
  EXPECT_FALSE(client_.Byte(100)) << "second ack dropped";
  EXPECT_TRUE(client_.WriteMem(4, 0x108, 3));
  EXPECT_EQ(client_.ReadMem(4, 0x104), 2u) << "the write itself happened";
}

class BoardStallFill : public BoardMonitorTest {
 protected:
  BoardStallFill() : BoardMonitorTest(With([](board::BoardOptions& o) { o.stall_fill = true; })) {}
};
TEST_F(BoardStallFill, FillsSendNoAcknowledgement) {
  client_.Command('R', {0x100, 0x110, 0x55});
  EXPECT_FALSE(client_.Byte(100));
  // 0x10F is the last byte before the exclusive end, so the fill ran over its full range.
  EXPECT_EQ(client_.ReadMem(1, 0x10F), 0x55u) << "the fill was done; later commands answer";
}

class BoardHang : public BoardMonitorTest {
 protected:
  BoardHang() : BoardMonitorTest(With([](board::BoardOptions& o) { o.hang = true; })) {}
};
TEST_F(BoardHang, StopsAnsweringWhileTheTargetRuns) {
  Load(CountingLoop());
  ASSERT_TRUE(client_.WriteMem(2, kCode + 2, 0x6C24));
  // Starting the run still needs the acks for the registers and for 'b', so the board must go
  // quiet only after 'g'.
  StartAt(kCode);
  EXPECT_FALSE(client_.Byte(100)) << "no stop byte at the patch";
  client_.Raw({0xFE});
  EXPECT_FALSE(client_.Byte(100)) << "the break byte is ignored";
  client_.Raw({'q'});
  EXPECT_FALSE(client_.Byte(100));
  ASSERT_TRUE(client_.Sync()) << "a sync still recovers the board";
  // The patch is still in place, so the recovery did not clear the target's memory.
  EXPECT_EQ(client_.ReadMem(2, kCode + 2), 0x6C24u);
}

}  // namespace
