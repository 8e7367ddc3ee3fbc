// Floating-point text of target values.
#include "program/float_text.h"

#include <cstdio>
#include <cstring>

#include "program/target_access.h"

namespace program {

// Turns raw target words into text by copying their bits into a host float or double, printing
// that, and then evening out the exponent. Here digits selects the format: 15 takes both words as
// a double, anything else takes the first word as single precision.
void FormatFloat(const uint32_t words[2], char* out, int digits) {
  char text[kFloatTextSize + 8];
  if (digits == 15) {
    uint64_t bits = static_cast<uint64_t>(words[1]) << 32 | words[0];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    std::snprintf(text, sizeof text, "%#21.15e", value);
  } else {
    float value;
    std::memcpy(&value, &words[0], sizeof value);
    std::snprintf(text, sizeof text, "%#12.6e", static_cast<double>(value));
  }
  // A two-digit exponent is widened to three digits.
  size_t length = std::strlen(text);
  // "1.500000e+00" becomes "1.500000e+000": the two digits and the NUL move right by one and a
  // zero fills the gap. Three-digit exponents, infinities and NaNs do not match and stay as they
  // are.
  if (length >= 4 && (text[length - 3] == '+' || text[length - 3] == '-') && text[length - 4] == 'e') {
    std::memmove(text + length - 1, text + length - 2, 3);
    text[length - 2] = '0';
  }
  const size_t n = strnlen(text, kFloatTextSize - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

void ReadTargetDouble(uint32_t address, uint32_t words[2]) {
  words[0] = TargetAccess.ReadDword(address);
  words[1] = TargetAccess.ReadDword(address + 4);
}

}  // namespace program
