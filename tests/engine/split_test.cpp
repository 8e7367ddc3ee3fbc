/*
 * Checks how a command line is cut into arguments. Each line goes through Split, which copies it
 * into the interpreter's shared buffer, runs SplitArguments under GuardedCall and returns the list
 * as strings. The buffer and the list are global, so a result has to be copied out before the next
 * line is split.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"

namespace {

// Splits a line; returns the arguments, or {"<error>"} when the split aborted.
std::vector<std::string> Split(const std::string& line) {
  std::snprintf(engine::Interp.LineBuffer, sizeof engine::Interp.LineBuffer, "%s", line.c_str());
  engine::Eng.ErrorFlag = 0;
  std::vector<std::string> out;
  bool ok = engine::GuardedCall([] { engine::SplitArguments(); });
  // Cleared on both paths, so no message stays pending into the next case.
  engine::Hs.PendingMessage = 0;
  if (!ok) return {"<error>"};
  const auto& a = engine::Interp.Args;
  for (int i = 0; i < a.argc; ++i) out.push_back(a.argv[i] ? a.argv[i] : "<null>");
  EXPECT_EQ(a.argv[a.argc], nullptr) << line;
  return out;
}

using Args = std::vector<std::string>;

// Outer spaces go and inner ones stay: "  d 100 ,  200  " gives "d 100" and "200". A lone "," is
// an argument, but a comma ending a longer list aborts.
TEST(SplitArguments, Cases) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"D100,200", {"D100", "200"}},
      {"  d 100 ,  200  ", {"d 100", "200"}},
      {"BP 100,3,'PF 1,2'", {"BP 100", "3", "'PF 1,2'"}},
      {"[a,b],c", {"[a,b]", "c"}},
      {"X [a,b] ,c", {"X [a,b]", "c"}},
      {"* a comment, with commas", {"* a comment, with commas"}},
      {",", {","}},
      {"PF 'x,%d',5", {"PF 'x,%d'", "5"}},
      {"A,B,", {"<error>"}},
      {"BP 1,'open", {"<error>"}},
      {"M 1,2[3],4", {"<error>"}},
      {"M 1,[3] x,4", {"<error>"}},
      {"X [a", {"<error>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << c.line;
}

TEST(SplitArguments, StopsAtFortyArgumentsAndKeepsTheListEnded) {
  std::string line = "X";
  // The line offers 50 arguments, X and 1 to 49; the 40 kept are X and 1 to 39.
  for (int i = 1; i < 50; ++i) line += "," + std::to_string(i);
  Args a = Split(line);
  ASSERT_EQ(a.size(), 40u);
  EXPECT_EQ(a[39], "39");
}

TEST(SplitArguments, DoubleByteTrailIsNeverASeparator) {
  // 0x82 0x2C is one double-byte character whose second byte looks like ','.
  Args a = Split("PF \x82\x2C" "x,1");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0], "PF \x82\x2C" "x");
}

}  // namespace
