// The engine's character screen and the console's scroll-back ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"

using namespace engine;

namespace {

// Console of 10 rows (screen rows 8 to 17) and 80 columns below a code area of 8 rows
// (code view rows 1 to 6).
constexpr int kTop = 8, kLast = 17, kRows = 10;

// Gives each test fresh global screen, ring and mode words, with the console window active and the
// cursor at the start of its last row. The helpers read the cells and the ring directly, so the
// checks do not depend on the engine's own drawing or replay code.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The words are cleared before AllocScreenBuffers, since clearing them afterwards would lose
    // the buffer pointers that TearDown frees.
    Scr = TextScreenWords{};
    Ring = ScrollbackWords{};
    Hs.EngineRequest = {};
    Hs.HostCapture.clear();
    EngineFlags = EngineFlagWords{};
    Eng.JapaneseFlag = 1;
    Co = CoroutineWords{};
    Out.CaptureText = nullptr;
    AllocScreenBuffers();
    Scr.ConsoleColumns = 80;
    Scr.ConsoleRows = kRows;
    Scr.CodeRows = 8;
    // The rows and columns have to be set by now, because the window limits are derived from them;
    // the cursor is placed last, inside the finished window.
    SetScreenGeometry(kCommandWindow);
    ClearScreenRows(kScreenRowsMax);
    SetTextCursor(0, kLast);
  }
  void TearDown() override {
    FreeMem(Scr.Cells);
    FreeMem(Ring.Base);
  }

  // A cell is two bytes with the character first, so column c of a row starts at byte c * 2.
  static uint8_t CharAt(int column, int row) { return Scr.Cells[row * kRowBytes + column * 2]; }
  static std::string RowText(int row, int width = 80) {
    std::string text;
    for (int c = 0; c < width; ++c) text.push_back(static_cast<char>(CharAt(c, row)));
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
    // empty text.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Fills the full screen width, past the window's edge, without moving the cursor or marking
  // anything dirty. A 'z' that survives beyond the edge shows that output stopped there.
  static void FillRow(int row, char ch) {
    for (int c = 0; c < kScreenColumns; ++c) Scr.Cells[row * kRowBytes + c * 2] = static_cast<uint8_t>(ch);
  }
  static void Put(const std::string& bytes) {
    for (char ch : bytes) ScreenPutChar(static_cast<uint8_t>(ch));
  }
  // What ConsoleCharOut does inside the engine in the console window.
  static void Print(const std::string& bytes) {
    // The screen takes the byte first, so the ring sees the cursor where that byte left it.
    for (char ch : bytes) {
      ScreenPutChar(static_cast<uint8_t>(ch));
      ScrollbackAppend(static_cast<uint8_t>(ch));
    }
  }
  static std::string RingText() {
    std::string text;
    // Start is the oldest byte and End lies one past the newest, both wrapping at kRingBytes.
    // Equal positions mean an empty ring.
    for (uint32_t p = Ring.Start; p != Ring.End; p = (p + 1) % kRingBytes) text.push_back(static_cast<char>(Ring.Base[p]));
    return text;
  }
  static void PrintNumberedLines(int count) {
    for (int i = 1; i <= count; ++i) Print("L" + std::to_string(i) + "\n");
    // The prompt has no line feed, so it stays an unfinished input line and does not count as
    // history.
    Print(">");
  }
  // Expects nine history lines above the prompt: with firstLine 22, row 8 shows L22 and row 16
  // shows L30.
  static void ExpectHistoryRows(int firstLine) {
    for (int row = kTop; row < kLast; ++row)
      EXPECT_EQ(RowText(row), "L" + std::to_string(firstLine + row - kTop)) << "row " << row;
    EXPECT_EQ(RowText(kLast), ">");
  }
};

TEST_F(Screen, AttributeCodesChooseTheCellAttribute) {
  struct Case {
    std::string bytes;
    uint8_t attribute;
  } cases[] = {
      {"\xFF\x01X", 0x20}, {"\xFF\x02X", 0x30}, {"\xFF\x03X", 0x60}, {"\xFF\x04X", 0x70},
      {"\xFF\x05X", 0x02}, {"\xFF\x06X", 0x03}, {"\xFF\x07X", 0x06},
      {"\xFF" "X", 0x03},  // any other byte: attribute 3 and the byte is written
  };
  for (const Case& c : cases) {
    SetTextCursor(0, kTop);
    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the escape before it.
    Put(c.bytes + "\xFE" "B");
    EXPECT_EQ(CharAt(0, kTop), 'X') << c.bytes;
    EXPECT_EQ(GetCellAttrAt(0, kTop), c.attribute) << c.bytes;
    EXPECT_EQ(CharAt(1, kTop), 'B');
    EXPECT_EQ(GetCellAttrAt(1, kTop), 7) << "0xFE restores attribute 7";
  }
}

