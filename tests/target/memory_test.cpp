// Target memory access against the board: the memory map, the read cache and the pauses
// while the target runs, verified writes, block copies and I/O space.
#include <cstring>

#include "engine/host_services.h"
#include "host/messages.h"
#include "tests/target/client_fixture.h"

using namespace target;

namespace {

// Run control as the memory layer sees it: a target marked as running (the board itself
// stays stopped, so the accesses still reach it) and counted pauses.
struct FakeRun {
  bool running = false;
  int pauses = 0, resumes = 0;
};
FakeRun fakeRun;

class Memory : public clienttest::OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    fakeRun = FakeRun{};
    MemoryHooks.TargetRunning = [] { return fakeRun.running; };
    MemoryHooks.PauseTarget = [] { ++fakeRun.pauses; };
    MemoryHooks.ResumeTarget = [] { ++fakeRun.resumes; };
  }
  void TearDown() override {
    engine::Co.EngineEntered = 0;
    OnBoard::TearDown();
  }
  void MapOneRange(uint32_t low, uint32_t high) {
    std::memset(BoardConfig.MemoryMap, 0, sizeof BoardConfig.MemoryMap);
    BoardConfig.MemoryMap[0] = low;
    BoardConfig.MemoryMap[1] = high;
    BoardConfig.MapWordCount = 2;
  }
};

TEST_F(Memory, TheMapDecidesWhatReachesTheBoard) {
  std::memset(BoardConfig.MemoryMap, 0, sizeof BoardConfig.MemoryMap);  // an empty map
  EXPECT_NE(IsMappedAddress(0xFFFFFFFF), 0);
  EXPECT_EQ(TargetMemory.AccessErrorKind, 0);

  MapOneRange(0x100, 0x1FF);
  Poke(0x1FC, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  size_t mark = LogMark();
  EXPECT_EQ(ReadTargetByte(0x200), 0xFF);
  EXPECT_EQ(ReadTargetWord(0xFF), 0xFFFF);
  EXPECT_EQ(ReadTargetDword(0x1000), 0xFFFFFFFFu);
  WriteTargetByte(0x200, 0);
  WriteTargetDword(0x80, 0);
  EXPECT_EQ(TargetMemory.AccessErrorKind, kAccessOutsideMap);
  EXPECT_TRUE(LogSince(mark).empty()) << LogSince(mark)[0];  // nothing was sent

  TargetMemory.AccessErrorKind = 0;
  EXPECT_EQ(ReadTargetDword(0x1FE), 0x66554433u);  // only the first address is tested
  EXPECT_EQ(ReadTargetWord(0x1FC), 0x2211);
  EXPECT_EQ(ReadTargetByte(0x1FF), 0x44);
  WriteTargetWord(0x100, 0xBEEF);
  EXPECT_EQ(Peek(0x100, 2), (std::vector<uint8_t>{0xEF, 0xBE}));
  EXPECT_EQ(TargetMemory.AccessErrorKind, 0);
  EXPECT_FALSE(LogSince(mark).empty());
}

TEST_F(Memory, VerifiedWritesCheckTheMapBeforeTheReadBack) {
  MapOneRange(0x100, 0x1FF);
  struct Case {
    uint32_t address, value;
    int size;
    uint16_t error;
  } cases[] = {
      {0x104, 0x12345678, 4, 0}, {0x108, 0xFFFF, 2, 0}, {0x10A, 0x7F, 1, 0},
      // Outside the map: an unmapped read gives all ones, so all ones must fail too.
      {0x400, 0xFFFFFFFF, 4, 1}, {0x400, 0xFFFF, 2, 1}, {0x400, 0xFF, 1, 1}, {0x400, 0x1234, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    engine::Eng.ErrorFlag = 0;
    size_t mark = LogMark();
    if (c.size == 4) WriteTargetDwordVerified(c.address, c.value);
    if (c.size == 2) WriteTargetWordVerified(c.address, c.value);
    if (c.size == 1) WriteTargetByteVerified(c.address, c.value);
    EXPECT_EQ(engine::Eng.ErrorFlag, c.error);
    if (c.error) {
      EXPECT_TRUE(LogSince(mark).empty());
    }
  }
  EXPECT_EQ(Peek(0x104, 7), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0x7F}));
  // A location that does not keep what is written (the monitor ROM) fails the read-back.
  MapOneRange(0, 0xFFFFFFFF);
  engine::Eng.ErrorFlag = 0;
  WriteTargetDwordVerified(0xFFF00200, ~ReadTargetDword(0xFFF00200));
  EXPECT_EQ(engine::Eng.ErrorFlag, 1);
}

