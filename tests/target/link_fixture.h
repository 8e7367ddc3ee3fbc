#pragma once
// Fixtures of the link tests: a private working folder, the simulated board as a separate
// program on a pseudo-terminal or in this process, and the link state reset around each test.
#include <sys/types.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/pty_link.h"

namespace linktest {

// Makes a fresh folder and enters it; leaves and removes it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// vxoboard started with the given options; its log goes to "board.log" in the folder.
class BoardProcess {
 public:
  explicit BoardProcess(const std::vector<std::string>& options = {});
  ~BoardProcess();
  const std::string& path() const { return path_; }
  bool started() const { return !path_.empty(); }
  // The command lines logged so far (without the time column).
  std::vector<std::string> LogLines() const;

 private:
  pid_t pid_ = -1;
  std::string path_;
  std::string logFile_;
};

// The board in this process, served on a pseudo-terminal by a thread.
class InProcessBoard {
 public:
  explicit InProcessBoard(const board::BoardOptions& options = {});
  ~InProcessBoard();
  const std::string& path() const { return link_.path(); }
  std::vector<std::string> LogLines();
  // Runs f with the server stopped, so that the board may be looked at safely.
  template <typename F>
  void Inspect(F f) {
    Stop();
    f(board_);
    Start();
  }

 private:
  void Start();
  void Stop();
  board::Board board_;
  board::PtyLink link_;
  volatile std::sig_atomic_t stop_ = 0;
  std::thread server_;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// Points COM1 at a device, resets the link state and the fake clock.
void UseDevice(const std::string& path, int speedHundreds = 1152);

// Lines of `lines` that start with `prefix`.
std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& prefix);

std::string ReadFile(const std::string& name);

}  // namespace linktest
