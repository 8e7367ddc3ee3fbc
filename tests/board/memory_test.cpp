#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/memory.h"

namespace {

// A copy out of the board's memory gives what reading each byte gives: the regions' bytes,
// 0xFF where none is mapped, wrapping at the top of the address space.
TEST(BoardMemory, CopyOutMatchesByteReadsAcrossRegionEdges) {
  // Regions that cover pages whole, one that starts and ends inside pages, one at the top.
  board::Memory mem({{0x00000000, 0x20000, true},
                     {0x00030010, 0x100, true},
                     {0x00030200, 0x18000, false},
                     {0xFFFFFF00, 0x100, true}});
  for (const uint32_t base : {0x00000000u, 0x00030010u, 0x00030200u, 0xFFFFFF00u}) {
    std::vector<uint8_t> fill(0x100);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(i * 7 + (base >> 8));
    ASSERT_TRUE(mem.Poke(base, fill.data(), fill.size()));
  }
  ASSERT_TRUE(mem.Poke(0x1FFF0, std::vector<uint8_t>(0x10, 0x5A).data(), 0x10));

  struct Case {
    uint32_t address;
    size_t size;
  } cases[] = {
      {0x00000000, 0x100},      // inside a region of whole pages
      {0x0000FFF0, 0x20},       // across a page edge inside one region
      {0x0001FFF0, 0x30},       // off a region's end into unmapped bytes
      {0x0002FFF0, 0x400},      // unmapped, a small region, a gap, a region inside a page
      {0x00030100, 0x10},       // in the gap between two regions only
      {0x00047F00, 0x20000},    // a region's end and the unmapped pages after it
      {0xFFFFFE00, 0x300},      // the top region and round to address 0
      {0x00030010, 0},          // nothing
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> copied(c.size, 0x11), read(c.size);
    mem.Peek(c.address, copied.data(), c.size);
    for (size_t i = 0; i < c.size; ++i) read[i] = mem.Read8(c.address + static_cast<uint32_t>(i));
    EXPECT_EQ(copied, read) << std::hex << c.address << " + " << c.size;
  }
}

}  // namespace
