// The list-window base: cursor and scroll movements, the scroll bar's thumb over long lists, a
// list that shrinks under the cursor, the rows a move repaints, Enter and find.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/dialog_common.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/sub_window.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {
namespace {

using namespace ui;

// Lines "line N"; every fetch is counted; the row action records the cursor line.
class NumberList : public TSubWindow {
 public:
  NumberList(TMDIClient& parent, int headerRows) : TSubWindow(parent, "list", kStackWindow) {
    SetHeaderRows(headerRows);
    ApplyLayout(0);
  }
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override {
    ++fetches;
    // Lines the base class answers itself leave here as normal rows, even at the cursor, and are
    // still counted in fetches.
    if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
    // The match text follows 200 digits, far beyond the 40 columns Make gives the window, so a
    // find has to search the fetched text and not just its visible part.
    if (line == wideLine)
      std::snprintf(buffer, size, "%0200u needle", line);
    else
      std::snprintf(buffer, size, "line %u", line);
    return row == CursorRow ? kRowCursor : kRowNormal;
  }
  // The base class runs first, so the line recorded is the one under the cursor after the base has
  // handled the click. Enter arrives here too, which is how the Enter test can read actions.
  int EvLButtonDblClk(unsigned flags, const TPoint& p) override {
    int row = TSubWindow::EvLButtonDblClk(flags, p);
    actions.push_back(CursorLine());
    return row;
  }
  int fetches = 0;
  // The default matches no line in these tests, so a test opts in by setting it.
  uint32_t wideLine = 0xFFFFFFFF;
  std::vector<uint32_t> actions;
};

// Windows are built by Make instead of SetUp because each test picks its own line and row counts,
// and the move test builds one window per case. The test that called Make deletes the frame when
// it is done.
struct SubWindows : ::testing::Test {
  TApplication app{"subwindow"};
  TMDIClient* client = nullptr;
  TDecoratedMDIFrame* frame = nullptr;
  NumberList* list = nullptr;

  // A list window of `rows` rows of text.
  void Make(uint32_t lines, int rows, int headerRows = 0) {
    ResetLayout();
    ResetFrontState();
    client = new TMDIClient;
    frame = new TDecoratedMDIFrame("frame", 0, *client);
    app.SetMainWindow(frame);
    frame->Attr.W = 900;
    frame->Attr.H = 800;
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOW);
    list = new NumberList(*client, headerRows);
    list->LineCount = lines;
    ASSERT_TRUE(list->Create());
    ui::testing::RunFor(50);
    // Size the client area to exactly `rows` rows.
    TRect outer = list->GetWindowRect(), inner = list->GetClientRect();
    // The outer size is the frame overhead plus the wanted rows. The extra half cell gives slack
    // against rounding, yet is too small to count as another row.
    int height = outer.Height() - inner.Height() + rows * list->CellHeight() + list->CellHeight() / 2;
    list->MoveWindow(0, 0, 40 * list->CellWidth() + outer.Width() - inner.Width(), height);
    ui::testing::RunFor(50);
    // Expected positions such as 100 - 10 = 90 hold only for this exact row count. A failed
    // assertion returns from Make alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(list->Rows(), rows);
    list->SetFocus();
  }
  void Key(unsigned vk) { list->SendMessage(WM_KEYDOWN, vk, 1); }
  void Char(unsigned ch) { list->SendMessage(WM_CHAR, ch, 1); }
  void Place(uint32_t top, uint16_t cursor) {
    list->SavedTopLine = top;
    list->SavedCursorRow = cursor;
    list->UpdateScrollBar(1);
  }
  bool BarShown() { return list->IsScrollBarVisible(SB_VERT); }
};

// Start and wanted positions are top line and window row, header rows included: with one header
// row, row 1 is the first data row.
struct MoveCase {
  const char* name;
  uint32_t lines;
  int rows, header;
  uint32_t top;
  uint16_t cursor;
  std::vector<std::pair<bool, unsigned>> input;  // (is a character, key or character)
  uint32_t wantTop;
  uint16_t wantCursor;
};

