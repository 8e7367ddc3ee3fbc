// The code view drawn into the text screen from a small program: code in a fake memory,
// symbols and line tables put into the store, a source file on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/code_view.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_text.h"
#include "target/register_table.h"

using namespace target;

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Code: NOP at 0x1000, MOVEA at 0x1002 (4 bytes), then NOPs up to 0x1200. _start at 0x1002
// (line 3 of T.C), _main at 0x1008 (line 5); the rest of the space reads as zeros (MOV r0,r0).
bool ReadCode(uint32_t address, uint16_t* value) {
  if (address == 0x1002) *value = 0xA064;
  else if (address == 0x1004) *value = 0xFFF6;
  else if (address >= 0x1000 && address < 0x1200) *value = 0x9A00;
  else *value = 0;
  return true;
}

constexpr uint16_t kTop = 1, kBottom = 11;  // ten code rows

class CodeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxo-codeview-XXXXXX";
    root = mkdtemp(pattern);
    Scr = TextScreenWords{};
    Ring = ScrollbackWords{};
    EngineFlags = EngineFlagWords{};
    Co = CoroutineWords{};
    Hs.EngineRequest = {};
    Eng.JapaneseFlag = 0;
    Eng.TabWidth = 8;
    Eng.DebugAreaSize = 4;
    AllocScreenBuffers();
    Scr.ConsoleColumns = Scr.CodeColumns = 80;
    Scr.ConsoleRows = 10;
    Scr.CodeRows = kBottom + 1;
    SetScreenGeometry(kCommandWindow);
    ClearScreenRows(kScreenRowsMax);
    BoardConfig = BoardConfigWords{};
    BreakPoints = BreakPointTableWords{};
    RegisterValues = RegisterValueWords{};
    Listing = ListingState{};
    DisasmHooks.ReadCodeHalfword = ReadCode;
    program::AllocSymbolTables();
    program::ClearSourceFiles();
    ResetCodeView();
    std::snprintf(program::SourceFiles.LoadDirectory, sizeof program::SourceFiles.LoadDirectory, "%s/", root.c_str());
    std::string source;
    for (int i = 1; i <= 40; ++i) source += "line " + std::to_string(i) + (i == 7 ? std::string(120, 'x') : "") + "\n";
    source.pop_back();  // 40 lines, the last without a line end
    std::ofstream(fs::path(root) / "T.C") << source;
    ASSERT_EQ(program::DefineSymbol("_start", 0x1002), 0);
    ASSERT_EQ(program::DefineSymbol("_main", 0x1008), 0);
    ASSERT_EQ(program::BeginModule("T.C", ""), 0);
    ASSERT_EQ(program::AddLineEntry(3, 0x1002), 0);
    ASSERT_EQ(program::AddLineEntry(5, 0x1008), 0);
    ASSERT_EQ(program::AddLineEntry(6, 0x100A), 0);
    program::EndModule();
    program::SortSymbolsIfDirty();
    SetPc(0x1008);
  }
  void TearDown() override {
    program::ClearSourceFiles();
    program::ResetSymbolTables();
    DisasmHooks.ReadCodeHalfword = nullptr;
    FreeMem(Scr.Cells);
    FreeMem(Ring.Base);
    fs::remove_all(root);
  }

  static void SetPc(uint32_t pc) { RegisterValues.Current[kRegisterPc] = pc; }
  static std::string RowText(uint16_t row) {
    std::string text;
    for (int c = 0; c < 80; ++c) text.push_back(static_cast<char>(Scr.Cells[row * kRowBytes + c * 2]));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  static uint8_t Attr(uint16_t column, uint16_t row) { return GetCellAttrAt(column, row); }
  static void ShowDisassembly(uint32_t address) {
    Listing.CodeAddress = address;
    SetViewMode(kViewModeDisassembly);
    RedrawCodeView(0);
  }
  static void AddBreak(uint32_t address, int16_t file, uint16_t line) {
    BreakPointRecord& r = BreakPoints.Records[BreakPoints.Count++];
    r = BreakPointRecord{};
    r.address = address;
    r.file = file;
    r.line = line;
  }
  static std::string Rows() {
    std::string all;
    for (uint16_t row = kTop; row < kBottom; ++row) all += RowText(row) + "\n";
    return all;
  }

  std::string root;
};

