// The demonstration's program on the board in this process, driven as the demo drives it: a
// breakpoint on the line that calls square, G to it, P over the call. At each stop the source
// line (against readelf's decoded line table), the globals and the structure's members as the
// evaluator reads them from the debug information, and the back-trace.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/evaluator.h"
#include "tests/fixtures/fixture_programs.h"
#include "tests/target/engine_on_board.h"

namespace {

using boardtest::FixturePath;

// The first address of each line of the line table, as readelf decodes it.
std::map<int, uint32_t> LineAddresses(const std::string& file) {
  std::map<int, uint32_t> rows;
  FILE* p = popen(("readelf --debug-dump=decodedline " + file).c_str(), "r");
  if (!p) return rows;
  char text[512];
  while (std::fgets(text, sizeof text, p)) {
    char name[64];
    int line = 0;
    unsigned address = 0;
    if (std::sscanf(text, "%63s %d 0x%x", name, &line, &address) == 3 && !rows.count(line)) rows[line] = address;
  }
  pclose(p);
  return rows;
}

class DemoProgram : public boardtest::EngineOnBoard {
 protected:
  int64_t Eval(const char* text) {
    engine::Eng.ErrorFlag = 0;
    program::EvalValue v;
    const int16_t error = program::EvalExpression(v, Pc(), text, 0);
    engine::Eng.ErrorFlag = 0;
    return error ? -1 : static_cast<int64_t>(v.value);
  }
  std::vector<std::string> K() {
    Type("K");
    std::vector<std::string> out;
    std::istringstream in(Output("K"));
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(line.size() > 30 ? line.substr(30) : line);
    return out;
  }
};

TEST_F(DemoProgram, RunsToTheBreakpointOnTheCallAndStepsOverIt) {
  const std::map<int, uint32_t> lines = LineAddresses(FixturePath("demo.elf"));
  ASSERT_TRUE(lines.count(17) && lines.count(18));
  Start("-XG");
  Type("L " + FixturePath("demo.elf"));
  Type("BP .demo.c:17");
  int sum = 0;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Type("G");
    ASSERT_TRUE(WaitForReport());
    ASSERT_EQ(Pc(), lines.at(17));
    EXPECT_EQ(BoardWord(fixtures::kDemoDataBase), static_cast<uint32_t>(round));
    EXPECT_EQ(Eval("counter"), round);
    EXPECT_EQ(Eval("totals.count"), round);
    EXPECT_EQ(Eval("totals.sum"), sum);
    const std::vector<std::string> frames = K();
    ASSERT_EQ(frames.size(), 2u) << Output("K");
    EXPECT_EQ(frames[0].rfind("main+", 0), 0u) << frames[0];
    EXPECT_EQ(frames[1].rfind("tally+", 0), 0u) << frames[1];
    EXPECT_NE(frames[1].find("(n=" + std::to_string(round) + ")"), std::string::npos) << frames[1];

    Type("P");
    ASSERT_TRUE(WaitForReport());
    sum += round * round;
    EXPECT_EQ(Pc(), lines.at(18));
    EXPECT_EQ(Eval("totals.sum"), sum);
    EXPECT_EQ(BoardWord(fixtures::kDemoDataBase + 8), static_cast<uint32_t>(sum));
  }
}

}  // namespace
