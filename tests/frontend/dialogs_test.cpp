// The debug windows' dialogs: history lists, the find dialog's direction word, the breakpoint
// text, the run-option dialog and the Help buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/option_words.h"
#include "frontend/color_dialog.h"
#include "frontend/debug_dialogs.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/sub_window.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {
namespace {

using namespace ui;

// A list whose rows 0, 5 and 40 hold the word the find tests look for. Rows count from 0 here
// while FoundLine counts from 1, so those matches are reported as 1, 6 and 41.
class TextList : public TSubWindow {
 public:
  explicit TextList(TMDIClient& parent) : TSubWindow(parent, "list", kStackWindow) { ApplyLayout(0); }
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override {
    if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
    std::snprintf(buffer, size, line == 0 || line == 5 || line == 40 ? "line %u needle" : "line %u", line);
    return row == CursorRow ? kRowCursor : kRowNormal;
  }
};

// Builds a real frame with one list in it for each test. Layout, front state and recorded help
// calls are globals, so SetUp resets them before any window is created.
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
    // Must exceed 40, or the last matching row would lie outside the list.
    list->LineCount = 60;
    ASSERT_TRUE(list->Create());
    ui::testing::RunFor(30);
  }
  void TearDown() override {
    // Cleared before the delete so that the global table does not keep a pointer to a dead frame.
    WindowTable.Frame = nullptr;
    delete frame;
  }
  // Runs the dialog, typing text into control id and pressing button.
  static void Answer(int id, const std::string& text, int button) {
    // Has to be queued before Execute, which does not return until the dialog closes. The lambda
    // runs after Answer has returned, hence the capture by copy.
    ui::testing::WhenModal([=] {
      TDialog* d = ui::testing::OpenDialog();
      ASSERT_NE(d, nullptr);
      // An id of 0 presses the button without typing anything.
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
  // The other flag value feeds the same history. Entering e10 again moves it to the front, so the
  // count stays at 30 and nothing drops off the end.
  InsWatchString(frame, true, out, sizeof out).Execute();
  const auto& again = DialogHistory.ExpressionHistory.GetStrings();
  ASSERT_EQ(again.size(), 30u);
  EXPECT_EQ(again.front(), "e10");
  EXPECT_EQ(std::count(again.begin(), again.end(), "e10"), 1);
  // Cancel empties the answer.
  Answer(101, "zz", IDCANCEL);
  EXPECT_EQ(InsWatchString(frame, false, out, sizeof out).Execute(), IDCANCEL);
  // The buffer was used by the earlier runs, so an empty string here shows that Cancel clears it.
  EXPECT_STREQ(out, "");
}

TEST_F(Dialogs, FindCancelKeepsTheDirectionAndTheNextSearchRunsForward) {
  // 1 means downwards and 0 upwards. A cancelled search returns 0 and must leave this word alone.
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
    // 102 is the upward button and 103 the downward one; choosing one clears the other. No text is
    // typed: as an empty text counts as Cancel, the search can succeed only because the dialog
    // offers the previous text.
    d->ClickButton(102);
    EXPECT_FALSE(d->IsDlgButtonChecked(103));
    d->ClickButton(IDOK);
  });
  ASSERT_EQ(list->SearchText(false, 30, 100), 1);
  EXPECT_EQ(list->SearchDirection(), 0);
  EXPECT_EQ(list->FoundLine(), 6);
  // Upwards the first line is searched too.
  ASSERT_EQ(list->SearchText(true, 3, 100), 1);
  // Passing true repeats the search with the stored text, so no dialog answer is queued for it.
  EXPECT_EQ(list->FoundLine(), 1);
}

TEST_F(Dialogs, FindForTheHistoryWindowOffersOnlyDownwards) {
  // The low bit still says downwards; with the top bit set as well, the dialog disables its upward
  // button. The whole word has to survive a Cancel.
  list->SetSearchDirection(0x8001);
  bool upEnabled = true, downChecked = false;
  // The button states can be read only while the dialog is open, so they are copied out and
  // checked after Execute.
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
  // An empty third field takes its comma with it.
  EXPECT_EQ(BuildBreakPointText("main", "1", ""), "main,1");
  EXPECT_EQ(BuildBreakPointText("main", "3", "d r0"), "main,3,d r0");
  // The longest text accepted here has 7 + 127 = 134 characters. One more gives an empty string,
  // not a shortened command.
  EXPECT_EQ(BuildBreakPointText("main", "1", std::string(127, 'x')), "main,1," + std::string(127, 'x'));
  EXPECT_EQ(BuildBreakPointText("main", "1", std::string(128, 'x')), "");
}

