/*
 * Runs the whole app against a board and checks the code windows from outside: running and
 * stopping, breakpoint drawing, saved layouts, focus and keys, copying and popup menus. A test
 * copies the project, starts the board, then the app, and mostly loads a program by typing into
 * the console. Keys and commands take effect while the event loop runs, so each step waits for the
 * engine to be idle or for a fixed time before it looks. Results are read from the engine's global
 * screen and code view, from the windows and from grabbed pixels. The tiling tests reuse the same
 * fixture but edit the project file before the start.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tests/frontend/program_fixture.h"

#include "commands/code_view.h"
#include "engine/engine_hooks.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "frontend/code_window.h"
#include "frontend/command_ids.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "frontend/key_queue.h"
#include "frontend/layout.h"
#include "frontend/project_file.h"
#include "frontend/window_helpers.h"
#include "program/module_lines.h"
#include "target/run_control.h"

using namespace target;

namespace frontend {
namespace {

// Both parts are needed: the engine may be waiting for input while typed keys are still queued,
// and those would start it again.
bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }
// The target's own state and the engine's view of it are both asked, so a wait for "not running"
// ends only when neither reports a run.
bool Running() { return (target::TargetRunState() & kRunRunning) || engine::TargetRuns(); }

class CodeWindows : public AppFixture {
 protected:
  void Start() { StartApp(); }
  void Stop() { CloseApp(); }
  // Returns once the line has been carried out, with another 100 ms for the windows to follow.
  // Tests wrap it in ASSERT_NO_FATAL_FAILURE, since a timeout in here would not stop them by
  // itself.
  void Type(const char* text) {
    ui::testing::TypeText(*console, text);
    ASSERT_TRUE(ui::testing::RunUntil(EngineIdle, 30000));
    ui::testing::RunFor(100);
  }
  // Adds the engine status and the run state to the fixture's screen text, so a failed wait shows
  // what the engine was doing.
  std::string Screen() {
    return AppFixture::Screen() + "status " + std::to_string(engine::Hs.EngineStatus) + " run " +
           std::to_string(target::TargetRunState());
  }
  // The code-view row marked as the program counter's, 0 when none.
  static int PcRow() {
    // A cell is two bytes, the character and then its attribute, so the attribute of column 6 lies
    // at 2 * 6 + 1 = 13 bytes into the row. The first and the last code row are left out, which
    // keeps 0 free to mean "none".
    for (int row = 1; row + 1 < engine::Scr.CodeRows; ++row)
      if (engine::Scr.Cells[row * engine::kRowBytes + 2 * 6 + 1] == engine::kAttrCurrentLine) return row;
    return 0;
  }
};

TEST_F(CodeWindows, GoStopsAtABreakpointAndForceBreakEndsAnEndlessLoop) {
  CopyProject();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  // The cast is unchecked and passes a null through, so the assertion below must come before the
  // first use.
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  ASSERT_TRUE(code && WindowTable.Windows[kCode1Window]);
  EXPECT_EQ(WindowTable.CurrentCode, code);
  EXPECT_EQ(code->Other(), WindowTable.Windows[kCode1Window]);
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("BP FE000014\r"));
  EXPECT_TRUE(Enabled(kCmGo));

  ui::testing::PressKey(*console, ui::VK_F5);
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts() << Screen();
  ui::testing::RunFor(200);
  uint32_t pc = engine::GetCurrentAddress();
  int row = PcRow();
  ASSERT_GT(row, 0);
  // The marked row has to stand for the address the engine stopped at, so a mark drawn on the
  // wrong line fails here.
  EXPECT_EQ(engine::CodeView.RowTable[row], pc);
  // The status bar's address is eight hexadecimal digits, as in FE000014.
  EXPECT_EQ(Heartbeat.AddressText.size(), 8u);

  // Without the breakpoint the program loops for ever: the run commands wait, Force Break stops it.
  ASSERT_NO_FATAL_FAILURE(Type("BC *\r"));
  WindowTable.Frame->CmGo();
  // The start is awaited first. The 300 ms after it then show that the program goes on running and
  // did not just pass through that state.
  ASSERT_TRUE(ui::testing::RunUntil(Running, 5000));
  ui::testing::RunFor(300);
  EXPECT_TRUE(Running());
  EXPECT_FALSE(Enabled(kCmGo));
  EXPECT_FALSE(Enabled(kCmStep));
  EXPECT_TRUE(Enabled(kCmForceBreak));
  uint32_t start = ui::GetTickCount();
  WindowTable.Frame->CmForceBreak();
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 10000)) << BoxTexts();
  // The difference of two unsigned tick counts stays right even when the counter wraps between
  // them.
  EXPECT_LT(ui::GetTickCount() - start, kBreakWaitLimitMs);
  ui::testing::RunFor(200);
  EXPECT_TRUE(Enabled(kCmGo));
  EXPECT_GT(PcRow(), 0);
  Stop();
}

// The status bar follows the run state: the running text of G is gone once the breakpoint has
// stopped the program, without another command.
TEST_F(CodeWindows, TheRunningTextLeavesTheStatusBarWhenABreakpointStops) {
  CopyProject();
  CopyFixtures({"calls.elf", "calls.c"});
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Type("L calls.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("BP twice\r"));
  const std::string running = host::Utf8ToCp932("ターゲット実行中");
  ui::testing::TypeText(*console, "G\r");
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts() << Screen();
  // Ten heartbeats pass with no key and no command, so only the heartbeat can have taken the text
  // away.
  ui::testing::RunFor(10 * static_cast<int>(kHeartbeatMs));
  EXPECT_EQ(Heartbeat.StatusText.find(running), std::string::npos) << Heartbeat.StatusText;
  EXPECT_TRUE(Enabled(kCmGo));
  Stop();
}

// A breakpoint line is drawn in the mark colour from its text's first column to the window's
// right edge; on the program counter's line, whose colours cover it, a square in the mark colour
// in the line-number column still shows the breakpoint.
TEST_F(CodeWindows, ABreakpointLineIsColouredOverItsRowAndMarkedOnThePcLine) {
  CopyProject();
  CopyFixtures({"calls.elf", "calls.c"});
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Type("L calls.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("BP twice\r"));
  // Two breakpoints are set so that one stops the program and the other stays visible as an
  // ordinary breakpoint row. The test does not depend on which of them is reached first.
  ASSERT_NO_FATAL_FAILURE(Type("BP add\r"));
  ASSERT_NO_FATAL_FAILURE(Type("G\r"));
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts() << Screen();
  ui::testing::RunFor(300);
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  const int pcRow = PcRow();
  int breakRow = 0;
  // The search stops at the first row with the breakpoint attribute. The row of the program
  // counter has its own attribute in that cell, so the row found is the other breakpoint.
  for (int row = 1; row + 1 < engine::Scr.CodeRows && !breakRow; ++row)
    if (engine::Scr.Cells[row * engine::kRowBytes + 2 * engine::kLinePrefixColumns + 1] == engine::kAttrBreakRow) breakRow = row;
  ASSERT_GT(pcRow, 0) << Screen();
  ASSERT_GT(breakRow, 0) << Screen();

  const ui::testing::TImage shown = ui::testing::GrabClient(*code);
  // The expected colour comes from the code window's layout record, so the test follows the colour
  // settings of the project.
  const ui::TColor mark(Layout.Records[kCodeWindow].colours[2]);
  const int cw = code->CellWidth(), ch = code->CellHeight();
  // Turns a row of the engine's screen into a pixel line of the window: with an offset of 1 and
  // cells 16 high, row 5 begins at 64.
  auto top = [&](int screenRow) { return (screenRow - code->ScreenRowOffset()) * ch; };
  // Each cell of the breakpoint row, from its text to the window's edge, is mostly the mark
  // colour (the glyph takes the rest).
  std::vector<int> wrong;
  // The columns may reach past the grabbed picture, so the right edge is the smaller of the two
  // and no pixel outside the image is read.
  const int right = std::min(code->Columns() * cw, shown.width);
  for (int left = engine::kLinePrefixColumns * cw; left < right; left += cw) {
    int inMark = 0, area = 0;
    for (int x = left; x < std::min(left + cw, right); ++x)
      for (int y = top(breakRow); y < top(breakRow) + ch; ++y, ++area) inMark += shown.At(x, y) == mark;
    // More than half of the cell must have the colour: an 8 by 16 cell has 128 pixels and needs at
    // least 65. The numbers of the failing cells are collected, so one message names them all.
    if (2 * inMark <= area) wrong.push_back(left / cw);
  }
  EXPECT_TRUE(wrong.empty()) << "cells not in the mark colour: " << ::testing::PrintToString(wrong);
  // The middle of the blank cell before the PC line's text.
  const int markX = (engine::kLinePrefixColumns - 1) * cw + cw / 2, markY = top(pcRow) + ch / 2;
  // The point sits half a cell into the last prefix column: with 8-pixel cells and a prefix of 6
  // columns, at 5 * 8 + 4 = 44.
  EXPECT_EQ(shown.At(markX, markY), mark);
  EXPECT_NE(shown.At(markX + cw, top(pcRow)), mark);  // the PC line itself in its own colours
  Stop();
}

TEST_F(CodeWindows, AUserLayoutComesBackWithItsRectanglesAndOrderAlsoAfterARestart) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  // Takes the place and the stacking order of three windows, in a fixed order that the loops below
  // rely on to pair old and new values.
  auto rects = [] {
    std::vector<std::pair<ui::TRect, int>> out;
    for (int n : {kCommandWindowNumber, kCodeWindow, kCode1Window}) {
      TOVWindow* w = WindowTable.Windows[n];
      // The z-order is read from the layout record, which has to be brought up to date from the
      // window first.
      w->SaveLayout();
      out.push_back({w->GetWindowRect(), Layout.Records[n].zorder});
    }
    return out;
  };
  auto saved = rects();
  ASSERT_TRUE(SaveProjectSection(kSectionUsr2));
  // The z-order the project file keeps for each window.
  std::string text = ReadFile(dir / kProjectFileName);
  ASSERT_NE(text.find("%USR2\r\n"), std::string::npos) << text;
  // Places, sizes and stacking order are all disturbed, so a load that restored only some of them
  // would be noticed.
  WindowTable.Windows[kCodeWindow]->MoveWindow(40, 40, 300, 200, true);
  WindowTable.Windows[kCommandWindowNumber]->MoveWindow(10, 10, 500, 300, true);
  WindowTable.Windows[kCode1Window]->BringWindowToTop();
  ui::testing::RunFor(200);
  LoadProjectSection(kSectionUsr2);
  ui::testing::RunFor(300);
  auto restored = rects();
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(restored[i].first.left, saved[i].first.left);
    EXPECT_EQ(restored[i].first.top, saved[i].first.top);
    EXPECT_EQ(restored[i].first.Width(), saved[i].first.Width());
    EXPECT_EQ(restored[i].first.Height(), saved[i].first.Height());
    EXPECT_EQ(restored[i].second, saved[i].second);
  }
  // The command window must be in front again although the second code window was raised just
  // before the load.
  EXPECT_EQ(CurrentChild(), WindowTable.Windows[kCommandWindowNumber]);
  Stop();

  // After a restart the records come from the file alone.
  ResetFrontState();
  ResetLayout();
  // No app is running now, so the load is checked through the layout records and not through
  // windows.
  LoadProjectSection(kSectionUsr2);
  // Counts along with the window numbers, which stand in the same order as in the list that filled
  // the saved values.
  int i = 0;
  for (int n : {kCommandWindowNumber, kCodeWindow, kCode1Window}) {
    SCOPED_TRACE(n);
    const WindowLayoutRecord& r = Layout.Records[n];
    EXPECT_EQ(ui::TRect(r.left, r.top, r.right, r.bottom), saved[i].first);
    EXPECT_EQ(r.zorder, saved[i].second);
    ++i;
  }
}

TEST_F(CodeWindows, CtrlOneToThreeBringBackTheUserLayoutsWhereverTheKeysAre) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  TOVWindow* code = WindowTable.Windows[kCodeWindow];
  ASSERT_TRUE(code);
  // Three layouts, told apart by the code window's place.
  ui::TRect saved[4];
  // Each layout gets its own place and size: for n = 2 the window goes to 60, 40 and is 340 by
  // 170. Slot 0 of the array stays unused.
  for (int n = 1; n <= 3; ++n) {
    code->MoveWindow(30 * n, 20 * n, 300 + 20 * n, 150 + 10 * n, true);
    ui::testing::RunFor(100);
    // The rectangle is read back from the window, so the comparison uses what the window really
    // took and not what was asked for.
    saved[n] = code->GetWindowRect();
    // The loop number is passed as the section, so the three user sections must be numbered 1 to
    // 3.
    ASSERT_TRUE(SaveProjectSection(n));
  }
  // A list window is preferred to show that the keys work there too. If the project opens no
  // register window, the console takes its place.
  TOVWindow* list = WindowTable.Windows[kRegisterWindow] ? WindowTable.Windows[kRegisterWindow] : console;
  struct Case {
    unsigned key;
    TOVWindow* keys;  // the window the key is pressed in
    int layout;
  } cases[] = {{'2', console, 2}, {'1', list, 1}, {'3', code, 3}, {'1', console, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    // The window is first moved to a place that belongs to none of the layouts, so a key that did
    // nothing cannot pass.
    code->MoveWindow(5, 5, 250, 120, true);
    ui::testing::RunFor(100);
    c.keys->BringWindowToTop();
    ui::testing::RunFor(200);
    ui::testing::PressKey(*c.keys, c.key, ui::MK_CONTROL);
    ui::testing::RunFor(300);
    const ui::TRect now = code->GetWindowRect();
    EXPECT_EQ(now.left, saved[c.layout].left);
    EXPECT_EQ(now.top, saved[c.layout].top);
    EXPECT_EQ(now.Width(), saved[c.layout].Width());
    EXPECT_EQ(now.Height(), saved[c.layout].Height());
  }
  Stop();
}

TEST_F(CodeWindows, AReadOnlyProjectFileStaysAsItWasWithOneBoxForTheSave) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  std::string before = ReadFile(dir / kProjectFileName);
  // The path is relative, so the working directory must be the project's. The mode stops an
  // ordinary user from writing; root would write all the same.
  ASSERT_EQ(::chmod(kProjectFileName, 0444), 0);
  // Closing the app is what tries to save the project, so the box must have been seen by the time
  // this returns.
  Stop();
  EXPECT_EQ(ReadFile(dir / kProjectFileName), before);
  int cantWrite = 0;
  // Each matching box adds 1, so the check below fails for a save that said nothing as well as for
  // one that complained twice.
  for (const SeenBox& b : boxes) cantWrite += b.text == "Can't Write VXODEBUG.OPJ";
  EXPECT_EQ(cantWrite, 1) << BoxTexts();
  ::chmod(kProjectFileName, 0644);
}

// Clicks a cell of a window and lets the heartbeat run.
void ClickCell(TOVWindow& w, int column, int row) {
  // Two pixels inside the cell's corner, so the click does not fall on the border to the next
  // cell.
  ui::TPoint at(column * w.CellWidth() + 2, row * w.CellHeight() + 2);
  ui::testing::MouseDown(w, at);
  ui::testing::MouseUp(w, at);
  ui::testing::RunFor(700);
}

bool HasTitle(const std::vector<std::string>& titles, const char* title) {
  return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// F10 in the code window's source view steps over every call the line makes: one after the
// line's first instruction, and both of a line that makes two.
TEST_F(CodeWindows, F10InTheSourceViewStepsOverEveryCallOfTheLine) {
  CopyProject();
  // The C source is copied along with the program, since the source view needs its text.
  for (const char* file : {"steps.elf", "steps.c"}) std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/" + file, dir / file);
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Type("L steps.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("G main\r"));
  // The line numbers below mean something only in the source view, so any other mode ends the test
  // here.
  ASSERT_EQ(engine::CodeView.Mode, engine::kViewModeSource) << Screen();
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  ClickCell(*code, 3, 2);
  // Every press must reach the next line of main. A step that went into a call, or stopped after
  // the first of two calls, would report another line.
  for (int32_t expected : {8, 9, 10}) {
    ui::testing::PressKey(*code, ui::VK_F10);
    ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts();
    ui::testing::RunFor(100);
    int32_t line = 0;
    // A null result means that the address belongs to no source line, and the line number would
    // then say nothing.
    ASSERT_NE(program::AddressToSourceLine(engine::GetCurrentAddress(), line), nullptr) << Screen();
    ASSERT_EQ(line, expected) << Screen();
  }
  Stop();
}

TEST_F(CodeWindows, AClickedCodeWindowKeepsTheFocusTakesTheKeysAndShowsItsMenu) {
  CopyProject();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  ui::TMDIClient* client = FrameClient();
  ClickCell(*code, 3, 2);
  // Three views of "active" have to agree: the MDI client's child, the program's current child and
  // the toolkit's focus window.
  EXPECT_EQ(client->GetActiveMDIChild(), code);
  EXPECT_EQ(CurrentChild(), code);
  EXPECT_EQ(ui::TWindow::GetFocus(), code);
  EXPECT_NE(engine::CodeView.Focus, 0u);
  // The code menu is in the menu bar while the code window is in front; the end of the test checks
  // that it goes away again.
  EXPECT_TRUE(HasTitle(ui::testing::MenuBarTitles(*WindowTable.Frame), "ｺｰﾄﾞ(&C)"));

  // F10 steps from the code window, which stays in front.
  uint32_t pc = engine::GetCurrentAddress();
  ui::testing::PressKey(*code, ui::VK_F10);
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts();
  ui::testing::RunFor(300);
  EXPECT_NE(engine::GetCurrentAddress(), pc);
  EXPECT_EQ(CurrentChild(), code);
  // The step's registers and instruction end with a fresh prompt for the typing to go on at.
  {
    std::vector<std::string> rows = ConsoleRows();
    while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
    // Empty rows at the end have been dropped, so the last one must be the bare prompt. The row
    // above it has to begin with FE00, the address of the instruction shown by the step.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back(), ">") << Screen();
    EXPECT_EQ(rows[rows.size() - 2].rfind("FE00", 0), 0u) << Screen();
  }
  // The page keys page the code view, not the console.
  uint32_t top = engine::CodeView.RowTable[engine::CodeTopRow()];
  ui::testing::PressKey(*code, ui::VK_NEXT);
  ASSERT_TRUE(ui::testing::RunUntil(EngineIdle, 20000));
  ui::testing::RunFor(300);
  // The rows hold addresses, so paging down must raise the address in the top row.
  EXPECT_GT(engine::CodeView.RowTable[engine::CodeTopRow()], top);
  EXPECT_EQ(CurrentChild(), code);

  // Ctrl+Tab goes on by number: 12, 13, round through the list windows to the command window.
  for (int next : {kCode1Window, kWatchWindow, kMemoryWindow, kRegisterWindow, kStackWindow, kLocalWindow,
                   kBackTraceWindow, kBreakWindow, kMemoWindow, kIOWindow, kCommandWindowNumber, kCodeWindow}) {
    // A window the project did not open is passed over here, just as Ctrl+Tab has to pass over it.
    if (!WindowTable.Windows[next]) continue;
    SCOPED_TRACE(next);
    // The key goes to whichever window is current, so each round starts where the last one ended
    // and a wrong step upsets the rounds after it.
    ui::testing::PressKey(*CurrentChild(), ui::VK_TAB, ui::MK_CONTROL);
    ui::testing::RunFor(700);
    EXPECT_EQ(CurrentChild(), WindowTable.Windows[next]);
    EXPECT_EQ(client->GetActiveMDIChild(), WindowTable.Windows[next]);
    // The code view's focus is off only for the command window. It stays on in the list windows as
    // well as in the code windows.
    EXPECT_EQ(engine::CodeView.Focus != 0, next != kCommandWindowNumber);
  }

  // Back in the command window the code cursor is off and typing reaches the console.
  ClickCell(*console, 1, 1);
  EXPECT_EQ(CurrentChild(), console);
  EXPECT_EQ(engine::CodeView.Focus, 0u);
  EXPECT_FALSE(HasTitle(ui::testing::MenuBarTitles(*WindowTable.Frame), "ｺｰﾄﾞ(&C)"));
  ASSERT_NO_FATAL_FAILURE(Type("VER\r"));
  EXPECT_NE(Screen().find(">VER"), std::string::npos) << Screen();
  Stop();
}

TEST_F(CodeWindows, ASelectionAndAPageCopyGoToTheClipboardAndTheRowsAreDrawnPlainAgain) {
  CopyProject();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  // The window is activated first, so the picture taken below already has the look of the active
  // window and can be compared with the later ones.
  ClickCell(*code, 0, 0);
  ASSERT_EQ(CurrentChild(), code);
  // Collecting starts before the first copy, so the loop at the end sees the warnings of both
  // copies.
  ui::testing::WatchToolkitWarnings();
  std::vector<std::string> shown;
  // FormatLine writes to the shared Front.RowText and returns the length, so each row is stored
  // before the next call overwrites it.
  for (int row = 0; row < code->Rows(); ++row) shown.emplace_back(Front.RowText, static_cast<size_t>(code->FormatLine(row)));
  ui::testing::TImage before = ui::testing::GrabClient(*code);

  // A drag over rows 1 to 3: three lines, each ended by CR LF.
  auto at = [&](int column, int row) { return ui::TPoint(column * code->CellWidth() + 2, row * code->CellHeight() + 2); };
  ui::testing::MouseDown(*code, at(2, 1));
  ui::testing::RunFor(400);
  ui::testing::MouseMove(*code, at(2, 2), true);
  ui::testing::RunFor(100);
  ui::testing::MouseMove(*code, at(2, 3), true);
  ui::testing::MouseUp(*code, at(2, 3));
  ui::testing::RunFor(300);
  std::string copied;
  ASSERT_TRUE(ui::GetClipboardText(copied));
  // The drag runs from row 1 to row 3 at column 2, yet whole rows are copied, the first and the
  // last included.
  EXPECT_EQ(copied, shown[1] + "\r\n" + shown[2] + "\r\n" + shown[3] + "\r\n");
  ui::testing::TImage after = ui::testing::GrabClient(*code);
  // The pictures must match pixel for pixel, so even one row left in the selection colours fails.
  EXPECT_TRUE(after.pixels == before.pixels);

  // Page copy: every visible row.
  ui::SetClipboardText("");
  WindowTable.Frame->SendMessage(ui::WM_COMMAND, kCmPageCopy);
  ui::testing::RunFor(300);
  ASSERT_TRUE(ui::GetClipboardText(copied));
  std::string all;
  for (const std::string& row : shown) all += row + "\r\n";
  EXPECT_EQ(copied, all);
  after = ui::testing::GrabClient(*code);
  EXPECT_TRUE(after.pixels == before.pixels);
  for (const std::string& w : ui::testing::ToolkitWarnings())
    if (w.find("QPainter") != std::string::npos) ADD_FAILURE() << w;  // a paint that was refused
  Stop();
}

TEST_F(CodeWindows, TheRightButtonShowsTheWindowsOwnMenuAlsoWhenItIsMaximised) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised);
    console->ShowWindow(maximised ? ui::SW_MAXIMIZE : ui::SW_RESTORE);
    ui::testing::RunFor(800);  // past the just-activated state and the last popup
    ASSERT_EQ(CurrentChild(), console);
    ASSERT_EQ(console->IsZoomed(), maximised);
    std::string title;
    // Set up before the button goes down, so the popup is caught when it opens. The title is new
    // and empty in each round, and a popup that never came fails the comparison.
    ui::testing::WhenPopup([&title](const std::string& t) { title = t; });
    ui::testing::MouseDown(*console, ui::TPoint(20, 20), true);
    ui::testing::MouseUp(*console, ui::TPoint(20, 20), true);
    EXPECT_EQ(title, "ｺﾏﾝﾄﾞ(&C)");
  }
  Stop();
}

// A project file whose windows have no layout of their own, and how it came to be so.
struct LayoutLess {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique among the cases.
  const char* what;
  // Changes the project text in place. It is a plain function pointer, so the lambdas given for it
  // cannot capture anything.
  void (*edit)(std::string& opj);
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as the struct.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const LayoutLess& l, std::ostream* os) { *os << l.what; }

class TiledWhenNoLayout : public CodeWindows, public ::testing::WithParamInterface<LayoutLess> {};

TEST_P(TiledWhenNoLayout, TheWindowsLieSideBySide) {
  CopyProject();
  std::string opj = ReadFile(dir / kProjectFileName);
  // The edit is written back before the app starts, so the windows never see the layout that was
  // removed.
  GetParam().edit(opj);
  std::ofstream(dir / kProjectFileName, std::ios::binary) << opj;
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  ui::TRect room = FrameClient()->GetClientRect();
  std::vector<ui::TRect> rects;
  for (int n : {kCodeWindow, kCode1Window, kCommandWindowNumber}) rects.push_back(WindowTable.Windows[n]->GetWindowRect());
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(rects[i].left, 0);
    EXPECT_GE(rects[i].top, 0);
    EXPECT_LE(rects[i].right, room.right);
    EXPECT_LE(rects[i].bottom, room.bottom);
    // Lying side by side is not enough: each window must also keep room for three lines of text.
    EXPECT_GE(rects[i].Height(), 3 * console->CellHeight());
    // Each pair is compared once, which makes three comparisons for three windows.
    for (size_t j = 0; j < i; ++j) {
      // Two rectangles are apart when one lies wholly to the left, right, above or below the
      // other. Edges may touch: one that ends at 300 and one that starts at 300 pass.
      bool apart = rects[i].left >= rects[j].right || rects[j].left >= rects[i].right || rects[i].top >= rects[j].bottom ||
                   rects[j].top >= rects[i].bottom;
      EXPECT_TRUE(apart) << "overlaps window " << j;
    }
  }
  Stop();
}

// The first case cuts off everything ahead of %BRK, so the layout lines there are missing. The
// second keeps the lines but gives each of the three windows an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    ProjectFiles, TiledWhenNoLayout,
    ::testing::Values(LayoutLess{"NoSys", [](std::string& opj) { opj.erase(0, opj.find("%BRK")); }},
                      LayoutLess{"EmptyRectangles",
                                 [](std::string& opj) {
                                   // The equals sign is part of each key, so the position found is
                                   // where the value begins.
                                   for (const char* key : {"Command Window=", "Code Window=", "Code1 Window="}) {
                                     size_t at = opj.find(key) + std::strlen(key);
                                     // The replaced part runs through the closing bracket;
                                     // whatever follows it on the line is kept.
                                     opj.replace(at, opj.find(']', at) + 1 - at, "[0,0,0,0]");
                                   }
                                 }}),
    [](const ::testing::TestParamInfo<LayoutLess>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace frontend
