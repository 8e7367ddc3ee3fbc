// Where a user of the debugger waits, measured on whole processes as a user runs them:
// engine-script sessions (with and without the simulated board) and the debugger's window.
// Each figure is the median of several runs; every run's transcript is checked first, and a
// run that failed ends the benchmark with its output and no figure.
//
//   session_bench [--runs N] [--only NAME]
//
// NAME: connect, command, assign, output, window.
#include <limits.h>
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

// Connect to the board at start-up, then EXIT.
void Connect(const Bench& b) {
  const double t = b.Median("connect, then EXIT", b.Script("--board"), "EXIT\n", [](const std::string&) { return true; });
  std::printf("| connect, then EXIT, s (goal <= 1.0) | %.3f | 1.000 (goal) | %.2fx |\n", t, t / 1.0);
}

// One command's round trip: 10,000 commands less the session that runs one.
void Command(const Bench& b) {
  const std::string line = "PF '&d',1+2";
  auto printed = [](int n) { return [n](const std::string& out) { return Count(out, "\n3\n") + Count(out, "\n3\r\n") >= static_cast<size_t>(n); }; };
  const double many = b.Median("10,000 commands", b.Script(""), Repeat(line, 10000), printed(10000));
  const double one = b.Median("one command", b.Script(""), Repeat(line, 1), printed(1));
  const double us = (many - one) / 9999 * 1e6;
  std::printf("| one command through engine-script, us (goal <= 10) | %.1f | 10.0 (goal) | %.2fx |\n", us, us / 10.0);
}

// Reassigning one name: 10,000 times against four times 2,500 (linear growth gives 1.0).
void Assign(const Bench& b) {
  auto session = [&](int n) {
    return b.Median(". I=I+1 x" + std::to_string(n), b.Script(""), ". I=0\n" + Repeat(". I=I+1", n) + "PF '&d',I\n",
                    [n](const std::string& out) { return out.find("\n" + std::to_string(n) + "\n") != std::string::npos; });
  };
  const double base = session(0), quarter = session(2500), full = session(10000);
  const double ours = full - base, reference = 4 * (quarter - base);
  std::printf("| . I=I+1 x10,000, s (goal: linear, 1.0x of 4 x 2,500) | %.3f | %.3f (4 x 2,500) | %.2fx |\n", ours, reference,
              ours / reference);
}

// A listing of 100,000 instructions into an output file, against the same on the console.
void Output(const Bench& b) {
  const std::string list = "UX 0,30D3E\n";   // 100,000 two-byte instructions
  const fs::path file = b.dir / "LIST.TXT";
  auto listed = [](const std::string& out) { return Count(out, "\n") >= 100000; };
  const double console = b.Median("UX to the console", b.Script("--board"), list, listed);
  const double base = b.Median("an empty session", b.Script("--board"), "UX 0,0\n", [](const std::string&) { return true; });
  const double toFile = b.Median("UX into a file", b.Script("--board"), "> LIST.TXT\n" + list + ">\n", [&](const std::string& out) {
    std::error_code ec;
    return listed(out) && fs::file_size(file, ec) > 100000 * 20;
  });
  const double ours = toFile - base, reference = console - base;
  std::printf("| UX of 100,000 instructions into a > file, s (goal <= 1.0x) | %.3f | %.3f (console) | %.2fx |\n", ours, reference,
              ours / reference);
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
  const fs::path link = work / "board.link";
  const pid_t board = fork();
  if (board == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    const std::string program = (b.bin / "vxoboard").string();
    execl(program.c_str(), program.c_str(), "--link", link.c_str(), static_cast<char*>(nullptr));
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
  auto window = [&](const std::string& command) {
    std::ofstream(work / "demo.txt") << command << "\n";
    const std::string run = "cd " + work.string() + " && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + work.string() + " VXO_COM1=" + port + " VXODEBUG_DEMO=" +
                            (work / "demo.txt").string() + " " + (b.bin / "vxodebug").string();
    std::vector<double> t;
    for (int i = 0; i < b.runs; ++i) {
      Result r = Timed(run, "", b.dir);
      // The box that asks before the frame closes is expected; an error box is not.
      if (r.status != 0 || r.output.find("ERROR") != std::string::npos) {
        stop();
        Fail("the window with " + command, r);
      }
      t.push_back(r.seconds);
    }
    return Median(t);
  };
  const std::string lines = "UX 0,9C3E";   // 20,000 instructions, a line each
  const double windowLines = window(lines) - window("UX 0,0");
  stop();
  auto listed = [](const std::string& out) { return Count(out, "\n") >= 20000; };
  const double scriptLines = b.Median("engine-script with " + lines, b.Script("--board"), lines + "\n", listed) -
                             b.Median("engine-script with UX 0,0", b.Script("--board"), "UX 0,0\n", [](const std::string&) { return true; });
  std::printf("| 20,000 console lines in the window, s (goal <= 1.5x) | %.3f | %.3f (engine-script) | %.2fx |\n", windowLines,
              scriptLines, windowLines / scriptLines);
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