TEST_F(Screen, DoubleByteCharactersFillTwoCellsOrABlankWhereTheyDoNotFit) {
  // One double-byte character of code page 932: lead byte 0x82, trail byte 0xA0.
  const std::string kanji = "\x82\xA0";
  FillRow(kTop, 'z');
  SetTextCursor(10, kTop);
  Put(kanji);
  EXPECT_EQ(CharAt(10, kTop), 0x82);
  EXPECT_EQ(CharAt(11, kTop), 0xA0);
  EXPECT_EQ(Scr.CursorColumn, 12);

  // Starting on the last column of the window (limit 80): a blank, the next cell untouched.
  SetTextCursor(79, kTop);
  Put(kanji);
  EXPECT_EQ(CharAt(79, kTop), ' ');
  EXPECT_EQ(CharAt(80, kTop), 'z');
  // The cursor still advances by two, 79 to 81, although just one blank was drawn.
  EXPECT_EQ(Scr.CursorColumn, 81);

  // A lead byte on the screen's last column becomes a blank; the trail is then a byte of its own.
  PushPopWindow(7, 0);
  FillRow(0, 'z');
  SetTextCursor(199, 0);
  Put("\x82");
  EXPECT_EQ(CharAt(199, 0), ' ');
  EXPECT_EQ(Scr.CursorColumn, 200);
  // No lead byte is waiting, so the next byte will not be joined to the one that was dropped.
  EXPECT_EQ(Scr.LeadPending, 0);
  PushPopWindow(0, 1);

  // Without Japanese messages a lead byte is an ordinary byte.
  Eng.JapaneseFlag = 0;
  SetTextCursor(20, kTop);
  Put("\x82");
  EXPECT_EQ(CharAt(20, kTop), 0x82);
  EXPECT_EQ(Scr.CursorColumn, 21);
}

TEST_F(Screen, TabsBlankUpToTheNextStop) {
  struct Case {
    // Stops lie at multiples of 8, and a tab that starts on a stop goes on to the next one: 3 goes
    // to 8, and 8 to 16.
    uint16_t mode, from, to;
  } cases[] = {{kModeConsole, 3, 8}, {kModeConsole, 8, 16}, {kModeCodeView, 5, 8}};
  for (const Case& c : cases) {
    // The switch needs the mode being left as well as the new one, so ScreenMode is updated after
    // it. TopRow then belongs to the new window.
    SwitchWindowContext(EngineFlags.ScreenMode, c.mode);
    EngineFlags.ScreenMode = c.mode;
    int row = Scr.TopRow;
    FillRow(row, 'z');
    SetTextCursor(c.from, static_cast<uint16_t>(row));
    Put("\t");
    EXPECT_EQ(Scr.CursorColumn, c.to);
    EXPECT_EQ(RowText(row, c.to + 1), std::string(c.from, 'z') + std::string(c.to - c.from, ' ') + "z");
  }
}

TEST_F(Screen, BackspaceBlanksTheCellToTheLeftOnlyInsideTheScreen) {
  FillRow(kTop, 'z');
  SetTextCursor(5, kTop);
  Put("\b");
  EXPECT_EQ(Scr.CursorColumn, 4);
  EXPECT_EQ(CharAt(4, kTop), ' ');
  EXPECT_EQ(GetCellAttrAt(4, kTop), 7);

  // At column 0 there is no cell to the left, and column 250 is off the 200-column screen; in both
  // places the cursor stays put.
  SetTextCursor(0, kTop);
  Put("\b");
  EXPECT_EQ(Scr.CursorColumn, 0);
  EXPECT_EQ(CharAt(0, kTop), 'z');

  SetTextCursor(250, kTop);
  Put("\b");
  EXPECT_EQ(Scr.CursorColumn, 250);
}