TEST_F(SubWindows, MovesKeepTheCursorOnTheListAndTheDataRows) {
  // A control character's code is its letter's place in the alphabet, so Ctrl+C is 3 and Ctrl+X is
  // 24.
  constexpr unsigned kCtrlC = 3, kCtrlQ = 17, kCtrlR = 18, kCtrlX = 24, kCtrlE = 5;
  const MoveCase cases[] = {
      {"page down on a short list moves nothing", 5, 10, 0, 0, 2, {{false, VK_NEXT}}, 0, 2},
      {"down moves the bar", 100, 10, 0, 0, 0, {{false, VK_DOWN}}, 0, 1},
      {"down at the last row scrolls one line", 100, 10, 0, 0, 9, {{false, VK_DOWN}, {true, kCtrlX}}, 2, 9},
      {"down stops at the last line", 12, 10, 0, 2, 9, {{false, VK_DOWN}}, 2, 9},
      {"page down keeps the window row", 100, 10, 0, 0, 3, {{false, VK_NEXT}}, 10, 3},
      {"page down stops with the last line in the last row", 100, 10, 0, 85, 3, {{false, VK_NEXT}}, 90, 3},
      {"page up stops at the first line", 100, 10, 0, 4, 5, {{false, VK_PRIOR}, {true, kCtrlR}}, 0, 5},
      {"Ctrl+Q Ctrl+C goes to the end", 100, 10, 0, 0, 4, {{true, kCtrlQ}, {true, kCtrlC}}, 90, 4},
      {"Ctrl+Q Ctrl+R goes to the start", 100, 10, 0, 50, 4, {{true, kCtrlQ}, {true, kCtrlR}}, 0, 4},
      {"Ctrl+Q then another character only ends the prefix", 100, 10, 0, 0, 4,
       {{true, kCtrlQ}, {true, 'x'}, {true, kCtrlC}}, 10, 4},
      {"up on the first data row of a list scrolled by one: the bar goes", 10, 10, 0, 1, 0, {{true, kCtrlE}}, 0, 0},
      {"the cursor never enters a header row", 100, 10, 1, 0, 1, {{false, VK_UP}, {false, VK_PRIOR}}, 0, 1},
      {"a header row stays: up scrolls the data rows", 100, 10, 1, 5, 1, {{false, VK_UP}}, 4, 1},
      {"page down below a header row moves by the data rows", 100, 10, 1, 0, 1, {{false, VK_NEXT}}, 9, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Make(c.lines, c.rows, c.header));
    Place(c.top, c.cursor);
    for (auto [isChar, code] : c.input) isChar ? Char(code) : Key(code);
    EXPECT_EQ(list->TopLine, c.wantTop);
    EXPECT_EQ(list->CursorRow, c.wantCursor);
    // The saved pair must follow each move, or a later UpdateScrollBar(1) would jump back to an
    // old position.
    EXPECT_EQ(list->SavedTopLine, list->TopLine);
    EXPECT_EQ(list->SavedCursorRow, list->CursorRow);
    EXPECT_EQ(BarShown(), c.lines > static_cast<uint32_t>(c.rows) || list->TopLine > 0);
    delete frame;
  }
}

TEST_F(SubWindows, AListThatShrankPutsTheCursorOnItsLastLine) {
  ASSERT_NO_FATAL_FAILURE(Make(100, 10));
  Place(50, 6);
  list->LineCount = 20;
  list->UpdateScrollBar(0);
  EXPECT_EQ(list->TopLine, 10u);
  EXPECT_EQ(list->CursorRow, 9);
  EXPECT_TRUE(BarShown());
  list->LineCount = 4;
  list->UpdateScrollBar(0);
  EXPECT_EQ(list->TopLine, 0u);
  EXPECT_EQ(list->CursorRow, 3);
  EXPECT_FALSE(BarShown());
  EXPECT_EQ(list->GetMinHeight(), 2 * list->CellHeight());
  list->LineCount = 1;
  EXPECT_EQ(list->GetMinHeight(), list->CellHeight());
  list->LineCount = 0;
  list->UpdateScrollBar(0);
  EXPECT_EQ(list->CursorRow, 0);
  EXPECT_EQ(list->TopLine, 0u);
  delete frame;
}

