// The small commands: N, PRMPT, TIME, EXIT and Q, and the commands that answer with the
// command error.
#include <gtest/gtest.h>

#include "engine/engine_words.h"
#include "tests/engine/lang_session.h"

namespace {

// The steps share one session, so each expected radix builds on the step before. "N 8" is refused
// and leaves 10 standing, "N 160" counts as 16 by its first two digits, and a bare "N" changes
// nothing.
TEST(SmallCommands, RadixTakesTenOrSixteenByPrefix) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  struct {
    const char* line;
    uint16_t radix;
  } steps[] = {{"N 10", 10}, {"N 8", 10}, {"N 160", 16}, {"N", 16}, {"n10", 10}};
  for (const auto& step : steps) {
    ASSERT_TRUE(driver.TypeLine(step.line));
    EXPECT_EQ(engine::Eng.Radix, step.radix) << step.line;
  }
  ASSERT_TRUE(driver.Quit());
  EXPECT_NE(driver.TranscriptUtf8().find(">N 8\n データ指定が誤りです"), std::string::npos) << driver.TranscriptUtf8();
}

TEST(SmallCommands, PromptTimeAndVersion) {
  ScratchDir dir;
  // A bare PRMPT keeps the ">" prompt, while "PRMPT #" replaces it, so the lines that follow are
  // echoed behind "#".
  std::string out = RunLines({"PRMPT", "PRMPT #", "TIME CLR", "VER"});
  EXPECT_NE(out.find(">PRMPT\n>PRMPT #\n#TIME CLR"), std::string::npos) << out;
  EXPECT_NE(out.find("(LapTime= 0.000 sec)"), std::string::npos) << out;
  EXPECT_NE(out.find("#VER\nORVALE-V831 Source Level Debugger"), std::string::npos) << out;
}

TEST(SmallCommands, UnofferedCommandsReportTheCommandErrorAndTheMacroGoesOn) {
  ScratchDir dir;
  // "{UN" to "}" defines a macro and the last "UN" runs it. Eight of its lines, PROF to "!", are
  // refused; the ninth prints "end", which shows that the errors did not stop it.
  std::string out = RunLines({"{UN", "PROF", "CPR", "RTC", "RTM", "%%QNL", "FS", "TASK", "!", "PF 'end'", "}", "UN"});
  size_t errors = 0;
  for (size_t at = out.find("コマンド エラー"); at != std::string::npos; at = out.find("コマンド エラー", at + 1)) ++errors;
  EXPECT_EQ(errors, 8u) << out;
  EXPECT_NE(out.find("\nend"), std::string::npos) << out;
}

class ExitCommand : public testing::TestWithParam<const char*> {};

TEST_P(ExitCommand, QuitsWithOrWithoutAnArgument) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine(GetParam()));
  EXPECT_TRUE(driver.QuitSeen());
}

INSTANTIATE_TEST_SUITE_P(SmallCommands, ExitCommand, testing::Values("EXIT 5", "Q", "EXIT"), [](const auto& info) {
  std::string name;
  // gtest names may not hold a space, so "EXIT 5" becomes "EXIT5", still distinct from "EXIT".
  for (const char* p = info.param; *p; ++p)
    if (*p != ' ') name += *p;
  return name;
});

}  // namespace
