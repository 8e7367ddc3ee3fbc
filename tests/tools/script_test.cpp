// engine-script as a user runs it: the transcript of a script whose last command still runs,
// the time-out, a key file that paces slowly, two sessions that meet one running board, ending
// a session while the target runs, and what a session leaves for the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/child_process.h"
#include "tests/fixtures/held_terminal.h"

namespace {

namespace fs = std::filesystem;

std::string Bin() {
  const char* bin = std::getenv("VXO_BIN");
  return bin ? bin : ".";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Script : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxo-script-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    for (pid_t board : {board_, hangBoard_}) {
      if (board <= 0) continue;
      kill(board, SIGTERM);
      waitpid(board, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  // Runs engine-script with the arguments and the lines as its standard input; the prefix
  // goes before the program (an environment setting, a wrapper).
  Result Run(const std::string& arguments, const std::string& input, const std::string& prefix = "") {
    std::ofstream(dir_ / "input.txt", std::ios::binary) << input;
    return Execute(prefix + Bin() + "/engine-script " + arguments + " < " + (dir_ / "input.txt").string());
  }
  // As Run, with the script's lines written by a shell command (which may pause between them).
  Result RunFed(const std::string& arguments, const std::string& feeder, const std::string& prefix = "") {
    return Execute("(" + feeder + ") | " + prefix + Bin() + "/engine-script " + arguments);
  }
  // Runs the command with its output and errors kept.
  Result Execute(const std::string& command) {
    Result r;
    const int raw = std::system((command + " > " + (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string()).c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir_ / "out.txt");
    r.err = ReadFile(dir_ / "err.txt");
    return r;
  }
  // Starts vxoboard on a pseudo-terminal of its own (with --hang when asked); returns the
  // terminal's path.
  std::string StartBoard(bool hang = false) {
    const std::string link = (dir_ / (hang ? "hang.link" : "board.link")).string();
    pid_t& pid = hang ? hangBoard_ : board_;
    pid = host::ForkTiedChild();
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
      const std::string program = Bin() + "/vxoboard";
      execl(program.c_str(), program.c_str(), "--link", link.c_str(), hang ? "--hang" : static_cast<char*>(nullptr),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
      const std::string path = ReadFile(link);
      if (!path.empty()) return path;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  // engine-script in the background, its standard input and output on pipes: lines go in
  // while it runs, and what it has printed so far can be waited for.
  struct Background {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string printed;

    void Send(const std::string& lines) const {
      ASSERT_EQ(write(in, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }
    // True once the output holds the text; false after ms milliseconds or at its end.
    bool WaitFor(const std::string& text, int ms) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (printed.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{out, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(out, chunk, sizeof chunk);
        if (n <= 0) return false;
        printed.append(chunk, static_cast<size_t>(n));
      }
      return true;
    }
    // Ends the input, reads the rest and returns the exit status (-1 when it did not exit).
    int Finish() {
      if (in >= 0) close(in);
      in = -1;
      WaitFor(std::string(1, '\0'), 60000);  // to the end of the output
      close(out);
      int raw = 0;
      waitpid(pid, &raw, 0);
      return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
  };
  Background Start(const std::string& arguments) {
    int input[2], output[2];
    Background b;
    if (pipe(input) != 0 || pipe(output) != 0) return b;
    const std::string command = "exec " + Bin() + "/engine-script " + arguments + " 2> " + (dir_ / "err.txt").string();
    b.pid = fork();
    if (b.pid == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    b.in = input[1];
    b.out = output[0];
    return b;
  }

  // A work folder of its own with the board's configuration, for --workdir.
  std::string WorkFolder(const std::string& name) {
    fs::create_directories(dir_ / name);
    fs::copy_file(Bin() + "/VXODEBUG.CFG", dir_ / name / "VXODEBUG.CFG", fs::copy_options::overwrite_existing);
    return (dir_ / name).string();
  }
  // What the instruction at main reads as in a new session on the board.
  std::string MainInstruction(const std::string& port) {
    const Result r = Run("--port " + port, "UX FE00000C,FE00000D\n");
    const size_t at = r.out.find("\nFE00000C ");
    return at == std::string::npos ? "<no row> " + r.out : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
  }

  fs::path dir_;
  pid_t board_ = -1;
  pid_t hangBoard_ = -1;
};

// The program runs in its loop with a breakpoint planted at main, which it never reaches.
std::string RunningProgram() {
  return "L " + (fs::path(VXO_FIXTURE_DIR) / "boardprog.elf").string() + "\nBP main\nG =FE000014\n";
}
constexpr const char* kMainOriginal = "FE00000C A54A0001    ADDI\t1,r10,r10";

TEST_F(Script, WaitsForTheLastCommandOrGivesUpWithTheTranscript) {
  std::ofstream(dir_ / "slow.key", std::ios::binary) << "*TM_MAX 4294967296\r\nVER\r\n";
  const std::string keys = "--keys " + (dir_ / "slow.key").string();
  struct Case {
    std::string arguments, input;
    int status;
    const char* transcriptEnd;  // the transcript ends with this
    const char* reason;         // standard error holds this ("" for nothing)
  };
  const Case cases[] = {
      // Half a second of WAIT after the input ended: the prompt after it is waited for.
      {"", "WAIT 5\n", 0, "\n>WAIT 5\n>\n", ""},
      {"--timeout 1", "N 10\nWAIT 600\n", 2, "\n>WAIT 600\n", "gave up after 1 s (--timeout) waiting for the prompt"},
      // A key file that waits an hour before its first line: Esc ends it, or the time-out.
      {keys + " --timeout 1", "", 2, "\n>\n", "while the key file still played back"},
      {keys + " --timeout 60", "#!key Esc\nN 10\n", 0, "\n>N 10\n>\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + " | " + c.input);
    const Result r = Run(c.arguments, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    ASSERT_GE(r.out.size(), std::strlen(c.transcriptEnd)) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(c.transcriptEnd)), c.transcriptEnd) << r.out;
    EXPECT_NE(r.out.find("ORVALE-V831"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(">VER"), std::string::npos) << r.out;
    if (*c.reason) {
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
  }
}

// An engine blocked in a system call never comes back to the waits that look at the clock:
// the time-out still ends the script, with the transcript up to the block.
TEST_F(Script, TheTimeOutFiresOnAnEngineBlockedInACall) {
  const auto start = std::chrono::steady_clock::now();
  const Result r = Run("--timeout 2", "N 10\nVER\nN 20\n", "ENGINE_SCRIPT_STALL_AFTER='>VER' timeout -s KILL 60 ");
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_LT(seconds.count(), 20);
  const std::string end = "\n>N 10\n>VER\n";
  ASSERT_GE(r.out.size(), end.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end) << r.out;
  EXPECT_NE(r.err.find("gave up after 2 s (--timeout)"), std::string::npos) << r.err;

  // The same after the session waited for its next line longer than the time-out.
  const Result late = RunFed("--timeout 2", "printf 'N 10\\n'; sleep 3; printf 'VER\\nN 20\\n'",
                             "ENGINE_SCRIPT_STALL_AFTER='>VER' timeout -s KILL 30 ");
  EXPECT_EQ(late.status, 2) << late.err;
  EXPECT_NE(late.err.find("gave up after 2 s (--timeout)"), std::string::npos) << late.err;
}

TEST_F(Script, TwoSessionsMeetOneBoardAndJapaneseNamesLoad) {
  const std::string port = StartBoard();
  ASSERT_FALSE(port.empty());
  const fs::path program = dir_ / "プログラム.elf";
  fs::copy_file(fs::path(VXO_FIXTURE_DIR) / "boardprog.elf", program);

  Result first = Run("--port " + port, "L " + program.string() + "\nX main\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Load " + program.string()), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("\n>X main\nFE00000C main\n"), std::string::npos) << first.out;

  // The second session finds the program the first one loaded; the board runs on.
  Result second = Run("--port " + port, "UX FE000000,FE000002\n");
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(second.out.find("\nFE000000 BC20FE00    MOVHI\tFE00,r0,r1\n"), std::string::npos) << second.out;
  EXPECT_EQ(waitpid(board_, nullptr, WNOHANG), 0);

  // A name that is no CP932 text is named, and no other file is opened.
  Result bad = Run("--port " + port, "L \x82.elf\n");
  EXPECT_NE(bad.out.find("ファイル名を変換できません"), std::string::npos) << bad.out;
}

// Every way a session ends while the target runs stops the target first: the instruction the
// breakpoint replaced is back for the next session, also when the board ignores the break.
TEST_F(Script, EndingASessionWhileTheTargetRunsPutsTheReplacedInstructionBack) {
  const std::string port = StartBoard();
  const std::string hangPort = StartBoard(true);
  ASSERT_FALSE(port.empty());
  ASSERT_FALSE(hangPort.empty());
  struct Case {
    const char* name;
    bool hang;
    const char* ending;  // the script's last lines
  };
  for (const Case& c : {Case{"EXIT", false, "#!sleep 200\nEXIT\n"}, Case{"Q", false, "Q\n"},
                        Case{"end of input", false, ""}, Case{"EXIT, break ignored", true, "EXIT\n"}}) {
    SCOPED_TRACE(c.name);
    const std::string& board = c.hang ? hangPort : port;
    const Result r = Run("--port " + board, RunningProgram() + c.ending);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n>G =FE000014\n"), std::string::npos) << r.out;
    EXPECT_EQ(MainInstruction(board), kMainOriginal);
  }

  // A quit signal ends it the same way; the transcript printed so far came out while the
  // script ran, the rest at its end, and the status tells the signal.
  Background script = Start("--port " + port);
  script.Send(RunningProgram());
  ASSERT_TRUE(script.WaitFor("\n>G =FE000014\n", 30000)) << script.printed;
  kill(script.pid, SIGTERM);
  EXPECT_EQ(script.Finish(), 128 + SIGTERM) << ReadFile(dir_ / "err.txt");
  EXPECT_EQ(script.printed.substr(script.printed.size() - 2), ">\n") << script.printed;
  EXPECT_EQ(MainInstruction(port), kMainOriginal);
}

// A board gone while the target runs: nothing can be put back, and the box says where a break
// instruction stays.
TEST_F(Script, ABoardGoneWhileTheTargetRunsIsNamedWithTheAddressLeftPatched) {
  const std::string port = StartBoard();
  ASSERT_FALSE(port.empty());
  const HeldTerminal held(port);
  ASSERT_TRUE(held.Held());
  Background script = Start("--port " + port);
  script.Send(RunningProgram());
  ASSERT_TRUE(script.WaitFor("\n>G =FE000014\n", 30000)) << script.printed;
  kill(board_, SIGTERM);
  waitpid(board_, nullptr, 0);
  board_ = -1;
  script.Send("EXIT\n");
  EXPECT_EQ(script.Finish(), 0);
  const std::string err = ReadFile(dir_ / "err.txt");
  EXPECT_NE(err.find("box [ORVALE ERROR] ブレーク命令が残っています:\nFE00000C"), std::string::npos) << err;
}

// EXIT keeps the session's history for the next session (Shift-Up recalls it), and the link
// log names the program and its version as the debugger's does.
TEST_F(Script, ASessionEndedWithExitLeavesItsHistoryAndTheLogNamesTheVersion) {
  const std::string port = StartBoard();
  ASSERT_FALSE(port.empty());
  const std::string work = WorkFolder("work");
  const Result first = Run("--port " + port + " --workdir " + work, "VER\nEXIT\n");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ReadFile(fs::path(work) / "VxoMon.log").substr(0, 27), "# ORVALE-V831-PC  Ver 1.00\n");

  const Result second = Run("--workdir " + work, "#!key Shift-Up\n#!key Shift-Up\n#!key Enter\n");
  EXPECT_NE(second.out.find("\n>VER\nORVALE-V831 Source Level Debugger"), std::string::npos) << second.out;
}

// Esc stops a running target: the stop is reported with its cause before the next line runs,
// also when the board ignores the break (the link's sync stops it), and the Esc does not cut
// the next listing short.
TEST_F(Script, AfterEscTheStopIsReportedWithItsCauseAndTheNextListingIsWhole) {
  const std::string port = StartBoard();
  const std::string hangPort = StartBoard(true);
  ASSERT_FALSE(port.empty());
  ASSERT_FALSE(hangPort.empty());
  for (const std::string& board : {port, hangPort}) {
    SCOPED_TRACE(board == port ? "break answered" : "break ignored");
    const Result r = Run("--port " + board, RunningProgram() + "#!sleep 100\n#!key Esc\nUX FE00000C,FE00000D\nBP main,0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const size_t stop = r.out.find("\n強制ブレーク\n>UX FE00000C,FE00000D\n");
    ASSERT_NE(stop, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(kMainOriginal) + "\n>BP main,0", stop), std::string::npos) << r.out;
  }
}

}  // namespace
