// Values with free bits: the hexadecimal and binary forms, bad text, and writing them back.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_words.h"
#include "engine/value_mask.h"

namespace {

// A 1 in the mask marks a fixed bit and a 0 a free one. Free bits are 0 in the value.
struct Parsed {
  uint16_t error;
  uint32_t value;
  uint32_t mask;
  size_t consumed;
};

// The value and mask start with odd markers, so a test can tell an untouched result from a parsed
// zero. The count is used only when bits is false.
Parsed Parse(const char* text, bool bits, int count = 0) {
  std::string buffer = text;
  engine::Eng.ErrorFlag = 0;
  engine::CommandLine line(buffer.data());
  Parsed p{0, 0xDEAD, 0xBEEF, 0};
  p.error = bits ? engine::ParseBitPattern(line, &p.value, &p.mask) : engine::ParseValueMask(line, &p.value, &p.mask, count);
  p.consumed = static_cast<size_t>(line.pos - buffer.data());
  return p;
}

// "@10X1" frees bit 1: the value is binary 1001 = 9 and the mask 0xFFFFFFFD, with the bits above
// the text fixed at 0. In the hexadecimal form an X frees four bits, so "1X" gives 0x10 and
// 0xFFFFFFF0.
TEST(ValueMask, ParsesBothForms) {
  struct {
    const char* text;
    uint32_t value, mask;
    size_t consumed;
  } cases[] = {
      {"@10X1", 9, 0xFFFFFFFD, 5},
      {"@x", 0, 0xFFFFFFFE, 2},
      {"@11111111111111111111111111111111", 0xFFFFFFFF, 0xFFFFFFFF, 33},
      {"@XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", 0, 0, 33},
      {"1X", 0x10, 0xFFFFFFF0, 2},
      {"ab,7", 0xAB, 0xFFFFFFFF, 2},
      {"XXXXXXXX", 0, 0, 8},
      {"1234567x=", 0x12345670, 0xFFFFFFF0, 8},
      {"fF x", 0xFF, 0xFFFFFFFF, 2},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.text, true);
    EXPECT_EQ(p.error, 0) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.mask, c.mask) << c.text;
    EXPECT_EQ(p.consumed, c.consumed) << c.text;
  }
  // The 16-bit variable of an option keeps the low half.
  Parsed p = Parse("@10X1", true);
  EXPECT_EQ(static_cast<uint16_t>(p.mask), 0xFFFD);
}

// The limits are 8 hexadecimal and 32 binary digits; one more is an error, not an overflow.
TEST(ValueMask, BadTextSetsTheErrorAndLeavesThePointer) {
  const char* bad[] = {"", "@", "@102", "G1", "123456789", "@111111111111111111111111111111111", "1@", ",5"};
  for (const char* text : bad) {
    Parsed p = Parse(text, true);
    EXPECT_EQ(p.error, 1) << text;
    EXPECT_EQ(p.consumed, 0u) << text;
    EXPECT_EQ(p.value, 0xDEADu) << text;
  }
  // ParseValueMask alone takes no binary form.
  EXPECT_EQ(Parse("@1", false).error, 1);
}

TEST(ValueMask, CountTakesExactlyThatManyCharacters) {
  Parsed high = Parse("1X2345678", false, 2);
  EXPECT_EQ(high.error, 0);
  EXPECT_EQ(high.value, 0x10u);
  EXPECT_EQ(high.mask, 0xFFFFFFF0u);
  EXPECT_EQ(high.consumed, 2u);
  EXPECT_EQ(Parse("12", false, 3).error, 1);  // runs off the text
  EXPECT_EQ(Parse("1 23", false, 3).error, 1);
  // A count above eight digits is refused.
  EXPECT_EQ(Parse("123", false, 9).error, 1);
}

// Hexadecimal is used when every digit is wholly fixed or wholly free. Mask 0xFFFD frees a single
// bit of the last digit, so all 16 bits are written in binary.
TEST(ValueMask, FormatsAndRoundTrips) {
  struct {
    uint32_t value, mask;
    int digits;
    const char* text;
  } cases[] = {
      {0x12AB, 0xFFFF, 4, "12AB"},
      {0x1200, 0xFF00, 4, "12XX"},
      {0x0, 0x0, 4, "XXXX"},
      {0x9, 0xFFFD, 4, "@00000000000010X1"},
      {0xDEADBEEF, 0xFFFFFFFF, 8, "DEADBEEF"},
      {0x0F00000A, 0xF0FF00FF, 8, "0X00XX0A"},
      {0x80000000, 0x7FFFFFFF, 8, "@X0000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    char out[engine::kDwordMaskTextSize];
    int n = engine::FormatDwordMask(out, c.value, c.mask, c.digits);
    EXPECT_STREQ(out, c.text);
    EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
    Parsed back = Parse(out, true);
    // Eight digits are handled apart because shifting a 32-bit value by 32 is undefined; four
    // digits give 0xFFFF.
    uint32_t width = c.digits == 8 ? 0xFFFFFFFFu : (1u << (c.digits * 4)) - 1;
    EXPECT_EQ(back.error, 0) << out;
    // Free bits come back as 0, so 0x80000000 with its top bit free must return 0.
    EXPECT_EQ(back.value & width, c.value & c.mask & width) << out;
    EXPECT_EQ(back.mask & width, c.mask & width) << out;
  }
}

}  // namespace
