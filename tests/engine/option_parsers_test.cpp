// The option texts' parsers (keyword, 64-bit hexadecimal, 64-bit value with mask) and the
// emulator features' console commands, which this board does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "engine/option_hooks.h"
#include "engine/option_parsers.h"
#include "tests/engine/lang_session.h"

namespace {

using engine::Eng;

// The text as the engine's parse text, for one parser call.
struct ParseText {
  // The buffer starts as zeros and at most 63 characters are copied, so the text is always
  // terminated. The command line points into this object's own buffer, so a ParseText must not be
  // copied or moved.
  explicit ParseText(const char* text) {
    std::strncpy(buffer, text, sizeof buffer - 1);
    line = engine::CommandLine(buffer);
    Eng.ErrorFlag = 0;
  }
  // The number of characters the parser moved past; 0 means that it left the text where it was.
  size_t Taken() const { return static_cast<size_t>(line.pos - buffer); }
  char buffer[64] = {};
  engine::CommandLine line;
};

// The last eight digits form the low word and those before them the high word: 123456789 gives low
// 0x23456789 and high 1. Parsing stops at a blank or comma without taking it, while a bad
// character leaves the position at the start.
TEST(OptionParsers, Hex64SplitsTheDigitsIntoHighAndLowWordsAndRefusesOtherCharacters) {
  struct {
    const char* text;
    uint16_t error;
    uint32_t low, high;
    size_t taken;
  } cases[] = {
      {"0123456789abcdef", 0, 0x89ABCDEF, 0x01234567, 16},
      {"ff", 0, 0xFF, 0, 2},
      {"ff,2", 0, 0xFF, 0, 2},
      {"1234 5", 0, 0x1234, 0, 4},
      {"123456789", 0, 0x23456789, 1, 9},
      {"AB0123456789abcdef", 0, 0x89ABCDEF, 0x01234567, 18},  // only the last 16 count
      {"12G4", 1, 0, 0, 0},
      {"", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ParseText text(c.text);
    // Nonzero starting values show that both words are written, as ff must set the high word to 0.
    uint32_t low = 0xDEAD, high = 0xBEEF;
    EXPECT_EQ(engine::ParseHex64(text.line, &low, &high), c.error) << c.text;
    EXPECT_EQ(text.Taken(), c.taken) << c.text;
    if (c.error) continue;
    EXPECT_EQ(low, c.low) << c.text;
    EXPECT_EQ(high, c.high) << c.text;
  }
  // Without a high word the text is a plain value.
  ParseText plain("10+2");
  uint32_t low = 0;
  EXPECT_EQ(engine::ParseHex64(plain.line, &low, nullptr), 0);
  EXPECT_EQ(low, 0x12u);
}

// The result is 0 for a match and 1 for none. A leading comma is taken with the keyword, so ",Com
// 2" takes 4 characters, but the delimiter after it stays unread. A colon is accepted and taken
// after P, yet refused after COM. Without a match even a leading comma is left in place.
TEST(OptionParsers, KeywordMatchesBeforeAnEndBlankCommaOrEqualsIgnoringCase) {
  struct {
    const char* keyword;
    const char* text;
    int result;
    size_t taken;
  } cases[] = {
      {"COM", "com,1", 0, 3},  {"COM", "COM=1", 0, 3}, {"COM", "COMX", 1, 0},   {"COM", ",Com 2", 0, 4},
      {"COM", "COM", 0, 3},    {"COM", "CO", 1, 0},    {"P", "p:1+2", 0, 2},    {"COM", "COM:1", 1, 0},
      {"", "", 1, 0},          {"", ",x", 1, 0},
  };
  for (const auto& c : cases) {
    ParseText text(c.text);
    EXPECT_EQ(engine::MatchOptionKeyword(text.line, c.keyword), c.result) << c.keyword << " in " << c.text;
    EXPECT_EQ(text.Taken(), c.taken) << c.keyword << " in " << c.text;
  }
}

// Element 0 is the low word and element 1 the high word. An X leaves its digit 0 in the value and
// clears the same four bits of the mask: 12X4 gives value 0x1204 and mask 0xFFFFFF0F. Positions
// that were not written count as zeros that must match, so their mask bits stay set.
TEST(OptionParsers, HexMask64TakesTheLastEightCharactersAsTheLowPair) {
  struct {
    const char* text;
    uint16_t error;
    uint32_t value[2], mask[2];
  } cases[] = {
      {"12X4", 0, {0x1204, 0}, {0xFFFFFF0F, 0xFFFFFFFF}},
      {"1X00000000000002", 0, {0x00000002, 0x10000000}, {0xFFFFFFFF, 0xF0FFFFFF}},
      {"A12345678", 0, {0x12345678, 0xA}, {0xFFFFFFFF, 0xFFFFFFFF}},
      {"12G4", 1, {}, {}},
      {"11111111222222223", 1, {}, {}},  // 17 characters do not fit
  };
  for (const auto& c : cases) {
    ParseText text(c.text);
    uint32_t value[2] = {}, mask[2] = {};
    EXPECT_EQ(engine::ParseHexMask64(text.line, value, mask), c.error) << c.text;
    if (c.error) {
      // A refused text is not partly consumed, even when the bad character comes after valid
      // digits.
      EXPECT_EQ(text.Taken(), 0u) << c.text;
      continue;
    }
    EXPECT_EQ(text.Taken(), std::strlen(c.text)) << c.text;
    EXPECT_EQ(value[0], c.value[0]) << c.text;
    EXPECT_EQ(value[1], c.value[1]) << c.text;
    EXPECT_EQ(mask[0], c.mask[0]) << c.text;
    EXPECT_EQ(mask[1], c.mask[1]) << c.text;
  }
}

TEST(OptionHooks, EmulatorFeaturesAnswerOneAndTheirCommandsAreTheCommandError) {
  for (auto option : {engine::AccessBreakOption, engine::TraceAddressOption, engine::TraceModeOption,
                      engine::CpuEnvironmentOption, engine::EmulationRomOption, engine::AuxRegisterOption,
                      engine::FpuRegisterOption}) {
    // Cleared for each hook, so a flag left by one cannot be blamed on the next.
    Eng.ErrorFlag = 0;
    for (int operation : {0, 2, 3, 4, 6, 7}) EXPECT_EQ(option(0, 0, operation, 0), 1);
    EXPECT_EQ(Eng.ErrorFlag, 0);  // outside the engine nothing is reported
  }
  ScratchDir dir;
  const std::string out = RunLines({"BH", "TRG", "TRC", "ENV"});
  // The error must follow the echoed command directly, which ties each report to its own command.
  for (const char* command : {">BH\n コマンド エラー", ">TRG\n コマンド エラー", ">TRC\n コマンド エラー", ">ENV\n コマンド エラー"})
    EXPECT_NE(out.find(command), std::string::npos) << command << "\n" << out;
}

}  // namespace
