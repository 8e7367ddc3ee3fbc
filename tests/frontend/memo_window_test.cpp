// The memo window in the whole program: its function keys reach the target like the Run menu's,
// its WordStar keys move the caret, and closing the program writes "Memo.OV" only after an edit,
// in CP932 with CR LF, leaving a read-only file as it was.
#include "tests/frontend/program_fixture.h"

#include <sys/stat.h>

#include <algorithm>

#include "frontend/dialog_common.h"
#include "frontend/memo_window.h"
#include "frontend/status_bar.h"
#include "host/dialogs.h"
#include "ui/bar_testing.h"

namespace frontend {
namespace {

std::string Cp(const char* utf8) { return host::Utf8ToCp932(utf8); }

class MemoWindow : public AppFixture {
 protected:
  // The program on the demo project (and one board for the whole test), with this memo file.
  void Start(const char* memo = nullptr) {
    if (!std::filesystem::exists(dir / "VXODEBUG.OPJ")) CopyProject();
    if (memo) std::ofstream(dir / kMemoFileName, std::ios::binary) << memo;
    if (board == 0) StartBoard();
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ASSERT_NE(Memo(), nullptr);
    Memo()->BringWindowToTop();
    ui::testing::RunFor(100);
  }
  static TMemoWindow* Memo() { return dynamic_cast<TMemoWindow*>(WindowTable.Windows[kMemoWindow]); }
  static TEditMemo& Edit() { return Memo()->Edit(); }
  static int CaretLine() {
    int anchor = 0, caret = 0;
    Edit().GetSelection(anchor, caret);
    return Edit().GetLineFromPos(caret);
  }
  static int Caret() {
    int anchor = 0, caret = 0;
    Edit().GetSelection(anchor, caret);
    return caret;
  }
  static void Ctrl(unsigned letter) { ui::testing::PressKey(Edit(), letter, ui::MK_CONTROL); }
  std::string Memofile() { return ReadFile(dir / kMemoFileName); }
  void CloseAfter(const std::string& before, const char* typed, bool readOnly, const std::string& after,
                  const std::function<void()>& check = nullptr);
};

TEST_F(MemoWindow, F5InTheMemoRunsTheProgramLikeGo) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  ASSERT_NO_FATAL_FAILURE(Start());
  Type("L boardprog.elf\r");
  Type("BP main\r");
  Memo()->BringWindowToTop();
  Edit().SetFocus();
  ui::testing::PressKey(Edit(), ui::VK_F5);
  ASSERT_TRUE(ui::testing::RunUntil([] { return StatusBarState.ValueGadget->GetText() == "FE00000C"; }, 10000))
      << StatusBarState.ValueGadget->GetText() << BoxTexts();
  EXPECT_EQ(Edit().GetText(), "");
  EXPECT_FALSE(Edit().IsModified());
  // The window keys too: Ctrl+Tab goes on to the next window and types nothing.
  ui::testing::PressKey(Edit(), ui::VK_TAB, ui::MK_CONTROL);
  ui::testing::RunFor(300);
  EXPECT_NE(Front.CurrentWindowNumber, kMemoWindow);
  EXPECT_EQ(Edit().GetText(), "");
}

TEST_F(MemoWindow, WordStarKeysStepOneCharacterPerLineEndKeepTheCellColumnAndStopAtTheLastLine) {
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\r\n";
  lines += Cp("abcdef\r\n日本語x");
  ASSERT_NO_FATAL_FAILURE(Start(lines.c_str()));
  Memo()->MoveWindow(0, 0, 400, 300);  // pages of a dozen lines, whatever the layout gives the memo
  ui::testing::RunFor(100);
  const int last = Edit().GetNumLines() - 1;
  ASSERT_EQ(last, 61);
  Edit().SetSelection(0, 0);
  for (int i = 0; i < 8; ++i) Ctrl('C');
  EXPECT_EQ(CaretLine(), last);
  Ctrl('C');
  EXPECT_EQ(CaretLine(), last);
  Ctrl('R');
  EXPECT_EQ(CaretLine(), last - Edit().PageLines());
  EXPECT_GT(Edit().PageLines(), 1);

  // Four cells into "abcdef", down: after two double-byte characters; back up: column four.
  const int abc = Edit().GetLineIndex(last - 1);
  Edit().SetSelection(abc + 4, abc + 4);
  Ctrl('X');
  EXPECT_EQ(Caret(), Edit().GetLineIndex(last) + 2);
  Ctrl('E');
  EXPECT_EQ(Caret(), abc + 4);
  // Left from a line's start and right from its end: one step over the line end.
  Edit().SetSelection(abc, abc);
  Ctrl('S');
  EXPECT_EQ(Caret(), abc - 1);
  EXPECT_EQ(CaretLine(), last - 2);
  Ctrl('D');
  EXPECT_EQ(Caret(), abc);
  EXPECT_FALSE(Edit().IsModified());

  // The text is drawn in the colours of the window's layout record, a new one from its next paint.
  Memo()->Record().colours[0] = ui::RGB(255, 255, 0);
  Memo()->Refresh();
  ui::testing::RunFor(200);
  ui::testing::GrabWindow(Edit());
  ui::testing::RunFor(200);
  const ui::testing::TImage picture = ui::testing::GrabWindow(Edit());
  const auto yellow = std::count(picture.pixels.begin(), picture.pixels.end(), 0xFFFF00u);
  EXPECT_GT(yellow, static_cast<long>(picture.pixels.size() / 2));
}

TEST_F(MemoWindow, FindAndFindNextSelectTheTextAndAMissIsShown) {
  ASSERT_NO_FATAL_FAILURE(Start(Cp("one 検索 two 検索\r\n").c_str()));
  Edit().SetSelection(0, 0);
  ui::testing::WhenModal([] {
    auto* d = ui::testing::OpenDialog();
    ASSERT_NE(d, nullptr);
    d->SetDlgItemText(100, Cp("検索").c_str());
    d->ClickButton(ui::IDOK);
  });
  ui::testing::PressKey(Edit(), ui::VK_F4);
  int anchor = 0, caret = 0;
  Edit().GetSelection(anchor, caret);
  EXPECT_EQ(anchor, 4);
  EXPECT_EQ(caret, 6);
  EXPECT_EQ(CurrentFindText(), Cp("検索"));
  Ctrl('L');
  Edit().GetSelection(anchor, caret);
  EXPECT_EQ(anchor, 11);
  const size_t before = boxes.size();
  Ctrl('L');
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "\"検索\" が見つかりません。");
}

