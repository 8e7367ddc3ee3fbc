#include "target/address_range.h"

#include "engine/interpreter.h"
#include "host/messages.h"
#include "target/board_config.h"

namespace target {

namespace {

constexpr uint64_t kAddressSpaceEnd = 0x100000000ull;  // one past FFFFFFFF

// The map range that holds address, as {low, high}; false when none does.
bool MapRangeHolding(uint64_t address, uint64_t& high) {
  const uint32_t* map = BoardConfig.MemoryMap;
  for (int i = 0; i < kMemoryMapRanges; ++i) {
    const uint32_t low = map[2 * i], top = map[2 * i + 1];
    if (low == 0 && top == 0) {
      if (i == 0) {  // an empty map accepts every address
        high = kAddressSpaceEnd - 1;
        return true;
      }
      break;
    }
    if (low <= address && address <= top) {
      high = top;
      return true;
    }
  }
  return false;
}

// Walks the range through the map ranges it touches; the first address no range holds, or
// the end of the range when every byte is mapped.
uint64_t WalkMap(uint32_t start, uint64_t length) {
  uint64_t at = start;
  const uint64_t end = static_cast<uint64_t>(start) + length;  // one past the last byte
  while (at < end) {
    uint64_t high = 0;
    if (!MapRangeHolding(at, high)) return at;
    at = high + 1;
  }
  return end;
}

}  // namespace

bool RangeFitsAddressSpace(uint32_t start, uint64_t length) {
  return static_cast<uint64_t>(start) + length <= kAddressSpaceEnd;
}

bool RangeIsMapped(uint32_t start, uint64_t length) {
  if (!RangeFitsAddressSpace(start, length)) return false;
  return WalkMap(start, length) == static_cast<uint64_t>(start) + length;
}

uint32_t FirstUnmappedAddress(uint32_t start, uint64_t length) {
  if (!RangeFitsAddressSpace(start, length)) return start;
  const uint64_t at = WalkMap(start, length);
  return at >= kAddressSpaceEnd ? start : static_cast<uint32_t>(at);
}

void RequireRangeFitsAddressSpace(uint32_t start, uint64_t length) {
  if (!RangeFitsAddressSpace(start, length)) engine::CommandError(host::kMsgBadAddress);
}

}  // namespace target
