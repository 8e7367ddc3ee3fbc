// The list windows in the debugger against the simulated board: the register window after a
// stop and its row actions and options, the breakpoint window's edits through the engine and
// its dialog.
#include "tests/frontend/list_window_fixture.h"

#include "frontend/command_ids.h"
#include "frontend/debug_dialogs.h"
#include "target/run_control_engine.h"
#include "ui/help.h"

using namespace target;

namespace frontend {
namespace {

TEST_F(ListWindows, TheRegisterWindowFollowsTheStopsAndChangesTheCursorRegister) {
  ASSERT_NO_FATAL_FAILURE(LoadAndStopAtMain());
  ASSERT_NO_FATAL_FAILURE(Type("BP main\r"));
  ASSERT_NO_FATAL_FAILURE(Type("G\r"));
  auto* reg = dynamic_cast<TRegWindow*>(WindowTable.Windows[kRegisterWindow]);
  ASSERT_TRUE(reg);
  EXPECT_NE(Line(*reg, kRegisterPc).find("FE00000C"), std::string::npos) << Line(*reg, kRegisterPc);
  EXPECT_NE(Line(*reg, 1).find("FE001000"), std::string::npos) << Line(*reg, 1);
  EXPECT_NE(Line(*reg, 10).find("00000029"), std::string::npos) << Line(*reg, 10);
  Activate(*reg);
  Key(*reg, ui::VK_F10);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_NE(Line(*reg, 10).find("0000002A"), std::string::npos) << Line(*reg, 10);

  // Enter on r0 beeps; F3 on r10 clears it in the target.
  ASSERT_NO_FATAL_FAILURE(Place(*reg, 0));
  beeps = 0;
  reg->SendMessage(ui::WM_CHAR, 13, 1);
  EXPECT_EQ(beeps, 1);
  ASSERT_NO_FATAL_FAILURE(Place(*reg, 10));
  Key(*reg, ui::VK_F3);
  EXPECT_EQ(beeps, 1);
  EXPECT_NE(Line(*reg, 10).find("00000000"), std::string::npos) << Line(*reg, 10);
  ASSERT_NO_FATAL_FAILURE(Type("R\r"));
  std::string screen = Screen();
  size_t row = screen.rfind("R 8-15:");  // R8 R9 R10 ...
  ASSERT_NE(row, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(row + 7 + 2 * 9, 8), "00000000") << screen;

  // The system registers come and go with the cursor kept on the list.
  const uint32_t general = reg->LineCount;
  reg->SendMessage(ui::WM_COMMAND, kCmRegisterSystem);
  EXPECT_EQ(reg->LineCount, general + kSystemRegisterRows);
  ASSERT_NO_FATAL_FAILURE(Place(*reg, reg->LineCount - 1));
  reg->SendMessage(ui::WM_COMMAND, kCmRegisterSystem);
  EXPECT_EQ(reg->LineCount, general);
  EXPECT_EQ(reg->CursorLine(), general - 1);

  // The decimal option is kept in the project file and comes back.
  reg->SendMessage(ui::WM_COMMAND, kCmRegisterDecimal);
  EXPECT_NE(Line(*reg, 10).find("(          0)"), std::string::npos) << Line(*reg, 10);
  Stop();
  EXPECT_NE(ReadFile(dir / "VXODEBUG.OPJ").find("OptWin Status=[1,"), std::string::npos);
  ResetFrontState();
  ResetLayout();
  RegisterValues.DisplayOptions = 0;
  LoadProjectSection(kSectionSys);
  ApplyViewOptions();
  EXPECT_EQ(ViewOptions(kRegisterOptions), 1);
  EXPECT_EQ(RegisterValues.DisplayOptions, 1);
}

TEST_F(ListWindows, TheBreakpointWindowAddsTogglesDeletesSavesAndRestoresThroughTheEngine) {
  ASSERT_NO_FATAL_FAILURE(LoadAndStopAtMain());
  auto* brk = dynamic_cast<TBreakWindow*>(WindowTable.Windows[kBreakWindow]);
  ASSERT_TRUE(brk);
  Activate(*brk);
  static const char* typed = nullptr;
  ListWindowHook.BreakPointDialog = [](ui::TWindow&) {
    std::string text = typed;
    return engine::RunEngineCommand(text.data(), engine::kGateBreakPoint) == 0 ? 1 : 0;
  };
  for (const char* text : {"main,1", "FE000014"}) {
    typed = text;
    Key(*brk, ui::VK_INSERT);
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(brk->CursorLine(), brk->LineCount - 1) << text;
  }
  EXPECT_NE(Line(*brk, 1).find("main"), std::string::npos) << Line(*brk, 1);
  EXPECT_NE(Line(*brk, 2).find("FE000014"), std::string::npos) << Line(*brk, 2);

  // Up and Del before any paint: the breakpoint under the bar goes.
  Key(*brk, ui::VK_UP);
  Key(*brk, ui::VK_DELETE);
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].address, 0xFE000014u);

