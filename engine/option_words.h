#pragma once
// The execution options OPTION and the option dialog set.
#include <cstdint>

namespace engine {

struct ExecutionOptionWords {
  // Bits 0-3 the execution mode, bit 6 set when the display swap is off, bit 7 forced break.
  uint16_t TargetOption = 0;
  uint16_t CodeSize = 1;  // 1 small, 2 large
  uint16_t DataSize = 2;  // 2 small, 4 large
};
extern ExecutionOptionWords ExecutionOptions;

}  // namespace engine
