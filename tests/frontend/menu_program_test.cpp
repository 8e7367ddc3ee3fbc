// The main menu on the whole program: with the board gone after the start, every command the
// menu offers returns (its dialogs and boxes cancelled) and the program goes on.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "frontend/command_ids.h"
#include "frontend/window_helpers.h"
#include "tests/fixtures/held_terminal.h"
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
  const HeldTerminal held(getenv("VXO_COM1"));
  ASSERT_TRUE(held.Held());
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
  const unsigned ids[] = {kCmLoad, kCmReload, kCmCome, kCmReturn, kCmBreakpoint, kCmEmulationRom,
                          kCmCpuEnvironment, kCmUserLayout1, kCmUserLayout2, kCmUserLayout3, kCmColors,
                          kCmToolbarSettings, kCmFont, kCmOptions, kCmResizeWindows, kCmResizeWindows,
                          kCmEnvironment, kCmHint, kCmHint, kCmHelpContents, kCmHelpSearch, kCmHelpOnHelp,
                          kCmAbout, kCmHeartbeat, kCmHeartbeat, kCmToolbarPosition, kCmWindowBarPosition,
                          kCmTraceModeSettings, kCmTraceAddress, ActivateWindowCommand(kWatchWindow),
                          ActivateWindowCommand(kMemoryWindow), ActivateWindowCommand(kRegisterWindow),
                          ActivateWindowCommand(kStackWindow), ActivateWindowCommand(kLocalWindow),
                          ActivateWindowCommand(kBackTraceWindow), ActivateWindowCommand(kBreakWindow),
                          ActivateWindowCommand(kMemoWindow), ActivateWindowCommand(kHistoryWindow),
                          ActivateWindowCommand(kIOWindow), ActivateWindowCommand(kCommandWindowNumber),
                          ActivateWindowCommand(kCodeWindow), ActivateWindowCommand(kCode1Window), kCmGo,
                          kCmTrace, kCmStep, kCmForceBreak};
  int ran = 0;
  for (unsigned id : ids) {
    if (!Enabled(id)) continue;
    ++ran;
    WindowTable.Frame->SendMessage(ui::WM_COMMAND, id, 0);
    ui::testing::RunFor(30);
    ASSERT_TRUE(WindowTable.Frame && WindowTable.Frame->IsWindow()) << id;
  }
  EXPECT_GT(ran, 30);
  EXPECT_FALSE(Enabled(kCmEmulationRom));
  EXPECT_FALSE(Enabled(ActivateWindowCommand(kHistoryWindow)));
}

// The mnemonic letter of a menu text ("" when it has none).
std::string Mnemonic(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))));
  }
  return {};
}

// Whichever window is active, every menu of the bar (the bar itself with the window's own popups
// merged in, and each popup) gives each mnemonic to one item only; the register window's menu
// holds its commands and no item that could never be chosen.
TEST_F(MenuProgram, EachMnemonicOncePerMenuWhicheverWindowIsActive) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(StartApp());
  std::vector<unsigned> registerIds;
  for (int n = 0; n < kWindowCount; ++n) {
    TOVWindow* w = WindowByNumber(n);
    if (!w || !w->IsWindowVisible()) continue;
    w->BringWindowToTop();
    ui::testing::RunFor(100);
    EXPECT_EQ(Front.CurrentWindowNumber, n);
    for (const auto& menu : ui::testing::MenuBarMenus(*WindowTable.Frame)) {
      std::map<std::string, std::string> owner;
      for (const ui::testing::MenuItemShown& item : menu) {
        const std::string m = Mnemonic(item.text);
        if (m.empty()) continue;
        auto [at, fresh] = owner.emplace(m, item.text);
        EXPECT_TRUE(fresh) << "window " << n << ": " << at->second << " and " << item.text;
      }
      if (n == kRegisterWindow && !menu.empty() && menu.front().id == kCmRegisterClear)
        for (const auto& item : menu) registerIds.push_back(item.id);
      if (n == kRegisterWindow && !menu.empty() && menu.front().id == kCmRegisterDecimal)
        for (const auto& item : menu) registerIds.push_back(item.id);
    }
  }
  EXPECT_EQ(registerIds, (std::vector<unsigned>{kCmRegisterClear, kCmRegisterIncrement, kCmRegisterDecrement,
                                                kCmRegisterChange, 0, kCmRegisterSystem, kCmRegisterDecimal,
                                                kCmRegisterSymbol, kCmRegisterMemory}));
}

}  // namespace
}  // namespace frontend

