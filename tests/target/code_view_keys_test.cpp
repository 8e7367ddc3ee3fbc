// The code view worked by keys and window events over calls.elf on the board in this process:
// the code cursor, breakpoints at it, the run keys, the view switch, the module list, find,
// the INS window, the tool requests, the lock ranges and OPTION.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/option_words.h"
#include "program/module_lines.h"
#include "program/symbol_queries.h"
#include "tests/target/engine_on_board.h"

using namespace target;

namespace {

using boardtest::FixturePath;

constexpr uint16_t kStatusRefused = 0x8015 + 5;  // kind 1, n = 5
constexpr uint16_t kNoAddressShown = 0x8015 + engine::kCodeReportNoAddress;  // kind 1

class CodeViewKeys : public boardtest::EngineOnBoard {
 protected:
  void Load(EngineDriver::Options o = {}) {
    Start("-XG", o);
    Type("L " + FixturePath("calls.elf"));
  }
  uint32_t Symbol(const char* name) {
    uint32_t value = 0;
    EXPECT_EQ(program::GetSymbolValue(name, value), 1) << name;
    return value;
  }
  static uint32_t CursorLine() { return engine::CodeView.RowTable[engine::CodeView.CursorRow] & 0xFFFF; }
  // The screen row that shows a source line, 0 when none does.
  static uint16_t RowOfLine(uint32_t line) {
    for (uint16_t row = engine::CodeTopRow(); row < engine::CodeBottomRow(); ++row)
      if ((engine::CodeView.RowTable[row] & 0xFFFF) == line) return row;
    return 0;
  }
  // The code cursor on (Home) and moved to a source line with Up and Down.
  void CursorTo(uint32_t line) {
    if (!engine::CodeView.Focus) Key("Home");
    ASSERT_EQ(engine::CodeView.Focus, 1u);
    for (int n = 0; n < 60 && CursorLine() != line; ++n) Key(CursorLine() < line ? "Down" : "Up");
    ASSERT_EQ(CursorLine(), line);
  }
  bool Requested(uint16_t code, intptr_t p1) const {
    for (const auto& r : driver_->Requests())
      if (r.first == code && r.second == p1) return true;
    return false;
  }
  bool Requested(uint16_t code) const {
    return std::any_of(driver_->Requests().begin(), driver_->Requests().end(), [&](const auto& r) { return r.first == code; });
  }
  bool Reported(uint16_t status) const {
    const auto& s = driver_->StatusCodes();
    return std::find(s.begin(), s.end(), status) != s.end();
  }
  std::string CodeRow(uint32_t line) const {
    const std::string view = driver_->CodeViewUtf8();
    char number[8];
    std::snprintf(number, sizeof number, "%04u ", line);
    const size_t at = view.find(number);
    if (at == std::string::npos || at < 3) return "";
    const size_t start = view.rfind('\n', at) + 1;
    return view.substr(start, view.find('\n', at) - start);
  }
};

TEST_F(CodeViewKeys, WithoutAProgramTheViewSwitchAndTheJumpHistoryBeep) {
  Start("-XG");
  const int beeps = driver_->Beeps();
  Key("F3");
  EXPECT_EQ(driver_->Beeps(), beeps + 1);
  Key("Shift-PgDn");
  EXPECT_EQ(driver_->Beeps(), beeps + 2);
  Key("Shift-PgUp");
  EXPECT_EQ(driver_->Beeps(), beeps + 3);
}

TEST_F(CodeViewKeys, F9TogglesTheBreakpointOfTheCursorLine) {
  Load();
  CursorTo(4);
  const uint32_t line4 = Symbol("twice") + 6;
  Key("F9");
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].address, line4);
  EXPECT_TRUE(Requested(engine::kReqRefreshBreaks, 1));
  EXPECT_EQ(CodeRow(4).substr(0, 2), "#*") << driver_->CodeViewUtf8();
  Key("F9");
  EXPECT_EQ(BreakPoints.Count, 0);
  EXPECT_TRUE(Requested(engine::kReqRefreshBreaks, 0));
  EXPECT_EQ(CodeRow(4).substr(0, 2), "# ") << driver_->CodeViewUtf8();

  // With fifteen set, a sixteenth is refused with a beep and the message; nothing is marked.
  for (int i = 0; i < 15; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "BP %X", 0x1000 + 2 * i);  // outside the program's functions
    Type(line);
  }
  ASSERT_EQ(BreakPoints.Count, 15);
  const int beeps = driver_->Beeps();
  Key("F9");
  EXPECT_EQ(BreakPoints.Count, 15);
  EXPECT_GE(driver_->Beeps(), beeps + 1);
  EXPECT_NE(driver_->TranscriptUtf8().find("ﾌﾞﾚｰｸﾎﾟｲﾝﾄが設定できません（最大15ポイント）"), std::string::npos) << driver_->TranscriptUtf8();
  EXPECT_EQ(CodeRow(4).substr(0, 2), "# ");
  // The message is followed by a new prompt: the next command typed stands on a line of its own.
  Type("VER");
  EXPECT_NE(driver_->TranscriptUtf8().find("（最大15ポイント）\n>VER\n"), std::string::npos) << driver_->TranscriptUtf8();

  // A click in the margin of a line without code is refused; on a line with code it sets one.
  Type("BC *");
  ASSERT_TRUE(driver_->SendEvent(engine::kEventClick, 0, RowOfLine(1)));
  EXPECT_TRUE(Reported(kNoAddressShown));
  EXPECT_EQ(BreakPoints.Count, 0);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventClick, 0, RowOfLine(9)));
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].address, Symbol("add") + 16);
}