TEST_F(Screen, OutputPastTheWindowIsDroppedAndDirtyCellsStayOnTheScreen) {
  FillRow(kTop, 'z');
  SetTextCursor(0, kTop);
  // The window takes 80 characters and the rest are dropped, but the cursor keeps counting to 300.
  // Its byte offset follows: 8 * 400 + 300 * 2 = 3800.
  Put(std::string(300, 'x'));
  EXPECT_EQ(RowText(kTop, 81), std::string(80, 'x') + "z");
  EXPECT_EQ(Scr.CursorColumn, 300);
  EXPECT_EQ(Scr.CursorOffset, kTop * 400u + 300u * 2);
  const DirtyRect& console = Scr.DirtyRegion[0];
  EXPECT_EQ(console.Left, 0);
  // The cursor ran to column 300, but the dirty range is cut at the screen's 200 columns.
  EXPECT_EQ(console.Right, kScreenColumns);
  EXPECT_EQ(console.Top, kTop);
  EXPECT_EQ(console.Bottom, kTop + 1);
  EXPECT_EQ(Scr.DirtyRegion[1].Bottom, 0) << "the code area stays clean";

  // Rows outside the window are not written either.
  FillRow(kTop - 1, 'z');
  SetTextCursor(0, kTop - 1);
  Put("abc");
  EXPECT_EQ(CharAt(0, kTop - 1), 'z');

  // Marking never reaches past the screen.
  MarkDirtyRect(150, 155, 500, 300);
  EXPECT_EQ(console.Right, kScreenColumns);
  EXPECT_EQ(console.Bottom, kScreenRowsMax);
  // Column 200 is one past the last, so nothing is marked, although row 5 lies in the code area.
  MarkDirtyCell(200, 5);
  EXPECT_EQ(Scr.DirtyRegion[1].Bottom, 0);
}

TEST_F(Screen, DirtyRectanglesSplitAtTheCodeViewBottom) {
  // The arguments are left, top, right and bottom, the last two exclusive. Rows 3 to 6 go to the
  // code area's rectangle and rows 7 to 11 to the console's.
  MarkDirtyRect(2, 3, 10, 12);  // the code view ends at row 7
  const DirtyRect& code = Scr.DirtyRegion[1];
  const DirtyRect& console = Scr.DirtyRegion[0];
  EXPECT_EQ((std::array<int, 4>{code.Left, code.Right, code.Top, code.Bottom}), (std::array<int, 4>{2, 10, 3, 7}));
  EXPECT_EQ((std::array<int, 4>{console.Left, console.Right, console.Top, console.Bottom}),
            (std::array<int, 4>{2, 10, 7, 12}));

  // Marks add up until the rectangle is emptied; without this the single cell would be merged into
  // the earlier area.
  Scr.DirtyRegion[0] = {};
  MarkDirtyCell(5, 20);
  EXPECT_EQ((std::array<int, 4>{console.Left, console.Right, console.Top, console.Bottom}),
            (std::array<int, 4>{5, 6, 20, 21}));
}

TEST_F(Screen, ClearToEndOfRowBlanksUpToTheColumnLimit) {
  FillRow(kTop, 'z');
  // Columns 5 to 79 become 75 blanks. The dirty rectangle below still runs to the screen's full
  // width, beyond what was cleared.
  ClearToEndOfRow(5, kTop);
  EXPECT_EQ(RowText(kTop, 81), "zzzzz" + std::string(75, ' ') + "z");
  const DirtyRect& console = Scr.DirtyRegion[0];
  EXPECT_EQ((std::array<int, 4>{console.Left, console.Right, console.Top, console.Bottom}),
            (std::array<int, 4>{5, kScreenColumns, kTop, kTop + 1}));

  // Nothing at or beyond the screen's width, nor while output is captured into a text.
  Scr.DirtyRegion[0] = {};
  FillRow(kTop, 'z');
  ClearToEndOfRow(200, kTop);
  char capture[16] = {};
  Out.CaptureText = capture;
  ClearToEndOfRow(0, kTop);
  Out.CaptureText = nullptr;
  EXPECT_EQ(CharAt(0, kTop), 'z');
  EXPECT_EQ(console.Bottom, 0);
}

