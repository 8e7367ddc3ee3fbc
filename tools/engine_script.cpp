// Runs the debugger's engine without a window, the way the front end does: typed lines and
// keys come from standard input; the console transcript (or the screen) goes to standard output.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "engine/key_files.h"
#include "host/child_process.h"
#include "program/install_hooks.h"
#include "frontend/version_block.h"
#include "host/codepage.h"
#include "target/board_config.h"
#include "target/install_hooks.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "tools/engine_driver.h"
#include "tools/script_bus.h"
#include "tools/script_keys.h"

using namespace target;

namespace {

struct ScriptOptions {
  std::string workdir;
  bool screen = false;
  bool board = false;
  std::string boardArgs;
  std::string bus;  // --bus: isa, pci or ecp
  std::string port;  // a board that already runs, instead of one of our own
  EngineDriver::Options engine;
};

constexpr uint32_t kDefaultTimeoutSeconds = 600;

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
    } else if (a == "--port" && i + 1 < argc) {
      options.port = argv[++i];
    } else if (a == "--timeout" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long seconds = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != 0 || seconds == 0 || seconds > 24 * 3600) return false;
      options.engine.timeoutMs = static_cast<uint32_t>(seconds * 1000);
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
  if (options.board && !options.port.empty()) return false;
  // A key file recorded with -LOG plays back through the engine's own -KEY option.
  if (!keyFile.empty()) {
    if (!options.engine.engineOptions.empty()) options.engine.engineOptions += ' ';
    options.engine.engineOptions += "-KEY " + keyFile;
  }
  return true;
}

constexpr int kTimedOut = 2;
constexpr int kNoBoard = 1;

// The simulated board that --board starts (vxoboard from this program's own folder on a fresh
// pseudo-terminal), and a private folder for its link file and for the work directory when
// --workdir is not given (with --port too). Stopped and removed at exit, also when the engine
// ends the program.
struct ScriptBoard {
  pid_t pid = -1;
  std::string folder;
};
ScriptBoard scriptBoard;

// The driver whose transcript (or screen) is printed however the script ends.
EngineDriver* scriptDriver = nullptr;
bool scriptScreen = false;
// The signal (SIGTERM, SIGINT, SIGHUP) that asked the script to end, 0 while none did. The
// handler only sets it; the waits look at it and the script then ends as EXIT ends it.
volatile sig_atomic_t quitSignal = 0;

// Standard input line by line, read straight from the descriptor so that a signal ends a read
// that waits (the C++ streams read again after one).
class InputLines {
 public:
  // False at the end of the input, or once a quit signal came.
  bool Next(std::string& line) {
    for (;;) {
      const size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos) {
        line.assign(buffer_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      if (ended_) {
        if (start_ >= buffer_.size()) return false;
        line.assign(buffer_, start_, std::string::npos);
        start_ = buffer_.size();
        return true;
      }
      buffer_.erase(0, start_);
      start_ = 0;
      // What was printed shows before the script waits for more.
      std::fflush(stdout);
      char chunk[65536];
      const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
      if (n > 0) {
        buffer_.append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ended_ = true;
      }
      if (quitSignal) return false;
    }
  }

 private:
  std::string buffer_;
  size_t start_ = 0;
  bool ended_ = false;
};

// A board is attached: ending the script stops a running target and closes the link.
bool scriptLink = false;


void OnQuitSignal(int signal) { quitSignal = signal; }

void CatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a read of standard input that waits ends at once
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// The console's bytes printed line by line as they come, as UTF-8 without attribute codes;
// only the line being printed is kept.
struct TranscriptPrinter {
  std::string line;  // CP932
  bool escape = false;  // the byte after 0xFF is an attribute
  bool ended = true;    // what was written so far ends with a line end