TEST_F(Memory, WhileRunningByteReadsGoThroughOneCacheLine) {
  Poke(0x1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  Poke(0x0, {0xA0, 0xA1, 0xA2});
  fakeRun.running = true;
  engine::Co.EngineEntered = 1;

  size_t mark = LogMark();
  EXPECT_EQ(ReadTargetByte(0x1003), 3);
  EXPECT_EQ(LogSince(mark).size(), 1u);  // one block read of the line 0x1000-0x100F
  EXPECT_EQ(TargetMemory.ReadCacheBase, 0x1000u);
  EXPECT_EQ(ReadTargetByte(0x100F), 15);
  EXPECT_EQ(ReadTargetDword(0x1004), 0x07060504u);
  EXPECT_EQ(LogSince(mark).size(), 1u);  // from the cache
  EXPECT_EQ(ReadTargetWord(0x100F), 0x100F);  // the second byte is on the next line
  EXPECT_EQ(TargetMemory.ReadCacheBase, 0x1010u);

  WriteTargetByte(0x7000, 1);
  EXPECT_EQ(TargetMemory.ReadCacheBase, kReadCacheEmpty);
  // An empty line never answers, also for the lowest addresses.
  EXPECT_EQ(ReadTargetByte(0x1), 0xA1);
  target::InvalidateTargetReadCache();
  EXPECT_EQ(TargetMemory.ReadCacheBase, kReadCacheEmpty);
}

TEST_F(Memory, WhileRunningTheFrontEndNeverPausesTheTarget) {
  Poke(0x100, {1, 2, 3, 4});
  Poke(0x2000, {9, 9, 9, 9});
  fakeRun.running = true;
  uint8_t bytes[16];

  size_t mark = LogMark();
  ReadTargetBlock(bytes, 0x2000, 16);  // the front end drawing a window
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), std::vector<uint8_t>(16, 0xFF));
  // The monitor link cannot read a running target: inside the real-time window too.
  ReadTargetBlock(bytes, 0x100, 16);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_TRUE(LogSince(mark).empty());
  // A target access that can: inside the window the front end reads at once.
  TargetMemory.ReadsWhileRunning = true;
  ReadTargetBlock(bytes, 0x100, 16);
  EXPECT_EQ(bytes[3], 4);
  ReadTargetBlock(bytes, 0x3F8, 16);  // past the window's end: 0xFF again
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(fakeRun.pauses, 0);
  TargetMemory.ReadsWhileRunning = false;

  // The 0xFF placeholder of a front-end byte read is not kept for the engine.
  EXPECT_EQ(ReadTargetByte(0x2001), 0xFF);
  engine::Co.EngineEntered = 1;
  EXPECT_EQ(ReadTargetByte(0x2001), 9);
  EXPECT_EQ(fakeRun.pauses, 1);
  EXPECT_EQ(fakeRun.resumes, 1);

  ReadTargetBlock(bytes, 0x2000, 4);  // engine code: paused for the read
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(fakeRun.pauses, 2);
  EXPECT_EQ(fakeRun.resumes, 2);
  ReadTargetBlock(bytes, 0x100, 4);  // the window, on the monitor link: paused as well
  EXPECT_EQ(bytes[3], 4);
  EXPECT_EQ(fakeRun.pauses, 3);
  EXPECT_EQ(fakeRun.resumes, 3);
}