TEST_F(Screen, PushedWholeScreenWindowIsRestoredByThePop) {
  Scr.Attribute = 0x60;
  SetTextCursor(7, kLast);
  // With 0 as second argument this pushes the current window and opens the whole screen in the
  // given attribute; with 1 it pops, and the first argument has no visible effect.
  PushPopWindow(0x30, 0);
  EXPECT_EQ(EngineFlags.ScreenMode, kModeWholeScreen);
  EXPECT_EQ(Scr.ColumnLimit, kScreenColumns);
  EXPECT_EQ(Scr.Attribute, 0x30);
  EXPECT_EQ(Scr.TopRow, 0);
  EXPECT_EQ(Scr.BottomRow, kScreenRowsMax);
  // Moves the cursor away, so that the console's position can come back only from the saved state.
  SetTextCursor(3, 100);
  // A second level shows that pops run in reverse order: the first brings back 0x30, the next the
  // console's 0x60.
  PushPopWindow(0x20, 0);
  PushPopWindow(0, 1);
  EXPECT_EQ(Scr.Attribute, 0x30);
  PushPopWindow(0, 1);
  EXPECT_EQ(EngineFlags.ScreenMode, kModeConsole);
  EXPECT_EQ(Scr.ColumnLimit, 80);
  EXPECT_EQ(Scr.Attribute, 0x60);
  EXPECT_EQ(Scr.CursorColumn, 7);
  EXPECT_EQ(Scr.CursorRow, kLast);
  EXPECT_EQ(Scr.TopRow, kTop);

  // A pop with nothing pushed changes nothing.
  PushPopWindow(0, 1);
  EXPECT_EQ(EngineFlags.ScreenMode, kModeConsole);
  EXPECT_EQ(Scr.Attribute, 0x60);
  EXPECT_EQ(Scr.CursorColumn, 7);
}

TEST_F(Screen, FourthPushIsRefusedAndLeavesTheConsoleWindow) {
  for (int i = 0; i < 3; ++i) PushPopWindow(7, 0);
  // Three pushes fill the stack, and the fourth throws. The abort unwinds the whole stack, so the
  // depth is 0 afterwards and not 3.
  PushRetMain();  // the abort is caught here as by a guarded call
  EXPECT_THROW(PushPopWindow(7, 0), EngineAbort);
  PopRetMain();
  EXPECT_EQ(Scr.PushDepth, 0);
  EXPECT_EQ(EngineFlags.ScreenMode, kModeConsole);
  EXPECT_EQ(Scr.ColumnLimit, 80);
  EXPECT_EQ(Scr.TopRow, kTop);
}

TEST_F(Screen, GeometryDerivesTheRowsOfBothAreasWithin159) {
  struct Case {
    int window, consoleRows, codeRows, columns;
    // The window named in the call keeps its rows and the other area gets what is left of 159: 159
    // - 100 = 59 for the code area, or 159 - 80 = 79 for the console. Columns are capped at 159
    // too.
    int wantConsoleRows, wantCodeRows, wantLimit;
  } cases[] = {
      {kCommandWindow, 10, 8, 80, 10, 8, 80},
      {kCommandWindow, 100, 80, 200, 100, 59, 159},  // the console grew: the code area gives way
      {12, 100, 80, 120, 79, 80, 120},               // a code window grew: the console gives way
  };
  for (const Case& c : cases) {
    Scr.ConsoleRows = static_cast<uint16_t>(c.consoleRows);
    Scr.CodeRows = static_cast<uint16_t>(c.codeRows);
    Scr.ConsoleColumns = static_cast<uint16_t>(c.columns);
    SetScreenGeometry(c.window);
    EXPECT_EQ(Scr.ConsoleRows, c.wantConsoleRows);
    EXPECT_EQ(Scr.CodeRows, c.wantCodeRows);
    EXPECT_EQ(Scr.ScreenRows, c.wantConsoleRows + c.wantCodeRows);
    // The console starts directly below the code area, so its top row equals the code area's row
    // count.
    EXPECT_EQ(Scr.TopRow, c.wantCodeRows);
    EXPECT_EQ(Scr.BottomRow, Scr.ScreenRows);
    // The code view leaves out the first and the last row of its area: 8 code rows give rows 1 to
    // 6, with 7 as the exclusive bottom.
    EXPECT_EQ(Scr.Contexts[kModeCodeView].TopRow, 1);
    EXPECT_EQ(Scr.Contexts[kModeCodeView].BottomRow, c.wantCodeRows - 1);
    EXPECT_EQ(Scr.ColumnLimit, c.wantLimit);
  }
}

