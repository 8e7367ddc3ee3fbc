#pragma once
// The debugger program in this process, in a fresh work directory, with a simulated board behind
// it when asked for; the message boxes it shows are recorded and answered.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host_services.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/install_hooks.h"
#include "frontend/key_queue.h"
#include "frontend/main_window.h"
#include "frontend/mdi_app.h"
#include "frontend/owl_main.h"
#include "host/child_process.h"
#include "host/codepage.h"
#include "iodef/install_hooks.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "ui/testing.h"
#include "ui/ui.h"

namespace frontend {

struct SeenBox {
  std::string caption, text;  // UTF-8
  bool stop = false, exclamation = false, information = false;
};

class ProgramFixture : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vxo-front-" + std::to_string(::getpid()));
  std::filesystem::path old = std::filesystem::current_path();
  pid_t board = 0;
  std::vector<SeenBox> boxes;
  // Decides the answer to a box (default: its default button); may act while the box is open.
  std::function<int(const ui::testing::OpenBox&)> answer;

  void SetUp() override {
    engine::InstallEngineHooks();
    target::InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    iodef::InstallIoDefHooks();
    InstallFrontendHooks();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    if (board > 0) {
      kill(board, SIGTERM);
      waitpid(board, nullptr, 0);
    }
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  static std::string Bin() { return VXO_BIN_DIR; }
  static std::string Source() { return VXO_SOURCE_DIR; }

  void CopyProject() {
    std::filesystem::copy_file(Source() + "/frontend/demo/VXODEBUG.OPJ", dir / "VXODEBUG.OPJ");
    std::filesystem::copy_file(Bin() + "/VXODEBUG.CFG", dir / "VXODEBUG.CFG");
  }
#ifdef VXO_FIXTURE_DIR
  // Copies fixture programs (and their sources) from the fixture folder into the work folder.
  void CopyFixtures(std::initializer_list<const char*> files) {
    for (const char* file : files) std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/" + file, dir / file);
  }
#endif
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Starts vxoboard and points COM1 at it.
  void StartBoard(const std::vector<std::string>& extra = {}) {
    std::string link = (dir / "board.link").string();
    board = host::ForkTiedChild();
    if (board == 0) {
      std::vector<std::string> args = {Bin() + "/vxoboard", "--link", link};
      args.insert(args.end(), extra.begin(), extra.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 500 && !std::filesystem::exists(link); ++i) usleep(10000);
    usleep(20000);
    setenv("VXO_COM1", ReadFile(link).c_str(), 1);
  }
  // Records every box and answers it.
  void AnswerBoxes() {
    ui::testing::WhenModal([this] {
      ui::testing::OpenBox box;
      if (ui::testing::FindOpenMessageBox(box)) {
        boxes.push_back({host::Cp932ToUtf8(box.caption), host::Cp932ToUtf8(box.text), box.stopIcon, box.exclamationIcon,
                         box.informationIcon});
        ui::testing::AnswerMessageBox(answer ? answer(box) : (box.defaultButton ? box.defaultButton : ui::IDOK));
      }
      AnswerBoxes();
    });
  }
  std::string BoxTexts() const {
    std::string all;
    for (const SeenBox& b : boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }
};

// The whole program on that directory: its frame, windows and engine, started and closed the
// way a user does, with the command window's rows and the menu enablers to look at.
class AppFixture : public ProgramFixture {
 protected:
  std::unique_ptr<TMDIApp> app;
  TMainWindow* console = nullptr;

  // The engine waits at its prompt with no key queued or pending.
  static bool AppIdle() {
    return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty() && engine::Hs.EngineInput.Key == 0;
  }
  void StartApp() {
    static char name[] = "vxodebug";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<TMDIApp>(1, argv);
    ui::InstallHostDialogs();
    AnswerBoxes();
    app->InitInstance();
    ASSERT_TRUE(ui::testing::RunUntil([] { return Front.FrameReady && WindowTable.Command && AppIdle(); }, 30000))
        << BoxTexts() << " ready " << Front.FrameReady << " status " << engine::Hs.EngineStatus;
    console = WindowTable.Command;
  }
  // Closes the program as its user would, taking the first button of every box on the way.
  void CloseApp() {
    answer = [](const ui::testing::OpenBox& box) { return box.buttons.empty() ? ui::IDOK : box.buttons[0]; };
    ui::testing::UserCloses(*app->GetMainWindow());
    ui::testing::RunUntil([this] { return !app->GetMainWindow() || !app->GetMainWindow()->IsWindow(); }, 10000);
    app.reset();
  }
  void TearDown() override {
    if (app) CloseApp();
    ProgramFixture::TearDown();
  }
  // The target is stopped and the engine waits at its prompt; then a little time for the paint.
  static bool TargetRunning() { return (target::TargetRunState() & target::kRunRunning) || engine::TargetRuns(); }
  void Settle() {
    ASSERT_TRUE(ui::testing::RunUntil([] { return !TargetRunning() && AppIdle(); }, 30000)) << BoxTexts();
    ui::testing::RunFor(200);
  }
  // Types into the command window and waits until the engine has done with it.
  void Type(const char* text) {
    ui::testing::TypeText(*console, text);
    ASSERT_NO_FATAL_FAILURE(Settle());
  }
  bool Enabled(unsigned id) {
    ui::TCommandEnabler ce(id);
    WindowTable.Frame->EvCommandEnable(ce);
    return ce.IsEnabled();
  }
  std::vector<std::string> ConsoleRows() {
    std::vector<std::string> rows;
    for (int r = 0; r < console->Rows(); ++r) rows.emplace_back(Front.RowText, static_cast<size_t>(console->FormatLine(r)));
    return rows;
  }
  std::string Screen() {
    std::string all;
    for (const std::string& row : ConsoleRows()) all += row + "\n";
    return all;
  }
};

}  // namespace frontend