TEST_F(CodeViewKeys, RunKeys) {
  Load();
  // F7: to the cursor line.
  CursorTo(4);
  Key("F7");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("twice") + 6);

  // In disassembly view F10 steps over the JAL of add and F8 into it.
  Key("F3");
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  const uint32_t jal = Symbol("add") + 28;
  char line[48];
  std::snprintf(line, sizeof line, "_pc=%X", jal);
  Type(line);
  Key("F10");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), jal + 4);
  std::snprintf(line, sizeof line, "_pc=%X", jal);
  Type(line);
  Key("F8");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("twice"));

  // F5 goes; F5 again while the target runs is refused with the status report.
  std::snprintf(line, sizeof line, "_pc=%X", Symbol("_start"));
  Type(line);
  Type("_r3=FE0F7FF0");
  Type("BP done");
  Key("F5");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("done"));
  Type("BC *");
  Key("F5");
  driver_->RunFor(100);
  ASSERT_TRUE(target::Run.RunState & kRunRunning);
  ScriptKey f5;
  ASSERT_TRUE(ParseScriptKey("F5", f5));
  ASSERT_TRUE(driver_->SendKey(f5.character, f5.key, f5.modifiers, true));
  EXPECT_TRUE(Reported(kStatusRefused));
  Key("Esc");
  EXPECT_TRUE(WaitForReport());
}

// In source view a step over runs every call the line makes: one after the line's first
// instruction, and both of a line that makes two. A step into stops in the called function.
TEST_F(CodeViewKeys, SourceStepsOverEveryCallTheLineMakes) {
  Start("-XG");
  Type("L " + FixturePath("steps.elf"));
  ASSERT_EQ(engine::CodeView.Mode, engine::kViewModeSource);
  auto lineAtPc = [this] {
    int32_t line = 0;
    return program::AddressToSourceLine(Pc(), line) ? line : -1;
  };
  char main[32];
  std::snprintf(main, sizeof main, "_pc=%X", Symbol("main"));
  for (const std::string way : {"P", "F10", "T", "F8"}) {
    SCOPED_TRACE(way);
    Type(main);
    Type("_r3=FE0F7FF0");
    const bool over = way == "P" || way == "F10";
    // From main's first line: line 8 calls twice(1), line 9 twice(r) and twice(2).
    for (int expected : over ? std::vector<int>{8, 9, 10} : std::vector<int>{8, 4}) {
      if (way.size() == 1) {
        Type(way);
      } else {
        Key(way);
        ASSERT_TRUE(WaitForReport());
      }
      ASSERT_EQ(lineAtPc(), expected) << driver_->TranscriptUtf8();
    }
    if (over) {
      EXPECT_EQ(RegisterValue(10), 8u);
    }
  }
}