// The console and the code view each write up to their own window's width: a code window wider
// than the console keeps its whole rows (the program counter's bar too), a narrower one cuts
// them at its edge; the whole screen is as wide as the screen, and a pop gives the window back
// its own limit, also after the geometry changed meanwhile.
TEST_F(Screen, EachWindowWritesUpToItsOwnWidth) {
  struct Case {
    int consoleColumns, codeColumns;
  } cases[] = {{40, 70}, {70, 40}, {40, 0}};
  const std::string line(100, 'x');
  for (const Case& c : cases) {
    Scr.ConsoleColumns = static_cast<uint16_t>(c.consoleColumns);
    Scr.CodeColumns = static_cast<uint16_t>(c.codeColumns);
    // A code width of 0 means that the code view is as wide as the console.
    const int codeWidth = c.codeColumns ? c.codeColumns : c.consoleColumns;
    SetScreenGeometry(kCommandWindow);
    EXPECT_EQ(Scr.ColumnLimit, c.consoleColumns);
    SwitchWindowContext(kModeConsole, kModeCodeView);
    EngineFlags.ScreenMode = kModeCodeView;
    EXPECT_EQ(Scr.ColumnLimit, codeWidth);
    FillRow(2, ' ');
    SetTextCursor(0, 2);
    Put(line);
    EXPECT_EQ(RowText(2, kScreenColumns), std::string(static_cast<size_t>(codeWidth), 'x')) << c.codeColumns;
    PushPopWindow(7, 0);
    EXPECT_EQ(Scr.ColumnLimit, kScreenColumns);
    // The width changes while the whole screen is pushed. The pop must then apply the new limit
    // and not one saved at the push.
    Scr.CodeColumns = static_cast<uint16_t>(codeWidth + 2);
    SetScreenGeometry(12);
    PushPopWindow(0, 1);
    EXPECT_EQ(Scr.ColumnLimit, codeWidth + 2);
    // Going back to the console also prepares the next round, which switches from kModeConsole.
    ResetScreenMode();
    EXPECT_EQ(Scr.ColumnLimit, c.consoleColumns);
    FillRow(kLast, ' ');
    SetTextCursor(0, kLast);
    Put(line);
    EXPECT_EQ(RowText(kLast, kScreenColumns), std::string(static_cast<size_t>(c.consoleColumns), 'x'));
  }
}

// A captured line belongs to a window of its own: it takes what its buffer holds, whatever the
// console's width.
TEST_F(Screen, ACaptureTakesWhatItsBufferHoldsNotTheConsolesWidth) {
  Scr.ConsoleColumns = 20;
  char text[64] = {};
  Out.CaptureText = text;
  Out.CaptureCount = 0;
  // The size bounds the capture: of the 100 characters 63 are kept, and the last byte holds the
  // closing zero. The 20 console columns play no part.
  Out.CaptureSize = sizeof text;
  for (int i = 0; i < 100; ++i) PutChar('a' + i % 26);
  // Capturing is switched off before the local buffer goes out of scope, as Out is global and
  // outlives this test.
  Out.CaptureText = nullptr;
  Out.CaptureSize = 0;
  EXPECT_EQ(std::strlen(text), sizeof text - 1);
  EXPECT_EQ(std::string(text, 3), "abc");
}

// A cursor below its shrunken window moves up to the window's last row and keeps its column: the
// console's goes from 17 to 9, the code view's from 6 to 3.
TEST_F(Screen, GeometryKeepsTheCursorsInsideTheirWindows) {
  Scr.Contexts[kModeCodeView].CursorRow = 6;
  SetTextCursor(4, kLast);
  Scr.ConsoleRows = 5;
  Scr.CodeRows = 5;
  SetScreenGeometry(kCommandWindow);
  EXPECT_EQ(Scr.CursorRow, 9);  // console rows 5 to 9
  EXPECT_EQ(Scr.CursorColumn, 4);
  EXPECT_EQ(Scr.Contexts[kModeCodeView].CursorRow, 3);  // code view rows 1 to 3
}

TEST_F(Screen, ConsoleCharOutFromFrontEndCodeGoesOnlyToTheHostCapture) {
  // The test body runs outside the engine's coroutine, so the character reaches neither the cells
  // nor the ring.
  ConsoleCharOut('A');
  EXPECT_EQ(Hs.HostCapture, "A");
  EXPECT_EQ(CharAt(0, kLast), ' ');
  EXPECT_EQ(Ring.End, Ring.Start);
}

TEST_F(Screen, HostCaptureKeepsTheLatestOutputWithinItsBound) {
  std::string printed;
  for (size_t i = 0; i < 3 * kHostCaptureBytes; ++i) printed += static_cast<char>('a' + i % 26);
  for (char c : printed) ConsoleCharOut(static_cast<uint8_t>(c));
  ASSERT_LE(Hs.HostCapture.size(), kHostCaptureBytes);
  // Old text may be dropped in larger pieces, so a size between half the bound and the bound is
  // accepted. What remains must be the exact end of the output.
  ASSERT_GE(Hs.HostCapture.size(), kHostCaptureBytes / 2);
  EXPECT_EQ(Hs.HostCapture, printed.substr(printed.size() - Hs.HostCapture.size()));
}

