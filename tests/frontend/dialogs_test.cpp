// The debug windows' dialogs: history lists, the find dialog's direction word, the breakpoint
// text, the run-option dialog and the Help buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/option_words.h"
#include "frontend/debug_dialogs.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/sub_window.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {
namespace {

using namespace ui;

class TextList : public TSubWindow {
 public:
  explicit TextList(TMDIClient& parent) : TSubWindow(parent, "list", kStackWindow) { ApplyLayout(0); }
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override {
    if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
    std::snprintf(buffer, size, line == 5 || line == 40 ? "line %u needle" : "line %u", line);
    return row == CursorRow ? kRowCursor : kRowNormal;
  }
};

struct Dialogs : ::testing::Test {
  TApplication app{"dialogs"};
  TMDIClient* client = nullptr;
  TDecoratedMDIFrame* frame = nullptr;
  TextList* list = nullptr;

  void SetUp() override {
    ResetLayout();
    ResetFrontState();
    ResetHelpCalls();
    RegisterDebugDialogResources();
    client = new TMDIClient;
    frame = new TDecoratedMDIFrame("frame", 0, *client);
    app.SetMainWindow(frame);
    frame->Attr.W = 900;
    frame->Attr.H = 700;
    ASSERT_TRUE(frame->Create());
    frame->ShowWindow(SW_SHOW);
    WindowTable.Frame = reinterpret_cast<OV_Frame*>(frame);
    list = new TextList(*client);
    list->LineCount = 60;
    ASSERT_TRUE(list->Create());
    ui::testing::RunFor(30);
  }
  void TearDown() override {
    WindowTable.Frame = nullptr;
    delete frame;
  }
  // Runs the dialog, typing text into control id and pressing button.
  static void Answer(int id, const std::string& text, int button) {
    ui::testing::WhenModal([=] {
      TDialog* d = ui::testing::OpenDialog();
      ASSERT_NE(d, nullptr);
      if (id) d->SetDlgItemText(id, text.c_str());
      d->ClickButton(button);
    });
  }
};

TEST_F(Dialogs, HistoryKeepsThirtyNewestFirstWithoutDuplicates) {
  char out[64];
  for (int i = 1; i <= 31; ++i) {
    Answer(101, "e" + std::to_string(i), IDOK);
    ASSERT_EQ(InsWatchString(frame, false, out, sizeof out).Execute(), IDOK);
  }
  EXPECT_STREQ(out, "e31");
  const auto& list31 = DialogHistory.ExpressionHistory.GetStrings();
  ASSERT_EQ(list31.size(), 30u);
  EXPECT_EQ(list31.front(), "e31");
  EXPECT_EQ(list31.back(), "e2");  // e1, the oldest, dropped
  Answer(101, "e10", IDOK);
  InsWatchString(frame, true, out, sizeof out).Execute();
  const auto& again = DialogHistory.ExpressionHistory.GetStrings();
  ASSERT_EQ(again.size(), 30u);
  EXPECT_EQ(again.front(), "e10");
  EXPECT_EQ(std::count(again.begin(), again.end(), "e10"), 1);
  // Cancel empties the answer.
  Answer(101, "zz", IDCANCEL);
  EXPECT_EQ(InsWatchString(frame, false, out, sizeof out).Execute(), IDCANCEL);
  EXPECT_STREQ(out, "");
}

TEST_F(Dialogs, FindCancelKeepsTheDirectionAndTheNextSearchRunsForward) {
  list->SetSearchDirection(1);
  Answer(100, "needle", IDCANCEL);
  EXPECT_EQ(list->SearchText(false, 1, 100), 0);
  EXPECT_EQ(list->SearchDirection(), 1);
  Answer(100, "", IDOK);  // an empty text is a Cancel too
  EXPECT_EQ(list->SearchText(false, 1, 100), 0);
  EXPECT_EQ(list->SearchDirection(), 1);
  Answer(100, "needle", IDOK);
  ASSERT_EQ(list->SearchText(false, 10, 100), 1);
  EXPECT_EQ(list->FoundLine(), 41);  // forward from line 10
  EXPECT_EQ(CurrentFindText(), "needle");
  // Upward chosen in the dialog turns the word to 0.
  ui::testing::WhenModal([] {
    TDialog* d = ui::testing::OpenDialog();
    d->ClickButton(102);
    EXPECT_FALSE(d->IsDlgButtonChecked(103));
    d->ClickButton(IDOK);
  });
  ASSERT_EQ(list->SearchText(false, 30, 100), 1);
  EXPECT_EQ(list->SearchDirection(), 0);
  EXPECT_EQ(list->FoundLine(), 6);
}

TEST_F(Dialogs, FindForTheHistoryWindowOffersOnlyDownwards) {
  list->SetSearchDirection(0x8001);
  bool upEnabled = true, downChecked = false;
  ui::testing::WhenModal([&] {
    TDialog* d = ui::testing::OpenDialog();
    upEnabled = d->IsDlgItemEnabled(102);
    downChecked = d->IsDlgButtonChecked(103);
    d->ClickButton(IDCANCEL);
  });
  std::string text;
  FindDialog(list, text).Execute();
  EXPECT_FALSE(upEnabled);
  EXPECT_TRUE(downChecked);
  EXPECT_EQ(list->SearchDirection(), 0x8001);
}

TEST_F(Dialogs, BreakPointTextJoinsTheFieldsOrRefusesWhatDoesNotFit) {
  EXPECT_EQ(BuildBreakPointText("main", "1", ""), "main,1");
  EXPECT_EQ(BuildBreakPointText("main", "3", "d r0"), "main,3,d r0");
  EXPECT_EQ(BuildBreakPointText("main", "1", std::string(127, 'x')), "main,1," + std::string(127, 'x'));
  EXPECT_EQ(BuildBreakPointText("main", "1", std::string(128, 'x')), "");
}

TEST_F(Dialogs, HelpAsksForTheDialogsContext) {
  Front.HelpFilePath = "/nowhere/VXODEBUG.HLP";
  ui::testing::WhenModal([] {
    TDialog* d = ui::testing::OpenDialog();
    d->ClickButton(kHelpButton);
    d->ClickButton(IDCANCEL);
  });
  EXPECT_EQ(BreakPointDialog(frame).Execute(), IDCANCEL);
  EXPECT_EQ(LastHelpCall().file, "/nowhere/VXODEBUG.HLP");
  EXPECT_EQ(LastHelpCall().command, HELP_CONTEXT);
  EXPECT_EQ(LastHelpCall().data, 1051u);
  EXPECT_GE(LastHelpCall().count, 1);
}

TEST_F(Dialogs, RunOptionModeReplacesTheLowFourBitsOnly) {
  engine::ExecutionOptions.TargetOption = 0xC2;
  ui::testing::WhenModal([] {
    TDialog* d = ui::testing::OpenDialog();
    EXPECT_TRUE(d->IsDlgButtonChecked(101));  // mode 2
    d->ClickButton(102);
    d->ClickButton(IDOK);
  });
  EXPECT_EQ(TOptDlg(frame).Execute(), IDOK);
  EXPECT_EQ(engine::ExecutionOptions.TargetOption, 0xC1);
  engine::ExecutionOptions = {};
}

}  // namespace
}  // namespace frontend