TEST_F(Memory, WhileRunningAWriteIsOnePauseAndOneWrite) {
  fakeRun.running = true;
  engine::Co.EngineEntered = 1;
  size_t mark = LogMark();
  WriteTargetDword(0x3000, 0xCAFEF00D);
  EXPECT_EQ(fakeRun.pauses, 1);
  EXPECT_EQ(fakeRun.resumes, 1);
  std::vector<std::string> log = LogSince(mark);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].rfind("'E'", 0), 0u) << log[0];  // one 32-bit write, not four byte writes
  WriteTargetWord(0x3004, 0x1234);
  WriteTargetByte(0x3006, 0x56);
  EXPECT_EQ(fakeRun.pauses, 3);
  EXPECT_EQ(Peek(0x3000, 7), (std::vector<uint8_t>{0x0D, 0xF0, 0xFE, 0xCA, 0x34, 0x12, 0x56}));

  uint8_t block[4] = {7, 7, 7, 7};
  WriteTargetBlock(block, 0x3010, 4);
  WriteTargetBlock(block, 0x3020, 0);
  EXPECT_EQ(fakeRun.pauses, 4);
  EXPECT_EQ(Peek(0x3010, 4), std::vector<uint8_t>(4, 7));
}

TEST_F(Memory, ABlockWrittenWhileRunningIsNotReadBackFromAnOldCacheLine) {
  Poke(0x3000, std::vector<uint8_t>(16, 1));
  fakeRun.running = true;
  engine::Co.EngineEntered = 1;
  EXPECT_EQ(ReadTargetByte(0x3002), 1);  // fills the line 0x3000-0x300F
  const uint8_t block[4] = {9, 9, 9, 9};
  WriteTargetBlock(block, 0x3000, 4);
  EXPECT_EQ(ReadTargetByte(0x3002), 9);
}

TEST_F(Memory, ABlockReadTellsWhetherTheBytesCameFromTheTarget) {
  Poke(0x3000, {1, 2, 3, 4});
  static bool cancelling;
  cancelling = true;
  ClientHooks.LoadCancelled = [] { return cancelling; };
  uint8_t bytes[4] = {7, 7, 7, 7};
  size_t mark = LogMark();
  EXPECT_FALSE(ReadTargetBlock(bytes, 0x3000, 4));
  EXPECT_EQ(bytes[0], 7);  // a cancelled load reads nothing
  WriteTargetBlock(bytes, 0x3000, 4);
  EXPECT_TRUE(LogSince(mark).empty());

  cancelling = false;
  EXPECT_TRUE(ReadTargetBlock(bytes, 0x3000, 4));
  EXPECT_EQ(bytes[3], 4);
  const uint8_t sevens[4] = {7, 7, 7, 7};
  WriteTargetBlock(sevens, 0x3000, 4);
  EXPECT_EQ(Peek(0x3000, 4), std::vector<uint8_t>(4, 7));
  EXPECT_FALSE(ReadTargetBlock(bytes, 0x3000, 0));
  EXPECT_FALSE(ReadTargetBlock(bytes, 0xFFFFFFFE, 4));  // past the top: refused, unsent
  engine::Eng.ErrorFlag = 0;

  fakeRun.running = true;  // the front end drawing: no pause, nothing read
  EXPECT_FALSE(ReadTargetBlock(bytes, 0x3000, 4));
  EXPECT_EQ(fakeRun.pauses, 0);
}

TEST_F(Memory, AWindowsDwordIsNothingWhereItCannotBeRead) {
  MapOneRange(0x100, 0x1FF);
  Poke(0x104, {0x78, 0x56, 0x34, 0x12});
  EXPECT_EQ(TryReadTargetDword(0x104), 0x12345678u);

  size_t mark = LogMark();
  EXPECT_EQ(TryReadTargetDword(0x400), std::nullopt);  // outside the map: no error left behind
  EXPECT_EQ(TargetMemory.AccessErrorKind, 0);
  EXPECT_EQ(TargetMemory.PendingAccessError, 0);
  fakeRun.running = true;  // a running target is not paused for it, by the front end or the engine
  EXPECT_EQ(TryReadTargetDword(0x104), std::nullopt);
  engine::Co.EngineEntered = 1;
  EXPECT_EQ(TryReadTargetDword(0x104), std::nullopt);
  EXPECT_EQ(fakeRun.pauses, 0);
  EXPECT_TRUE(LogSince(mark).empty());
}