TEST_F(CodeViewTest, DisassemblyMixesLabelsSourceLinesAndMarks) {
  AddBreak(0x1006, -1, 0);
  ShowDisassembly(0x1000);
  // An address with a symbol and a source line takes three rows.
  EXPECT_EQ(RowText(1), "00001000 9A00        NOP");
  EXPECT_EQ(RowText(2), "_start:");
  EXPECT_EQ(RowText(3), "T.C:0003:line 3");
  EXPECT_EQ(RowText(4), "00001002 A064FFF6    MOVEA   -A,r4,r3");
  EXPECT_EQ(RowText(5), "00001006 9A00        NOP");
  EXPECT_EQ(RowText(6), "_main:");
  EXPECT_EQ(RowText(8), "00001008 9A00        NOP");
  const uint8_t kinds[] = {0, 1, 2, 0, 0, 1, 2, 0, 2, 0};
  for (uint16_t row = kTop; row < kBottom; ++row) EXPECT_EQ(CodeView.RowKind[row], kinds[row - 1]) << row;
  EXPECT_EQ(CodeView.RowTable[4], 0x1002u);
  EXPECT_EQ(CodeView.RowTable[5], 0x1006u);
  EXPECT_EQ(CodeView.RowTable[kBottom], Listing.CodeAddress);
  // Breakpoint row 15, the PC's instruction row 0x60; the label and source rows stay plain.
  EXPECT_EQ(Attr(0, 5), kAttrBreakRow);
  EXPECT_EQ(Attr(30, 8), kAttrCurrentLine);
  EXPECT_EQ(CodeView.HighlightRow, 8);
  EXPECT_EQ(Attr(0, 6), 7);
  EXPECT_STREQ(CodeTitle(), "Code");  // no symbol at the first row
  CodeView.Focus = 1;
  CodeView.CursorRow = 5;
  SetCodeTitleFromCursor();
  EXPECT_STREQ(CodeTitle(), "_start+4");
}

TEST_F(CodeViewTest, ScrollsBackAndForthKeepTheRows) {
  ShowDisassembly(0x1000);
  const std::string first = Rows();
  CodeView.Focus = 1;
  CodeView.CursorRow = kBottom - 1;
  ViewLineDown();
  EXPECT_EQ(RowText(1), "_start:");  // one row on: the label of 0x1002
  EXPECT_EQ(CodeView.RowKind[1], kRowLabel);
  EXPECT_EQ(RowText(kBottom - 1), "0000100C 9A00        NOP");
  for (int i = 0; i < 2; ++i) ViewLineDown();
  EXPECT_EQ(CodeView.RowTable[1], 0x1002u);
  EXPECT_EQ(CodeView.RowKind[1], kRowInstruction);
  CodeView.CursorRow = kTop;
  for (int i = 0; i < 3; ++i) ViewLineUp();
  EXPECT_EQ(Rows(), first);
  ViewPageDown(0);
  EXPECT_NE(Rows(), first);
  ViewPageUp(0);
  EXPECT_EQ(Rows(), first);

  // Nothing above address 0: a line up changes nothing.
  ShowDisassembly(0);
  Scr.ScrollState = 0;
  const std::string top = Rows();
  CodeView.CursorRow = kTop;
  ViewLineUp();
  EXPECT_EQ(Rows(), top);
  EXPECT_EQ(Scr.ScrollState & 1, 0);
}

TEST_F(CodeViewTest, ShowingAVisiblePcOnlyMovesTheHighlight) {
  Listing.CodeAddress = 0x1000;
  ShowCodeAt(nullptr, 0);
  EXPECT_EQ(CodeView.Mode, kViewModeDisassembly);
  EXPECT_EQ(CodeView.HighlightRow, 8);
  Scr.Cells[9 * kRowBytes] = '#';  // a redraw would overwrite it
  SetPc(0x1006);
  Listing.CodeAddress = 0x1006;
  ShowCodeAt(nullptr, 0);
  EXPECT_EQ(Scr.Cells[9 * kRowBytes], '#');
  EXPECT_EQ(CodeView.HighlightRow, 5);
  EXPECT_EQ(Attr(0, 8), 7);  // the old highlight is gone
  EXPECT_EQ(CodeView.History[0].place, 0x1000u);
  EXPECT_EQ(CodeView.History[1].place, 0x1000u);
  EXPECT_EQ(CodeView.History[2].kind, kHistoryEnd);
  // Not visible: redrawn from the PC.
  SetPc(0x1100);
  Listing.CodeAddress = 0x1100;
  ShowCodeAt(nullptr, 0);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x1100u);
  EXPECT_EQ(CodeView.HighlightRow, kTop);
}