  // Fifteen: Ins beeps and the add command is grey.
  for (int i = 1; i < kBreakPointLimit; ++i) {
    char command[32];
    std::snprintf(command, sizeof command, "BP FE0%05X\r", 0x100 + 4 * i);
    ASSERT_NO_FATAL_FAILURE(Type(command));
  }
  ASSERT_EQ(BreakPoints.Count, kBreakPointLimit);
  Activate(*brk);
  EXPECT_EQ(brk->LineCount, static_cast<uint32_t>(kBreakPointLimit + 1));
  beeps = 0;
  Key(*brk, ui::VK_INSERT);
  EXPECT_EQ(beeps, 1);
  EXPECT_FALSE(Enabled(kCmBreakAdd));

  // F9 disables the cursor's breakpoint and the menu item offers to enable it.
  ASSERT_NO_FATAL_FAILURE(Place(*brk, 1));
  Key(*brk, ui::VK_F9);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(Line(*brk, 1)[5], 'D');
  TextEnabler toggle(kCmBreakToggle);
  WindowTable.Frame->EvCommandEnable(toggle);
  EXPECT_EQ(host::Cp932ToUtf8(toggle.text), "許可(&E)\tF9,Enter");

  // F4 saves, F3 clears, F6 restores.
  Key(*brk, ui::VK_F4);
  ASSERT_NO_FATAL_FAILURE(Settle());
  Key(*brk, ui::VK_F3);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(BreakPoints.Count, 0);
  EXPECT_EQ(brk->LineCount, 1u);
  EXPECT_FALSE(Enabled(kCmBreakDelete));
  Key(*brk, ui::VK_F6);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(BreakPoints.Count, kBreakPointLimit);
  EXPECT_EQ(brk->LineCount, static_cast<uint32_t>(kBreakPointLimit + 1));
  ListWindowHook.BreakPointDialog = nullptr;
  Stop();
}

TEST_F(ListWindows, TheBreakpointDialogSetsAddressPassCountAndTheWholeCommand) {
  ASSERT_NO_FATAL_FAILURE(LoadAndStopAtMain());
  auto* brk = dynamic_cast<TBreakWindow*>(WindowTable.Windows[kBreakWindow]);
  ASSERT_TRUE(brk);
  Activate(*brk);
  ui::ResetHelpCalls();
  // A command as long as the field takes: with the address and the count the text passes 127
  // characters, and all of it reaches the breakpoint.
  std::string command = "D counter";
  command.resize(kBreakCommandLimit, '0');
  std::string count;
  bool refusedStaysOpen = false, closed = false;
  ui::testing::WhenModal([&] {
    ui::TDialog* d = ui::testing::OpenDialog();
    ASSERT_NE(d, nullptr);
    count = d->GetDlgItemText(101);
    d->ClickButton(kHelpButton);
    d->SetDlgItemText(100, "no_such_name");
    d->ClickButton(ui::IDOK);
    refusedStaysOpen = d->IsWindowVisible();
    d->SetDlgItemText(100, "main");
    d->SetDlgItemText(101, "3");
    d->SetDlgItemText(102, command.c_str());
    d->ClickButton(ui::IDOK);
    closed = !d->IsWindowVisible();
    if (!closed) d->ClickButton(ui::IDCANCEL);
  });
  Key(*brk, ui::VK_INSERT);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(count, "1");
  EXPECT_EQ(ui::LastHelpCall().data, 1051u);
  EXPECT_TRUE(refusedStaysOpen);
  EXPECT_TRUE(closed) << BoxTexts();
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].passCount, 3);
  const char* stored = target::BreakPointCommandText(1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(stored), command);
  EXPECT_NE(Line(*brk, 1).find("main"), std::string::npos) << Line(*brk, 1);

  // Cancel sets nothing.
  ui::testing::WhenModal([] {
    ui::TDialog* d = ui::testing::OpenDialog();
    d->SetDlgItemText(100, "FE000014");
    d->ClickButton(ui::IDCANCEL);
  });
  Key(*brk, ui::VK_INSERT);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(BreakPoints.Count, 1);
  Stop();
}

}  // namespace
}  // namespace frontend