  void Put(int ch) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (escape) {
      escape = false;
      return;
    }
    if (c == 0xFF) {
      escape = true;
      return;
    }
    if (c == 0xFE || c == '\r') return;
    if (c == 8) {
      if (!line.empty()) line.pop_back();
      return;
    }
    line += static_cast<char>(c);
    if (c == '\n') Write();
  }
  // The last whole line written (CP932).
  std::string lastLine;
  void Write() {
    if (line.empty()) return;
    const std::string text = host::Cp932ToUtf8(line);
    std::fwrite(text.data(), 1, text.size(), stdout);
    ended = line.back() == '\n';
    lastLine.swap(line);
    line.clear();
  }
  // The line begun, and a line end after it.
  void Finish() {
    Write();
    if (!ended) std::fputc('\n', stdout);
    ended = true;
  }
};
TranscriptPrinter transcriptPrinter;

// Guards the transcript printer and the script's end: the engine prints on the main thread,
// the watchdog prints from its own. Once the end has begun, the watchdog does nothing.
std::timed_mutex outputLock;
bool outputEnded = false;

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

// The rest of the transcript (its lines went out as they came), or the screen. The caller
// holds outputLock.
void PrintTranscriptLocked() {
  if (!scriptDriver) return;
  if (scriptScreen) {
    std::fputs(scriptDriver->CodeViewUtf8().c_str(), stdout);
    std::fputs("== console\n", stdout);
    std::fputs(scriptDriver->ConsoleScreenUtf8().c_str(), stdout);
  } else {
    transcriptPrinter.Finish();
  }
  std::fflush(stdout);
}

void PrintTranscript() {
  std::lock_guard<std::timed_mutex> hold(outputLock);
  outputEnded = true;
  PrintTranscriptLocked();
}

// Ends the script when one run of the engine (a resume, or the connect at start-up) takes
// longer than --timeout: the engine may be blocked in a system call and never come back to
// the waits that look at the clock. Prints the transcript so far and the reason, stops the
// board and leaves with the time-out's status.
class EngineWatchdog {
 public:
  explicit EngineWatchdog(uint32_t timeoutMs) : timeout_(timeoutMs) {
    std::thread([this] { Watch(); }).detach();
  }
  // Called around every run of the engine, so it wakes the watching thread only when that
  // thread sleeps without a deadline; a run that ends before the deadline is seen there.
  void Busy(bool busy) {
    std::lock_guard<std::mutex> hold(mutex_);
    busy_ = busy;
    since_ = std::chrono::steady_clock::now();
    if (busy && idle_) changed_.notify_one();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      idle_ = true;
      changed_.wait(hold, [this] { return busy_; });
      idle_ = false;
      // Sleeps to the deadline of the run that is current when it wakes; a later run moves it.
      while (busy_) {
        const auto deadline = since_ + timeout_;
        if (std::chrono::steady_clock::now() < deadline) {
          changed_.wait_until(hold, deadline);
          continue;
        }
        hold.unlock();
        Fire();
        hold.lock();
      }
    }
  }
  void Fire() {
    // The engine's thread does not hold the lock while it waits in a call; should it hang in
    // a write of the transcript itself, the reason is still given.
    const bool locked = outputLock.try_lock_for(std::chrono::seconds(1));
    if (locked && outputEnded) {
      outputLock.unlock();
      return;
    }
    if (locked) PrintTranscriptLocked();
    std::fprintf(stderr, "engine-script: gave up after %u s (--timeout): the engine did not come back (blocked in a call)\n",
                 static_cast<unsigned>(timeout_.count() / 1000));
    StopScriptBoard();
    std::fflush(nullptr);
    std::_Exit(kTimedOut);
  }

  const std::chrono::milliseconds timeout_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  bool idle_ = false;   // the watching thread waits for a run, with no deadline
  std::chrono::steady_clock::time_point since_;
};

EngineWatchdog* scriptWatchdog = nullptr;

// A hidden seam for testing the watchdog: when ENGINE_SCRIPT_STALL_AFTER is set, the engine
// blocks in a read that never ends once it has printed a line holding that text.
void StallAfterLine(const std::string& line) {
  static const char* stallText = std::getenv("ENGINE_SCRIPT_STALL_AFTER");
  if (stallText == nullptr || *stallText == 0 || line.find(stallText) == std::string::npos) return;
  int ends[2];
  if (pipe(ends) != 0) return;
  char byte;
  while (read(ends[0], &byte, 1) != 0) {
  }
}