TEST_F(CodeViewKeys, EventsSwitchTheViewListModulesAndInspect) {
  EngineDriver::Options o;
  o.moduleChoice = 0;
  Load(o);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventShowDisassembly));
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventShowSource));
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeSource);
  Key("F3");
  ASSERT_TRUE(driver_->SendEvent(engine::kEventModuleList));
  EXPECT_TRUE(Requested(engine::kReqModuleDialog, 1));  // one module, the list at position 0
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeSource);  // the choice shows its source

  // Stopped in twice after its prologue: a double click on x opens an INS window on it.
  char line[32];
  std::snprintf(line, sizeof line, "BP %X", Symbol("twice") + 16);
  Type(line);
  Type("G");
  ASSERT_TRUE(WaitForReport());
  const uint16_t row = RowOfLine(4);
  ASSERT_NE(row, 0);
  const uint16_t column = 5 + 12;  // "    int y = x + x;"
  ASSERT_TRUE(driver_->SendEvent(engine::kEventClick, column, row));
  EXPECT_EQ(CursorLine(), 4u);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventDoubleClick, column, row));
  EXPECT_TRUE(Requested(engine::kReqInspect, column));
  // The INS window event takes its word from the pending input.
  std::snprintf(engine::Hs.PendingInputBuffer, sizeof engine::Hs.PendingInputBuffer, "y");
  const size_t before = driver_->Requests().size();
  ASSERT_TRUE(driver_->SendEvent(engine::kEventInspect));
  ASSERT_GT(driver_->Requests().size(), before);
  EXPECT_TRUE(Requested(engine::kReqInspect));
}

TEST_F(CodeViewKeys, TheWordSelectionWorksOnTheWordUnderTheCursor) {
  Load();
  char line[32];
  std::snprintf(line, sizeof line, "BP %X", Symbol("twice") + 16);
  Type(line);
  Type("G");
  ASSERT_TRUE(WaitForReport());
  const uint16_t row = RowOfLine(4);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventClick, 5 + 8, row));  // "    int y = x + x;": on y
  // Right moves to x; F2 keeps it as F2's text, Enter takes it as typed input.
  Key("Ctrl-G");
  Key("Right");
  Key("F2");
  Key("Enter");
  ASSERT_NE(engine::KeyInput.FunctionKeyTexts[1], nullptr);
  EXPECT_STREQ(engine::KeyInput.FunctionKeyTexts[1], "x");
  EXPECT_STREQ(engine::KeyInput.FunctionKeyTexts[0], "x");
  Key("Esc");
  // I opens an INS window on the word (the selection starts at the cursor again: y) and keeps it as F1's.
  Key("Ctrl-G");
  Key("I");
  EXPECT_TRUE(Requested(engine::kReqInspect));
  EXPECT_STREQ(engine::KeyInput.FunctionKeyTexts[0], "y");
  // Esc ends the selection and keeps nothing.
  Key("Ctrl-G");
  Key("Right");
  Key("Esc");
  EXPECT_STREQ(engine::KeyInput.FunctionKeyTexts[0], "y");
}

TEST_F(CodeViewKeys, AnswersOutsideTheListsAreCancels) {
  EngineDriver::Options o;
  o.moduleChoice = 7;  // one module only
  o.find = [](engine::FindRequestBlock& b) {
    b.Found = 1;
    b.FoundRow = 5000;
    b.FoundLine = 70000;
    b.MatchColumn = 1 << 20;
    b.EndColumn = -5;
  };
  Load(o);
  Key("F3");
  ASSERT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  Key("F1");
  EXPECT_TRUE(Requested(engine::kReqModuleDialog));
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  Key("Home");
  const uint16_t cursor = engine::CodeView.CursorRow;
  Key("F4");
  EXPECT_EQ(engine::CodeView.CursorRow, cursor);
  Key("Home");
  Key("F4");  // the console
  Type("VER");
}

TEST_F(CodeViewKeys, FindShowsTheMatchTheDialogReports) {
  EngineDriver::Options o;
  o.find = [](engine::FindRequestBlock& b) {
    if (b.Domain != engine::kFindSource) return;
    std::snprintf(engine::Interp.CommandText, sizeof engine::Interp.CommandText, "    return sum + a;");
    b.Found = 1;
    b.FoundLine = 11;
    b.MatchColumn = 11;
    b.EndColumn = 14;
  };
  Load(o);
  Key("F4");  // the console's find: searches backwards from the last line
  ASSERT_TRUE(Requested(engine::kReqFind));
  EXPECT_EQ(engine::ViewSearch.Block.Domain, engine::kFindConsole);
  EXPECT_EQ(engine::ViewSearch.Block.Options & 2, 2);
  CursorTo(4);
  Key("F4");
  EXPECT_EQ(engine::ViewSearch.Block.Domain, engine::kFindSource);
  EXPECT_EQ(engine::ViewSearch.Block.StartLine, 4);
  EXPECT_EQ(CursorLine(), 11u);
  EXPECT_EQ(engine::CodeView.SourceColumn, 11 + 5);
  const uint16_t row = RowOfLine(11);
  EXPECT_EQ(engine::GetCellAttrAt(static_cast<uint16_t>(5 + 11), row), 0x20);
  EXPECT_EQ(engine::GetCellAttrAt(static_cast<uint16_t>(5 + 14), row), 7);
}