TEST_F(Dialogs, HelpAsksForTheDialogsContext) {
  Front.HelpFilePath = "/nowhere/VXODEBUG.HLP";
  ui::testing::WhenModal([] {
    TDialog* d = ui::testing::OpenDialog();
    // Help leaves the dialog open, so Cancel is still needed to end Execute.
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
    // Button 102 stands for mode 1: the upper bits 0xC0 stay and the low four change from 2 to 1,
    // giving 0xC1.
    d->ClickButton(102);
    d->ClickButton(IDOK);
  });
  EXPECT_EQ(TOptDlg(frame).Execute(), IDOK);
  EXPECT_EQ(engine::ExecutionOptions.TargetOption, 0xC1);
  // The options are global and would otherwise carry over into later tests.
  engine::ExecutionOptions = {};
}

}  // namespace
}  // namespace frontend

namespace frontend {
namespace {

// A line step is 1 and a page step 16, so 100 becomes 84 on a page up. Results are held within 0
// to 255: 10 - 16 gives 0, 250 + 16 gives 255, and a thumb position of 300 gives 255.
TEST(ColorSteps, ClampAtBothEnds) {
  struct Case {
    int value;
    unsigned code;
    int thumb, expected;
  } cases[] = {
      {10, SB_PAGEUP, 0, 0},     {250, SB_PAGEDOWN, 0, 255}, {100, SB_PAGEUP, 0, 84}, {100, SB_LINEDOWN, 0, 101},
      {0, SB_LINEUP, 0, 0},      {255, SB_LINEDOWN, 0, 255}, {7, SB_TOP, 0, 0},       {7, SB_BOTTOM, 0, 255},
      {7, SB_THUMBTRACK, 77, 77}, {7, SB_THUMBPOSITION, 300, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorComponentAfter(c.value, c.code, c.thumb), c.expected) << c.value << " " << c.code;
}

TEST_F(Dialogs, ColorDialogEditsACopyAndTheMarkColourReachesItsSharers) {
  for (int n = 0; n < kWindowCount; ++n) Layout.Records[n].colours[0] = Layout.Records[n].colours[1] = Layout.Records[n].colours[2] = 0;
  // Red and green lie within one page step of their ends, so the scrolling below clamps them to 0
  // and 255 while blue keeps its 5.
  Layout.Records[kWatchWindow].colours[1] = RGB(10, 250, 5);
  Front.CurrentWindowNumber = kWatchWindow;
  auto colour = [](int n, int k) -> uint32_t { return Layout.Records[n].colours[k]; };
  ui::testing::WhenModal([&] {
    auto* d = dynamic_cast<SetupColorDialog*>(ui::testing::OpenDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Entry(), 0);
    d->SelectEntry(1);  // the watch window's text
    TWindow* red = nullptr;
    TWindow* green = nullptr;
    for (TWindow* c : d->GetChildren()) {
      if (c->Attr.Id == SetupColorDialog::kRed) red = c;
      if (c->Attr.Id == SetupColorDialog::kGreen) green = c;
    }
    // The scroll code travels in the low word, and the last argument tells the dialog which bar
    // moved.
    d->SendMessage(WM_VSCROLL, MAKELPARAM(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(red));
    d->SendMessage(WM_VSCROLL, MAKELPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(green));
    EXPECT_EQ(d->EditedColor(), RGB(0, 255, 5));
    d->SelectEntry(26);  // "Code Line No."
    // The colours were all zeroed above, so full red alone gives the RGB(255, 0, 0) expected after
    // OK.
    d->SendMessage(WM_VSCROLL, MAKELPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(red));
    EXPECT_EQ(colour(kCodeWindow, 2), 0u);  // only the copy so far
    d->ClickButton(IDOK);
  });
  EXPECT_EQ(SetupColorDialog(frame).Execute(), IDOK);
  EXPECT_EQ(colour(kWatchWindow, 1), RGB(0, 255, 5));
  // The dialog has one entry for this mark colour, and OK writes it to the third colour of all
  // four windows.
  for (int n : {kCodeWindow, kCode1Window, kHistoryWindow, kCommandWindowNumber})
    EXPECT_EQ(colour(n, 2), RGB(255, 0, 0)) << n;
  // Cancel drops the copy.
  ui::testing::WhenModal([] {
    auto* d = dynamic_cast<SetupColorDialog*>(ui::testing::OpenDialog());
    // The watch window is still current, so the dialog opens on entry 0, its background, which is
    // the colour checked after the Cancel.
    d->SetEditedColor(0x123456);
    d->ClickButton(IDCANCEL);
  });
  SetupColorDialog(frame).Execute();
  EXPECT_EQ(colour(kWatchWindow, 0), 0u);
}

// With an INS window active the dialog starts on the Inspect entry; the preview's row 2, the
// cursor bar, shows the complements of the background and text colours; the window list is wide
// enough for its names, and the letters of the labels reach their controls.
TEST_F(Dialogs, ColorDialogStartsOnTheActiveWindowAndItsPreviewInvertsTheCursorRow) {
  const TColor back(0xF0, 0xE0, 0xD0), text(0x10, 0x20, 0x30);
  Layout.Records[kInspectWindow].colours[0] = back;
  Layout.Records[kInspectWindow].colours[1] = text;
  Front.CurrentWindowNumber = kInspectWindow;
  // A failed ASSERT in the lambda leaves only the lambda, so these start at values that the checks
  // after Execute reject.
  int entry = -1, afterR = 0, afterW = 0;
  bool whole = false;
  std::string redLabel;
  std::vector<COLORREF> edge;  // the preview's right-hand column, top to bottom
  ui::testing::WhenModal([&] {
    auto* d = dynamic_cast<SetupColorDialog*>(ui::testing::OpenDialog());
    ASSERT_NE(d, nullptr);
    // Gives the dialog time to paint before its list, label and preview are examined.
    ui::testing::RunFor(50);
    entry = d->Entry();
    whole = ui::testing::ListShowsWholeItems(*d, SetupColorDialog::kList);
    // The ampersand only marks the mnemonic letter and is not drawn, so the label reads (R).
    redLabel = ui::testing::LabelShown(*d, "(&R)");
    ui::testing::PressMnemonicInModal('R');
    afterR = ui::testing::FocusedItem(*d);
    ui::testing::PressMnemonicInModal('W');
    afterW = ui::testing::FocusedItem(*d);
    for (TWindow* c : d->GetChildren())
      if (c->Attr.Id == SetupColorDialog::kPreview) {
        const ui::testing::TImage picture = ui::testing::GrabClient(*c);
        // Near the right edge each row should show its plain background. A letter reaching this
        // column would bring in the text colour and fail the last check.
        for (int y = 0; y < picture.height; ++y) edge.push_back(picture.At(picture.width - 2, y));
      }
    d->ClickButton(IDCANCEL);
  });
  SetupColorDialog(frame).Execute();
  // Entries come in pairs for each window, background first and text second, so a window's first
  // entry is twice its number.
  EXPECT_EQ(entry, 2 * kInspectWindow);
  EXPECT_TRUE(whole);
  EXPECT_EQ(redLabel, "(R)");
  EXPECT_EQ(afterR, SetupColorDialog::kRed);
  EXPECT_EQ(afterW, SetupColorDialog::kList);
  ASSERT_FALSE(edge.empty());
  EXPECT_EQ(edge.back(), back.GetValue());
  EXPECT_NE(std::find(edge.begin(), edge.end(), back.Complement().GetValue()), edge.end());
  // A cursor bar that merely exchanged the two colours would show the text colour here.
  EXPECT_EQ(std::find(edge.begin(), edge.end(), text.GetValue()), edge.end());  // not swapped
}

}  // namespace
}  // namespace frontend