// The engine side of the line-feed test: prints a line feed on the console's last row.
void PrintLineFeedInEngine() {
  ConsoleCharOut('\n');
  // Yielding forever keeps this function from returning: control goes back to the test after the
  // line feed, and FreeEngine ends it.
  for (;;) YieldToGui();
}

TEST_F(Screen, LineFeedOnTheLastRowAsksTheFrontEndToScrollBeforeTheCellsMove) {
  for (int row = kTop; row <= kLast; ++row) {
    SetTextCursor(0, static_cast<uint16_t>(row));
    Put("row" + std::to_string(row));
  }
  PrepareEngine(PrintLineFeedInEngine);
  // Runs the engine side up to its scroll request. The cells are still in place here, so the front
  // end can move its picture before they change.
  ResumeEngine();
  EXPECT_EQ(Hs.EngineRequest.Code, kReqScrollRows);
  EXPECT_EQ(Hs.EngineRequest.Param[0], 0);  // the console area
  EXPECT_EQ(Hs.EngineRequest.Param[1], 1);  // from the window's second row
  EXPECT_EQ(Hs.EngineRequest.Param[2], 0);  // to its first
  EXPECT_EQ(Hs.EngineRequest.Param[3], kRows - 1);
  EXPECT_EQ(RowText(kTop), "row8") << "the cells move only after the front end has scrolled";

  // The second resume stands for the front end having finished; now the rows move up by one and
  // the last row is blanked.
  ResumeEngine();
  EXPECT_EQ(RowText(kTop), "row9");
  EXPECT_EQ(RowText(kLast - 1), "row17");
  EXPECT_EQ(RowText(kLast), "");
  EXPECT_EQ(Scr.CursorRow, kLast);
  EXPECT_EQ(Scr.CursorColumn, 0);
  // The numbered rows went to the screen through Put alone, so the ring holds just the line feed.
  EXPECT_EQ(RingText(), "\n");
  FreeEngine();
}

TEST_F(Screen, ScrollbackOf3000LinesStaysWithin16KBAndStartsAtALine) {
  // At 15 bytes a line this makes 45,000 bytes, more than the ring holds, so the oldest lines have
  // to go.
  for (int i = 0; i < 3000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %04d ....\n", i);
    Print(line);
  }
  std::string kept = RingText();
  EXPECT_LT(kept.size(), 16384u);
  EXPECT_GT(kept.size(), 16000u);
  // Looks at the byte just before Start; adding kRingBytes keeps the index from going below 0 when
  // Start is 0.
  EXPECT_EQ(Ring.Base[(Ring.Start + kRingBytes - 1) % kRingBytes], '\n') << "the oldest kept line is whole";
  EXPECT_EQ(kept.substr(0, 5), "line ");
  EXPECT_EQ(kept.substr(kept.size() - 15), "line 2999 ....\n");
  size_t feeds = std::count(kept.begin(), kept.end(), '\n');
  EXPECT_EQ(Ring.KeptLines, feeds);
  EXPECT_EQ(Ring.ViewLines, feeds);
  EXPECT_EQ(Ring.LineEnd, Ring.End);
  EXPECT_EQ(Ring.ViewPos, kViewLive);
}

TEST_F(Screen, RingWithoutLineFeedsDropsItsOldestBytes) {
  // The carriage return brings the cursor back to column 0. Without it the cursor would leave the
  // screen and the ring would stop taking bytes.
  for (int i = 0; i < 1000; ++i) Print(std::string(40, 'a') + "\r");  // 41 000 bytes, no line feed
  // One byte stays unused, because a completely filled ring would have End equal to Start and look
  // empty.
  EXPECT_EQ(RingText().size(), kRingBytes - 1);
  EXPECT_EQ(Ring.KeptLines, 0);
  EXPECT_EQ(Ring.LineEnd, Ring.Start);
  // The line feed ends a line as long as the ring, so the whole line goes.
  Print("\n");
  EXPECT_EQ(Ring.KeptLines, 0);
  EXPECT_EQ(Ring.End, Ring.Start);
  Print("b\n");
  EXPECT_EQ(RingText(), "b\n");
  EXPECT_EQ(Ring.KeptLines, 1);
  EXPECT_EQ(Ring.LineEnd, Ring.End);
}

