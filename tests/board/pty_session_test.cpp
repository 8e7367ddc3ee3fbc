// vxoboard driven over a real pseudo-terminal by a small client, as the debugger reaches it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/board/monitor_client.h"
#include "tests/board/v830_asm.h"

namespace {

using namespace std::chrono_literals;

// Borrows its descriptor: Vxoboard opens it before building the transport and closes it after
// destroying it.
class PtyTransport : public montest::Transport {
 public:
  explicit PtyTransport(int fd) : fd_(fd) {}
  // A pty may accept part of a buffer, so the loop resumes at the first unsent byte. EAGAIN and
  // EINTR are retried; another error ends the call without a report, which the client then notices
  // as a missing reply.
  void Write(const std::vector<uint8_t>& bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
  }
  // timeout_ms covers the whole request, not each chunk. On false, bytes that did arrive have
  // already been taken from the line and sit at the start of out.
  bool Read(uint8_t* out, size_t n, int timeout_ms) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t got = 0;
    while (got < n) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an interrupted poll goes back to the deadline check, which decides whether to
      // give up.
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      const ssize_t r = read(fd_, out + got, n - got);
      if (r > 0) got += static_cast<size_t>(r);
    }
    return true;
  }

 private:
  int fd_;
};

// Starts vxoboard with the given options and opens its line like a serial port.
class Vxoboard {
 public:
  explicit Vxoboard(std::vector<std::string> args) {
    char tmpl[] = "/tmp/vxoboard-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    link_file_ = dir_ + "/link";
    log_file_ = dir_ + "/log";
    const char* bin = std::getenv("VXO_BIN");
    const std::string program = std::string(bin ? bin : "build/bin") + "/vxoboard";
    // The program path has to come first, as argv[0]; the test's own options follow the two file
    // options.
    args.insert(args.begin(), {program, "--link", link_file_, "--log", log_file_});
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> argv;
      // execv wants mutable, null-terminated pointers. These point into the strings of args, which
      // must stay unchanged from here on.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      // Reached when execv fails. _exit skips the exit handlers and stream buffers inherited from
      // the test process, which would otherwise run or print twice.
      _exit(127);
    }
    // The board announces its terminal's path as the first line of the link file. Waiting lasts up
    // to 500 x 10 ms = 5 s; after that path_ stays empty and Open returns false.
    for (int i = 0; i < 500 && path_.empty(); ++i) {
      std::ifstream in(link_file_);
      std::getline(in, path_);
      if (path_.empty()) std::this_thread::sleep_for(10ms);
    }
  }
  // The order matters: the line is closed, the process is stopped and reaped, and then its files
  // go, because rmdir removes only an empty directory.
  ~Vxoboard() {
    Close();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
    std::remove(link_file_.c_str());
    std::remove(log_file_.c_str());
    rmdir(dir_.c_str());
  }

  bool Open() {
    if (path_.empty()) return false;
    fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) return false;
    termios t;
    tcgetattr(fd_, &t);
    // Raw mode turns off echo, line buffering and character translation, so binary bytes such as
    // 0x0A or 0x03 pass unchanged.
    cfmakeraw(&t);
    tcsetattr(fd_, TCSANOW, &t);
    transport_ = std::make_unique<PtyTransport>(fd_);
    client_ = std::make_unique<montest::Client>(*transport_, 3000);
    return true;
  }
  // Tears down in reverse order of use, since the client refers to the transport and the transport
  // to the descriptor. A second call does nothing, so tests may close early and Open again.
  void Close() {
    client_.reset();
    transport_.reset();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Valid only between a successful Open and the next Close; otherwise the pointer is null.
  montest::Client& client() { return *client_; }
  PtyTransport& transport() { return *transport_; }
  // Rereads the file on each call, so a test can poll it while the board is still running.
  std::string Log() const {
    std::ifstream in(log_file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  std::string dir_, link_file_, log_file_, path_;
  int fd_ = -1;
  std::unique_ptr<PtyTransport> transport_;
  std::unique_ptr<montest::Client> client_;
};

constexpr uint32_t kCode = 0xFE000000;

TEST(VxoboardPty, MonitorSession) {
  Vxoboard board({});
  ASSERT_TRUE(board.Open());
  montest::Client& c = board.client();

  ASSERT_TRUE(c.Sync());
  c.Raw({'|'});
  EXPECT_EQ(c.Value(4), 0x08310000u);
  // The content of this second word is not checked, but it must be read so that the next reply
  // starts at the right byte.
  ASSERT_TRUE(c.Value(4));

  std::vector<uint8_t> data(600);
  // Mixing in i >> 8 makes each 256-byte stretch differ: index 0 gives 0x5A, index 256 gives 0x5B.
  // A block sent twice or out of place would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ (i >> 8) ^ 0x5A);
  ASSERT_TRUE(c.BlockWrite(0x1000, data));
  EXPECT_EQ(c.BlockRead(0x1000, 0x1000 + 600), data);

  ASSERT_TRUE(c.WriteMem(1, 0x1001, 0xEE));
  // The end address is exclusive, so this returns three bytes: the changed one and both
  // neighbours, which must be intact.
  EXPECT_EQ(c.BlockRead(0x1000, 0x1003),
            (std::vector<uint8_t>{data[0], 0xEE, data[2]}));

  for (uint8_t command : {'R', 'S', 'T'}) {
    const auto acks = c.Fill(command, 0x2000, 0x2010, 0x11223344);
    ASSERT_TRUE(acks) << command;
    EXPECT_EQ(acks->back(), 0) << command;
  }
  EXPECT_EQ(c.ReadMem(4, 0x200C), 0x11223344u);

  // A loop with a user break patch at its second instruction.
  v830asm::Program loop(kCode);
  loop.addi5(1, 10).addi5(1, 11).b(v830asm::kT, -4);
  ASSERT_TRUE(c.BlockWrite(kCode, loop.bytes()));
  ASSERT_TRUE(c.WriteMem(2, kCode + 2, 0x6C24));
  std::vector<uint32_t> regs(33, 0);
  regs[3] = 0xFE0F7FF0;
  // Entry 32 is the program counter, after the 32 general registers.
  regs[32] = kCode;
  ASSERT_TRUE(c.WriteRegisters(0x60, regs));
  ASSERT_TRUE(c.WriteRegisters('a', {0, 0, 0, 0, 0, 0xE0, 0}));
  ASSERT_TRUE(c.Go());
  EXPECT_EQ(c.Stop(3000), 0xFF);
  const auto after = c.Registers('q', 33);
  ASSERT_TRUE(after);
  // The stop is reported at the patched instruction itself, with the first addition done once,
  // hence 1 in register 10.
  EXPECT_EQ((*after)[32], kCode + 2);
  EXPECT_EQ((*after)[10], 1u);

  // Without the patch the loop runs until the break byte.
  ASSERT_TRUE(c.WriteMem(2, kCode + 2, loop.bytes()[2] | loop.bytes()[3] << 8));
  // Sending the registers again resets the counter to 0 and the program counter to the loop's
  // start.
  ASSERT_TRUE(c.WriteRegisters(0x60, regs));
  ASSERT_TRUE(c.Go());
  // Silence here means the target is still running; the count checked below shows it was really
  // looping.
  EXPECT_FALSE(c.Byte(200));
  c.Raw({0xFE});
  EXPECT_EQ(c.Stop(3000), 0xFE);
  const auto stopped = c.Registers('q', 33);
  ASSERT_TRUE(stopped);
  EXPECT_GT((*stopped)[10], 1000u);

  // The log has every command.
  const std::string log = board.Log();
  for (const char* expected : {"sync AA => AA", "'|' =>", "'Q' 00001000 00001258", "'P' 00001000",
                               "'L' 00001001 EE", "'R' 00002000", "'S' 00002000", "'T' 00002000",
                               "'b'", "'g' pc=FE000000", "stop FF", "break FE", "stop FE",
                               "'U' => 00", "'w' => 00", "'q' =>"}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  }
}

TEST(VxoboardPty, ServesOneDebuggerAfterAnother) {
  Vxoboard board({});
  ASSERT_TRUE(board.Open());
  ASSERT_TRUE(board.client().Sync());
  // The first debugger leaves a running target and a half-sent command behind.
  v830asm::Program loop(kCode);
  // A branch with displacement 0 jumps to itself, so this target never stops on its own.
  loop.b(v830asm::kT, 0);
  ASSERT_TRUE(board.client().BlockWrite(kCode, loop.bytes()));
  std::vector<uint32_t> regs(33, 0);
  regs[32] = kCode;
  ASSERT_TRUE(board.client().WriteRegisters(0x60, regs));
  ASSERT_TRUE(board.client().Go());
  board.Close();
  // A debugger that opens the line again before the board has seen it closed is the same
  // session to the board: the next one comes once the board has logged the hang-up.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (board.Log().find("hang-up") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  // Tells a timed-out wait apart from a hang-up that was seen, before the line is opened again.
  ASSERT_NE(board.Log().find("hang-up"), std::string::npos);

  ASSERT_TRUE(board.Open());
  ASSERT_TRUE(board.client().Sync()) << board.Log();
  // 0x8A00 is the self-branch: 0x8000 | 5 << 9 | 0. Reading it back shows that memory outlived the
  // first session.
  EXPECT_EQ(board.client().ReadMem(2, kCode), 0x8A00u);
}

TEST(VxoboardPty, SilentBoardAnswersNothing) {
  Vxoboard board({"--silent"});
  ASSERT_TRUE(board.Open());
  board.client().Raw({0xAA});
  EXPECT_FALSE(board.client().Byte(500));
  // The log entry proves the byte reached the board, so the silence is its choice and not a dead
  // line.
  EXPECT_NE(board.Log().find("sync AA"), std::string::npos);
}

TEST(VxoboardPty, ImageAndBaudPacing) {
  char name[] = "/tmp/vxoboard-image-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::vector<uint8_t> image = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
  close(fd);
  {
    // The inner scope ends the board process before the image file is removed. The part after @ is
    // the load address in hex.
    Vxoboard board({"--image", std::string(name) + "@FE000100", "--baud", "9600"});
    ASSERT_TRUE(board.Open());
    ASSERT_TRUE(board.client().Sync());
    EXPECT_EQ(board.client().BlockRead(0xFE000100, 0xFE000108), image);
    // 480 bytes at 960 bytes a second cannot arrive in less than half a second.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(board.client().BlockRead(0, 480));
    // With ten bits on the line per byte, 480 bytes take 500 ms; the bound leaves 50 ms of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 450ms);
  }
  std::remove(name);
}

}  // namespace
