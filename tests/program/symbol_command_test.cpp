// Symbols defined, deleted and listed from the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/engine_driver.h"

namespace {

// A test types a whole console session into a newly started driver, quits it and gets the full
// transcript as UTF-8, from which OutputOf then cuts the reply to one typed line. A failed start,
// line or quit is recorded without ending the session, so the transcript still comes back for the
// checks.
std::string RunSession(const std::vector<std::string>& lines) {
  EngineDriver driver(EngineDriver::Options{});
  EXPECT_TRUE(driver.Start());
  for (const std::string& line : lines) EXPECT_TRUE(driver.TypeLine(line));
  EXPECT_TRUE(driver.Quit());
  return driver.TranscriptUtf8();
}

std::string OutputOf(const std::string& transcript, const std::string& line) {
  return EngineDriver::OutputOf(transcript, line);
}

TEST(SymbolCommand, DefinedSymbolsAreListedInAddressOrder) {
  std::string out = RunSession({".zeta=300", "alpha=100", ".mid=200", "X", "X %%GLOBAL%%", "X *A", "X M?D"});
  EXPECT_NE(out.find("シンボルを登録しました"), std::string::npos) << out;
  // Values are read as hexadecimal, so 300 lists as 00000300; the leading dot is optional and not
  // part of the name.
  EXPECT_EQ(OutputOf(out, "X"), "\n00000100 alpha\n00000200 mid\n00000300 zeta") << out;
  EXPECT_EQ(OutputOf(out, "X %%GLOBAL%%"),
            "\n00000100 alpha CHAIN=0(00000000)\n00000200 mid CHAIN=0(00000000)\n00000300 zeta CHAIN=0(00000000)")
      << out;
  EXPECT_EQ(OutputOf(out, "X *A"), "\n00000100 alpha\n00000300 zeta") << out;
  EXPECT_EQ(OutputOf(out, "X M?D"), "\n00000200 mid") << out;
}

TEST(SymbolCommand, RedefinedAndDeletedSymbolsAreGone) {
  std::string out = RunSession({".one=10", ".two=20", ".one=30", ".two=CAN", "X", ".two=CAN"});
  EXPECT_EQ(OutputOf(out, "X"), "\n00000030 one") << out;
  // This line was typed twice. The first deleted the symbol, so the expected error is the reply to
  // the second.
  EXPECT_EQ(OutputOf(out, ".two=CAN"), "\n データ指定が誤りです") << out;
}

TEST(SymbolCommand, ListingsOfAnEmptyStoreSayThereIsNoDebugInformation) {
  std::string out = RunSession({"X", "X %%GLOBAL%%", "X %%LOCAL%%", "X %%LINE%%", "X %%CHAIN%%"});
  for (const char* line : {"X %%GLOBAL%%", "X %%LOCAL%%", "X %%LINE%%", "X %%CHAIN%%", "X"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(OutputOf(out, line), "\n デバッグ情報がありません") << out;
  }
}

}  // namespace
