// The demonstration's program on the board in this process, driven as the demo drives it: a
// breakpoint on the line that calls square, G to it, P over the call. At each stop the source
// line (against readelf's decoded line table), the globals and the structure's members as the
// evaluator reads them from the debug information, and the back-trace.
#include <map>
#include <string>
#include <vector>

#include "tests/fixtures/fixture_programs.h"
#include "tests/target/program_on_board.h"

namespace {

using boardtest::FixturePath;

// The first address of each line of the line table, as readelf decodes it.
std::map<int, uint32_t> LineAddresses(const std::string& file) {
  std::map<int, uint32_t> lines;
  for (const boardtest::DecodedLineRow& row : boardtest::DecodedLineRows(file)) lines.emplace(row.line, row.address);
  return lines;
}

class DemoProgram : public boardtest::ProgramOnBoard {
 protected:
  int64_t Eval(const char* text) { return ProgramOnBoard::Eval(text, Pc()); }
  // K's frames, the source column cut off.
  std::vector<std::string> Frames() {
    std::vector<std::string> frames = K();
    for (std::string& frame : frames) frame = FrameText(frame);
    return frames;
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
    const std::vector<std::string> frames = Frames();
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
