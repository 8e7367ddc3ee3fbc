/*
 * Routes each access either to the peripheral block or to a sparse byte map, then logs it with the
 * value read or written. The first address alone decides the route for the whole access.
 */
#include "board/io_space.h"

namespace board {

uint32_t IoSpace::Read(uint32_t address, unsigned size) {
  if (Peripherals::Contains(address)) {
    const uint32_t v = peripherals_.Read(address, size);
    Record(false, size, address, v);
    return v;
  }
  uint32_t v = 0;
  // Little-endian: 0x34 at the address and 0x12 after it read as 0x1234.
  for (unsigned i = 0; i < size; ++i) {
    auto it = bytes_.find(address + i);
    if (it != bytes_.end()) v |= static_cast<uint32_t>(it->second) << (8 * i);
  }
  Record(false, size, address, v);
  return v;
}

void IoSpace::Write(uint32_t address, uint32_t value, unsigned size) {
  if (Peripherals::Contains(address)) {
    peripherals_.Write(address, value, size);
    Record(true, size, address, value);
    return;
  }
  // Once the map is full, bytes already present can still be changed.
  for (unsigned i = 0; i < size; ++i) {
    const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
    auto it = bytes_.find(address + i);
    if (it != bytes_.end())
      it->second = b;
    else if (bytes_.size() < kMaxRegisters)
      bytes_.emplace(address + i, b);
  }
  Record(true, size, address, value);
}

void IoSpace::Record(bool write, unsigned size, uint32_t address, uint32_t value) {
  // Dropping the oldest entry first keeps the log within its limit.
  if (log_.size() == kMaxLog) log_.pop_front();
  log_.push_back(IoAccess{write, static_cast<uint8_t>(size), address, value});
}

}  // namespace board
