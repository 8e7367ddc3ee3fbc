#pragma once
// I/O space of the simulated board: the peripheral block (peripherals.h) and, at every other
// address, registers that keep what is written (unwritten ones read 0); and a log of the
// recent accesses.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "board/peripherals.h"

namespace board {

struct IoAccess {
  bool write;
  uint8_t size;       // 1, 2 or 4
  uint32_t address;
  uint32_t value;
};

class IoSpace {
 public:
  static constexpr size_t kMaxLog = 4096;        // older entries are dropped
  static constexpr size_t kMaxRegisters = 65536; // bytes kept; writes to further ones are lost

  uint32_t Read(uint32_t address, unsigned size);
  void Write(uint32_t address, uint32_t value, unsigned size);

  Peripherals& peripherals() { return peripherals_; }
  const std::deque<IoAccess>& log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  void Record(bool write, unsigned size, uint32_t address, uint32_t value);

  Peripherals peripherals_;
  std::unordered_map<uint32_t, uint8_t> bytes_;
  std::deque<IoAccess> log_;
};

}  // namespace board