TEST_F(SubWindows, TheThumbCoversListsOfAFullAddressSpaceWithoutWrapping) {
  const uint32_t lines = 1u << 28;  // 4 GB in 16-byte lines
  ASSERT_NO_FATAL_FAILURE(Make(lines, 10));
  Place(0, 0);
  // The low word carries the scroll code and the high word the thumb position, on a scale of 0 to
  // 1000.
  list->SendMessage(WM_VSCROLL, SB_THUMBPOSITION | (500u << 16));
  // The product is about 134 billion, so it needs 64 bits before the division brings it back to
  // 134217723.
  EXPECT_EQ(list->TopLine, static_cast<uint32_t>((uint64_t{lines} - 10) * 500 / 1000));
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 500);
  list->SendMessage(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(list->TopLine, lines - 10);
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 1000);
  Key(VK_UP);
  EXPECT_EQ(list->TopLine, lines - 11);
  // One line short of the end rounds down to 999; 1000 is kept for the last line in view.
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 999);
  Char(17);
  Char(18);
  EXPECT_EQ(list->TopLine, 0u);
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 0);
  // With the last line in view the thumb is at the end.
  list->LineCount = 15;
  Place(5, 0);
  EXPECT_EQ(list->GetScrollPos(SB_VERT), 1000);
  delete frame;
}

TEST_F(SubWindows, ACursorMoveFetchesAtMostThreeRowsAndLeavesTheWholePicture) {
  ASSERT_NO_FATAL_FAILURE(Make(100, 10));
  list->SendMessage(WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(static_cast<HWND>(list)));
  Place(0, 8);
  ui::testing::RunFor(50);
  for (unsigned key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP, VK_UP}) {
    SCOPED_TRACE(key);
    list->fetches = 0;
    Key(key);
    ui::testing::RunFor(30);
    // Checked before the forced repaint below, which fetches rows again. A scroll that redrew all
    // 10 rows would exceed the limit.
    EXPECT_LE(list->fetches, 3);
    ui::testing::TImage moved = ui::testing::GrabClient(*list);
    list->Invalidate(true);
    list->UpdateWindow();
    ui::testing::TImage painted = ui::testing::GrabClient(*list);
    // The picture left by the partial repaint must equal a full one, so a stale cursor bar or a
    // wrongly shifted row shows up here.
    EXPECT_TRUE(moved.pixels == painted.pixels);
  }
  EXPECT_EQ(list->TopLine, 2u);
  EXPECT_EQ(list->CursorRow, 7);
  delete frame;
}

TEST_F(SubWindows, EnterActsOnTheCursorLineAlsoOnAnEmptyList) {
  ASSERT_NO_FATAL_FAILURE(Make(0, 10));
  Char(13);
  ASSERT_EQ(list->actions.size(), 1u);
  EXPECT_EQ(list->actions[0], 0u);
  list->LineCount = 30;
  Place(12, 3);
  Char(13);
  EXPECT_EQ(list->actions.back(), 15u);
  delete frame;
}

TEST_F(SubWindows, FindNextPutsAFarLineOneThirdDownAndReportsAMiss) {
  ASSERT_NO_FATAL_FAILURE(Make(300, 9));
  list->wideLine = 200;
  DialogHistory.FindHistory.AddString("needle");
  Place(0, 0);
  list->SendMessage(WM_COMMAND, kCmFindNext);
  EXPECT_EQ(list->CursorLine(), 200u);
  EXPECT_EQ(list->TopLine, 197u);
  // This value is one more than the zero-based line.
  EXPECT_EQ(list->LastFoundLine(), 201);
  EXPECT_EQ(list->FoundLine(), 0);
  // Cleared first, so a nonzero code afterwards comes from the failed search, which must also
  // leave the cursor where it was.
  engine::Hs.StatusCode = 0;
  DialogHistory.FindHistory.Clear();
  DialogHistory.FindHistory.AddString("absent");
  list->SendMessage(WM_COMMAND, kCmFindNext);
  EXPECT_EQ(list->CursorLine(), 200u);
  EXPECT_NE(engine::Hs.StatusCode, 0);
  delete frame;
}

}  // namespace
}  // namespace frontend
