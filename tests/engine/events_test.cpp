// Window events: scroll bars of the console and the code view, breakpoint-window changes, the
// symbol list, and the line-list output of the trace and back-trace windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands/code_view.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "commands/event_dispatch.h"
#include "engine/line_list.h"
#include "engine/text_screen.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_store.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_text.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"
#include "tools/script_keys.h"

using namespace target;

namespace {

// Sends window events to a running engine and checks the state they leave: scroll positions, the
// rows of the code view, the breakpoint records and the requests issued to the front end. An event
// carries a code, a parameter and the window it belongs to, and the same scroll code acts on the
// console or the code view depending on that window. Most checks read engine globals directly
// after SendEvent, so the order of events within a test matters. The last tests cover line capture
// and the symbol list.
constexpr uint16_t kCodeWindow = 12;

// Searches the requests recorded so far, whatever their parameter, so it cannot tell which event
// caused one.
bool Seen(const EngineDriver& d, uint16_t request) {
  for (const auto& r : d.Requests())
    if (r.first == request) return true;
  return false;
}

// The first text row of the console window.
std::string FirstConsoleRow(const EngineDriver& d) {
  const std::string rows = d.ConsoleScreenUtf8();
  return rows.substr(0, rows.find('\n'));
}

TEST(ScrollEvents, TheConsoleThumbShowsThePlaceItNames) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // Each command leaves its own line and one line of output, which gives the 300 lines expected
  // below.
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(driver.TypeLine("PF 'line " + std::to_string(i) + "'"));
  ASSERT_GE(engine::Ring.KeptLines, 300);
  char oldest[1024];
  engine::RestartViewLineReader();
  ASSERT_EQ(engine::GetViewLineText(oldest, 0), 0);

  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 0, engine::kCommandWindow));
  EXPECT_EQ(FirstConsoleRow(driver), oldest);
  EXPECT_EQ(engine::Events.ConsoleScrollPos, 0);
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 500, engine::kCommandWindow));
  // Thumb positions run from 0 to 1000. In the middle the published position may fall somewhat
  // below the requested 500, while both ends must match exactly.
  EXPECT_GT(engine::Events.ConsoleScrollPos, 400);
  EXPECT_LT(engine::Events.ConsoleScrollPos, 500);
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 1000, engine::kCommandWindow));
  EXPECT_EQ(engine::Events.ConsoleScrollPos, 1000);
  EXPECT_TRUE(Seen(driver, engine::kReqScrollBarPos));
  // Line up from the end moves the view one line back.
  ASSERT_TRUE(driver.SendEvent(engine::kEventLineUp, 0, engine::kCommandWindow));
  EXPECT_LT(engine::Events.ConsoleScrollPos, 1000);
  // Scrolling the console must not hand the focus to the code view.
  EXPECT_EQ(engine::CodeView.Focus, 0u);
  ASSERT_TRUE(driver.Quit());
}

TEST(ScrollEvents, SourceViewThumbAndCodeWindowArrows) {
  {
    std::ofstream source("T.C");
    for (int i = 1; i <= 60; ++i) source << "int line" << i << ";\n";
  }
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // The module names its source as plain T.C, so the load directory has to point at the folder
  // where the file was just written, with a trailing slash.
  std::snprintf(program::SourceFiles.LoadDirectory, sizeof program::SourceFiles.LoadDirectory, "%s/",
                std::filesystem::current_path().c_str());
  ASSERT_EQ(program::BeginModule("T.C", ""), 0);
  ASSERT_EQ(program::AddLineEntry(3, 0x1000), 0);
  program::EndModule();
  ASSERT_EQ(engine::ShowSourceFileLine("T.C", 1), 0);
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 1000, kCodeWindow));
  std::string view = driver.CodeViewUtf8();
  EXPECT_NE(view.find("int line60;"), std::string::npos) << view;
  // The semicolon matters: without it the search would also hit line10 to line19.
  EXPECT_EQ(view.find("int line1;"), std::string::npos) << view;
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 0, kCodeWindow));
  view = driver.CodeViewUtf8();
  EXPECT_NE(view.find("int line1;"), std::string::npos) << view;
  // In source mode the row table holds line numbers, so one line down adds exactly 1. In
  // disassembly mode, tested below, it holds addresses.
  const uint32_t first = engine::CodeView.RowTable[engine::CodeTopRow()];
  ASSERT_TRUE(driver.SendEvent(engine::kEventLineDown, 0, kCodeWindow));
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeTopRow()], first + 1);
  ASSERT_TRUE(driver.SendEvent(engine::kEventPageDown, 0, kCodeWindow));
  EXPECT_GT(engine::CodeView.RowTable[engine::CodeTopRow()], first + 5);
  // The same arrow from the command window scrolls the console, not the code.
  const uint32_t now = engine::CodeView.RowTable[engine::CodeTopRow()];
  ASSERT_TRUE(driver.SendEvent(engine::kEventLineUp, 0, engine::kCommandWindow));
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeTopRow()], now);
  EXPECT_EQ(engine::CodeView.Focus, 0u);
  ASSERT_TRUE(driver.Quit());
}

