// Timers and posted messages inside modal loops; message boxes as the system shows them.
#include <gtest/gtest.h>

#include "host/codepage.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Checks that timers and posted messages go on while a message box is open, and that boxes show
// the right buttons, icons and answers. The fixture gives a TickWindow a 55 ms timer with id 1;
// the window counts those ticks apart from WM_TIMER messages posted with id 0. Since MessageBox
// blocks, each test hands WhenModal a callback first, which runs inside the box's loop, looks at
// the box and answers it. With a box handler set, no box opens at all.
class TickWindow : public TMDIChild {
 public:
  explicit TickWindow(TMDIClient& c) : TMDIChild(c, "ticks") {}
  int ticks = 0, posted = 0;
  void EvTimer(unsigned id) {
    if (id == 1) ++ticks;
    if (id == 0) ++posted;
  }
  bool Find(TEventInfo& ev) override;
  static const TResponseEntry kResponses[];
};
const TResponseEntry TickWindow::kResponses[] = {OnMessage<WM_TIMER, &TickWindow::EvTimer>()};

struct Modal : uitest::AppFixture {
  TickWindow* ticker = nullptr;
  void SetUp() override {
    MakeFrame();
    ticker = new TickWindow(*client);
    ASSERT_TRUE(ticker->Create());
    ASSERT_TRUE(ticker->SetTimer(1, 55));
  }
};
bool TickWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMDIChild::Find(ev); }

TEST_F(Modal, TimerAndPostedMessagesKeepComingWhileABoxIsOpen) {
  // Start at -1 so that a callback that never ran fails the checks: -1 is not at least -1 + 4.
  int ticksWhenOpen = -1, ticksBeforeAnswer = -1, postedInside = -1;
  ui::testing::WhenModal([&] {
    ticksWhenOpen = ticker->ticks;
    // Id 0 belongs to no timer here, so posted can only rise through this message.
    ticker->PostMessage(WM_TIMER, 0, 0);
    // Runs the loop from inside the box, so both counters have to move before it is answered.
    ui::testing::RunUntil([&] { return ticker->ticks >= ticksWhenOpen + 4 && ticker->posted == 1; }, 3000);
    ticksBeforeAnswer = ticker->ticks;
    postedInside = ticker->posted;
    ui::testing::AnswerMessageBox(IDOK);
  });
  EXPECT_EQ(MessageBox(frame, "text", "caption", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_GE(ticksBeforeAnswer, ticksWhenOpen + 4);
  EXPECT_EQ(postedInside, 1);
}

TEST_F(Modal, OkCancelWithCancelDefaultAndTheSystemCaptions) {
  ui::testing::OpenBox seen;
  ui::testing::WhenModal([&] {
    ui::testing::FindOpenMessageBox(seen);
    ui::testing::AnswerMessageBox(IDCANCEL);
  });
  std::string text = host::Utf8ToCp932("ORVALEを終了してもよいですか？");
  // MB_DEFBUTTON2 makes the second button the default, which in an OK/Cancel box is Cancel.
  EXPECT_EQ(MessageBox(nullptr, text.c_str(), "ORVALE ERROR", MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2 | MB_TASKMODAL),
            IDCANCEL);
  EXPECT_EQ(seen.caption, "ORVALE ERROR");
  EXPECT_EQ(seen.text, text);
  EXPECT_TRUE(seen.stopIcon);
  EXPECT_EQ(seen.buttons, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_EQ(seen.defaultButton, IDCANCEL);
}

TEST_F(Modal, EscapeAnswersCancelButDoesNothingInAYesNoBox) {
  ui::testing::WhenModal([&] {
    ui::testing::OpenBox box;
    ui::testing::FindOpenMessageBox(box);
    EXPECT_EQ(box.defaultButton, IDOK);
    ui::testing::PressKeyInModal(VK_ESCAPE);
  });
  EXPECT_EQ(MessageBox(frame, "q", "Exit", MB_OKCANCEL | MB_ICONINFORMATION), IDCANCEL);

  ui::testing::WhenModal([&] {
    // A Yes/No box has no Cancel for Escape to stand for, so the key is ignored and the box must
    // be answered explicitly.
    ui::testing::PressKeyInModal(VK_ESCAPE);
    ui::testing::OpenBox box;
    EXPECT_TRUE(ui::testing::FindOpenMessageBox(box));  // still open
    EXPECT_TRUE(box.exclamationIcon);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
    ui::testing::AnswerMessageBox(IDNO);
  });
  EXPECT_EQ(MessageBox(frame, "again?", "System Error", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
}

// A handler set by a harness answers in place of the box, which is never opened; clearing it
// brings the boxes back.
TEST_F(Modal, BoxHandlerAnswersWithoutABox) {
  std::string seen;
  // Captures locals of this test, so it must be cleared before the test ends.
  ui::SetMessageBoxHandler([&](const char* text, const char* caption, unsigned flags) {
    ui::testing::OpenBox box;
    EXPECT_FALSE(ui::testing::FindOpenMessageBox(box));
    seen = std::string(caption) + "|" + text + "|" + std::to_string(flags);
    return IDNO;
  });
  EXPECT_EQ(MessageBox(frame, "again?", "System Error", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(seen, "System Error|again?|" + std::to_string(MB_YESNO | MB_ICONEXCLAMATION));
  // Has to come before the next MessageBox; with the handler still set no box would open and the
  // callback below would have nothing to answer.
  ui::SetMessageBoxHandler(nullptr);
  ui::testing::WhenModal([&] { ui::testing::AnswerMessageBox(IDYES); });
  EXPECT_EQ(MessageBox(frame, "again?", "System Error", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
}

TEST_F(Modal, TimersStopWithKillTimerAndWithTheWindow) {
  ui::testing::RunUntil([&] { return ticker->ticks >= 2; }, 2000);
  EXPECT_TRUE(ticker->KillTimer(1));
  int after = ticker->ticks;
  // Long enough for two more ticks at 55 ms, had the timer survived.
  ui::testing::RunFor(150);
  EXPECT_EQ(ticker->ticks, after);
  // False, since the timer is already gone.
  EXPECT_FALSE(ticker->KillTimer(1));
  ticker->SetTimer(1, 10);
  ticker->Destroy();
  delete ticker;
  // Six intervals of the 10 ms timer, which was still set when the window was destroyed.
  ui::testing::RunFor(60);  // a timer of a deleted window must not fire into it
}

}  // namespace
