// The store's area, texts and packed names, and the limits of its pages.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "program/area_prefill.h"
#include "program/program_hooks.h"
#include "program/symbol_store.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

std::string Fetch(TextHandle h) {
  char buffer[0x8000];
  uint32_t n = FetchText(h, buffer, sizeof buffer);
  return n ? std::string(buffer) : std::string("<none>");
}

TEST_F(StoreTest, AreaGrowsToUnitsPlusOneBlocksThenRefuses) {
  // The reset already opened one block for the reserved texts; fill block after block.
  int blocks = Store.BlockCount;
  while (AllocDebugArea(kBlockBytes) != nullptr) ++blocks;
  EXPECT_EQ(blocks, 5);
  EXPECT_EQ(Store.BlockCount, 5);
  EXPECT_EQ(AllocStorePage(), nullptr);
  // A request larger than a block never succeeds.
  ResetSymbolTables();
  EXPECT_EQ(AllocDebugArea(kBlockBytes + 1), nullptr);
}

// How many pages of [at, at + bytes) are in memory.
size_t ResidentPages(const uint8_t* at, size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> in(bytes / page);
  if (mincore(const_cast<uint8_t*>(at), bytes, in.data()) != 0) return 0;
  size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

// While a reader runs, the helpers map the pairs of blocks ahead of it and the blocks handed
// out meanwhile are zero. A reset keeps the memory, and the next store gets its blocks zeroed
// again, whether the helpers or the store itself cleared them.
TEST_F(StoreTest, PrefillMapsBlocksAheadAndBlocksReusedAfterAResetComeBackZeroed) {
  {
    std::vector<uint8_t> probe(2 * static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    void* page = mmap(nullptr, probe.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    const bool populates = madvise(page, probe.size(), MADV_POPULATE_WRITE) == 0;
    munmap(page, probe.size());
    if (!populates) GTEST_SKIP() << "the kernel cannot map memory in advance";
  }
  engine::Eng.DebugAreaSize = 40;
  AllocSymbolTables();
  ASSERT_EQ(Store.BlockCount, 1);  // the reset's own texts
  const uint8_t* area = Store.Blocks[0];
  const size_t ahead = kPrefillAheadPairs * kAreaPairBytes;  // the pairs from 1 on
  const size_t pageBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const std::ptrdiff_t given = kBlockBytes - 64;
  // Hands out count blocks, checks that each is zero and fills it.
  auto takeBlocks = [&](int count, const char* when) {
    for (int i = 0; i < count; ++i) {
      auto* block = static_cast<uint8_t*>(AllocDebugArea(kBlockBytes - 64));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(std::count(block, block + kBlockBytes - 64, 0), given) << when << ", block " << i;
      std::memset(block, 0xA5, kBlockBytes - 64);
    }
  };
  auto waitForHelpers = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ResidentPages(area + kAreaPairBytes, ahead) < ahead / pageBytes && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };

  BeginAreaPrefill(40ull * kBlockBytes);
  waitForHelpers();
  EXPECT_EQ(ResidentPages(area + kAreaPairBytes, ahead), ahead / pageBytes);
  // Nothing beyond what the helpers may go ahead by.
  EXPECT_EQ(ResidentPages(area + kAreaPairBytes + ahead, kAreaPairBytes), 0u);
  takeBlocks(6, "first store");
  EndAreaPrefill();

  // Blocks 0 to 6 were written. Without the helpers, the store clears what it reuses itself.
  ResetSymbolTables();
  EXPECT_EQ(ResidentPages(area + kAreaPairBytes, ahead), ahead / pageBytes);
  takeBlocks(6, "second store, cleared by the store");

  // With the helpers, which clear ahead before the reader asks.
  ResetSymbolTables();
  BeginAreaPrefill(40ull * kBlockBytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  takeBlocks(10, "third store, cleared by the helpers");
  EndAreaPrefill();
}

TEST_F(StoreTest, ShortPrintableNamesArePackedIntoTheHandle) {
  struct Case {
    const char* name;
    uint32_t packed;  // 0: stored as a text
  };
  const Case cases[] = {
      {"a", 0x61000000},      {"abcd", 0x61626364},    {"abcde", 0},
      {"_", 0x80000000},      {"_ab", 0xE1620000},     {"_abcd", 0xE1626364},
      {"_abcde", 0},          {"~~~~", 0x7E7E7E7E},    {"a b", 0x61206200},
      // Bytes the packing cannot keep: control characters and bytes above 0x7E.
      {"a\x01", 0},           {"\x7F", 0},             {"_\xB1", 0},
      {"\x82\xA0", 0},        {"ab\x1F", 0},           {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextHandle h = StoreName(c.name);
    if (c.packed) {
      EXPECT_EQ(h, c.packed);
    } else {
      EXPECT_NE(h, 0u);
      EXPECT_LT(h, kPackedHandle);
    }
    EXPECT_EQ(Fetch(h), c.name);
    char buffer[16];
    EXPECT_EQ(FetchText(h, buffer, sizeof buffer), std::strlen(c.name) + 1);
  }
}

TEST_F(StoreTest, LengthPrefixIsOneByteBelow128AndTwoFrom128) {
  struct Case {
    uint32_t length;
    uint32_t prefix;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{127, 1}, Case{128, 2}, Case{300, 2}, Case{kMaxTextLength, 2}}) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    TextHandle h = StoreText(c.length, text.data());
    ASSERT_NE(h, 0u);
    uint32_t length = 0;
    const uint8_t* bytes = ReadLengthPrefix(HandleToPointer(h), length);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(bytes - HandleToPointer(h), static_cast<long>(c.prefix));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), text);
  }
  // The two bytes of the long form.
  TextHandle h = StoreText(300, std::string(300, 'y').data());
  EXPECT_EQ(HandleToPointer(h)[0], 0x81);
  EXPECT_EQ(HandleToPointer(h)[1], 300 & 0xFF);
}

