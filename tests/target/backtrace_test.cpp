// The back-trace over calls.elf on the board in this process: K from inside twice, at its
// entry and inside a prologue; the frames the evaluator sees; the return address of G @ and
// Ctrl+F5. Source positions are checked against readelf's decoded line table.
#include <map>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/evaluator.h"
#include "program/symbol_queries.h"
#include "tests/target/program_on_board.h"

using namespace target;

namespace {

using boardtest::FixturePath;

class Backtrace : public boardtest::ProgramOnBoard {
 protected:
  void Load(const std::string& options = "-XG") {
    Start(options);
    Type("L " + FixturePath("calls.elf"));
  }
  uint32_t Symbol(const char* name) {
    uint32_t value = 0;
    EXPECT_EQ(program::GetSymbolValue(name, value), 1) << name;
    return value;
  }
  void StopAt(const std::string& where) {
    Type("BP " + where);
    Type("G");
    ASSERT_TRUE(WaitForReport());
  }
  int64_t Number(const char* text) {
    engine::Eng.ErrorFlag = 0;
    const char* end = nullptr;
    const intptr_t value = program::EvalNumber(text, &end);
    const bool failed = engine::Eng.ErrorFlag != 0;
    engine::Eng.ErrorFlag = 0;
    return failed ? -1 : static_cast<int64_t>(static_cast<uint32_t>(value));
  }
};

TEST_F(Backtrace, KListsTheCallersOutermostFirstAtTheirLines) {
  Load();
  StopAt("twice");
  const std::vector<std::string> lines = K();
  ASSERT_EQ(lines.size(), 3u) << Output("K");
  std::map<uint32_t, int> rows;
  for (const boardtest::DecodedLineRow& row : boardtest::DecodedLineRows(FixturePath("calls.elf")))
    rows[row.address] = row.line;
  ASSERT_FALSE(rows.empty());
  // Each function with its declared arguments, evaluated in its own frame; at the entry the
  // argument still sits in r6.
  const char* frames[] = {"main+18()", "add+20(a=1,b=2)", "twice(x=1)"};
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    EXPECT_EQ(FrameText(line), frames[i]);
    // " FILE        :LINE : ADDRESS name..."; the line shows only where a row starts.
    ASSERT_GE(line.size(), 30u);
    const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(21, 8), nullptr, 16));
    const auto row = rows.find(address);
    if (row == rows.end()) {
      EXPECT_EQ(line.substr(0, 20), std::string(19, ' ') + ":");
    } else {
      EXPECT_EQ(line.substr(1, 12), "CALLS.C     ");
      EXPECT_EQ(std::stoi(line.substr(14, 4)), row->second);
    }
  }
  // Each caller stands right after its JAL.
  EXPECT_EQ(std::stoul(lines[1].substr(21, 8), nullptr, 16), RegisterValue(31));
  // The variables of twice's frame.
  Type("?");
  EXPECT_NE(Output("?").find("(int )x = 1 (0x1)"), std::string::npos) << Output("?");
  EXPECT_NE(Output("?").find("(int )y = "), std::string::npos) << Output("?");
}

// At a function's first instruction a parameter shows the value it was called with, r6 here,
// in the evaluator as in the listing and the back-trace, under each tool chain that reads the
// program's DWARF.
class BacktraceAtEntry : public Backtrace, public ::testing::WithParamInterface<const char*> {};

TEST_P(BacktraceAtEntry, EveryViewOfAParameterShowsTheValueItWasCalledWith) {
  Load(GetParam());
  StopAt("twice");
  ASSERT_EQ(RegisterValue(6), 1u);
  EXPECT_EQ(FrameText(K().back()), "twice(x=1)");
  Type("?");
  EXPECT_NE(Output("?").find("(int )x = 1 (0x1)"), std::string::npos) << Output("?");
  Type("? x");
  EXPECT_EQ(Output("? x"), "\n(int ) 1 (0x1)");
}

INSTANTIATE_TEST_SUITE_P(ToolChains, BacktraceAtEntry, ::testing::Values("-XC", "-XG", "-XCW"));

TEST_F(Backtrace, AtTheEntryAndAfterOneStepTheCallerComesFromR31) {
  Load();
  StopAt("twice");
  std::vector<std::string> lines = K();
  ASSERT_EQ(lines.size(), 3u) << Output("K");
  EXPECT_EQ(FrameText(lines[1]).rfind("add+", 0), 0u);
  Type("T");
  EXPECT_NE(Pc(), Symbol("twice"));
  lines = K();
  ASSERT_EQ(lines.size(), 3u) << Output("K");
  EXPECT_EQ(FrameText(lines[0]).rfind("main+", 0), 0u);
  EXPECT_EQ(FrameText(lines[1]).rfind("add+", 0), 0u);
  EXPECT_EQ(FrameText(lines[2]).rfind("twice+", 0), 0u);
}

