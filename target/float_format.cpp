/*
 * Converts between single-precision bit patterns and doubles, and prints target words in
 * scientific notation, padding a two-digit exponent from the C library to three digits.
 */
#include "target/float_format.h"

#include <cstdio>
#include <cstring>

namespace {

// "e+00" at the end of the text becomes "e+000".
void WidenExponent(char* text) {
  char* e = std::strrchr(text, 'e');
  if (!e || (e[1] != '+' && e[1] != '-')) return;
  char* digits = e + 2;
  if (std::strlen(digits) != 2) return;
  // Three bytes move, both digits and the terminating NUL, so e-05 becomes e-005; text without an
  // e, such as inf, and three-digit exponents have already returned.
  std::memmove(digits + 1, digits, 3);
  digits[0] = '0';
}

}  // namespace

double FloatToDouble(uint32_t word) {
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

uint32_t DoubleToFloat(double value) {
  const float narrow = static_cast<float>(value);
  uint32_t word;
  std::memcpy(&word, &narrow, sizeof word);
  return word;
}

void FormatFloat(const uint32_t* words, char* text, int digits) {
  if (digits == 15) {
    const uint64_t bits = static_cast<uint64_t>(words[1]) << 32 | words[0];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    std::snprintf(text, kFloatTextSize, "%#21.15e", value);
  } else {
    std::snprintf(text, kFloatTextSize, "%#12.6e", FloatToDouble(words[0]));
  }
  WidenExponent(text);
}
