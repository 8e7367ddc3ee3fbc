// Where a user of the debugger waits, measured on whole processes as a user runs them:
// engine-script sessions (with and without the simulated board) and the debugger's window.
// Each figure is the median of several runs; every run's transcript is checked first, and a
// run that failed ends the benchmark with its output and no figure.
//
//   session_bench [--runs N] [--only NAME]
//
// NAME: connect, command, assign, output, window.
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_row.h"
#include "host/child_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path BinDir() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return fs::current_path();
  return fs::path(std::string(self, static_cast<size_t>(n))).parent_path();
}

struct Result {
  int status = -1;
  double seconds = 0;
  std::string output;
};

// Runs a shell command with the given standard input; standard output and error are kept.
Result Timed(const std::string& command, const std::string& input, const fs::path& dir) {
  const fs::path in = dir / "input.txt", out = dir / "output.txt";
  std::ofstream(in, std::ios::binary) << input;
  Result r;
  const auto t0 = Clock::now();
  const int status = std::system((command + " < " + in.string() + " > " + out.string() + " 2>&1").c_str());
  r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream text(out, std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(text), {});
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string Repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line + "\n";
  return s;
}

fs::path scratch;   // the benchmark's folder, removed however it ends

[[noreturn]] void Fail(const std::string& what, const Result& r) {
  std::error_code ec;
  fs::remove_all(scratch, ec);
  std::fprintf(stderr, "session_bench: %s failed (exit %d)\n%s\n", what.c_str(), r.status,
               r.output.size() > 4000 ? r.output.substr(r.output.size() - 4000).c_str() : r.output.c_str());
  std::exit(1);
}

struct Bench {
  fs::path bin;
  fs::path dir;
  int runs = 5;

  std::string Script(const std::string& options) const {
    return (bin / "engine-script").string() + " --timeout 300 --workdir " + dir.string() + " " + options;
  }

  // The median of runs of the whole session; check says whether a run did what it should.
  double Median(const std::string& what, const std::string& command, const std::string& input,
                const std::function<bool(const std::string&)>& check) const {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
      Result r = Timed(command, input, dir);
      if (r.status != 0 || !check(r.output)) Fail(what, r);
      t.push_back(r.seconds);
    }
    return ::Median(t);
  }
};

// Connect to the board at start-up, then EXIT. The start-up names the board's monitor, which
// it has from the board itself.
void Connect(const Bench& b) {
  const double t = b.Median("connect, then EXIT", b.Script("--board"), "EXIT\n",
                            [](const std::string& out) { return out.find("\nROM: vxoboard monitor") != std::string::npos; });
  bench::PrintRow("connect, then EXIT, s", bench::Figure("%.3f", t), "1.000 (goal)", t / 1.0, "<= 1.00x", t <= 1.0);
}

// One command's round trip: 10,000 commands less the session that runs one.
void Command(const Bench& b) {
  const std::string line = "PF '&d',1+2";
  auto printed = [](int n) { return [n](const std::string& out) { return Count(out, "\n3\n") + Count(out, "\n3\r\n") >= static_cast<size_t>(n); }; };
  const double many = b.Median("10,000 commands", b.Script(""), Repeat(line, 10000), printed(10000));
  const double one = b.Median("one command", b.Script(""), Repeat(line, 1), printed(1));
  const double us = (many - one) / 9999 * 1e6;
  bench::PrintRow("one command through engine-script, us", bench::Figure("%.1f", us), "10.0 (goal)", us / 10.0, "<= 1.00x", us <= 10.0);
}

// Keeps a round's processes on one processor, the next processor each round, and gives the
// process back its own set at the end. On a virtual machine whose processors run at different
// speeds, sessions that land on different ones make a ratio of the processors, not of the work.
class RoundProcessor {
 public:
  RoundProcessor() {
    CPU_ZERO(&own_);
    if (sched_getaffinity(0, sizeof own_, &own_) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &own_)) allowed_.push_back(cpu);
  }
  ~RoundProcessor() {
    if (!allowed_.empty()) sched_setaffinity(0, sizeof own_, &own_);
  }
  RoundProcessor(const RoundProcessor&) = delete;
  RoundProcessor& operator=(const RoundProcessor&) = delete;

  // This process and the sessions it starts from now on run on the round's processor.
  void Enter(int round) {
    if (allowed_.empty()) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(allowed_[static_cast<size_t>(round) % allowed_.size()], &one);
    sched_setaffinity(0, sizeof one, &one);
  }

 private:
  cpu_set_t own_;
  std::vector<int> allowed_;
};

