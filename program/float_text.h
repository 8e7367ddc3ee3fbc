#pragma once
// Target floating-point values as text: single precision in 6 digits, double precision in 15,
// each with a three-digit exponent ("1.500000e+000"), and the 8-byte read of a double.
#include <cstdint>

namespace program {

// Longest text FormatFloat writes, with its NUL.
constexpr int kFloatTextSize = 32;

// words[0] holds a single-precision value (digits 6), or words[0] the low and words[1] the
// high half of a double (digits 15).
void FormatFloat(const uint32_t words[2], char* out, int digits);
// An 8-byte value at an address as two 32-bit words in target byte order: words[0] low.
void ReadTargetDouble(uint32_t address, uint32_t words[2]);

}  // namespace program
