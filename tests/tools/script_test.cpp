// engine-script as a user runs it: the transcript of a script whose last command still runs,
// the time-out, a key file that paces slowly, and two sessions that meet one running board.
#include <gtest/gtest.h>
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
    if (board_ > 0) {
      kill(board_, SIGTERM);
      waitpid(board_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  struct Result {
    int status = -1;
    std::string out, err;
  };
  // Runs engine-script with the arguments and the lines as its standard input.
  Result Run(const std::string& arguments, const std::string& input) {
    std::ofstream(dir_ / "input.txt", std::ios::binary) << input;
    const std::string command = Bin() + "/engine-script " + arguments + " < " + (dir_ / "input.txt").string() + " > " +
                                (dir_ / "out.txt").string() + " 2> " + (dir_ / "err.txt").string();
    Result r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir_ / "out.txt");
    r.err = ReadFile(dir_ / "err.txt");
    return r;
  }
  // Starts vxoboard on a pseudo-terminal of its own; returns the terminal's path.
  std::string StartBoard() {
    const std::string link = (dir_ / "board.link").string();
    board_ = fork();
    if (board_ == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
      const std::string program = Bin() + "/vxoboard";
      execl(program.c_str(), program.c_str(), "--link", link.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500; ++i) {
      const std::string path = ReadFile(link);
      if (!path.empty()) return path;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  fs::path dir_;
  pid_t board_ = -1;
};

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

}  // namespace
