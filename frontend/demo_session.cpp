/*
 * Plays a demonstration script through the running debugger, feeding it one line at a time. After
 * start-up it waits until the frame and the command window exist and the engine is idle, since the
 * console reference and the typed lines depend on them. A line goes first to RunDemoLine and is
 * typed at the console when that declines it. Each wait pumps the user interface for a limited
 * time, so a hanging program delays the session but does not stop it.
 */
#include "frontend/demo_session.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/demo_lines.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/io_window.h"
#include "frontend/key_queue.h"
#include "frontend/main_window.h"
#include "frontend/mdi_app.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "host/files.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "ui/testing.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

namespace {

// Both halves are needed: a waiting engine with queued keys still has input to take and will run
// again.
bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }

// The engine waits for a command and no program runs: a G's stop has been reported.
bool EngineIdleAndStopped() {
  return EngineIdle() && !(target::TargetRunState() & kRunRunning) && engine::Interp.CommandPhase != kPhaseConsoleGo;
}

}  // namespace

bool DemoRequested() { return std::getenv("VXODEBUG_DEMO") != nullptr; }

// The handler arms itself again at its end, whether or not it found a message box, so one call
// covers the whole session.
void AnswerBoxesForDemo() {
  ui::testing::WhenModal([] {
    ui::testing::OpenBox box;
    if (ui::testing::FindOpenMessageBox(box)) {
      std::fprintf(stderr, "box [%s] %s\n", host::Cp932ToUtf8(box.caption).c_str(), host::Cp932ToUtf8(box.text).c_str());
      // A box that reports 0 as its default button is answered with OK.
      ui::testing::AnswerMessageBox(box.defaultButton ? box.defaultButton : ui::IDOK);
    }
    AnswerBoxesForDemo();
  });
}

int RunDemo(TMDIApp& app) {
  std::string script;
  if (!host::ReadWholeFile(host::Utf8ToCp932(std::getenv("VXODEBUG_DEMO")), script)) {
    std::fprintf(stderr, "vxodebug: cannot read the demo script %s\n", std::getenv("VXODEBUG_DEMO"));
    return 1;
  }
  app.InitInstance();
  if (!app.GetMainWindow() || !app.GetMainWindow()->IsWindow()) return 0;
  ui::TWindow* frame = app.GetMainWindow();
  // The condition also holds once the frame is gone, so a failed start ends the wait at once
  // instead of after 30 seconds.
  bool started = ui::testing::RunUntil(
      [frame] { return !frame->IsWindow() || (Front.FrameReady && WindowTable.Command && EngineIdle()); }, 30000);
  if (!frame->IsWindow()) return 0;  // a failed start closes the frame by itself
  // When the start takes too long, no script line is played and the program goes on as an ordinary
  // interactive session.
  if (!started) return app.MessageLoop();
  TMainWindow& console = *WindowTable.Command;
  // The I/O window first: activating a window closes the INS windows, which the session's last
  // lines may open.
  ShowIoWindowForDemo();
  ui::testing::RunFor(150);
  size_t pos = 0;
  while (pos < script.size()) {
    size_t eol = script.find('\n', pos);
    // With "G\r\nR\n" the lines are "G" and "R": the carriage return is dropped below, and the
    // final newline adds no empty line. An empty line inside the script is typed as Enter alone.
    std::string line = script.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? script.size() : eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!RunDemoLine(console, line)) ui::testing::TypeText(console, (line + "\r").c_str());
    ui::testing::RunUntil(EngineIdleAndStopped, 30000);
    ui::testing::RunFor(150);
  }
  ui::testing::RunFor(300);
  if (const char* shot = std::getenv("VXODEBUG_SHOT")) {
    if (!ui::testing::SaveWindowPicture(*app.GetMainWindow(), shot))
      std::fprintf(stderr, "vxodebug: cannot write %s\n", shot);
  }
  // The close is only queued here; the message loop below carries it out and supplies the exit
  // code.
  app.GetMainWindow()->PostMessage(ui::WM_CLOSE);
  return app.MessageLoop();
}

}  // namespace frontend
