/*
 * Holds the board's memory as separate, non-overlapping regions and gives bulk access to them. The
 * constructor allocates the regions and builds a page table, which lets Peek copy whole pages
 * directly and fall back to a region search elsewhere. Poke and Fill report their writes to the
 * watcher, if one is set, so that it learns of changed code.
 */
#include "board/memory.h"

#include <algorithm>
#include <cstring>

namespace board {

// Regions that are empty, run past 4 GiB or overlap an earlier one are skipped, so order in the
// map matters. Blocks point into arrays owned by storage_, which stay in place when that vector
// grows.
Memory::Memory(const std::vector<MemoryRegion>& map) {
  for (const MemoryRegion& r : map) {
    if (count_ == kMaxRegions) break;
    const uint64_t end = static_cast<uint64_t>(r.base) + r.size;
    if (r.size == 0 || end > (uint64_t{1} << 32)) continue;
    bool overlaps = false;
    for (size_t i = 0; i < count_; ++i) {
      const uint64_t b = blocks_[i].base, e = b + blocks_[i].size;
      if (r.base < e && b < end) overlaps = true;
    }
    if (overlaps) continue;
    storage_.push_back(std::make_unique<uint8_t[]>(r.size));   // zero-filled
    blocks_[count_++] = Block{r.base, r.size, r.writable, storage_.back().get()};
  }
  // The pages that one region covers whole are reached without a search.
  pages_ = std::make_unique<uintptr_t[]>(size_t{1} << (32 - kPageShift));
  for (size_t i = 0; i < count_; ++i) {
    const Block& b = blocks_[i];
    // The start is rounded up and the end down, so partly covered pages stay out: a region
    // starting one byte into page 5 is entered from page 6. Entries left at 0 have no direct
    // pointer.
    const uint64_t first = (uint64_t{b.base} + kPageMask) >> kPageShift;
    const uint64_t end = (uint64_t{b.base} + b.size) >> kPageShift;
    for (uint64_t page = first; page < end; ++page) {
      const uintptr_t bytes = reinterpret_cast<uintptr_t>(b.data + ((page << kPageShift) - b.base));
      if (bytes & kFlagBits) continue;   // storage not aligned enough for the flags: slow path
      pages_[page] = bytes | (b.writable ? kWritablePage : 0);
    }
  }
}

// Ignores the writable mark, so read-only regions can be loaded. Unmapped bytes are skipped and
// make the result false, but the rest are still stored.
bool Memory::Poke(uint32_t address, const uint8_t* data, size_t size) {
  bool all = true;
  for (size_t i = 0; i < size; ++i) {
    const uint32_t a = address + static_cast<uint32_t>(i);
    if (const Block* b = Find(a, 1))
      b->data[a - b->base] = data[i];
    else
      all = false;
  }
  if (watcher_ && size) watcher_->CodeWritten(address, size);
  return all;
}

void Memory::Peek(uint32_t address, uint8_t* out, size_t size) const {
  for (size_t i = 0; i < size;) {
    const uint32_t a = address + static_cast<uint32_t>(i);
    // A page at a time, cut at the edges of the regions.
    size_t n = std::min<size_t>(size - i, (kPageMask + 1) - (a & kPageMask));
    if (const uint8_t* p = PageBytes(a, static_cast<unsigned>(n))) {
      std::memcpy(out + i, p, n);
    } else if (const Block* b = Find(a, 1)) {
      // Stops at the region's end; the next pass looks up whatever follows.
      n = std::min<size_t>(n, b->size - (a - b->base));
      std::memcpy(out + i, b->data + (a - b->base), n);
    } else {
      // Unmapped up to the next region's start.
      for (size_t k = 0; k < count_; ++k)
        if (blocks_[k].base > a && blocks_[k].base - a < n) n = blocks_[k].base - a;
      std::memset(out + i, 0xFF, n);
    }
    i += n;
  }
}

// The end is exclusive, and unmapped bytes count as 0xFF, matching Peek. Sixteen bytes of which
// four are mapped and hold 1 give 4 + 12 * 255 = 3064.
uint32_t Memory::Sum(uint32_t start, uint32_t end) const {
  if (end <= start) return 0;
  uint64_t mapped = 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < count_; ++i) {
    const Block& b = blocks_[i];
    const uint64_t lo = std::max<uint64_t>(start, b.base);
    const uint64_t hi = std::min<uint64_t>(end, b.base + b.size);
    for (uint64_t a = lo; a < hi; ++a) sum += b.data[a - b.base];
    if (hi > lo) mapped += hi - lo;
  }
  const uint64_t unmapped = (end - start) - mapped;
  return sum + static_cast<uint32_t>(unmapped * 0xFF);
}

uint64_t Memory::Fill(uint32_t start, uint32_t end, uint32_t value, unsigned unit) {
  if (unit != 2 && unit != 4) unit = 1;
  if (end <= start) return 0;
  uint8_t pattern[4];
  for (unsigned i = 0; i < 4; ++i) pattern[i] = static_cast<uint8_t>(value >> (8 * i));
  // Whole units only: the last unit must end at or before end.
  const uint64_t units = (static_cast<uint64_t>(end) - start) / unit;
  // From 0x1001 to 0x1008 with unit 2, three units fit and stop is 0x1007.
  const uint64_t stop = start + units * unit;
  uint64_t stored = 0;
  for (size_t i = 0; i < count_; ++i) {
    const Block& b = blocks_[i];
    if (!b.writable) continue;
    const uint64_t lo = std::max<uint64_t>(start, b.base);
    const uint64_t hi = std::min<uint64_t>(stop, b.base + b.size);
    // The pattern's phase is counted from start, not from the region, so it continues correctly
    // across gaps and region edges.
    for (uint64_t a = lo; a < hi; ++a) b.data[a - b.base] = pattern[(a - start) % unit];
    if (hi > lo) stored += hi - lo;
  }
  if (watcher_ && stored) watcher_->CodeWritten(start, stop - start);
  return stored;
}

}  // namespace board
