/*
 * Gives link tests a temporary working folder and a simulated board, either forked as the vxoboard
 * program or served by a thread in this process. Both kinds of board end up with a device path,
 * which a test passes to UseDevice so that the link opens that device. A scratch folder has to be
 * entered before a board is forked, because the link file and the log are placed in the current
 * folder. In the threaded board, the test and the server share the board itself, so Inspect stops
 * the thread first, while the collected log lines are guarded by a mutex.
 */
#include "host/child_process.h"
#include "tests/target/link_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/tick.h"
#include "target/monitor_link_state.h"

namespace linktest {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/vxolinkXXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made != nullptr ? made : "/tmp";
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  // Passing an error_code keeps these calls from throwing out of the destructor. The folder is
  // left before it is removed.
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

BoardProcess::BoardProcess(const std::vector<std::string>& options) {
  const char* bin = std::getenv("VXO_BIN");
  std::string program = std::string(bin != nullptr ? bin : ".") + "/vxoboard";
  std::string linkFile = fs::absolute("board.link").string();
  logFile_ = fs::absolute("board.log").string();
  // A link file left by an earlier board would satisfy the wait below with a stale path.
  fs::remove(linkFile);
  std::vector<std::string> args = {program, "--link", linkFile, "--log", logFile_};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = host::ForkTiedChild();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDOUT_FILENO);
    // execv wants a null-terminated array of mutable pointers; these point into args, which stays
    // alive until the exec.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // _exit skips the exit handlers and buffered output inherited from the test process.
    _exit(127);
  }
  // Polls 500 times at 10 ms, so about 5 s. On a timeout path_ stays empty and started() reports
  // false.
  for (int i = 0; i < 500 && pid_ > 0; ++i) {
    std::ifstream in(linkFile);
    std::string path;
    if (in && std::getline(in, path) && !path.empty()) {
      path_ = path;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

BoardProcess::~BoardProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // Waiting reaps the child, so no zombie is left and the board has ended when the destructor
    // returns.
    waitpid(pid_, &status, 0);
  }
}

std::vector<std::string> BoardProcess::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(logFile_);
  std::string line;
  while (std::getline(in, line)) {
    // Skips the padding and the time column: "  12 AA 01" becomes "AA 01". A line with no second
    // column gives an empty string, so indexes still match the file.
    size_t text = line.find_first_not_of(' ');
    text = line.find(' ', text);
    lines.push_back(text == std::string::npos ? "" : line.substr(text + 1));
  }
  return lines;
}

InProcessBoard::InProcessBoard(const board::BoardOptions& options) : board_(options) {
  std::string error;
  link_.Open(&error);
  board_.SetLog([this](std::string_view line) {
    std::lock_guard<std::mutex> lock(logMutex_);
    log_.emplace_back(line);
  });
  Start();
}

InProcessBoard::~InProcessBoard() { Stop(); }

void InProcessBoard::Start() {
  // Cleared before the thread starts, or Serve would begin with the previous stop request still
  // set.
  stop_ = 0;
  server_ = std::thread([this] { link_.Serve(board_, 0, &stop_); });
}

void InProcessBoard::Stop() {
  stop_ = 1;
  // After Inspect's f throws, the destructor stops a second time; joinable() makes that harmless.
  if (server_.joinable()) server_.join();
}

std::vector<std::string> InProcessBoard::LogLines() {
  std::lock_guard<std::mutex> lock(logMutex_);
  return log_;
}

void UseDevice(const std::string& path, int speedHundreds) {
  setenv("VXO_COM1", path.c_str(), 1);
  host::UseRealClock();
  ResetMonitorLinkState();
  MonitorLink.comDev = 1;
  // Speed is in units of 100 baud, so 1152 means 115200. It is set after the reset, which could
  // otherwise overwrite it.
  MonitorLink.comParameter = speedHundreds;
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    // rfind from position 0 can match only at the start of the line.
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// An absent file reads as an empty string, just like an empty one.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace linktest
