// The evaluator behind console commands: PRINTF arguments and DEF / #DEFINE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/evaluator.h"
#include "program/symbol_store.h"
#include "program/type_records.h"
#include "tools/engine_driver.h"

using namespace program;

namespace {

// Types console lines into a running engine and checks the evaluator's answers in the transcript
// or in its tables. Each test starts its own driver; the transcript is taken after Quit, while
// DefineTable is read before it.
std::string OutputOf(const std::string& transcript, const std::string& line) {
  return EngineDriver::OutputOf(transcript, line);
}

// struct point { short x; int y; } as the DWARF reader stores it.
void StorePointRecord() {
  Types.DebugFormat = kFormatDwarf;
  // The size 64 is in bits, the 8 bytes printed below; the members lie at byte offsets 0 and 4.
  const uint8_t record[] = {kTagStruct, 64, 0x85, 2, 0, kNameLeaf, 5, 'p', 'o', 'i', 'n', 't',
                            kTypeRef, 0x81, 0, 0, 0, kNameLeaf, 1, 'x', 0x88, 0,
                            kTypeRef, 0x82, 0, 0, 0, kNameLeaf, 1, 'y', 0x88, 4};
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_NE(AddDerivedType(record, sizeof record), 0u);
}

TEST(EvalCommand, PrintfShowsTheSizeOfAStruct) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  StorePointRecord();
  const std::string line = "PF '&d',VAL(SIZEOF(struct point))";
  ASSERT_TRUE(driver.TypeLine(line));
  ASSERT_TRUE(driver.TypeLine("PF '&x',VAL(sizeof (struct point) * 3)"));
  EXPECT_TRUE(driver.Quit());
  const std::string out = driver.TranscriptUtf8();
  EXPECT_EQ(OutputOf(out, line), "\n8") << out;
  // 8 * 3 = 24, shown as hexadecimal 18.
  EXPECT_EQ(OutputOf(out, "PF '&x',VAL(sizeof (struct point) * 3)"), "\n18") << out;
}

TEST(EvalCommand, DefinesAreListedReplacedAndDeleted) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"DEF TWO 1+1   /* two */", "#DEFINE four TWO*2", "DEF TWO (2)", "DEF", "DEF four", "DEF",
                           "DEF nosuch", "DEF *", "DEF"})
    ASSERT_TRUE(driver.TypeLine(line));
  EXPECT_TRUE(driver.Quit());
  const std::string out = driver.TranscriptUtf8();
  // The new TWO keeps its place ahead of four, whose text is stored unexpanded. A name alone
  // deletes its define.
  EXPECT_NE(out.find(">DEF\n#define TWO (2)\n#define four TWO*2\n>DEF four\n>DEF\n#define TWO (2)\n>DEF nosuch\n データ指定が誤りです"),
            std::string::npos)
      << out;
  // This is the last DEF, after DEF * has emptied the table.
  EXPECT_EQ(OutputOf(out, "DEF"), "") << out;
}

TEST(EvalCommand, AllSlotsInUseReplaceTheLastDefine) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // Defines N0 to N32, one more than the 32 slots, so N32 takes the last slot from N31.
  for (int i = 0; i < kMaxDefines + 1; ++i) ASSERT_TRUE(driver.TypeLine("DEF N" + std::to_string(i) + " " + std::to_string(i)));
  char text[64] = {};
  FetchText(DefineTable.Defines[kMaxDefines - 1], text, sizeof text);
  EXPECT_STREQ(text, "N32 32");
  FetchText(DefineTable.Defines[0], text, sizeof text);
  EXPECT_STREQ(text, "N0 0");
  EvalValue v;
  EXPECT_EQ(EvalExpression(v, 0, "N5 * N32", 0), 0);
  // Digits are decimal here: 5 * 32 = 160.
  EXPECT_EQ(v.value, 160u);
  EXPECT_TRUE(driver.Quit());
}

}  // namespace
