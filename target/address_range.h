#pragma once
// Ranges of target addresses checked whole before a command reads or writes the first byte of
// them: a range must not pass the top of the address space (FFFFFFFF wraps to 0 on the board)
// and, for a download or a memory image, must lie in the board's memory map.
#include <cstdint>

namespace target {

// True when the length bytes from start end at or below FFFFFFFF; a length of 0 fits anywhere.
bool RangeFitsAddressSpace(uint32_t start, uint64_t length);

// True when every byte of the range lies in the memory map (ranges that touch join; an empty
// map holds every address). A length of 0 is mapped. Sets no access error.
bool RangeIsMapped(uint32_t start, uint64_t length);

// The first address of the range that lies outside the map; only meaningful when
// RangeIsMapped is false (start when the range does not fit the address space).
uint32_t FirstUnmappedAddress(uint32_t start, uint64_t length);

// For a command: ends it with the address message when the range passes FFFFFFFF.
void RequireRangeFitsAddressSpace(uint32_t start, uint64_t length);

}  // namespace target