// Reassigning one name 100,000 times: the second 50,000 against the first 50,000 (linear
// growth gives 1.0). Each round runs the three sessions once, on one processor; the figure is
// the median of the rounds' ratios, which the machine's speed from moment to moment moves
// less than the times.
void Assign(const Bench& b) {
  RoundProcessor processor;
  Bench once = b;
  once.runs = 1;
  auto session = [&](int n) {
    return once.Median(". I=I+1 x" + std::to_string(n), b.Script(""), ". I=0\n" + Repeat(". I=I+1", n) + "PF '&d',I\n",
                       [n](const std::string& out) { return out.find("\n" + std::to_string(n) + "\n") != std::string::npos; });
  };
  std::vector<double> ratios, seconds, firsts;
  for (int round = 0; round < std::max(b.runs, 9); ++round) {
    processor.Enter(round);
    const double base = session(0), half = session(50000), full = session(100000);
    seconds.push_back(full - half);
    firsts.push_back(half - base);
    ratios.push_back((full - half) / (half - base));
  }
  const double ratio = ::Median(ratios);
  // Linear growth, with a tenth for noise.
  bench::PrintRow(". I=I+1, the second 50,000 of 100,000, s (median ratio of rounds)", bench::Figure("%.3f", ::Median(seconds)),
                  bench::Figure("%.3f (the first 50,000)", ::Median(firsts)), ratio, "<= 1.10x (linear)", ratio <= 1.1);
}

// A listing of count instructions from address 0 names the last one's address in its last line.
std::function<bool(const std::string&)> Listed(uint32_t count) {
  char last[16];
  std::snprintf(last, sizeof last, "\n%08X ", (count - 1) * 2);
  return [count, last = std::string(last)](const std::string& out) {
    return Count(out, "\n") >= count && out.find(last) != std::string::npos;
  };
}

// A listing of 100,000 instructions into an output file, against the same on the console, both
// less an empty session's time (UX 0,0: one line). Each round runs the three once; the figure
// is the median of the rounds' ratios, which the machine's load moves less than the times.
// The file gets a copy of what the console shows, so the file's run does the console's work
// and the copy (the file's writes, its sync and its rename over the old file), which costs
// under 1 % of the listing; the rounds' ratios spread by some 3 % on a busy machine, which
// moves the median of 15 rounds by about 1 %. The goal: the copy costs at most
// 3 % of the listing (a file written a line at a time costs 17 %).
void Output(const Bench& b) {
  const std::string list = "UX 0,30D3E\n";   // 100,000 two-byte instructions
  const fs::path file = b.dir / "LIST.TXT";
  const auto listed = Listed(100000), one = Listed(1);
  std::vector<double> ratios, files, consoles;
  Bench once = b;
  once.runs = 1;
  for (int round = 0; round < b.runs; ++round) {
    auto toConsole = [&] { return once.Median("UX to the console", b.Script("--board"), list, listed); };
    auto intoFile = [&] {
      return once.Median("UX into a file", b.Script("--board"), "> LIST.TXT\n" + list + ">\n", [&](const std::string&) {
        std::ifstream in(file, std::ios::binary);
        return listed("\n" + std::string(std::istreambuf_iterator<char>(in), {}));
      });
    };
    // Every other round lists into the file first, so that neither case always follows the
    // other (the file's write-back, a warm cache).
    const bool fileFirst = round % 2 == 1;
    const double early = fileFirst ? intoFile() : toConsole();
    const double base = once.Median("an empty session", b.Script("--board"), "UX 0,0\n", one);
    const double late = fileFirst ? toConsole() : intoFile();
    const double console = fileFirst ? late : early, toFile = fileFirst ? early : late;
    files.push_back(toFile - base);
    consoles.push_back(console - base);
    ratios.push_back(files.back() / consoles.back());
    std::printf("round %d: into the file %.3f s, on the console %.3f s, an empty session %.3f s (%.3fx)\n", round + 1, toFile, console,
                base, ratios.back());
  }
  const double ratio = ::Median(ratios);
  bench::PrintRow("UX of 100,000 instructions into a > file, s (median ratio of " + std::to_string(b.runs) + " rounds)",
                  bench::Figure("%.3f", ::Median(files)), bench::Figure("%.3f (console)", ::Median(consoles)), ratio,
                  "<= 1.03x (the console's work and a copy)", ratio <= 1.03);
}

