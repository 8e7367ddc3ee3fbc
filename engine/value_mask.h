#pragma once
// Values with free bits, as the trace and access options write them: hexadecimal digits where
// an X leaves four bits free, or '@' and binary digits where an X leaves one bit free. The value
// holds the fixed bits (free ones read as 0); the mask starts with all bits set and has 0 for
// every free bit.
#include <cstddef>
#include <cstdint>

#include "engine/command_line.h"

namespace engine {

// Longest text FormatDwordMask writes, with its terminating zero: '@' and 32 bit digits.
constexpr size_t kDwordMaskTextSize = 34;

// Reads a value with mask at the line's position: '@' and at most 32 binary digits, or else
// hexadecimal digits as ParseValueMask reads them. The text ends at the end, a blank or control
// character, ',' or '='. On bad text sets Eng.ErrorFlag and leaves the position where it
// was; otherwise moves it past the text. Returns Eng.ErrorFlag.
uint16_t ParseBitPattern(CommandLine& line, uint32_t* value, uint32_t* mask);

// Reads hexadecimal digits with X at the line's position. With count 0 the text runs to its end
// (as above) and may hold at most 8 digits; with count 1 to 8 exactly that many characters are
// taken (the halves of a 64-bit value). Errors as ParseBitPattern. Returns Eng.ErrorFlag.
uint16_t ParseValueMask(CommandLine& line, uint32_t* value, uint32_t* mask, int count = 0);

// Writes the low digits * 4 bits (digits 1 to 8) of value and mask into out (at least
// kDwordMaskTextSize bytes): hexadecimal with X for free digits when each digit is fully fixed
// or fully free, else '@' and one of 1, 0 or X per bit. Returns the length.
int FormatDwordMask(char* out, uint32_t value, uint32_t mask, int digits);

}  // namespace engine