TEST_F(Memory, CopyBackwardsReadsOverlappingDataBeforeItIsOverwritten) {
  std::vector<uint8_t> original(0x280);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7 + i / 256);
  Poke(0x1000, original);
  CopyTargetMemory(0x128F, 0x127F, 0x280, 1);
  EXPECT_EQ(Peek(0x1010, 0x280), original);

  Poke(0x1000, original);
  CopyTargetMemory(0x1000, 0x1010, 0x270, 0);  // forwards, destination below the source
  EXPECT_EQ(Peek(0x1000, 0x270), std::vector<uint8_t>(original.begin() + 0x10, original.end()));

  size_t mark = LogMark();
  CopyTargetMemory(0x4000, 0x1000, 0, 0);
  EXPECT_TRUE(LogSince(mark).empty());
}

// The board goes on at 0 after FFFFFFFF: a block that would pass the top is refused whole,
// with the address message, and nothing reaches the board.
TEST_F(Memory, BlocksThatPassTheTopOfTheAddressSpaceAreNeverSent) {
  Poke(0x0, {0xA0, 0xA1, 0xA2, 0xA3});
  uint8_t bytes[16] = {};
  struct Case {
    const char* what;
    void (*access)(uint8_t*);
  } cases[] = {
      {"read", [](uint8_t* b) { ReadTargetBlock(b, 0xFFFFFFF8, 16); }},
      {"write", [](uint8_t* b) { WriteTargetBlock(b, 0xFFFFFFF8, 16); }},
      {"copy forwards to the top", [](uint8_t*) { CopyTargetMemory(0xFFFFFFF8, 0x1000, 16, 0); }},
      {"copy forwards from the top", [](uint8_t*) { CopyTargetMemory(0x1000, 0xFFFFFFF8, 16, 0); }},
      {"copy backwards to the bottom", [](uint8_t*) { CopyTargetMemory(0x7, 0x100F, 16, 1); }},
      {"copy backwards from the bottom", [](uint8_t*) { CopyTargetMemory(0x100F, 0x7, 16, 1); }},
  };
  for (const Case& c : cases) {
    engine::Hs.PendingMessage = 0;
    engine::Eng.ErrorFlag = 0;
    std::memset(bytes, 0, sizeof bytes);
    const size_t mark = LogMark();
    c.access(bytes);
    EXPECT_TRUE(LogSince(mark).empty()) << c.what << ": " << LogSince(mark)[0];
    EXPECT_EQ(engine::Hs.PendingMessage, host::kMsgBadAddress + 1) << c.what;
    EXPECT_EQ(engine::Eng.ErrorFlag, 1) << c.what;
  }
  EXPECT_EQ(bytes[0], 0);
  ReadTargetBlock(bytes, 0xFFFFFFF8, 16);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), std::vector<uint8_t>(16, 0xFF));  // no byte of 0 shown
  EXPECT_EQ(Peek(0x0, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
  engine::Hs.PendingMessage = 0;

  // Blocks that end at FFFFFFFF, or start at 0 going backwards, are whole.
  Poke(0xFFFFFFF8, {1, 2, 3, 4, 5, 6, 7, 8});
  ReadTargetBlock(bytes, 0xFFFFFFF8, 8);
  EXPECT_EQ(bytes[7], 8);
  CopyTargetMemory(0x2000, 0xFFFFFFF8, 8, 0);
  CopyTargetMemory(0x300F, 0xF, 16, 1);
  EXPECT_EQ(Peek(0x2000, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Peek(0x3000, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
  EXPECT_EQ(engine::Hs.PendingMessage, 0);
}

TEST_F(Memory, IoSpaceReadsAndWritesByWidth) {
  TargetOutDword(0x800, 0x89ABCDEF);
  TargetOutWord(0x810, 0x4321);
  TargetOutByte(0x820, 0x99);
  EXPECT_EQ(TargetInDword(0x800), 0x89ABCDEFu);
  EXPECT_EQ(TargetInWord(0x810), 0x4321);
  EXPECT_EQ(TargetInByte(0x820), 0x99);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
}

}  // namespace