TEST_F(CodeViewTest, JumpHistoryKeepsTheNewest32) {
  for (uint32_t i = 0; i < 33; ++i) {
    SetPc(0x2000 + 0x100 * i);
    Listing.CodeAddress = 0x2000 + 0x100 * i;
    ShowCodeAt(nullptr, 0);
  }
  EXPECT_EQ(CodeView.History[0].place, 0x2000u + 0x100 * 32);
  EXPECT_EQ(CodeView.History[kJumpHistorySize - 1].place, 0x2000u + 0x100);
  EXPECT_EQ(StepJumpHistory(1), 0);  // nothing newer
  EXPECT_EQ(StepJumpHistory(0), 1);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x2000u + 0x100 * 31);
  EXPECT_EQ(CodeView.JumpMarkRow, kTop);  // the PC's row at that time
  EXPECT_EQ(Attr(0, kTop), kAttrJumpMark);
  for (int i = 2; i < kJumpHistorySize; ++i) EXPECT_EQ(StepJumpHistory(0), 1) << i;
  EXPECT_EQ(CodeView.HistoryIndex, kJumpHistorySize - 1);
  EXPECT_EQ(StepJumpHistory(0), 0);  // past the oldest
  EXPECT_EQ(CodeView.HistoryIndex, kJumpHistorySize - 1);
  EXPECT_EQ(StepJumpHistory(1), 1);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x2000u + 0x100 * 2);
}

TEST_F(CodeViewTest, SourceModeMarksAndPages) {
  AddBreak(0x100A, 0, 6);
  CodeView.PreferredMode = kViewModeSource;
  ShowCodeAt("T.C", 5);  // the PC's line, a third of the window down
  ASSERT_EQ(CodeView.Mode, kViewModeSource);
  EXPECT_EQ(CodeView.RowTable[kTop], 2u);
  EXPECT_EQ(RowText(1), "0002 line 2");
  EXPECT_EQ(RowText(4), "0005 line 5");
  EXPECT_EQ(Attr(10, 4), kAttrCurrentLine);
  EXPECT_EQ(CodeView.HighlightRow, 4);
  EXPECT_EQ(Attr(10, 5), kAttrBreakRow);
  EXPECT_EQ(Attr(0, 5), kAttrCursorOff);
  EXPECT_STREQ(CodeTitle(), "T.C");

  CodeView.Focus = 1;
  ViewPageUp(0);  // from line 2: not above line 1
  EXPECT_EQ(CodeView.RowTable[kTop], 1u);
  ViewPageDown(1);  // the last row shows the row after the last line
  EXPECT_EQ(CodeView.SourceLineCount, 40);
  EXPECT_EQ(RowText(kBottom - 2), "0040 line 40");
  EXPECT_EQ(RowText(kBottom - 1), "");
  EXPECT_EQ(CodeView.CursorRow, kBottom - 1);
  CodeView.CursorRow = kBottom - 1;
  ViewLineDown();  // already at the end
  EXPECT_EQ(CodeView.RowTable[kTop], 32u);
}

TEST_F(CodeViewTest, TheCodeCursorTogglesInsideTheCodeRows) {
  ShowSourceFileLine("T.C", 1);
  Hs.EngineInput = {};
  for (uint16_t from : {uint16_t{0}, uint16_t{6}, uint16_t{30}}) {
    SCOPED_TRACE(from);
    CodeView.CursorRow = from;
    ToggleCodeCursor();
    ASSERT_NE(CodeView.Focus, 0u);
    uint16_t row = CodeView.CursorRow;
    EXPECT_EQ(row, std::clamp<uint16_t>(from, kTop, kBottom - 1));
    EXPECT_EQ(Attr(0, row), kAttrCursorOn);
    ToggleCodeCursor();
    EXPECT_EQ(CodeView.Focus, 0u);
    EXPECT_EQ(Attr(0, row), kAttrCursorOff);
  }
}

TEST_F(CodeViewTest, LongSourceLinesScrollInStepsOfFive) {
  ShowSourceFileLine("T.C", 1);
  CodeView.Focus = 1;
  CodeView.CursorRow = 7;  // line 7: "line 7" and 120 x
  CodeView.SourceColumn = kLinePrefixColumns;
  uint16_t last = 0;
  for (int i = 0; i < 90; ++i) {
    SourceCharRight();
    EXPECT_EQ(CodeView.SourceHScroll % 5, 0);
    EXPECT_GE(CodeView.SourceHScroll, last);
    EXPECT_LT(CodeView.SourceCursorColumn, 80);
    last = CodeView.SourceHScroll;
  }
  EXPECT_GT(CodeView.SourceHScroll, 0);
  EXPECT_EQ(CodeView.SourceCursorColumn, 90 - CodeView.SourceHScroll + kLinePrefixColumns);
  // Every row now shows its text from the offset.
  EXPECT_EQ(RowText(7).substr(0, 5), "0007 ");
  EXPECT_EQ(RowText(7)[5], 'x');
  SourceLineHome();
  EXPECT_EQ(CodeView.SourceHScroll, 0);
  EXPECT_EQ(RowText(7), "0007 line 7" + std::string(69, 'x'));
}

