// The engine's printf: conversions, padding, precision, and PRINTF's '&' mode.
#include <gtest/gtest.h>

#include <string>

#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"

namespace {

struct Case {
  const char* format;
  intptr_t a, b;
  // How many of a and b are passed on; a lower count than the directives need tests the missing
  // arguments.
  int count;
  const char* expected;
};

std::string Format(const char* format, const intptr_t* values, int count) {
  char out[256];
  engine::ConsoleFormatToBuffer(out, sizeof out, format, {values, count});
  return out;
}

TEST(ConsolePrintf, ConversionsPaddingAndPrecision) {
  // Zero padding goes in front of the sign (-12 in five places gives 00-12), a precision cuts a
  // number's text from the right (12345 to 12), and %c takes the low byte, so 0x14B prints as
  // 0x4B, K.
  const Case cases[] = {
      {"%08lx", 0x1234, 0, 1, "00001234"},
      {"%x", 0xABC, 0, 1, "ABC"},
      {"%5d", -12, 0, 1, "  -12"},
      {"%05d", -12, 0, 1, "00-12"},
      {"%.2d", 12345, 0, 1, "12"},
      {"%d", static_cast<intptr_t>(INT32_MIN), 0, 1, "-2147483648"},
      {"%u", static_cast<intptr_t>(0xFFFFFFFFu), 0, 1, "4294967295"},
      {"%o", 8, 0, 1, "10"},
      {"%c%c", 'o', 0x14B, 2, "oK"},
      {"%*d|", 4, 7, 2, "   7|"},
      {"%-*d|", 4, 7, 2, "7   |"},
      {"%%%q%d", 5, 0, 1, "%q5"},
      // A directive without an argument reads 0 instead of reading past the list.
      {"%d %d %x", 1, 0, 1, "1 0 0"},
      {"ends with %", 0, 0, 0, "ends with "},
  };
  for (const Case& c : cases) {
    const intptr_t values[2] = {c.a, c.b};
    EXPECT_EQ(Format(c.format, values, c.count), c.expected) << c.format;
  }
}

TEST(ConsolePrintf, TextsAndTheBufferForm) {
  char out[32];
  EXPECT_EQ(engine::FormatToBuffer(out, "%-6s|", "ab"), 7);
  EXPECT_STREQ(out, "ab    |");
  EXPECT_EQ(engine::FormatToBuffer(out, "%.3s", "abcdef"), 3);
  EXPECT_STREQ(out, "abc");
  // The buffer form never writes past its size.
  char small[5];
  // Four characters and the closing zero fill the five bytes. The result counts what was stored,
  // where snprintf would return 8.
  EXPECT_EQ(engine::FormatToBuffer(small, "%s", "abcdefgh"), 4);
  EXPECT_STREQ(small, "abcd");
}

TEST(ConsolePrintf, ConsoleHexIsUpperCase) {
  engine::Hs.HostCapture.clear();
  engine::PrintNewlineHex32(0xFE00ABCD);
  engine::ConsolePrintf("%08x|%x", 0xfffffffcu, 0xbeefu);
  EXPECT_EQ(engine::Hs.HostCapture, "\nFE00ABCD FFFFFFFC|BEEF");
}

const char kTargetText[] = "target";
// Simulated target memory: a text with its closing zero from 0x1000, an endless run of A from
// 0x8000 up, and a failed read elsewhere.
bool FakeTarget(uint32_t address, uint8_t* out) {
  if (address >= 0x1000 && address < 0x1000 + sizeof kTargetText) {
    *out = static_cast<uint8_t>(kTargetText[address - 0x1000]);
    return true;
  }
  if (address >= 0x8000) {  // an unterminated text that runs on
    *out = 'A';
    return true;
  }
  return false;
}

TEST(ConsolePrintf, PrintfModeTakesAmpersandDirectivesAndReadsTextsFromTheTarget) {
  // The hook and PrintfMode are global, so both are put back at the end; otherwise later tests
  // would read from FakeTarget and take & for %.
  auto saved = engine::ReadTargetByteHook;
  engine::ReadTargetByteHook = FakeTarget;
  engine::Printf.PrintfMode = 1;
  const intptr_t text[1] = {0x1000};
  EXPECT_EQ(Format("%d &s!", text, 1), "%d target!");
  const intptr_t runaway[1] = {0x8000};
  EXPECT_EQ(Format("&s", runaway, 1).size(), 255u);  // the test's buffer
  char big[4096];
  // This buffer is longer than a line, so the line length is what stops the text.
  int n = engine::ConsoleFormatToBuffer(big, sizeof big, "&s", {runaway, 1});
  EXPECT_EQ(n, engine::kLineSize - 1);  // capped at the line length
  // The first read fails, which ends the text with nothing printed.
  const intptr_t nowhere[1] = {0x50};
  EXPECT_EQ(Format("[&s]", nowhere, 1), "[]");
  engine::Printf.PrintfMode = 0;
  engine::ReadTargetByteHook = saved;
}

}  // namespace
