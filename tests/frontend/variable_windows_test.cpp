// The watch and local windows over the gcc-built fixture with DWARF 2 (its data on the board,
// the PC set into a function): member lines, expanding, adding a member, deleting an entry, the
// locals and their frame offsets.
#include "frontend/command_ids.h"
#include "frontend/variable_windows.h"
#include "frontend/heartbeat.h"
#include "host/messages.h"
#include "program/watch_list.h"
#include "program/window_lines.h"
#include "tests/frontend/list_window_fixture.h"

namespace frontend {
namespace {

class VariableWindows : public ListWindows {
 protected:
  TWatchWindow* watch = nullptr;
  TLocalWindow* local = nullptr;

  void LoadSampleAt(const char* function) {
    CopyProject();
    UseGccDebugInfo();
    std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/sample.elf", dir / "sample.elf");
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Type("L sample.elf\r"));
    ASSERT_NO_FATAL_FAILURE(Type((std::string("PC=") + function + "\r").c_str()));
    watch = dynamic_cast<TWatchWindow*>(WindowTable.Windows[kWatchWindow]);
    local = dynamic_cast<TLocalWindow*>(WindowTable.Windows[kLocalWindow]);
    ASSERT_TRUE(watch && local);
    RefreshSubWindows();
  }
  void Char(TSubWindow& w, unsigned ch) { w.SendMessage(ui::WM_CHAR, ch, 1); }
};

TEST_F(VariableWindows, WatchMembersExpandAddAndOnlyEntriesAreDeleted) {
  ASSERT_NO_FATAL_FAILURE(LoadSampleAt("shape_area"));
  ASSERT_NO_FATAL_FAILURE(Type("W ?global_shape\r"));
  ASSERT_NO_FATAL_FAILURE(Type("W ?small_table\r"));
  Activate(*watch);
  ASSERT_EQ(watch->LineCount, 2u) << Screen() << "watches " << program::WatchTable.Count << " refresh "
                                  << program::RefreshWatches();
  ASSERT_NE(Line(*watch, 0).find("|+"), std::string::npos) << Line(*watch, 0);

  // Enter on the "+" line expands it into member lines.
  ASSERT_NO_FATAL_FAILURE(Place(*watch, 0));
  Char(*watch, 13);
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_GT(watch->LineCount, 2u);
  EXPECT_NE(Line(*watch, 0).find("|-"), std::string::npos) << Line(*watch, 0);
  const std::string member = Line(*watch, 1);
  EXPECT_EQ(member.substr(0, 3), "  |") << member;
  EXPECT_NE(member.find("global_shape.kind"), std::string::npos) << member;

  // Del on a member line beeps and keeps the list; Ctrl+W adds the member as a watch.
  ASSERT_NO_FATAL_FAILURE(Place(*watch, 1));
  beeps = 0;
  Key(*watch, ui::VK_DELETE);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(program::WatchTable.Count, 2);
  EXPECT_TRUE(Enabled(kCmWatch));
  EXPECT_FALSE(Enabled(kCmWatchDelete));
  Char(*watch, 23);
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(program::WatchTable.Count, 3);
  const std::string added = Line(*watch, watch->LineCount - 1);
  EXPECT_EQ(added.substr(0, 3), " 3|") << added;
  EXPECT_NE(added.find("global_shape.kind = "), std::string::npos) << added;

  // Del on an entry's first line removes that entry with its members.
  ASSERT_NO_FATAL_FAILURE(Place(*watch, 0));
  EXPECT_TRUE(Enabled(kCmWatchDelete));
  EXPECT_FALSE(Enabled(kCmWatch));
  Key(*watch, ui::VK_DELETE);
  ASSERT_NO_FATAL_FAILURE(Settle());
  EXPECT_EQ(program::WatchTable.Count, 2);
  EXPECT_EQ(watch->LineCount, 2u);
  EXPECT_NE(Line(*watch, 0).find("small_table"), std::string::npos) << Line(*watch, 0);
  Stop();
}

// Ins with an expression the engine refuses: the dialog opens again on the refused text and the
// status line shows the engine's message; a good expression then adds the watch.
TEST_F(VariableWindows, InsReopensTheDialogOnARefusedExpressionWithTheEnginesMessage) {
  ASSERT_NO_FATAL_FAILURE(LoadSampleAt("shape_area"));
  Activate(*watch);
  std::vector<std::string> opened;
  std::string status;
  std::function<void()> answer = [&] {
    ui::TDialog* d = ui::testing::OpenDialog();
    if (!d) return;
    opened.push_back(d->GetDlgItemText(101));
    if (opened.size() == 1) {
      Heartbeat.StatusText.clear();
      d->SetDlgItemText(101, "nosuch_symbol_xyz");
    } else {
      ui::testing::RunUntil([] { return !Heartbeat.StatusText.empty(); }, 2000);
      status = Heartbeat.StatusText;
      d->SetDlgItemText(101, "global_shape");
    }
    if (opened.size() == 1) ui::testing::WhenModal(answer);
    d->ClickButton(ui::IDOK);
  };
  ui::testing::WhenModal(answer);
  Key(*watch, ui::VK_INSERT);
  ASSERT_NO_FATAL_FAILURE(Settle());
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "nosuch_symbol_xyz");
  EXPECT_EQ(status, StatusCodeText(0x8015 + host::kStatusCannotWatch)) << status;
  EXPECT_EQ(program::WatchTable.Count, 1);
  Stop();
}

TEST_F(VariableWindows, TheLocalWindowListsTheFunctionsLocalsAndTheirOffsets) {
  ASSERT_NO_FATAL_FAILURE(LoadSampleAt("add_values"));
  Activate(*local);
  ASSERT_GE(local->LineCount, 3u) << Line(*local, 0);
  std::string all;
  for (uint32_t n = 0; n < local->LineCount; ++n) all += Line(*local, n) + "\n";
  for (const char* name : {" a = ", " b = ", " sum = "}) EXPECT_NE(all.find(name), std::string::npos) << all;
  EXPECT_EQ(all.find('['), std::string::npos) << all;
  local->SendMessage(ui::WM_COMMAND, kCmLocalOffset);
  all.clear();
  for (uint32_t n = 0; n < local->LineCount; ++n) all += Line(*local, n) + "\n";
  // Where each one lives: a frame offset or, in this program, its register.
  EXPECT_NE(all.find("[     R6] a = "), std::string::npos) << all;
  local->SendMessage(ui::WM_COMMAND, kCmLocalOffset);
  Stop();
}

}  // namespace
}  // namespace frontend
