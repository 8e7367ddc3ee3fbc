// The history window: on the real link (no trace data) it stays hidden with its header only;
// over a trace double it scrolls frame by frame and line by line, jumps to cycles, keeps the
// end of the trace at its bottom and never shows more than 128 rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/command_ids.h"
#include "frontend/history_window.h"
#include "tests/frontend/list_window_fixture.h"
#include "tests/target/trace_double.h"
#include "ui/testing.h"

using namespace target;

namespace frontend {
namespace {

using namespace ui;

class HistoryWindows : public ListWindows {
 protected:
  THistoryWindow* w = nullptr;

  // With historyLine, the project's layout places the history window on the screen.
  void StartOnBoard(bool historyLine = false) {
    CopyProject();
    if (historyLine) {
      std::string project = ReadFile(dir / "VXODEBUG.OPJ");
      const size_t at = project.find("Watch Window=");
      project.insert(at, "History Window=[0,0,500,300],0,11,[16777215,0,16711680],0,[-16,0,400,0,0,0,0,1,128],IPAGothic\r\n");
      std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary | std::ios::trunc) << project;
    }
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(Start());
    w = dynamic_cast<THistoryWindow*>(WindowTable.Windows[kHistoryWindow]);
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    ListWindows::TearDown();
    ResetTrace();
  }
  // Shows the window with `rows` rows; the engine's refresh request (27) then finds the
  // double's records and rebuilds it.
  void ShowOverDouble(int rows) {
    tracedouble::Install();
    w->ShowWindow(SW_RESTORE);
    ui::testing::RunFor(50);
    Size(rows);
    RefreshHistoryWindow();
    ui::testing::RunFor(50);
  }
  void Size(int rows) {
    TRect outer = w->GetWindowRect(), inner = w->GetClientRect();
    const int height = outer.Height() - inner.Height() + rows * w->CellHeight() + w->CellHeight() / 2;
    w->MoveWindow(0, 0, 60 * w->CellWidth() + outer.Width() - inner.Width(), height);
    ui::testing::RunFor(50);
  }
  std::string Row(int row) {
    char text[kRowTextSize] = {};
    w->GetRowLine(row, w->TopLine + static_cast<uint32_t>(row), text, sizeof text);
    return text;
  }
  // The cycle of the frame head in a row, -1 for a continuation line.
  int RowCycle(int row) {
    const std::string text = Row(row);
    return text.size() > 7 && text[6] != ' ' ? std::stoi(text.substr(0, 7)) : -1;
  }
  bool WindowEnabled(unsigned id) {
    TCommandEnabler ce(id);
    w->EvCommandEnable(ce);
    return ce.IsEnabled();
  }
  // No display line follows the window's last row.
  bool EndAtBottom() {
    const int before = w->TopFrame;
    const uint16_t sub = w->TopSubLine;
    const int moved = w->LineDown();
    return moved == 0 && w->TopFrame == before && w->TopSubLine == sub;
  }
};

TEST_F(HistoryWindows, OnTheRealLinkItStaysHiddenWithItsHeaderOnly) {
  ASSERT_NO_FATAL_FAILURE(StartOnBoard(true));
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_TRUE(w->IsIconic());
  EXPECT_FALSE(Enabled(ActivateWindowCommand(kHistoryWindow)));
  EXPECT_FALSE(Enabled(kCmTraceModeSettings));
  RefreshHistoryWindow();  // the engine's request 27
  EXPECT_EQ(w->LineCount, 1u);
  EXPECT_EQ(Row(0), "  cycle  address  code           instruction");
  EXPECT_EQ(Row(1), "");
  EXPECT_FALSE(WindowEnabled(kCmHistoryJump));
  Key(*w, VK_NEXT);
  EXPECT_EQ(w->TopLine, 0u);
  EXPECT_EQ(w->CursorRow, 1);
  EXPECT_EQ(w->LineCount, 1u);
  // The layout re-applied (engine request 24) leaves it hidden.
  ReloadLayout(kReapplyFlag);
  ui::testing::RunFor(100);
  EXPECT_FALSE(w->IsWindowVisible());
  EXPECT_TRUE(w->IsIconic());
}

TEST_F(HistoryWindows, ScrollsThroughFramesAndJumpsToCycles) {
  ASSERT_NO_FATAL_FAILURE(StartOnBoard());
  tracedouble::FillSample();
  ASSERT_NO_FATAL_FAILURE(ShowOverDouble(12));
  ASSERT_EQ(w->Rows(), 12);
  ASSERT_GT(w->LineCount, 1u);
  EXPECT_TRUE(WindowEnabled(kCmHistoryJump));
  EXPECT_EQ(w->TopFrame, 0);
  EXPECT_EQ(RowCycle(1), 500);
  EXPECT_EQ(RowCycle(2), 570);
  EXPECT_EQ(RowCycle(3), -1);
  // The cursor bar rests on row 1, below the header.
  char text[kRowTextSize];
  EXPECT_EQ(w->GetRowLine(1, w->TopLine + 1, text, sizeof text), kRowCursor);
  EXPECT_EQ(w->GetRowLine(0, w->TopLine, text, sizeof text), kRowNormal);

  // The frame of cycle 570 has three lines: the top runs through them before it moves on.
  w->JumpToCycle(570);
  std::vector<std::pair<int, int>> tops = {{w->TopFrame, w->TopSubLine}};
  for (int i = 0; i < 3; ++i) {
    w->LineDown();
    tops.emplace_back(w->TopFrame, w->TopSubLine);
  }
  EXPECT_EQ(tops, (std::vector<std::pair<int, int>>{{70, 0}, {70, 1}, {70, 2}, {140, 0}}));
  w->LineUp();
  EXPECT_EQ(std::make_pair(w->TopFrame, static_cast<int>(w->TopSubLine)), std::make_pair(70, 2));
  EXPECT_EQ(w->LineCountOf(70), 3);
  EXPECT_EQ(w->LineCountOf(69), 0);

  // A jump beyond the last cycle puts the end at the bottom; PgDn there stays.
  w->JumpToCycle(90000);
  EXPECT_EQ(RowCycle(w->Rows() - 1), 70500);
  EXPECT_TRUE(EndAtBottom());
  const int endTop = w->TopFrame;
  Key(*w, VK_NEXT);
  EXPECT_EQ(w->TopFrame, endTop);

  // Cycle 70,000 (above 16 bits, near the end, between the records of 69,940 and 70,010) is
  // shown in its place; one earlier comes first; a negative cycle goes to the start.
  w->JumpToCycle(70000);
  int shownAt = 0;
  for (int r = 2; r < w->Rows(); ++r)
    if (RowCycle(r) == 70010) shownAt = r;
  ASSERT_GT(shownAt, 0);
  EXPECT_EQ(RowCycle(shownAt - 1), 69940);
  w->JumpToCycle(1200);
  EXPECT_EQ(RowCycle(1), 1200);
  w->JumpToCycle(-5);
  EXPECT_EQ(RowCycle(1), 500);

  // Through the frame-number dialog (118).
  ui::testing::WhenModal([] {
    TDialog* d = ui::testing::OpenDialog();
    ASSERT_NE(d, nullptr);
    d->SetDlgItemText(100, "66580");
    d->ClickButton(IDOK);
  });
  w->SetFocus();
  Key(*w, VK_F6);
  EXPECT_EQ(RowCycle(1), 66580);

  // Pages: forward by the data rows, back again.
  const int top = w->TopFrame;
  Key(*w, VK_NEXT);
  EXPECT_GT(w->TopFrame, top);
  Key(*w, VK_PRIOR);
  EXPECT_EQ(w->TopFrame, top);

  // The dump form: one line a frame, a rebuild.
  w->CmDisplayMode();
  EXPECT_EQ(w->DisplayMode(), 1);
  EXPECT_EQ(Row(0), "  cycle  cnt data");
  EXPECT_EQ(RowCycle(1), 500);
  EXPECT_EQ(RowCycle(2), 570);
  EXPECT_EQ(RowCycle(3), 640);
}

TEST_F(HistoryWindows, AtMost128RowsAndAShortTraceShownWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnBoard());
  tracedouble::FillDense(5);
  ASSERT_NO_FATAL_FAILURE(ShowOverDouble(140));
  EXPECT_EQ(w->Rows(), kHistoryRowsMax);
  // Five frames of one line: all of them below the header, no scroll bar.
  EXPECT_EQ(w->LineCount, 6u);
  EXPECT_EQ(RowCycle(5), 4);
  EXPECT_FALSE(w->IsScrollBarVisible(SB_VERT));
  Key(*w, VK_NEXT);
  EXPECT_EQ(w->TopFrame, 0);
  EXPECT_EQ(RowCycle(1), 0);
}

TEST_F(HistoryWindows, ALongTraceEndsAtTheLineCountTable) {
  ASSERT_NO_FATAL_FAILURE(StartOnBoard());
  tracedouble::FillDense(300000);
  ASSERT_NO_FATAL_FAILURE(ShowOverDouble(20));
  EXPECT_EQ(RowCycle(1), 0);
  // The end of the trace lies past the table's 262,144 frames: the table's end is the end.
  w->JumpToCycle(299999);
  EXPECT_EQ(RowCycle(w->Rows() - 1), kTraceLineCountEntries - 1);
  EXPECT_TRUE(EndAtBottom());
  // The scroll bar's bottom goes there too.
  w->JumpToCycle(0);
  w->EvVScroll(SB_BOTTOM, 0, nullptr);
  EXPECT_EQ(RowCycle(w->Rows() - 1), kTraceLineCountEntries - 1);
  w->JumpToCycle(kTraceLineCountEntries + 10);
  EXPECT_EQ(RowCycle(w->Rows() - 1), kTraceLineCountEntries - 1);
}

}  // namespace
}  // namespace frontend