TEST_F(Backtrace, AStopInsideAPrologueCountsOnlyWhatRan) {
  Load();
  // add+4: sp is allocated, r31 not yet stored.
  char where[32];
  std::snprintf(where, sizeof where, "%X", Symbol("add") + 4);
  StopAt(where);
  const std::vector<std::string> lines = K();
  ASSERT_EQ(lines.size(), 2u) << Output("K");
  EXPECT_EQ(FrameText(lines[0]).rfind("main+", 0), 0u) << lines[0];
  EXPECT_EQ(FrameText(lines[1]).rfind("add+4(", 0), 0u) << lines[1];
}

TEST_F(Backtrace, AReturnAddressOutsideTheProgramIsLookedForOnTheStack) {
  Load();
  StopAt("twice");
  Type("_r31=0");
  // add's saved r31 lies four words up the stack: add's own frame is passed over.
  const std::vector<std::string> lines = K();
  ASSERT_EQ(lines.size(), 2u) << Output("K");
  EXPECT_EQ(FrameText(lines[0]).rfind("main+", 0), 0u);
  EXPECT_EQ(FrameText(lines[1]).rfind("twice(", 0), 0u);
}

TEST_F(Backtrace, WithoutACompilerKindKPrintsNothing) {
  Load("-X");
  StopAt("twice");
  Type("K");
  EXPECT_EQ(Output("K"), "");
  EXPECT_EQ(CollectBacktrace(), 0);
}

// While the program runs K prints no frame and no refusal; once it stops the frames come back.
TEST_F(Backtrace, WhileTheTargetRunsKPrintsNothing) {
  Load();
  StopAt("done");
  Type("BC *");
  Type("G");
  driver_->RunFor(100);
  ASSERT_TRUE(target::Run.RunState & kRunRunning);
  Type("K");
  EXPECT_EQ(Output("K"), "") << driver_->TranscriptUtf8();
  Type("ESC");
  ASSERT_TRUE(WaitForReport());
  EXPECT_FALSE(K().empty());
}

TEST_F(Backtrace, FramesOfTheEvaluatorAndArgumentWords) {
  Load();
  // Inside twice after its prologue, x and y stored: line 5.
  char where[32];
  std::snprintf(where, sizeof where, "%X", Symbol("twice") + 16);
  StopAt(where);
  const uint32_t pc = Pc();
  EXPECT_EQ(Eval("x", pc), 1);
  EXPECT_EQ(Eval("y", pc), 2);
  // add's frame, two calls up, seen from its own code.
  const uint32_t add = Symbol("add") + 20;
  EXPECT_EQ(Eval("a", add), 1);
  EXPECT_EQ(Eval("b", add), 2);
  EXPECT_EQ(Eval("sum", add), 2);
  EXPECT_EQ(Eval("r", Symbol("main") + 8), 1);
  // ?n: the argument words at the caller's stack pointer, as many as twice declares.
  EXPECT_EQ(Number("?0"), 1);
  EXPECT_EQ(Number("?1"), -1);
}

TEST_F(Backtrace, StackWindowLines) {
  Load();
  StopAt("twice");
  const uint32_t sp = RegisterValue(3);
  const uint32_t word = BoardWord(sp + 12);  // add's saved r31: into main
  struct Case {
    int slot;
    bool address, symbol;
    std::string line;
  };
  char expected[4][96];
  std::snprintf(expected[0], sizeof expected[0], " SP     : %08X", BoardWord(sp));
  std::snprintf(expected[1], sizeof expected[1], " SP+  c : %08X", word);
  std::snprintf(expected[2], sizeof expected[2], " SP+  c[%08X] : %08X", sp + 12, word);
  std::snprintf(expected[3], sizeof expected[3], " SP+  c : %08X main+18", word);
  const Case cases[] = {{0, false, false, expected[0]}, {3, false, false, expected[1]}, {3, true, false, expected[2]},
                        {3, false, true, expected[3]}};
  for (const Case& c : cases) {
    StackWindow.ShowAddress = c.address;
    StackWindow.ShowSymbol = c.symbol;
    char line[kBacktraceLineSize];
    FormatStackLine(line, sizeof line, c.slot);
    EXPECT_EQ(std::string(line), c.line);
  }
  StackWindow = StackWindowOptions{};
}

TEST_F(Backtrace, GAtAndCtrlF5StopAtTheReturnAddress) {
  Load();
  StopAt("twice");
  const uint32_t back = RegisterValue(31);
  Type("G @");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), back);
  // From inside add the return address comes from its frame.
  uint32_t mainBack = 0;
  {
    std::vector<uint8_t> sp = BoardBytes(RegisterValue(3) + 12, 4);
    mainBack = sp[0] | sp[1] << 8 | sp[2] << 16 | static_cast<uint32_t>(sp[3]) << 24;
  }
  Key("Ctrl-F5");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), mainBack);
  EXPECT_EQ(FrameText(K().back()).rfind("main+", 0), 0u);
}

}  // namespace