TEST_F(CodeViewTest, SwitchingModesFollowsTheCursorOrThePc) {
  ShowDisassembly(0x1000);
  CodeView.Focus = 1;
  CodeView.CursorRow = 4;  // the MOVEA at 0x1002: line 3
  SwitchViewMode(kViewModeSource, 1);
  ASSERT_EQ(CodeView.Mode, kViewModeSource);
  EXPECT_EQ(CodeView.RowTable[kTop], 3u);
  EXPECT_EQ(CodeView.PreferredMode, kViewModeSource);
  CodeView.CursorRow = 4;  // line 6
  SwitchViewMode(kViewModeDisassembly, 1);
  ASSERT_EQ(CodeView.Mode, kViewModeDisassembly);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x100Au);
  EXPECT_EQ(CodeView.PreferredMode, 0);
  // Without a cursor: the PC's place; a file that cannot be shown leaves the view.
  SwitchViewMode(kViewModeSource, 0);
  EXPECT_EQ(CodeView.RowTable[kTop], 2u);
  SwitchViewMode(kViewModeDisassembly, 0);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x1008u);
  fs::remove(fs::path(root) / "T.C");
  program::ClearSourceFiles();
  std::snprintf(program::SourceFiles.LoadDirectory, sizeof program::SourceFiles.LoadDirectory, "%s/", root.c_str());
  SwitchViewMode(kViewModeSource, 0);
  EXPECT_EQ(CodeView.Mode, kViewModeDisassembly);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x1008u);
  // As after a load whose source file is gone: the mode keeps naming what the rows show.
  EXPECT_NE(ShowSourceFileLine("T.C", 1), 0);
  EXPECT_EQ(CodeView.Mode, kViewModeDisassembly);
  EXPECT_EQ(CodeView.PreferredMode, 0);
  EXPECT_EQ(CodeView.RowTable[kTop], 0x1008u);
}

TEST_F(CodeViewTest, LineReaderWalksBeyondTheVisibleRows) {
  ShowDisassembly(0x1000);
  CodeView.CursorRow = 8;
  PrepareCodeViewFind();
  char buffer[1024];
  const char* expected[] = {"00001008 9A00        NOP", "T.C:0006:line 6", "0000100A 9A00        NOP",
                            "0000100C 9A00        NOP", "0000100E 9A00        NOP"};
  for (const char* line : expected) {
    EXPECT_EQ(CodeViewReadLine(buffer, 0), 0);
    EXPECT_STREQ(buffer, line);
  }
  ShowSourceFileLine("T.C", 1);
  EXPECT_EQ(CodeViewReadLine(buffer, 12), 0);
  EXPECT_STREQ(buffer, "line 12");
  EXPECT_EQ(CodeViewReadLine(buffer, 41), 0xFFFF);
}

}  // namespace

namespace {

// The engine side of the scroll-bar test: a disassembly, then a source file, each redrawn on
// the engine's stack, where the scroll-bar position is posted to the front end.
void ShowBothModesInEngine() {
  Listing.CodeAddress = 0x1000;
  SetViewMode(kViewModeDisassembly);
  RedrawCodeView(0);
  CodeView.PreferredMode = kViewModeSource;
  ShowCodeAt("T.C", 5);
  for (;;) YieldToGui();
}

}  // namespace

TEST_F(CodeViewTest, ScrollBarPositionGoesToTheCodeWindow) {
  PrepareEngine(ShowBothModesInEngine);
  std::vector<uint16_t> modes;
  for (int i = 0; i < 50; ++i) {
    ResumeEngine();
    if (Hs.EngineRequest.Code == kReqScrollBarPos) {
      EXPECT_EQ(Hs.EngineRequest.Param[0], kScrollBarCodeWindow) << "in view mode " << CodeView.Mode;
      modes.push_back(CodeView.Mode);
    }
    Hs.EngineRequest.Code = 0;
  }
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front(), kViewModeDisassembly);
  EXPECT_EQ(modes.back(), kViewModeSource);
  FreeEngine();
}