TEST_F(Screen, BackspaceTakesBytesBackButNeverPastAnEmptyRing) {
  ScrollbackAppend('\b');
  EXPECT_EQ(Ring.End, Ring.Start);
  EXPECT_EQ(Ring.KeptLines, 0);

  SetTextCursor(5, kLast);  // the ring keeps bytes only while the cursor is on the screen
  for (char ch : std::string("ab\ncd")) ScrollbackAppend(static_cast<uint8_t>(ch));
  ScrollbackAppend('\b');
  EXPECT_EQ(RingText(), "ab\nc");
  ScrollbackAppend('\b');
  // Taking back a line feed also undoes its line: KeptLines drops to 0 and LineEnd returns to
  // Start.
  ScrollbackAppend('\b');  // the line feed
  EXPECT_EQ(RingText(), "ab");
  EXPECT_EQ(Ring.KeptLines, 0);
  EXPECT_EQ(Ring.LineEnd, Ring.Start);
  // Five backspaces meet two bytes; the extra ones must not move End past Start.
  for (int i = 0; i < 5; ++i) ScrollbackAppend('\b');
  EXPECT_EQ(Ring.End, Ring.Start);
  ScrollbackAppend('x');
  EXPECT_EQ(RingText(), "x");
}

TEST_F(Screen, ScrollbackSeekWalksWholeLines) {
  SetTextCursor(0, kLast);
  for (char ch : std::string("a\nbb\nccc\ndd")) ScrollbackAppend(static_cast<uint8_t>(ch));
  // Lines start at 0, 2 and 5; the line end is 9.
  struct Case {
    // -1 gives the start of the line that holds the position (6 gives 5), -2 the line before it,
    // and so on back to the oldest. Positive counts go forward and stop at the line end, 9, so the
    // unfinished "dd" is not reached.
    int n;
    uint32_t from, want;
  } cases[] = {{-1, 5, 5}, {-2, 5, 2}, {-3, 5, 0}, {-9, 5, 0}, {-1, 6, 5},
               {1, 0, 2},  {2, 0, 5},  {9, 0, 9},  {0, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(ScrollbackSeek(c.n, c.from), c.want) << c.n << " from " << c.from;
}

TEST_F(Screen, ReplayShowsALineOrCapturesItWithoutAttributeCodes) {
  Print("\xFF\x03X\xFEyz\xFF" "Q\n");
  FillRow(kTop, 'z');
  SetTextCursor(3, kLast);
  // The result is the position after the line, which is End here because the ring holds one line.
  EXPECT_EQ(ReplayScrollbackLine(kTop, 0), Ring.End);
  // Attribute codes take no cell: four characters and 76 blanks fill the 80 columns, and the 'z'
  // beyond them stays.
  EXPECT_EQ(RowText(kTop, 81), "XyzQ" + std::string(76, ' ') + "z");
  EXPECT_EQ(GetCellAttrAt(0, kTop), 0x60);
  EXPECT_EQ(GetCellAttrAt(1, kTop), 7);
  EXPECT_EQ(GetCellAttrAt(3, kTop), 3);
  // The line ends in attribute 3, yet the replay leaves the attribute at 7 and the cursor where it
  // was.
  EXPECT_EQ(Scr.Attribute, 7);
  EXPECT_EQ(Scr.CursorColumn, 3);
  EXPECT_EQ(Scr.CursorRow, kLast);

  char text[1024];
  // With a text set in the ring's own capture field, the line goes there without its codes and the
  // screen is left alone.
  Ring.CaptureText = text;
  FillRow(kTop, 'z');
  ReplayScrollbackLine(kTop, 0);
  Ring.CaptureText = nullptr;
  EXPECT_STREQ(text, "XyzQ");
  EXPECT_EQ(CharAt(0, kTop), 'z');
}

TEST_F(Screen, PageScrollsMoveByAPageOfHistory) {
  PrintNumberedLines(30);
  ExpectHistoryRows(22);

  // A page is the nine rows above the input line, so the top goes from L22 to L13. ViewLines
  // counts the lines up to the bottom of the view, here L21.
  ViewPageUp(0);
  ExpectHistoryRows(13);
  EXPECT_EQ(Ring.ViewLines, 21);

  EXPECT_EQ(ViewPageDown(0), 0);
  ExpectHistoryRows(22);
  EXPECT_EQ(Ring.ViewLines, 30);
  // 0 reports a move and 3 reports that the view was at the end already.
  EXPECT_EQ(ViewPageDown(0), 3) << "already at the end";

  // A nonzero argument goes all the way in that direction, here to L1 to L9.
  ViewPageUp(1);  // to the oldest line
  ExpectHistoryRows(1);
  EXPECT_EQ(Ring.ViewLines, 9);
  ViewPageUp(0);
  ExpectHistoryRows(1);

  EXPECT_EQ(ViewPageDown(0), 0);
  ExpectHistoryRows(10);
  EXPECT_EQ(Ring.ViewLines, 18);

  EXPECT_EQ(ViewPageDown(1), 0);  // to the end
  ExpectHistoryRows(22);
  EXPECT_EQ(Ring.ViewLines, 30);
  EXPECT_EQ(RingText().substr(RingText().size() - 5), "L30\n>") << "the input line is kept";
}

TEST_F(Screen, LineScrollsMoveOneHistoryRowAndLeaveTheInputRow) {
  PrintNumberedLines(30);
  // Cleared so that bit 0 shows whether the next call moved the view.
  Scr.ScrollState = 0;
  ViewLineUp();
  ExpectHistoryRows(21);
  EXPECT_EQ(Ring.ViewLines, 29);
  EXPECT_EQ(Scr.ScrollState & 1, 1);
  EXPECT_EQ(Hs.EngineRequest.Code, kReqScrollRows);
  // Eight of the nine history rows move and the ninth is drawn anew; the input row takes no part.
  EXPECT_EQ(Hs.EngineRequest.Param[3], kRows - 2);

  ViewLineDown();
  ExpectHistoryRows(22);
  EXPECT_EQ(Ring.ViewLines, 30);

  Scr.ScrollState = 0;
  ViewLineDown();  // at the end: nothing to show
  ExpectHistoryRows(22);
  EXPECT_EQ(Scr.ScrollState, 0);
}

TEST_F(Screen, RedrawFromTheOldestLineFillsMissingRowsWithPrompts) {
  // Two finished lines cannot fill nine history rows, so seven prompts are added. They also go
  // into the ring, ahead of the unfinished input line, which keeps the ring and the screen in
  // step.
  Print("A\nB\n>ab");
  SetTextCursor(3, kLast);
  RedrawConsole(0);
  EXPECT_EQ(RowText(kTop), "A");
  EXPECT_EQ(RowText(kTop + 1), "B");
  for (int row = kTop + 2; row < kLast; ++row) EXPECT_EQ(RowText(row), ">");
  EXPECT_EQ(RowText(kLast), ">ab");
  EXPECT_EQ(Scr.CursorColumn, 3);
  EXPECT_EQ(Scr.CursorRow, kLast);
  EXPECT_EQ(Ring.KeptLines, kRows - 1);
  EXPECT_EQ(Ring.ViewLines, kRows - 1);
  std::string prompts;
  for (int i = 0; i < 7; ++i) prompts += ">\n";
  EXPECT_EQ(RingText(), "A\nB\n" + prompts + ">ab");
}

TEST_F(Screen, LineReaderWalksTheScrollbackFromARestartPoint) {
  PrintNumberedLines(30);
  char text[1024];
  RestartViewLineReader();
  // The first read after a restart takes the index as a line number from 0, so 5 gives L6.
  ASSERT_EQ(GetViewLineText(text, 5), 0);
  EXPECT_STREQ(text, "L6");
  ASSERT_EQ(GetViewLineText(text, 6), 0);
  EXPECT_STREQ(text, "L7");
  // Later reads use the index for its direction: 4 is below 6, so the reader steps up once from L7
  // to L6 and does not jump to L5.
  ASSERT_EQ(GetViewLineText(text, 4), 0);
  EXPECT_STREQ(text, "L6");
  EXPECT_STREQ(Ring.LastLineText, "L6");

  RestartViewLineReader();
  ASSERT_EQ(GetViewLineText(text, 0), 0);
  EXPECT_STREQ(text, "L1");
  // A repeated index counts as a step up, and above L1 there is no line.
  EXPECT_EQ(GetViewLineText(text, 0), 0xFFFF) << "nothing above the oldest line";

  RestartViewLineReader();
  ASSERT_EQ(GetViewLineText(text, 29), 0);
  EXPECT_STREQ(text, "L30");
  EXPECT_EQ(GetViewLineText(text, 30), 0xFFFF) << "the input line is not history";
  RestartViewLineReader();
  // A first read beyond the last finished line fails in the same way as a step past it.
  EXPECT_EQ(GetViewLineText(text, 40), 0xFFFF);
}

}  // namespace
