// Runs the debugger's engine without a window, the way the front end does: typed lines and
// keys come from standard input; the console transcript (or the screen) goes to standard output.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/install_hooks.h"
#include "host/files.h"
#include "program/install_hooks.h"
#include "target/board_config.h"
#include "target/install_hooks.h"
#include "target/target_client.h"
#include "tests/tools/engine_driver.h"
#include "tests/tools/script_bus.h"
#include "tests/tools/script_keys.h"

namespace {

struct ScriptOptions {
  std::string workdir;
  bool screen = false;
  bool board = false;
  std::string boardArgs;
  std::string bus;  // --bus: isa, pci or ecp
  EngineDriver::Options engine;
};

bool ParseArguments(int argc, char** argv, ScriptOptions& options) {
  std::string keyFile;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--workdir" && i + 1 < argc) {
      options.workdir = argv[++i];
    } else if (a == "--screen") {
      options.screen = true;
    } else if (a == "--board") {
      options.board = true;
    } else if (a == "--board-args" && i + 1 < argc) {
      options.board = true;
      options.boardArgs = argv[++i];
    } else if (a == "--bus" && i + 1 < argc) {
      options.bus = argv[++i];
    } else if (a == "--keys" && i + 1 < argc) {
      keyFile = argv[++i];
    } else if (a == "--events") {
      options.engine.events = true;
    } else if (a == "--") {
      for (++i; i < argc; ++i) {
        if (!options.engine.engineOptions.empty()) options.engine.engineOptions += ' ';
        options.engine.engineOptions += argv[i];
      }
    } else {
      return false;
    }
  }
  // A key file recorded with -LOG plays back through the engine's own -KEY option.
  if (!keyFile.empty()) {
    if (!options.engine.engineOptions.empty()) options.engine.engineOptions += ' ';
    options.engine.engineOptions += "-KEY " + keyFile;
  }
  return true;
}

constexpr int kTimedOut = 2;
constexpr int kNoBoard = 1;

// The simulated board that --board starts: vxoboard from this program's own folder on a fresh
// pseudo-terminal, and a private folder for its link file (and the work directory when
// --workdir is not given). Stopped and removed at exit, also when the engine ends the program.
struct ScriptBoard {
  pid_t pid = -1;
  std::string folder;
};
ScriptBoard scriptBoard;

void StopScriptBoard() {
  if (scriptBoard.pid > 0) {
    kill(scriptBoard.pid, SIGTERM);
    waitpid(scriptBoard.pid, nullptr, 0);
    scriptBoard.pid = -1;
  }
  if (!scriptBoard.folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scriptBoard.folder, ignored);
    scriptBoard.folder.clear();
  }
}

// The engine ends the program from its own stack when the board's configuration fails at
// start-up: the board is stopped and the process leaves at once.
void EndProgramOnBoard(int code) {
  StopScriptBoard();
  std::fflush(nullptr);
  std::_Exit(code);
}

std::filesystem::path ProgramFolder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

// Starts the board and points VXO_COM1 at it; without --workdir the work directory becomes
// the private folder with a copy of the board's VXODEBUG.CFG.
bool StartScriptBoard(ScriptOptions& options) {
  namespace fs = std::filesystem;
  const fs::path bin = ProgramFolder();
  char pattern[] = "/tmp/vxoscriptXXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  scriptBoard.folder = pattern;
  std::atexit(StopScriptBoard);
  InitHooks.EndProgram = EndProgramOnBoard;
  if (options.workdir.empty()) {
    std::error_code error;
    fs::copy_file(bin / "VXODEBUG.CFG", fs::path(scriptBoard.folder) / "VXODEBUG.CFG", error);
    if (error) {
      std::fprintf(stderr, "engine-script: no %s\n", (bin / "VXODEBUG.CFG").c_str());
      return false;
    }
    options.workdir = scriptBoard.folder;
  }
  const std::string program = (bin / "vxoboard").string();
  const std::string linkFile = scriptBoard.folder + "/board.link";
  std::vector<std::string> args = {program, "--link", linkFile};
  std::istringstream words(options.boardArgs);
  for (std::string word; words >> word;) args.push_back(word);

  scriptBoard.pid = fork();
  if (scriptBoard.pid < 0) return false;
  if (scriptBoard.pid == 0) {
    // The board prints its terminal's path; standard output carries the transcript.
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(linkFile);
    std::string path;
    if (in && std::getline(in, path) && !path.empty()) {
      setenv("VXO_COM1", path.c_str(), 1);
      return true;
    }
    if (waitpid(scriptBoard.pid, nullptr, WNOHANG) == scriptBoard.pid) {
      scriptBoard.pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "engine-script: %s did not start\n", program.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  ScriptOptions options;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr, "usage: engine-script [--workdir DIR] [--screen] [--events] [--keys FILE] [--board [--board-args ARGS] | --bus isa|pci|ecp] [-- ENGINE-OPTIONS...]\n");
    return 64;
  }
  if (options.board) {
    if (!StartScriptBoard(options)) return kNoBoard;
    options.engine.board = true;
    std::string com = "-COM1:1152";
    options.engine.engineOptions = options.engine.engineOptions.empty() ? com : com + " " + options.engine.engineOptions;
  }
  if (!options.bus.empty()) {
    std::string channel;
    if (options.board) {
      std::fprintf(stderr, "engine-script: --bus goes without --board\n");
      return 64;
    }
    if (!StartScriptBus(options.bus, options.workdir, channel)) return 64;
    options.engine.board = true;
    options.engine.engineOptions = options.engine.engineOptions.empty() ? channel : channel + " " + options.engine.engineOptions;
  }
  if (!options.workdir.empty() && host::SetCurrentDirectory(options.workdir) != 0) {
    std::fprintf(stderr, "engine-script: cannot enter %s\n", options.workdir.c_str());
    return 64;
  }
  EngineDriver driver(options.engine);
  if (!driver.Start()) return driver.ConnectFailed() ? kNoBoard : kTimedOut;

  std::string line;
  while (!driver.QuitSeen() && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#!key ", 0) == 0) {
      ScriptKey k;
      if (!ParseScriptKey(line.substr(6), k)) {
        std::fprintf(stderr, "engine-script: unknown key %s\n", line.substr(6).c_str());
        continue;
      }
      if (!driver.SendKey(k.character, k.key, k.modifiers)) return kTimedOut;
    } else if (line.rfind("#!sleep ", 0) == 0) {
      driver.RunFor(static_cast<uint32_t>(std::strtoul(line.c_str() + 8, nullptr, 10)));
    } else if (!driver.TypeLine(line)) {
      return kTimedOut;
    }
  }
  if (!driver.Quit()) return kTimedOut;
  if (options.engine.board) DisconnectTarget();
  if (options.screen) {
    std::fputs(driver.CodeViewUtf8().c_str(), stdout);
    std::fputs("== console\n", stdout);
    std::fputs(driver.ConsoleScreenUtf8().c_str(), stdout);
  } else {
    std::string text = driver.TranscriptUtf8();
    std::fputs(text.c_str(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
  }
  return 0;
}
