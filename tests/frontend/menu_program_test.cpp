// The main menu on the whole program: with the board gone after the start, every command the
// menu offers returns (its dialogs and boxes cancelled) and the program goes on.
#include <gtest/gtest.h>

#include "tests/frontend/program_fixture.h"

namespace frontend {
namespace {

class MenuProgram : public AppFixture {
 protected:
  // Cancels every dialog and file box that opens, for as long as the test runs.
  void CancelDialogs() {
    ui::testing::WhenModal([this] {
      // As Esc does: a dialog without a Cancel button (About) closes too.
      if (ui::TDialog* d = ui::testing::OpenDialog()) d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
      CancelDialogs();
    });
  }
  void CancelFileBoxes() {
    ui::testing::WhenFileDialog([this] {
      ui::testing::CancelFileDialog();
      CancelFileBoxes();
    });
  }
};

TEST_F(MenuProgram, WithTheBoardGoneNoEnabledCommandHangs) {
  CopyProject();
  StartBoard();
  StartApp();
  kill(board, SIGKILL);
  waitpid(board, nullptr, 0);
  board = 0;
  answer = [](const ui::testing::OpenBox& box) {
    for (int b : box.buttons)
      if (b == ui::IDCANCEL || b == ui::IDNO) return b;
    return box.buttons.empty() ? ui::IDOK : box.buttons[0];
  };
  CancelDialogs();
  CancelFileBoxes();
  const unsigned ids[] = {406, 407, 412, 415, 417, 512, 513, 424, 425, 426, 400, 402, 403, 404, 405, 405, 511,
                          419, 419, 486, 487, 488, 530, 401, 401, 420, 421, 481, 510, 531, 532, 533, 534, 535,
                          536, 537, 538, 539, 541, 542, 543, 544, 411, 413, 414, 416};
  int ran = 0;
  for (unsigned id : ids) {
    if (!Enabled(id)) continue;
    ++ran;
    WindowTable.Frame->SendMessage(ui::WM_COMMAND, id, 0);
    ui::testing::RunFor(30);
    ASSERT_TRUE(WindowTable.Frame && WindowTable.Frame->IsWindow()) << id;
  }
  EXPECT_GT(ran, 30);
  EXPECT_FALSE(Enabled(512));
  EXPECT_FALSE(Enabled(539));
}

}  // namespace
}  // namespace frontend