TEST_F(StoreTest, TextsThatCannotFitAPageAreRefused) {
  std::vector<char> big(0x8000, 'z');
  EXPECT_EQ(StoreText(0x7FFE, big.data()), 0u);
  EXPECT_EQ(StoreText(0xFFFF, big.data()), 0u);
  EXPECT_EQ(StoreText(0x12345, nullptr), 0u);
  EXPECT_EQ(StoreLongText(0x7FFE, big.data()), 0u);
  // A name that long is refused too, not cut.
  big.back() = 0;
  EXPECT_EQ(StoreName(big.data()), 0u);
  EXPECT_EQ(AddSymbol(big.data(), 1, 0), 1);
  EXPECT_EQ(Store.SymbolCount, 0u);
  // The largest text that fits takes a page of its own.
  TextHandle h = StoreText(kMaxTextLength, big.data());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(h & 0xFFFF, 0u);
}

TEST_F(StoreTest, TextPagesFillUpThenTheLimitRefuses) {
  uint16_t first = Store.TextPageCount;
  std::string text(1000, 't');
  // 32 texts of 1002 bytes fill a page (32064); the 33rd fits only on the next page.
  TextHandle h = 0;
  for (int i = 0; i < 40; ++i) h = StoreText(1000, text.data());
  EXPECT_EQ(Store.TextPageCount, first + 1);
  // Open pages until the limit of 10 per unit.
  while (StoreText(kMaxTextLength, nullptr) != 0) {
  }
  EXPECT_EQ(Store.TextPageCount, Store.TextPageLimit);
  EXPECT_EQ(Store.TextPageLimit, 40u);
  EXPECT_EQ(StoreText(5000, text.data()), 0u);
  // Texts already stored stay valid.
  EXPECT_EQ(Fetch(h).size(), 1000u);
}

TEST_F(StoreTest, ReplaceTextGrowsInPlaceOrMovesToANewPage) {
  std::string a(128, 'a'), b(50, 'b');
  TextHandle shortText = StoreText(127, a.data());
  EXPECT_EQ(ReplaceText(shortText, 10, b.data()), 0u);  // 1-byte prefix: refused

  TextHandle h = StoreText(128, a.data());
  TextHandle grown = ReplaceText(h, 50, b.data());
  EXPECT_EQ(grown, h);  // ends at the page's offset: in place
  EXPECT_EQ(Fetch(grown).substr(0, 178), a + b);

  StoreText(10, "0123456789");  // no longer at the end
  TextHandle moved = ReplaceText(grown, 50, b.data());
  EXPECT_NE(moved, grown);
  EXPECT_EQ(moved & 0xFFFF, 0u);
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(moved, length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), a + b + b);

  // Growth past what a page holds is refused.
  EXPECT_EQ(ReplaceText(moved, 0x7FFF - 228, nullptr), 0u);
}