// 20,000 console lines in the debugger's window against engine-script, less each one's start.
void Window(const Bench& b) {
  const fs::path work = b.dir / "window";
  fs::create_directories(work);
  fs::permissions(work, fs::perms::owner_all);
  std::error_code ec;
  fs::copy_file(fs::path(VXO_SOURCE_DIR) / "frontend/demo/VXODEBUG.OPJ", work / "VXODEBUG.OPJ", fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::copy_file(b.bin / "VXODEBUG.CFG", work / "VXODEBUG.CFG", fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fs::remove_all(scratch, ec);
    std::fprintf(stderr, "session_bench: cannot set up the window's folder: %s\n", ec.message().c_str());
    std::exit(1);
  }
  const fs::path link = work / "board.link", boardLog = work / "board.log";
  const pid_t board = host::ForkTiedChild();
  if (board == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    const std::string program = (b.bin / "vxoboard").string();
    execl(program.c_str(), program.c_str(), "--link", link.c_str(), "--log", boardLog.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string port;
  for (int i = 0; i < 500 && port.empty(); ++i) {
    std::ifstream in(link);
    std::getline(in, port);
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto stop = [&] {
    kill(board, SIGTERM);
    waitpid(board, nullptr, 0);
  };
  if (port.empty()) {
    stop();
    fs::remove_all(scratch, ec);
    std::fprintf(stderr, "session_bench: vxoboard did not start\n");
    std::exit(1);
  }
  // The window listed up to the last instruction when the board's log shows, since offset, a
  // memory read ('P' FROM TO) that holds its address.
  auto readFromBoard = [&](std::streamoff offset, uint32_t address) {
    std::ifstream in(boardLog);
    in.seekg(offset);
    std::string line;
    while (std::getline(in, line)) {
      unsigned from = 0, to = 0;
      const size_t at = line.find("'P' ");
      if (at != std::string::npos && std::sscanf(line.c_str() + at, "'P' %x %x", &from, &to) == 2 && from <= address && address < to)
        return true;
    }
    return false;
  };
  auto window = [&](const std::string& command, uint32_t lastAddress) {
    std::ofstream(work / "demo.txt") << command << "\n";
    const std::string run = "cd " + work.string() + " && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + work.string() + " VXO_COM1=" + port + " VXODEBUG_DEMO=" +
                            (work / "demo.txt").string() + " " + (b.bin / "vxodebug").string();
    std::vector<double> t;
    for (int i = 0; i < b.runs; ++i) {
      std::error_code size;
      const auto logged = static_cast<std::streamoff>(fs::file_size(boardLog, size));
      Result r = Timed(run, "", b.dir);
      // The box that asks before the frame closes is expected; an error box is not.
      if (r.status != 0 || r.output.find("ERROR") != std::string::npos || size || !readFromBoard(logged, lastAddress)) {
        stop();
        Fail("the window with " + command, r);
      }
      t.push_back(r.seconds);
    }
    return Median(t);
  };
  const std::string lines = "UX 0,9C3E";   // 20,000 instructions, a line each
  const double windowLines = window(lines, 0x9C3E) - window("UX 0,0", 0);
  stop();
  const double scriptLines = b.Median("engine-script with " + lines, b.Script("--board"), lines + "\n", Listed(20000)) -
                             b.Median("engine-script with UX 0,0", b.Script("--board"), "UX 0,0\n", Listed(1));
  const double ratio = windowLines / scriptLines;
  bench::PrintRow("20,000 console lines in the window, s", bench::Figure("%.3f", windowLines), bench::Figure("%.3f (engine-script)", scriptLines),
                  ratio, "<= 1.50x", ratio <= 1.5);
}

}  // namespace

int main(int argc, char** argv) {
  Bench b;
  b.bin = BinDir();
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      b.runs = std::atoi(argv[++i]);
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: session_bench [--runs N] [--only connect|command|assign|output|window]\n");
      return 2;
    }
  }
  if (b.runs <= 0) return 2;
  b.dir = fs::temp_directory_path() / ("vxo-session-bench-" + std::to_string(getpid()));
  fs::create_directories(b.dir);
  scratch = b.dir;
  // The board's configuration, which a session with the board reads from its folder.
  std::error_code ec;
  fs::copy_file(b.bin / "VXODEBUG.CFG", b.dir / "VXODEBUG.CFG", ec);
  if (ec) {
    fs::remove_all(scratch, ec);
    std::fprintf(stderr, "session_bench: no VXODEBUG.CFG beside the programs\n");
    return 1;
  }
  const std::pair<const char*, void (*)(const Bench&)> benches[] = {
      {"connect", Connect}, {"command", Command}, {"assign", Assign}, {"output", Output}, {"window", Window},
  };
  bool ran = false;
  for (const auto& [name, run] : benches) {
    if (!only.empty() && only != name) continue;
    run(b);
    std::fflush(stdout);
    ran = true;
  }
  fs::remove_all(b.dir);
  if (!ran) {
    std::fprintf(stderr, "session_bench: no benchmark named %s\n", only.c_str());
    return 2;
  }
  return 0;
}
