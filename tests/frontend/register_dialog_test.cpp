// The register value dialog (110) from the register window against the simulated board: Enter
// on a register opens it with the value's 8 digits, a non-hexadecimal value is refused with the
// engine's message and the dialog stays, an accepted value goes to the board.
#include "tests/frontend/program_fixture.h"

#include <string>

#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "frontend/list_windows.h"
#include "frontend/option_dialog.h"
#include "frontend/register_window.h"
#include "host/messages.h"
#include "target/register_table.h"
#include "target/run_control_engine.h"

using namespace target;

namespace frontend {
namespace {

using RegisterDialog = AppFixture;

TEST_F(RegisterDialog, EnterOnR10RefusesANonHexadecimalValueAndWritesAnAcceptedOne) {
  CopyProject();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(StartApp());
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  auto* reg = dynamic_cast<TRegWindow*>(WindowTable.Windows[kRegisterWindow]);
  ASSERT_TRUE(reg);
  reg->BringWindowToTop();
  ui::testing::RunFor(100);
  reg->SavedTopLine = 0;
  reg->SavedCursorRow = 10;
  reg->UpdateScrollBar(1);
  ASSERT_EQ(reg->CursorLine(), 10u);

  std::string caption, shown, refusedStatus;
  bool stayedOpen = false;
  char expected[16];
  std::snprintf(expected, sizeof expected, "%08X", RegisterValue(10));
  ui::testing::WhenModal([&] {
    ui::TDialog* d = ui::testing::OpenDialog();
    if (!d) return;
    caption = d->GetCaption();
    shown = d->GetDlgItemText(kRegisterValueEdit);
    d->SetDlgItemText(kRegisterValueEdit, "12G4");
    Heartbeat.StatusText.clear();
    Heartbeat.StatusMode = 0;
    d->ClickButton(kOptOkButton);
    stayedOpen = ui::testing::OpenDialog() == d;
    // The heartbeat shows the refusal on the status line while the dialog is open.
    ui::testing::RunUntil([] { return Heartbeat.StatusMode == 1 && !Heartbeat.StatusText.empty(); }, 2000);
    refusedStatus = Heartbeat.StatusText;
    d->SetDlgItemText(kRegisterValueEdit, "1234");
    d->ClickButton(kOptOkButton);
  });
  reg->SendMessage(ui::WM_CHAR, 13, 1);
  ASSERT_NO_FATAL_FAILURE(Settle());

  EXPECT_EQ(caption, "R10");
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(refusedStatus, std::string(host::MessageText(host::kMsgBadData)).substr(2)) << refusedStatus;
  EXPECT_EQ(RegisterValue(10), 0x1234u);
  ASSERT_NO_FATAL_FAILURE(Type("R\r"));
  const std::string screen = Screen();
  const size_t row = screen.rfind("R 8-15:");  // R8 R9 R10 ...
  ASSERT_NE(row, std::string::npos) << screen;
  EXPECT_EQ(screen.substr(row + 7 + 2 * 9, 8), "00001234") << screen;
  CloseApp();
}

}  // namespace
}  // namespace frontend
