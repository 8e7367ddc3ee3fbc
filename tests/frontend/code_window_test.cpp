#include <sys/stat.h>

#include "tests/frontend/program_fixture.h"

#include "engine/code_view.h"
#include "engine/engine_hooks.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "frontend/code_window.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "frontend/key_queue.h"
#include "frontend/layout.h"
#include "frontend/project_file.h"
#include "frontend/window_helpers.h"
#include "target/run_control.h"

namespace frontend {
namespace {

char kProgramName[] = "vxodebug";
char* kArgv[] = {kProgramName, nullptr};

bool EngineIdle() { return engine::Hs.EngineStatus == engine::kStatusWaiting && EngineKeys().Empty(); }
bool Running() { return (engine::TargetRunState() & 1) || (engine::Hs.EngineStatus & 8); }

class CodeWindows : public ProgramFixture {
 protected:
  std::unique_ptr<TMDIApp> app;
  TMainWindow* console = nullptr;

  void Start() {
    app = std::make_unique<TMDIApp>(1, kArgv);
    ui::InstallHostDialogs();
    AnswerBoxes();
    app->InitInstance();
    ASSERT_TRUE(ui::testing::RunUntil([] { return Front.FrameReady && WindowTable.Command && EngineIdle(); }, 30000))
        << BoxTexts();
    console = WindowTable.Command;
  }
  void Stop() {
    answer = [](const ui::testing::OpenBox& box) { return box.buttons.empty() ? ui::IDOK : box.buttons[0]; };
    ui::testing::UserCloses(*app->GetMainWindow());
    ui::testing::RunUntil([this] { return !app->GetMainWindow() || !app->GetMainWindow()->IsWindow(); }, 10000);
    app.reset();
  }
  void Type(const char* text) {
    ui::testing::TypeText(*console, text);
    ASSERT_TRUE(ui::testing::RunUntil(EngineIdle, 30000));
    ui::testing::RunFor(100);
  }
  std::string Screen() {
    std::string all;
    for (int r = 0; r < console->Rows(); ++r) all += std::string(Front.RowText, static_cast<size_t>(console->FormatLine(r))) + "\n";
    return all + "status " + std::to_string(engine::Hs.EngineStatus) + " run " + std::to_string(engine::TargetRunState());
  }
  bool Enabled(unsigned id) {
    ui::TCommandEnabler ce(id);
    WindowTable.Frame->EvCommandEnable(ce);
    return ce.IsEnabled();
  }
  // The code-view row marked as the program counter's, 0 when none.
  static int PcRow() {
    for (int row = 1; row + 1 < engine::Scr.CodeRows; ++row)
      if (engine::Scr.Cells[row * engine::kRowBytes + 2 * 6 + 1] == engine::kAttrCurrentLine) return row;
    return 0;
  }
};

TEST_F(CodeWindows, GoStopsAtABreakpointAndForceBreakEndsAnEndlessLoop) {
  CopyProject();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  ASSERT_TRUE(code && WindowTable.Windows[kCode1Window]);
  EXPECT_EQ(WindowTable.CurrentCode, code);
  EXPECT_EQ(code->Other(), WindowTable.Windows[kCode1Window]);
  ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("BP FE000014\r"));
  EXPECT_TRUE(Enabled(411));

  ui::testing::PressKey(*console, ui::VK_F5);
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 20000)) << BoxTexts() << Screen();
  ui::testing::RunFor(200);
  uint32_t pc = engine::GetCurrentAddress();
  int row = PcRow();
  ASSERT_GT(row, 0);
  EXPECT_EQ(engine::CodeView.RowTable[row], pc);
  EXPECT_EQ(Heartbeat.AddressText.size(), 8u);

  // Without the breakpoint the program loops for ever: the run commands wait, Force Break stops it.
  ASSERT_NO_FATAL_FAILURE(Type("BC *\r"));
  WindowTable.Frame->CmGo();
  ASSERT_TRUE(ui::testing::RunUntil(Running, 5000));
  ui::testing::RunFor(300);
  EXPECT_TRUE(Running());
  EXPECT_FALSE(Enabled(411));
  EXPECT_FALSE(Enabled(414));
  EXPECT_TRUE(Enabled(416));
  uint32_t start = ui::GetTickCount();
  WindowTable.Frame->CmForceBreak();
  ASSERT_TRUE(ui::testing::RunUntil([] { return !Running() && EngineIdle(); }, 10000)) << BoxTexts();
  EXPECT_LT(ui::GetTickCount() - start, kBreakWaitLimitMs);
  ui::testing::RunFor(200);
  EXPECT_TRUE(Enabled(411));
  EXPECT_GT(PcRow(), 0);
  Stop();
}

TEST_F(CodeWindows, AUserLayoutComesBackWithItsRectanglesAndOrderAlsoAfterARestart) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  auto rects = [] {
    std::vector<std::pair<ui::TRect, int>> out;
    for (int n : {kCommandWindowNumber, kCodeWindow, kCode1Window}) {
      TOVWindow* w = WindowTable.Windows[n];
      w->SaveLayout();
      out.push_back({w->GetWindowRect(), Layout.Records[n].zorder});
    }
    return out;
  };
  auto saved = rects();
  ASSERT_TRUE(SaveProjectSection(kSectionUsr2));
  // The z-order the project file keeps for each window.
  std::string text = ReadFile(dir / kProjectFileName);
  ASSERT_NE(text.find("%USR2\r\n"), std::string::npos) << text;
  WindowTable.Windows[kCodeWindow]->MoveWindow(40, 40, 300, 200, true);
  WindowTable.Windows[kCommandWindowNumber]->MoveWindow(10, 10, 500, 300, true);
  WindowTable.Windows[kCode1Window]->BringWindowToTop();
  ui::testing::RunFor(200);
  LoadProjectSection(kSectionUsr2);
  ui::testing::RunFor(300);
  auto restored = rects();
  for (size_t i = 0; i < saved.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(restored[i].first.left, saved[i].first.left);
    EXPECT_EQ(restored[i].first.top, saved[i].first.top);
    EXPECT_EQ(restored[i].first.Width(), saved[i].first.Width());
    EXPECT_EQ(restored[i].first.Height(), saved[i].first.Height());
    EXPECT_EQ(restored[i].second, saved[i].second);
  }
  EXPECT_EQ(CurrentChild(), WindowTable.Windows[kCommandWindowNumber]);
  Stop();

  // After a restart the records come from the file alone.
  ResetFrontState();
  ResetLayout();
  LoadProjectSection(kSectionUsr2);
  int i = 0;
  for (int n : {kCommandWindowNumber, kCodeWindow, kCode1Window}) {
    SCOPED_TRACE(n);
    const WindowLayoutRecord& r = Layout.Records[n];
    EXPECT_EQ(ui::TRect(r.left, r.top, r.right, r.bottom), saved[i].first);
    EXPECT_EQ(r.zorder, saved[i].second);
    ++i;
  }
}

TEST_F(CodeWindows, AReadOnlyProjectFileStaysAsItWas) {
  CopyProject();
  StartBoard();
  ASSERT_NO_FATAL_FAILURE(Start());
  std::string before = ReadFile(dir / kProjectFileName);
  ASSERT_EQ(::chmod(kProjectFileName, 0444), 0);
  Stop();
  EXPECT_EQ(ReadFile(dir / kProjectFileName), before);
  EXPECT_NE(BoxTexts().find("Can't Write VXODEBUG.OPJ"), std::string::npos) << BoxTexts();
  ::chmod(kProjectFileName, 0644);
}

}  // namespace
}  // namespace frontend