TEST_F(StoreTest, LongTextIsStoredInPieces) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
  TextHandle h = StoreLongText(static_cast<uint32_t>(text.size()), text.data());
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(h, length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), text);
  TextHandle small = StoreLongText(5, "hello");
  EXPECT_EQ(Fetch(small).substr(0, 5), "hello");
}

TEST_F(StoreTest, HandlesAndTypesOutsideTheStoreReadAsEmpty) {
  TextHandle h = StoreText(5, "abcd");
  uint32_t page = h >> 16;
  const TextHandle bad[] = {
      0,                                 // no text
      (page + 1) << 16,                  // a page not opened
      (page << 16) | 0x7FFF,             // past what the newest page handed out
      0x0FFF0000,                        // far outside
  };
  for (TextHandle b : bad) {
    SCOPED_TRACE(b);
    EXPECT_EQ(HandleToPointer(b)[0], 0);
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(FetchText(b, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(ReplaceText(b == 0 ? 1 : b, 4, "zz"), 0u);
  }
  // A text whose prefix claims more than its page holds.
  TextHandle last = StoreText(1, "q");
  const_cast<uint8_t*>(HandleToPointer(last))[0] = 0x7F;
  EXPECT_EQ(HandleToPointer(last)[0], 0);

  EXPECT_EQ(TypeSlot(0), nullptr);
  EXPECT_EQ(TypeSlot(511), nullptr);
  EXPECT_EQ(TypeSlot(512), nullptr);  // no slots yet
  EXPECT_EQ(TypeRecordHandle(0xFFFFFFFF), 0u);
  ASSERT_EQ(GrowTypeTable(), 0);
  Store.TypeCount = 2;
  *TypeSlot(513) = h;
  EXPECT_EQ(TypeRecordHandle(513), h);
  EXPECT_EQ(TypeSlot(514), nullptr);
}

TEST_F(StoreTest, SymbolPagesAndIndexPagesOpenAtTheirBoundaries) {
  char name[16];
  for (uint32_t i = 0; i < 8193; ++i) {
    std::snprintf(name, sizeof name, "s%u", i);
    ASSERT_EQ(AddSymbol(name, i, 0), 0);
    if (i + 1 == 1365) { EXPECT_EQ(Store.SymbolPageCount, 1); }
    if (i + 1 == 1366) { EXPECT_EQ(Store.SymbolPageCount, 2); }
    if (i + 1 == 8192) { EXPECT_EQ(Store.IndexPageCount, 1); }
  }
  EXPECT_EQ(Store.IndexPageCount, 2);
  // An appended symbol sits at the index position equal to its number.
  EXPECT_EQ(SortedIndexEntry(8192), 8192u);
  EXPECT_EQ(SymbolRecord(1365)->value, 1365u);
  // The symbol pages' limit (2 per unit) ends the table.
  uint32_t added = 8193;
  while (AddSymbol("x", added, 0) == 0) ++added;
  EXPECT_EQ(added, 2u * 4 * kSymbolsPerPage);
  EXPECT_EQ(Store.SymbolCount, added);
}

TEST_F(StoreTest, ResetEmptiesEverythingAndReservesTheEngineTexts) {
  AddSymbol("main", 0x100, 0);
  StoreText(5000, nullptr);
  ResetSymbolTables();
  EXPECT_EQ(Store.SymbolCount, 0u);
  EXPECT_EQ(Store.SortState, kJustReset);
  EXPECT_EQ(Store.BlockCount, 1);
  EXPECT_EQ(Store.EngineTextHandle, 0u);
  EXPECT_EQ(Store.HistoryRingHandle, 4096u);
  EXPECT_EQ(Store.RangeLow, 0xFFFFFFFFu);
  EXPECT_EQ(Store.RangeHigh, 0u);
}

TEST_F(StoreTest, ReloadCarriesTheSavedBreakpointTextOver) {
  AddSymbol("gone", 1, 0);
  std::string text(3000, 'b');
  text[0] = 'E';
  SetSavedBreakTextHandle(StoreLongText(static_cast<uint32_t>(text.size()), text.data()));
  ReloadSymbolTables();
  EXPECT_EQ(Store.SymbolCount, 0u);
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(SavedBreakTextHandle(), length);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), text);
  SetSavedBreakTextHandle(0);
  ReloadSymbolTables();
  EXPECT_EQ(SavedBreakTextHandle(), 0u);
}

}  // namespace
