// Ranges checked whole against the top of the address space and the memory map.
#include <gtest/gtest.h>

#include <cstdint>

#include "target/address_range.h"
#include "target/board_config.h"

using namespace target;

namespace {

// Clears the shared board configuration on entry and again on leaving the scope, so a map set by
// one test does not reach the next.
struct MapReset {
  MapReset() { ResetBoardConfig(); }
  ~MapReset() { ResetBoardConfig(); }
};

// Stores each range as two words, its first and its last address, both included, and closes the
// table with a pair of zeros. MapWordCount counts words and leaves out the closing pair: three
// ranges give 6, none gives 0.
void SetMap(std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
  ResetBoardConfig();
  int i = 0;
  for (auto [low, high] : ranges) {
    BoardConfig.MemoryMap[i++] = low;
    BoardConfig.MemoryMap[i++] = high;
  }
  BoardConfig.MemoryMap[i] = BoardConfig.MemoryMap[i + 1] = 0;
  BoardConfig.MapWordCount = i;
}

// The length has 64 bits because the whole space, 2^32 bytes, does not fit in 32. FFFFFFF8 + 8
// ends exactly at 2^32 and fits; 9 bytes do not.
TEST(AddressRange, TheTopOfTheAddressSpaceIsNeverPassed) {
  struct Case {
    uint32_t start;
    uint64_t length;
    bool fits;
  } cases[] = {
      {0, 0, true},
      {0, 0x100000000ull, true},
      {0, 0x100000001ull, false},
      {0xFFFFFFFF, 1, true},
      {0xFFFFFFFF, 2, false},
      {0xFFFFFFF8, 8, true},
      {0xFFFFFFF8, 9, false},
      {0xFFFFFFFF, 0, true},
      {0xFE000000, 0x02000000, true},
      {0xFE000000, 0x02000001, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RangeFitsAddressSpace(c.start, c.length), c.fits) << std::hex << c.start << "+" << c.length;
}

TEST(AddressRange, EveryByteMustLieInTheMap) {
  MapReset reset;
  SetMap({{0xFE000000, 0xFE0FFFFF}, {0xFE100000, 0xFE1FFFFF}, {0xFFF00000, 0xFFFFFFFF}});
  struct Case {
    uint32_t start;
    uint64_t length;
    bool mapped;
    // Compared only for rows that are not mapped; the 0 in the others is a filler. A range that
    // passes the top is reported at its own start, even though that address is in the map.
    uint32_t firstOutside;
  } cases[] = {
      {0xFE000000, 16, true, 0},
      {0xFE0FFFF0, 0x20, true, 0},             // two ranges that touch join
      {0xFE1FFFF0, 0x20, false, 0xFE200000},   // runs off the end of RAM
      {0xFDFFFFFF, 2, false, 0xFDFFFFFF},      // starts before the map
      {0x00400000, 1, false, 0x00400000},
      {0xFFFFFFF0, 0x10, true, 0},             // up to the top
      {0xFFFFFFF0, 0x11, false, 0xFFFFFFF0},   // past the top
      {0x80000000, 0, true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeIsMapped(c.start, c.length), c.mapped) << std::hex << c.start << "+" << c.length;
    if (!c.mapped) {
      EXPECT_EQ(FirstUnmappedAddress(c.start, c.length), c.firstOutside) << std::hex << c.start;
    }
  }
}

// With no ranges set the map restricts nothing, and only the top of the address space still limits
// a range.
TEST(AddressRange, AnEmptyMapHoldsEveryAddressBelowTheTop) {
  MapReset reset;
  SetMap({});
  EXPECT_TRUE(RangeIsMapped(0, 0x100000000ull));
  EXPECT_TRUE(RangeIsMapped(0x80000000, 0x1000));
  EXPECT_FALSE(RangeIsMapped(0xFFFFFFFF, 2));
}

}  // namespace
