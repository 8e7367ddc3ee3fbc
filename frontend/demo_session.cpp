#include "frontend/demo_session.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/host_services.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/ins_window.h"
#include "frontend/io_window.h"
#include "frontend/layout.h"
#include "frontend/key_queue.h"
#include "frontend/main_window.h"
#include "frontend/mdi_app.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "host/files.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {

namespace {

bool EngineIdle() { return engine::Hs.EngineStatus == engine::kStatusWaiting && EngineKeys().Empty(); }

constexpr char kMemoryDirective[] = "@memory ";
constexpr int kDialogAddressField = 100;

// "@memory <address>": the memory window shows the address the way a user asks for it: A in
// the window, the address typed into its dialog, OK. False when the line is no such directive.
bool ShowInMemoryWindow(const std::string& line) {
  if (line.rfind(kMemoryDirective, 0) != 0) return false;
  TOVWindow* memory = WindowByNumber(kMemoryWindow);
  if (!memory) {
    std::fprintf(stderr, "vxodebug: the demo has no memory window for %s\n", line.c_str());
    return true;
  }
  const std::string address = line.substr(sizeof kMemoryDirective - 1);
  ActivateChildWindow(kMemoryWindow);
  ui::testing::RunFor(100);
  ui::testing::WhenModal([address] {
    if (ui::TDialog* dialog = ui::testing::OpenDialog()) {
      dialog->SetDlgItemText(kDialogAddressField, address.c_str());
      // A refusal shows its status and leaves the dialog open.
      engine::Hs.StatusCode = 0;
      dialog->ClickButton(ui::IDOK);
      if (engine::Hs.StatusCode != 0) {
        std::fprintf(stderr, "vxodebug: the memory window refused the address %s\n", address.c_str());
        dialog->ClickButton(ui::IDCANCEL);
      }
    }
  });
  memory->SendMessage(ui::WM_CHAR, 'A', 1);
  return true;
}

constexpr char kInsDirective[] = "@ins ";

// "@ins <expression>": INS typed at the console as a user does. The window it opens goes below
// the code window and as wide as it, over the strip of the second code window, where it hides
// none of the windows the demo shows. False when the line is no such directive.
bool OpenInsWindow(TMainWindow& console, const std::string& line) {
  if (line.rfind(kInsDirective, 0) != 0) return false;
  const std::string expression = line.substr(sizeof kInsDirective - 1);
  ui::testing::TypeText(console, ("INS " + expression + "\r").c_str());
  ui::testing::RunUntil(EngineIdle, 30000);
  TInsWindow* w = FirstInsWindow();
  while (w && w->NextInspector) w = w->NextInspector;
  if (!w) {
    std::fprintf(stderr, "vxodebug: the demo's INS %s opened no window\n", expression.c_str());
    return true;
  }
  const WindowLayoutRecord& code = Layout.Records[kCodeWindow];
  w->MoveWindow(code.left, code.bottom, code.right - code.left, w->GetWindowRect().Height());
  return true;
}

}  // namespace

bool DemoRequested() { return std::getenv("VXODEBUG_DEMO") != nullptr; }

void AnswerBoxesForDemo() {
  ui::testing::WhenModal([] {
    ui::testing::OpenBox box;
    if (ui::testing::FindOpenMessageBox(box)) {
      std::fprintf(stderr, "box [%s] %s\n", host::Cp932ToUtf8(box.caption).c_str(), host::Cp932ToUtf8(box.text).c_str());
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
  bool started = ui::testing::RunUntil(
      [frame] { return !frame->IsWindow() || (Front.FrameReady && WindowTable.Command && EngineIdle()); }, 30000);
  if (!frame->IsWindow()) return 0;  // a failed start closes the frame by itself
  if (!started) return app.MessageLoop();
  TMainWindow& console = *WindowTable.Command;
  // The I/O window first: activating a window closes the INS windows, which the session's last
  // lines may open.
  ShowIoWindowForDemo();
  ui::testing::RunFor(150);
  size_t pos = 0;
  while (pos < script.size()) {
    size_t eol = script.find('\n', pos);
    std::string line = script.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? script.size() : eol + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ShowInMemoryWindow(line) && !OpenInsWindow(console, line)) ui::testing::TypeText(console, (line + "\r").c_str());
    ui::testing::RunUntil(EngineIdle, 30000);
    ui::testing::RunFor(150);
  }
  ui::testing::RunFor(300);
  if (const char* shot = std::getenv("VXODEBUG_SHOT")) {
    if (!ui::testing::SaveWindowPicture(*app.GetMainWindow(), shot))
      std::fprintf(stderr, "vxodebug: cannot write %s\n", shot);
  }
  app.GetMainWindow()->PostMessage(ui::WM_CLOSE);
  return app.MessageLoop();
}

}  // namespace frontend
