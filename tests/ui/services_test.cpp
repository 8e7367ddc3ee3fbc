// Clipboard, string resources, the single-instance lock and dialogs by control id.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "host/codepage.h"
#include "host/messages.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace ui;

// Checks services around the windows: clipboard text, string resources, the single-instance lock
// and dialogs whose controls are reached by id. The lock test uses a second process as the rival
// holder. The dialog tests register a resource, build the dialog object on the stack and let
// Execute run its loop, while a callback given to WhenModal beforehand works the controls and
// closes it. Results are compared after Execute returns.
TEST(Clipboard, JapaneseTextRoundTripsWithLineEnds) {
  TApplication app("t");
  std::string text = host::Utf8ToCp932("行1 ｱｲｳ\r\n二行目\r\n");
  EXPECT_TRUE(SetClipboardText(text));
  EXPECT_TRUE(IsClipboardTextAvailable());
  std::string back;
  ASSERT_TRUE(GetClipboardText(back));
  EXPECT_EQ(back, text);
}

TEST(Strings, ServedFromTheProgramsTexts) {
  TApplication app("t");
  const char* text = host::StringResource(803);
  ASSERT_NE(text, nullptr);
  char buf[8];
  // The buffer holds 8 bytes, so the text is cut to 7 and the last byte is left for the
  // terminating zero; the count returned leaves out that zero.
  int n = LoadString(803, buf, sizeof buf);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(std::string(buf), std::string(text, 7));
  EXPECT_EQ(GetResourceString(803), text);
  // An unknown id gives 0 and also empties the buffer, so the earlier text does not linger.
  EXPECT_EQ(LoadString(0x7FFF, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

// A child process takes the lock and keeps it until told to end. One pipe reports its result, the
// other holds it back, so the steps of the two processes cannot overlap.
TEST(InstanceLock, SecondHolderOfTheSessionIsRefusedUntilTheFirstEnds) {
  // The process id keeps other runs of this test from competing for the same lock.
  std::string name = "ui-test-lock-" + std::to_string(::getpid());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string mine = runtime ? runtime : "";
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  if (child == 0) {
    char c = AcquireInstanceLock(name.c_str()) ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char got = 0;
  // Blocks until the child has tried for the lock, so the attempt below surely comes second.
  ASSERT_EQ(::read(ready[0], &got, 1), 1);
  EXPECT_EQ(got, 'y');
  EXPECT_FALSE(AcquireInstanceLock(name.c_str()));
  // Another session of the same user (a test run, a demo) has a lock of its own.
  ::setenv("XDG_RUNTIME_DIR", (mine + "-other").c_str(), 1);
  // The lock is separate for each XDG_RUNTIME_DIR, so the same name is free under the changed
  // directory.
  EXPECT_TRUE(AcquireInstanceLock(name.c_str()));
  ::setenv("XDG_RUNTIME_DIR", mine.c_str(), 1);
  (void)!::write(done[1], "x", 1);
  ::waitpid(child, nullptr, 0);
  // The child has ended by now and never gave the lock back itself; the end of its process is what
  // frees it.
  EXPECT_TRUE(AcquireInstanceLock(name.c_str()));
}

// A dialog over a history owned by the caller: the combo box is filled from it at the start and
// copied back only on OK, so cancelling leaves it unchanged. The ids 107, 101 and 102 must match
// the registered resource.
class FindDialog : public TDialog {
 public:
  explicit FindDialog(TWindow* parent, TComboBoxData& history)
      : TDialog(parent, 107), history_(history), text_(new TComboBox(this, 101, 8)), backwards_(new TCheckBox(this, 102)) {}
  void SetupWindow() override {
    TDialog::SetupWindow();
    // Comes after the base SetupWindow, which sets up the controls that take the data.
    text_->SetData(history_);
  }
  void CmOk() override {
    // Both controls are read before the base CmOk ends the dialog.
    text_->GetData(history_);
    wentBack = backwards_->GetCheck();
    TDialog::CmOk();
  }
  void ClickedBack() { ++clicks; }
  bool Find(TEventInfo& ev) override;
  bool wentBack = false;
  int clicks = 0;
  static const TResponseEntry kResponses[];

 private:
  // A reference, so the history must outlive the dialog.
  TComboBoxData& history_;
  TComboBox* text_;
  TCheckBox* backwards_;
};
const TResponseEntry FindDialog::kResponses[] = {OnNotify<102, BN_CLICKED, &FindDialog::ClickedBack>()};

struct Dialogs : uitest::AppFixture {
  void SetUp() override {
    MakeFrame();
    RegisterDialogResource(107, {"Find",
                                 {{ControlKind::Static, 100, "Text", 0, 0},
                                  {ControlKind::ComboBox, 101, "", 0, 1},
                                  {ControlKind::CheckBox, 102, "Backwards", 1, 1},
                                  {ControlKind::DefButton, IDOK, "OK", 2, 0},
                                  {ControlKind::Button, IDCANCEL, "Cancel", 2, 1}}});
  }
};
// CmOk is virtual and needs no entry in the table; only the check box click is looked up here.
bool FindDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDialog::Find(ev); }

TEST_F(Dialogs, ModalDialogReadsItsControlsAndKeepsTheHistory) {
  TComboBoxData history;
  history.AddString("main", true);
  history.AddString("sub");
  FindDialog dialog(frame, history);
  ui::testing::WhenModal([&] {
    TDialog* open = ui::testing::OpenDialog();
    ASSERT_EQ(open, &dialog);
    EXPECT_EQ(open->GetDlgItemText(101), "main");
    EXPECT_EQ(open->GetDlgItemText(100), "Text");
    open->SetDlgItemText(101, "a_very_long_name");
    // One click does two things: it sets the check, seen later in wentBack, and notifies
    // ClickedBack, seen in clicks.
    open->ClickButton(102);
    open->ClickButton(IDOK);
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_TRUE(dialog.wentBack);
  EXPECT_EQ(dialog.clicks, 1);
  EXPECT_EQ(history.GetSelString(), "a_very_");  // the edit takes 7 characters
  // The window is gone once Execute returns, though the object still lives and its results can be
  // read.
  EXPECT_FALSE(dialog.IsWindow());
}

TEST_F(Dialogs, EscapeCancelsAndTimersRunMeanwhile) {
  TComboBoxData history;
  FindDialog dialog(frame, history);
  struct Ticker : TMDIChild {
    explicit Ticker(TMDIClient& c) : TMDIChild(c) {}
    int ticks = 0;
    // There is no response table here, so timer messages come through to the default handling and
    // are counted there.
    LRESULT DefWindowProc(unsigned msg, WPARAM w, LPARAM l) override {
      if (msg == WM_TIMER) ++ticks;
      return TMDIChild::DefWindowProc(msg, w, l);
    }
  };
  auto* ticker = new Ticker(*client);
  ASSERT_TRUE(ticker->Create());
  ticker->SetTimer(1, 20);
  ui::testing::WhenModal([&] {
    int start = ticker->ticks;
    // Three more ticks must arrive while the dialog is open; only then does Escape close it.
    ui::testing::RunUntil([&] { return ticker->ticks >= start + 3; }, 2000);
    ui::testing::PressKeyInModal(VK_ESCAPE);
  });
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
  EXPECT_GE(ticker->ticks, 3);
}

// A label's "&" marks its mnemonic: the label shows the letter (underlined), and Alt with it
// focuses the control that follows the label in the resource, skipping statics and groups.
// A list box opens wide enough for its longest item.
TEST_F(Dialogs, LabelMnemonicsFocusTheirControlsAndListsFitTheirItems) {
  // Two labels stand in a row before the list, so "&Name:" has to pass over "&Size:" to reach it.
  // "&Value" is followed by a scroll bar, which must take the focus too.
  RegisterDialogResource(990, {"Labels",
                               {{ControlKind::Static, -1, "&Name:", 0, 0},
                                {ControlKind::Static, -1, "&Size:", 0, 1},
                                {ControlKind::ListBox, 101, "", 1, 0},
                                {ControlKind::GroupBox, 102, "Group", 1, 1},
                                {ControlKind::ComboBox, 103, "", 2, 1},
                                {ControlKind::Static, -1, "&Value", 3, 0},
                                {ControlKind::VScrollBar, 104, "", 3, 1},
                                {ControlKind::DefButton, IDOK, "OK", 4, 0}}});
  const std::string longest = "an item far longer than a list box would be by itself";
  // Filled in while the dialog is open and checked after it has closed.
  struct Shown {
    std::string name, value;
    bool tookName = false, tookSize = false, tookValue = false;
    int afterName = 0, afterSize = 0, afterValue = 0;
    bool whole = false;
  } shown;
  struct ListDialog : TDialog {
    ListDialog(TWindow* parent, std::string item) : TDialog(parent, 990), longest(std::move(item)) {}
    void SetupWindow() override {
      TDialog::SetupWindow();
      list.AddString("short");
      list.AddString(longest.c_str());
    }
    // Bound to the list box with id 101 in the resource; its items can only be added once the base
    // SetupWindow has run.
    TListBox list{this, 101};
    std::string longest;
  } dialog(frame, longest);
  ui::testing::WhenModal([&] {
    TDialog* d = ui::testing::OpenDialog();
    ASSERT_EQ(d, &dialog);
    ui::testing::RunFor(50);
    // The labels all share the id -1, so they are looked up by their resource text.
    shown.name = ui::testing::LabelShown(*d, "&Name:");
    shown.value = ui::testing::LabelShown(*d, "&Value");
    // Value is pressed between the two labels that lead to the list, so the focus really has to
    // move each time. Small and capital letters are mixed because case must not matter.
    shown.tookSize = ui::testing::PressMnemonicInModal('s');
    shown.afterSize = ui::testing::FocusedItem(*d);
    shown.tookValue = ui::testing::PressMnemonicInModal('V');
    shown.afterValue = ui::testing::FocusedItem(*d);
    shown.tookName = ui::testing::PressMnemonicInModal('n');
    shown.afterName = ui::testing::FocusedItem(*d);
    shown.whole = ui::testing::ListShowsWholeItems(*d, 101);
    d->ClickButton(IDOK);
  });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_EQ(shown.name, "Name:");
  EXPECT_EQ(shown.value, "Value");
  EXPECT_TRUE(shown.tookName && shown.tookSize && shown.tookValue);
  EXPECT_EQ(shown.afterName, 101);
  EXPECT_EQ(shown.afterSize, 101);  // the next control after it that takes the focus is the list
  EXPECT_EQ(shown.afterValue, 104);
  EXPECT_TRUE(shown.whole);
}

}  // namespace