TEST(ScrollEvents, DisassemblyThumbPlacesTheViewInTheMapRange) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // The range is given by its first and last address, both included. It is set before the redraw
  // so that the view starts at 0x1000 and the thumb has a range to work on.
  BoardConfig.MemoryMap[0] = 0x1000;
  BoardConfig.MemoryMap[1] = 0x1FFF;
  Listing.CodeAddress = 0x1000;
  engine::SetViewMode(engine::kViewModeDisassembly);
  engine::RedrawCodeView(0);
  ASSERT_EQ(engine::CodeView.RowTable[engine::CodeTopRow()], 0x1000u);
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 500, kCodeWindow));
  // Half of 0xFFF, rounded down, is 0x7FF; 0x17FF brought down to a multiple of four is 0x17FC.
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeTopRow()], 0x17FCu);
  ASSERT_TRUE(driver.SendEvent(engine::kEventThumb, 1000, kCodeWindow));
  // From 0x1FCC to the end of the range are 0x34 bytes, thirteen steps of four.
  EXPECT_EQ(engine::CodeView.RowTable[engine::CodeTopRow()], 0x1FCCu);  // the last rows stay in the range
  ASSERT_TRUE(driver.SendEvent(engine::kEventPublishScroll, 0, kCodeWindow));
  ASSERT_TRUE(driver.Quit());
}

// The debugger against the board in this process, with two breakpoints set.
class BreakWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VXO_BIN");
    std::filesystem::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG",
                               std::filesystem::copy_options::overwrite_existing);
    board_ = std::make_unique<linktest::InProcessBoard>();
    // The board's path must be in the environment before the driver starts, because start-up opens
    // the port named in the options.
    setenv("VXO_COM1", board_->path().c_str(), 1);
    EngineDriver::Options options;
    options.board = true;
    options.engineOptions = "-COM1:1152";
    driver_ = std::make_unique<EngineDriver>(options);
    ASSERT_TRUE(driver_->Start());
    ASSERT_TRUE(driver_->TypeLine("BP 1000"));
    ASSERT_TRUE(driver_->TypeLine("BP 1010"));
    // The tests rely on this order: record 0 is 0x1000 and record 1 is 0x1010.
    ASSERT_EQ(BreakPoints.Count, 2);
  }
  void TearDown() override {
    // The driver is missing when SetUp stopped early. Otherwise it quits and is destroyed before
    // the board it talks to.
    if (driver_) {
      EXPECT_TRUE(driver_->Quit());
    }
    driver_.reset();
    board_.reset();
  }
  // Counts over the whole session, the set-up included, so tests compare with a count taken before
  // their first event.
  size_t Sevens() const {
    size_t n = 0;
    for (const auto& r : driver_->Requests()) n += r.first == engine::kReqRefreshBreaks;
    return n;
  }
  // Gives the parameter of the latest refresh request, or -1 if there was none; 0 is a real value
  // here.
  intptr_t LastSeven() const {
    intptr_t p = -1;
    for (const auto& r : driver_->Requests())
      if (r.first == engine::kReqRefreshBreaks) p = r.second;
    return p;
  }
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

TEST_F(BreakWindow, EntriesThatAreNoBreakpointChangeNothing) {
  const size_t before = Sevens();
  // The low bits number the entries from 1, so 0 names none and 3 lies past the two that are set.
  // Both are tried as a toggle and, with 0x4000, as a delete.
  for (uint16_t p : {uint16_t{0x0000}, uint16_t{0x0003}, uint16_t{0x4000}, uint16_t{0x4003}}) {
    ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, p));
    EXPECT_EQ(BreakPoints.Count, 2);
    EXPECT_EQ(BreakPoints.Records[0].state, kBreakEnabled);
    EXPECT_EQ(Sevens(), before) << p;
  }
}