TEST_F(CodeViewKeys, ToolRequestsAndLockRanges) {
  Load();
  const uint32_t line4 = Symbol("twice") + 6;
  engine::Hs.ToolRequest = 7;
  engine::Hs.ToolArgument = line4;
  driver_->RunFor(200);
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(engine::Hs.ToolRequest, 0u);
  engine::Hs.ToolRequest = 8;
  driver_->RunFor(200);
  EXPECT_EQ(BreakPoints.Count, 0);
  // Show an address: disassembly with its row marked.
  engine::Hs.ToolRequest = 2;
  engine::Hs.ToolArgument = line4;
  driver_->RunFor(200);
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeDisassembly);
  ASSERT_NE(engine::CodeView.JumpMarkRow, 0);
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeView.JumpMarkRow], line4);
  // Show a source line.
  std::snprintf(engine::Hs.ToolFileName, sizeof engine::Hs.ToolFileName, "CALLS.C");
  engine::Hs.ToolRequest = 1;
  engine::Hs.ToolArgument = 11;
  driver_->RunFor(200);
  EXPECT_EQ(engine::CodeView.Mode, engine::kViewModeSource);
  ASSERT_NE(engine::CodeView.JumpMarkRow, 0);
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeView.JumpMarkRow] & 0xFFFF, 11u);

  // The code windows' locks: the function and the file around the PC.
  Type("BP twice");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  uint32_t start = 0, length = 0;
  char name[64];
  ASSERT_TRUE(engine::GetFunctionRange(0, start, length, name, sizeof name));
  EXPECT_EQ(start, Symbol("twice"));
  EXPECT_EQ(length, Symbol("add") - Symbol("twice"));
  EXPECT_STREQ(name, "twice");
  EXPECT_STREQ(engine::Hs.MessageBuffer, "twice");
  ASSERT_TRUE(engine::GetFunctionRange(1, start, length, name, sizeof name));
  EXPECT_EQ(start, Symbol("twice"));
  EXPECT_STREQ(name, "CALLS.C");
}

TEST_F(CodeViewKeys, OptionSetsTheExecutionModeAndTheCaseDistinction) {
  Load();
  const engine::ExecutionOptionWords before = engine::ExecutionOptions;
  const uint16_t caseWord = program::SymbolQuery.CaseWord;
  for (const char* bad : {"OPTION", "OPTION X", "OPTION 3", "OPTION 1,MAYBE", "OPTION ONE"}) {
    Type(bad);
    EXPECT_NE(Output(bad).find("データ指定が誤りです"), std::string::npos) << bad;
    EXPECT_EQ(engine::ExecutionOptions.TargetOption, before.TargetOption) << bad;
    EXPECT_EQ(program::SymbolQuery.CaseWord, caseWord) << bad;
  }
  Type("OPTION 1,ON");
  EXPECT_EQ(engine::ExecutionOptions.TargetOption & 15, 1);
  EXPECT_EQ(program::SymbolQuery.CaseWord, 1);
  Type("X MAIN");
  EXPECT_EQ(Output("X MAIN").find("main"), std::string::npos) << Output("X MAIN");
  Type("OPTION OFF");
  EXPECT_EQ(engine::ExecutionOptions.TargetOption & 15, 1);
  EXPECT_EQ(program::SymbolQuery.CaseWord, 0);
  Type("X MAIN");
  EXPECT_NE(Output("X MAIN").find("main"), std::string::npos) << Output("X MAIN");
  Type("OPTION ,ON");
  EXPECT_EQ(engine::ExecutionOptions.TargetOption & 15, 1);
  EXPECT_EQ(program::SymbolQuery.CaseWord, 1);
  // A compiler kind without execution modes keeps the mode.
  engine::Eng.ObjectKind = 16;
  Type("OPTION 2,OFF");
  EXPECT_EQ(engine::ExecutionOptions.TargetOption & 15, 1);
  EXPECT_EQ(program::SymbolQuery.CaseWord, 0);
}

}  // namespace