// Closing the program with this text in Memo.OV, after typing `typed` (UTF-8; null: no edit) at its
// end, with the file made read-only first or not: the file is `after` and the failure box shows
// only for the read-only file; `check` looks at the memo before the typing.
void MemoWindow::CloseAfter(const std::string& before, const char* typed, bool readOnly, const std::string& after,
                            const std::function<void()>& check) {
  ASSERT_NO_FATAL_FAILURE(Start(before.c_str()));
  if (check) check();
  if (typed) {
    Edit().SetSelection(Edit().GetTextLength(), Edit().GetTextLength());
    ui::testing::TypeText(Edit(), typed);
    EXPECT_TRUE(Edit().IsModified());
  }
  if (readOnly) {
    ASSERT_EQ(::chmod((dir / kMemoFileName).c_str(), 0444), 0);
  }
  CloseApp();
  EXPECT_EQ(Memofile(), after);
  int failures = 0;
  for (const SeenBox& b : boxes) failures += b.text == "ファイル Memo.OV を書くことができません。";
  EXPECT_EQ(failures, readOnly ? 1 : 0) << BoxTexts();
  ::chmod((dir / kMemoFileName).c_str(), 0644);
}

TEST_F(MemoWindow, AnEditIsWrittenAtCloseInCp932WithCrLfAndJapaneseComesAndGoesUnchanged) {
  CloseAfter(Cp("メモ\r\nold"), "\r日本語 ｶﾅ", false, Cp("メモ\r\nold\r\n日本語 ｶﾅ"),
             [] { EXPECT_EQ(Edit().GetText(), Cp("メモ\nold")); });
}

TEST_F(MemoWindow, WithoutAnEditTheMemoIsNotWritten) { CloseAfter("x\n", nullptr, false, "x\n"); }

TEST_F(MemoWindow, AReadOnlyMemoKeepsItsBytesAndTheFailureIsShown) { CloseAfter("kept\r\n", "more", true, "kept\r\n"); }

}  // namespace
}  // namespace frontend