// The host's part of ending the session, before the engine quits: a running target is stopped
// (every instruction a break replaced goes back) and the link closed.
void EndScriptSession() {
  if (!scriptLink) return;
  scriptLink = false;
  ShutdownTarget();
}

// The engine ends the program from its own stack when the board's configuration fails at
// start-up: the transcript so far is printed, the board stopped, and the process leaves.
void EndProgramOnBoard(int code) {
  PrintTranscript();
  std::fprintf(stderr, "engine-script: the engine ended the program (status %d)\n", code);
  StopScriptBoard();
  std::fflush(nullptr);
  std::_Exit(code);
}

std::filesystem::path ProgramFolder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

// The private folder; without --workdir it becomes the work directory, with a copy of the
// board's VXODEBUG.CFG.
bool MakeScriptFolder(ScriptOptions& options) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/vxoscriptXXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  scriptBoard.folder = pattern;
  std::atexit(StopScriptBoard);
  InitHooks.EndProgram = EndProgramOnBoard;
  if (options.workdir.empty()) {
    const fs::path config = ProgramFolder() / "VXODEBUG.CFG";
    std::error_code error;
    fs::copy_file(config, fs::path(scriptBoard.folder) / "VXODEBUG.CFG", error);
    if (error) {
      std::fprintf(stderr, "engine-script: no %s\n", config.c_str());
      return false;
    }
    options.workdir = scriptBoard.folder;
  }
  return true;
}

// Starts the board and points VXO_COM1 at it.
bool StartScriptBoard(ScriptOptions& options) {
  namespace fs = std::filesystem;
  if (!MakeScriptFolder(options)) return false;
  const std::string program = (ProgramFolder() / "vxoboard").string();
  const std::string linkFile = scriptBoard.folder + "/board.link";
  std::vector<std::string> args = {program, "--link", linkFile};
  std::istringstream words(options.boardArgs);
  for (std::string word; words >> word;) args.push_back(word);

  scriptBoard.pid = host::ForkTiedChild();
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

// Joins a board that already runs on the given device; it keeps running afterwards.
bool JoinScriptBoard(ScriptOptions& options) {
  if (!MakeScriptFolder(options)) return false;
  setenv("VXO_COM1", options.port.c_str(), 1);
  return true;
}

int GiveUp(const char* what, uint32_t timeoutMs) {
  EndScriptSession();
  PrintTranscript();
  std::fprintf(stderr, "engine-script: gave up after %u s (--timeout) waiting for %s%s\n", timeoutMs / 1000, what,
               engine::PlaybackActive() ? " while the key file still played back" : "");
  return kTimedOut;
}

}  // namespace