TEST_F(BreakWindow, ToggleDeleteAndClearAll) {
  const size_t before = Sevens();
  // Entry 2 is record 1, as entries count from 1. With no high bit set the event toggles the
  // breakpoint.
  ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, 0x0002));
  EXPECT_EQ(BreakPoints.Records[1].state, kBreakDisabled);
  EXPECT_EQ(Sevens(), before + 1);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, 0x0002));
  EXPECT_EQ(BreakPoints.Records[1].state, kBreakEnabled);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, 0x4001));
  ASSERT_EQ(BreakPoints.Count, 1);
  // Deleting entry 1 moves the later record down, so 0x1010 now sits in slot 0.
  EXPECT_EQ(BreakPoints.Records[0].address, 0x1010u);
  // Two toggles and one delete make three requests: each change asks for exactly one refresh.
  EXPECT_EQ(Sevens(), before + 3);
  ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, 0x8000));
  EXPECT_EQ(BreakPoints.Count, 0);
  EXPECT_EQ(Sevens(), before + 4);
  EXPECT_EQ(LastSeven(), 0);
  // 0x2000 selects and the low bits carry the entry, so 0x2005 gives 5. The number comes back even
  // though no breakpoint is left.
  ASSERT_TRUE(driver_->SendEvent(engine::kEventBreakWindow, 0x2005));
  EXPECT_EQ(LastSeven(), 5);  // select: the entry goes back in parameter 1
  // The board holds no breakpoint any more: a run goes on past 0x1000 and 0x1010.
  ASSERT_TRUE(driver_->TypeLine("BP"));
  EXPECT_EQ(driver_->TextAfter("BP").find("1000"), std::string::npos);
}

TEST(LineList, TabsWidenLinesEndAndLongLinesAreCut) {
  char lines[3][engine::kLineListColumns];
  engine::BeginLineList(&lines[0][0], 3);
  for (char c : std::string("abc\tX\r\n\n")) engine::PutChar(c);
  // Of the 500 characters 199 are kept, and the rest are dropped up to the line end. The empty
  // line before them takes no entry, so they land in lines[1].
  for (int i = 0; i < 500; ++i) engine::PutChar('y');
  engine::PutChar('\n');
  for (char c : std::string("third\nfourth\n")) engine::PutChar(c);
  // The buffer has room for three lines, so fourth is discarded and not counted.
  EXPECT_EQ(engine::EndLineList(), 3u);
  EXPECT_STREQ(lines[0], "abc     X");  // the tab at column 3: five blanks
  EXPECT_EQ(std::string(lines[1]), std::string(199, 'y'));
  EXPECT_STREQ(lines[2], "third");
  EXPECT_EQ(engine::Out.LineListMode, 0);
  // The mode is off by now, yet a tab still yields 1 while an ordinary character yields 0.
  EXPECT_EQ(engine::CaptureLineChar('\t'), 1);
  EXPECT_EQ(engine::CaptureLineChar('a'), 0);
}

TEST(SymbolList, OffersTheLoadedSymbolsThatMatch) {
  EngineDriver::Options o;
  o.listChoice = -1;  // the dialog is cancelled
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine(std::string("LS ") + EVAL_FIXTURE));
  // Sent without Enter, so the unfinished word cu is still in the editor when the list key
  // arrives.
  for (char c : std::string("? cu")) ASSERT_TRUE(driver.SendKey(static_cast<uint8_t>(c), 0, 0));
  ScriptKey list;
  ASSERT_TRUE(ParseScriptKey("Shift-F6", list));
  ASSERT_TRUE(driver.SendKey(list.character, list.key, list.modifiers));
  ASSERT_TRUE(driver.RunUntilWaiting(false));
  EXPECT_EQ(driver.ListEntries(), (std::vector<std::string>{"cursor"}));
  // Cancelling the list leaves the line in the editor, so this Enter runs it as it stands.
  ASSERT_TRUE(driver.SendKey(13, 0, 0));
  ASSERT_TRUE(driver.RunUntilWaiting(true));
  ASSERT_TRUE(driver.Quit());
  // The line kept its '*': the pattern lists the variable.
  EXPECT_NE(driver.TranscriptUtf8().find(">? cu*\n(int *)cursor = *"), std::string::npos) << driver.TranscriptUtf8();
}

}  // namespace
