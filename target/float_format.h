#pragma once
// Target floating-point words as text, and the conversions between the two precisions.
#include <cstddef>
#include <cstdint>

// Room for the longest text FormatFloat writes.
constexpr size_t kFloatTextSize = 32;

// Single precision (digits 6): words[0] holds the value, shown as "%#12.6e". Double precision
// (digits 15): words[0] holds the low and words[1] the high half, shown as "%#21.15e". The
// exponent always has three digits. text holds kFloatTextSize bytes.
void FormatFloat(const uint32_t* words, char* text, int digits);

double FloatToDouble(uint32_t word);
uint32_t DoubleToFloat(double value);
