#pragma once
// The debugger in this process against the simulated board, for the list-window tests: start
// and stop, typing at the console, reading and placing a window's lines, keys and enablers.
#include "tests/frontend/program_fixture.h"

#include <string>

#include "commands/engine_gate.h"
#include "engine/host_services.h"
#include "frontend/break_window.h"
#include "frontend/front_state.h"
#include "frontend/frame.h"
#include "frontend/key_queue.h"
#include "frontend/list_windows.h"
#include "frontend/layout.h"
#include "frontend/main_window.h"
#include "frontend/project_file.h"
#include "frontend/register_window.h"
#include "host/dialogs.h"
#include "target/breakpoints.h"
#include "target/register_table.h"
#include "target/run_control.h"

namespace frontend {

inline bool Running() { return (target::TargetRunState() & target::kRunRunning) || engine::TargetRuns(); }

inline int beeps = 0;

// Records the text an enabler gives its menu item.
struct TextEnabler : ui::TCommandEnabler {
  using ui::TCommandEnabler::TCommandEnabler;
  void SetText(const char* cp932) override { text = cp932; }
  std::string text;
};

class ListWindows : public AppFixture {
 protected:
  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartApp());
    host::SetBeepHandler([] { ++beeps; });
  }
  void Stop() {
    CloseApp();
    host::SetBeepHandler(nullptr);
    // The ending program's words (its exit flag above all) would stop the next start.
    ResetFrontState();
  }
  void TearDown() override {
    AppFixture::TearDown();
    host::SetBeepHandler(nullptr);
  }
  // The project's engine options name the compiler (-XG): the variables and the frame walk.
  void UseGccDebugInfo() {
    std::string project = ReadFile(dir / "VXODEBUG.OPJ");
    project.replace(project.find("-COM1"), 5, "-COM1 -XG");
    std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary | std::ios::trunc) << project;
  }
  void LoadAndStopAtMain() {
    CopyProject();
    std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
  }
  static std::string Line(TSubWindow& w, uint32_t line) {
    char text[kRowTextSize] = {};
    w.GetRowLine(kSearchRow, line, text, sizeof text);
    return text;
  }
  static void Place(TSubWindow& w, uint32_t line) {
    w.SavedTopLine = 0;
    w.SavedCursorRow = static_cast<uint16_t>(line);
    w.UpdateScrollBar(1);
    ASSERT_EQ(w.CursorLine(), line);
  }
  static void Key(TSubWindow& w, unsigned vk) { w.SendMessage(ui::WM_KEYDOWN, vk, 1); }
  static void Activate(TSubWindow& w) {
    w.BringWindowToTop();
    ui::testing::RunFor(100);
  }
};

}  // namespace frontend
