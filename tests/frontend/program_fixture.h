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
#include <sstream>
#include <string>
#include <vector>

#include "engine/install_hooks.h"
#include "frontend/install_hooks.h"
#include "frontend/mdi_app.h"
#include "frontend/owl_main.h"
#include "host/codepage.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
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
    InstallTargetHooks();
    program::InstallProgramHooks();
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
  static std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Starts vxoboard and points COM1 at it.
  void StartBoard(const std::vector<std::string>& extra = {}) {
    std::string link = (dir / "board.link").string();
    board = fork();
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

}  // namespace frontend