int main(int argc, char** argv) {
  CatchQuitSignals();
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::InstallCommandHooks();
  ScriptOptions options;
  options.engine.timeoutMs = kDefaultTimeoutSeconds * 1000;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: engine-script [--workdir DIR] [--screen] [--events] [--keys FILE] [--timeout SECONDS]\n"
                 "                     [--board [--board-args ARGS] | --port DEVICE | --bus isa|pci|ecp] [-- ENGINE-OPTIONS...]\n");
    return 64;
  }
  if (options.board || !options.port.empty()) {
    if (!(options.board ? StartScriptBoard(options) : JoinScriptBoard(options))) return kNoBoard;
    options.engine.board = true;
    std::string com = "-COM1:1152";
    options.engine.engineOptions = options.engine.engineOptions.empty() ? com : com + " " + options.engine.engineOptions;
  }
  if (!options.bus.empty()) {
    std::string channel;
    if (options.board || !options.port.empty()) {
      std::fprintf(stderr, "engine-script: --bus goes without --board or --port\n");
      return 64;
    }
    if (!StartScriptBus(options.bus, options.workdir, channel)) return 64;
    options.engine.board = true;
    options.engine.engineOptions = options.engine.engineOptions.empty() ? channel : channel + " " + options.engine.engineOptions;
  }
  // The folder comes from outside, spelt as this system spells it.
  std::error_code entered;
  if (!options.workdir.empty()) std::filesystem::current_path(options.workdir, entered);
  if (entered) {
    std::fprintf(stderr, "engine-script: cannot enter %s\n", options.workdir.c_str());
    return 64;
  }
  // The link log's header names the program as the debugger's does.
  frontend::ReadVersionBlock();
  options.engine.interrupt = &quitSignal;
  options.engine.endSession = EndScriptSession;
  // The screen is printed in place of the transcript: the console's bytes are not kept.
  options.engine.transcriptSink = [screen = options.screen](int ch) {
    if (screen) return;
    std::string ended;
    {
      std::lock_guard<std::timed_mutex> hold(outputLock);
      transcriptPrinter.Put(ch);
      if (ch == '\n') ended = transcriptPrinter.lastLine;
    }
    if (!ended.empty()) StallAfterLine(ended);
  };
  // Kept to the end of the process: its thread may still look at it while the program exits.
  scriptWatchdog = new EngineWatchdog(options.engine.timeoutMs);
  options.engine.engineBusy = [](bool busy) { scriptWatchdog->Busy(busy); };
  EngineDriver driver(options.engine);
  scriptDriver = &driver;
  scriptScreen = options.screen;
  const uint32_t timeoutMs = options.engine.timeoutMs;
  const bool started = driver.Start();
  scriptLink = options.engine.board && !driver.ConnectFailed();
  if (!started && !driver.Interrupted()) {
    if (driver.ConnectFailed()) {
      PrintTranscript();
      std::fprintf(stderr, "engine-script: no link to the board (the box above says why)\n");
      return kNoBoard;
    }
    return GiveUp("the engine to start", timeoutMs);
  }

  InputLines input;
  std::string line;
  while (started && !driver.QuitSeen() && !quitSignal && input.Next(line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#!key ", 0) == 0) {
      ScriptKey k;
      if (!ParseScriptKey(line.substr(6), k)) {
        std::fprintf(stderr, "engine-script: unknown key %s\n", line.substr(6).c_str());
        continue;
      }
      if (!driver.SendKey(k.character, k.key, k.modifiers) && !driver.Interrupted())
        return GiveUp("the engine to take a key", timeoutMs);
    } else if (line.rfind("#!event ", 0) == 0) {
      std::istringstream words(line.substr(8));
      std::string code, p1 = "0", p2 = "0";
      words >> code >> p1 >> p2;
      if (!driver.SendEvent(static_cast<uint16_t>(std::strtoul(code.c_str(), nullptr, 0)),
                            static_cast<uint16_t>(std::strtoul(p1.c_str(), nullptr, 0)),
                            static_cast<uint16_t>(std::strtoul(p2.c_str(), nullptr, 0))) &&
          !driver.Interrupted())
        return GiveUp("the engine to take an event", timeoutMs);
    } else if (line.rfind("#!sleep ", 0) == 0) {
      driver.RunFor(static_cast<uint32_t>(std::strtoul(line.c_str() + 8, nullptr, 10)));
    } else if (!driver.TypeLine(line) && !driver.Interrupted()) {
      return GiveUp("the prompt", timeoutMs);
    }
  }
  // The last command runs to its end (the engine waits for the next one), unless it runs the
  // target: ending the session stops that.
  if (!quitSignal && !driver.QuitSeen() && !driver.RunUntilPromptOrRun() && !driver.Interrupted())
    return GiveUp("the prompt after the last line", timeoutMs);
  // As EXIT ends it: the target stopped, the link closed, the engine's state saved.
  if (!driver.Quit()) return GiveUp("the engine to quit", timeoutMs);
  PrintTranscript();
  return quitSignal ? 128 + quitSignal : 0;
}
