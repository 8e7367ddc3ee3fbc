// Loading a large program's symbols and debug information (LS: no download), timed against
// gdb reading the same file for "info line main", both in one run: in this process, and as a
// whole engine-script process against a whole gdb process. gdb reads lazily (its index of
// the units first, a unit's details when asked); "gdb -readnow", which reads everything as LS
// does, is timed beside it for the log.
//
//   loader_bench [functions...]  (default 30000) one program of each size, in one run; with
//                                more than one, the time per megabyte of the in-process LS of
//                                each larger program is compared with the first one's, the
//                                sizes loaded in turn over several rounds
//   loader_bench --file ELF      an existing program instead
//   loader_bench --in-process V830-ELF...  only the in-process rounds, over programs kept
//                                from an earlier run (LOADER_BENCH_KEEP=1 keeps them)
//
// Any LS that fails ends the benchmark with the failure and no figures.
//
// The program is generated here: C units of 1000 functions each, compiled for 32 bits with
// DWARF 2, linked into the board's address space and turned into a V830 file.
#include <fcntl.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_row.h"
#include "engine/engine_words.h"
#include "commands/install_hooks.h"
#include "engine/install_hooks.h"
#include "program/elf_reader.h"
#include "program/install_hooks.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/install_hooks.h"
#include "tests/fixtures/line_form.h"

using namespace target;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFunctionsPerUnit = 1000;
constexpr int kRuns = 5;
// Rounds of the in-process loads, every program once a round.
constexpr int kInProcessRounds = 21;

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteUnit(const fs::path& file, int unit, int count, bool withMain) {
  std::ofstream out(file);
  out << "struct item" << unit << " { int key; short part; unsigned char flags : 3, kind : 5; struct item" << unit
      << " *next; char name[12]; };\n";
  out << "static int total" << unit << ";\n";
  for (int i = 0; i < count; ++i) {
    out << "int f" << unit << "_" << i << "(int a, struct item" << unit << " *p, unsigned mode)\n{\n  int local = a + " << i
        << ";\n  char tag[4];\n  int count = 0;\n  struct item" << unit << " *walk = p;\n  tag[0] = (char)mode;\n  while (walk) { count++; walk = walk->next; }\n  if (p) {\n    short inner = p->part;\n    local += inner + tag[0] + count;\n  }\n  total"
        << unit << " += local;\n  return local;\n}\n";
  }
  if (withMain) out << "int main(void)\n{\n  return f0_0(1, 0, 2);\n}\nvoid _start(void) { main(); for (;;) {} }\n";
}

// A digest of every byte the store handed out: two loads that store the same records in the
// same places give the same digest, so a faster reader can be checked against the one before.
uint64_t StoreDigest() {
  // The modules' line-page pointers become block numbers and offsets while the bytes are read.
  std::vector<std::vector<program::LineEntry*>> saved;
  for (uint32_t m = 0; m < program::Modules.Count; ++m) {
    program::ModuleEntry* e = program::ModuleRecord(m);
    saved.emplace_back(e->linePages, e->linePages + program::kMaxLinePages);
    for (auto& page : e->linePages) {
      const auto* at = reinterpret_cast<const uint8_t*>(page);
      for (uint16_t b = 0; page && b < program::Store.BlockCount; ++b)
        if (at >= program::Store.Blocks[b] && at < program::Store.Blocks[b] + program::kBlockBytes)
          page = reinterpret_cast<program::LineEntry*>((static_cast<uintptr_t>(b) << 20) | (at - program::Store.Blocks[b]));
    }
  }
  uint64_t h = 14695981039346656037ull;
  auto mix = [&](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  FILE* dump = std::getenv("LOADER_BENCH_DUMP") ? std::fopen(std::getenv("LOADER_BENCH_DUMP"), "wb") : nullptr;
  for (uint16_t b = 0; b < program::Store.BlockCount; ++b) {
    const size_t n = b + 1 == program::Store.BlockCount ? program::Store.BlockUsed : program::kBlockBytes;
    mix(program::Store.Blocks[b], n);
    if (dump) std::fwrite(program::Store.Blocks[b], 1, n, dump);
  }
  if (dump) std::fclose(dump);
  for (uint32_t m = 0; m < program::Modules.Count; ++m)
    std::copy(saved[m].begin(), saved[m].end(), program::ModuleRecord(m)->linePages);
  const uint32_t counts[] = {program::Store.SymbolCount, program::Store.TypeCount, program::Scopes.Count,
                             program::Modules.Count, program::Store.BlockCount, program::Store.BlockUsed};
  mix(reinterpret_cast<const uint8_t*>(counts), sizeof counts);
  return h;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string SiblingProgram(const char* name) {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  return (fs::path(std::string(self, static_cast<size_t>(n))).parent_path() / name).string();
}

// Runs a shell command with its output in a file; returns the exit code and the output.
int Capture(const std::string& command, const fs::path& out, std::string& text) {
  const int code = Shell(command + " > " + out.string() + " 2>&1");
  std::ifstream in(out);
  text.assign(std::istreambuf_iterator<char>(in), {});
  return code;
}

// The program of that many functions, generated, compiled, linked and turned into a V830 file
// in dir; false when a step fails.
bool BuildProgram(const fs::path& dir, int functions, std::vector<uint8_t>& bytes) {
  const int units = (functions + kFunctionsPerUnit - 1) / kFunctionsPerUnit;
  std::string objects;
  for (int u = 0; u < units; ++u) {
    WriteUnit(dir / ("unit" + std::to_string(u) + ".c"), u, std::min(kFunctionsPerUnit, functions - u * kFunctionsPerUnit), u == 0);
    objects += " unit" + std::to_string(u) + ".o";
  }
  std::printf("generating %d functions in %d units...\n", functions, units);
  const std::string cflags =
      "-m32 -gdwarf-2 -gstrict-dwarf -fno-merge-debug-strings -O0 -fno-pic -fno-pie -fno-asynchronous-unwind-tables "
      "-fno-stack-protector -ffreestanding -fcf-protection=none";
  if (Shell("cd " + dir.string() + " && rm -f unit*.o && ls unit*.c | xargs -P 8 -I{} sh -c 'gcc " + cflags +
            " -c {} -o $(basename {} .c).o'") != 0 ||
      Shell("cd " + dir.string() + " && ld -m elf_i386 -nostdlib --no-warn-rwx-segments -T " VXO_SOURCE_DIR
            "/tests/fixtures/fixture.ld -o bench_i386.elf" + objects) != 0) {
    std::fprintf(stderr, "loader_bench: building the program failed\n");
    return false;
  }
  std::ifstream in(dir / "bench_i386.elf", std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return fixtures::ConvertToV830(bytes);
}

// The size of the file's .debug_info section as readelf lists it (the section number's
// brackets hold a space below 10, so the columns are counted after them).
std::string DebugInfoSize(const std::string& file) {
  char line[256] = {};
  FILE* p = popen(("readelf -SW " + file + " | sed -n 's/^ *\\[ *[0-9]*\\] *//p' | awk '$1 == \".debug_info\" {print $5}'").c_str(), "r");
  if (p) {
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    pclose(p);
  }
  std::string size(line);
  while (!size.empty() && (size.back() == '\n' || size.back() == ' ')) size.pop_back();
  return size;
}

bool SyncFile(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced) std::fprintf(stderr, "loader_bench: %s could not be written to the disk\n", file.c_str());
  return synced;
}

struct Timing {
  double whole = 0, gdb = 0, gdbReadnow = 0;
};

// One LS in this process, as the command does it without a download: the store emptied,
// symbols and debug information read and sorted, main's line found. Returns its seconds, or
// a negative figure (the failure printed) when it did not do its work.
double TimeLoad(const std::string& file, bool report) {
  const auto t0 = Clock::now();
  program::ResetSymbolTables();
  program::Load.LoadFlags = program::kLoadSymbolsOnly;
  engine::Eng.ObjectKind = program::kObjectDefault;
  const int code = program::ReadElfFile(file.c_str(), program::kReadSymbols);
  program::SortSymbolsIfDirty();
  uint32_t main = 0;
  int32_t line = -1;
  program::GetSymbolValue("main", main);
  program::AddressToNearestSourceLine(main, line);
  const double seconds = Seconds(t0, Clock::now());
  if (code != 0 || line < 0) {
    std::fprintf(stderr, "loader_bench: LS of %s failed (result %d, main at %08x line %d)\n", file.c_str(), code, main, line);
    return -1;
  }
  if (report) {
    std::printf("LS: result %d, %u symbols, %u modules, %u types, %u scope entries, %u MB of store, main at %08x line %d\n", code,
                program::Store.SymbolCount, program::Modules.Count, program::Store.TypeCount, program::Scopes.Count,
                program::Store.BlockCount, main, line);
    std::printf("store digest %016llx\n", static_cast<unsigned long long>(StoreDigest()));
  }
  return seconds;
}

// The debug area grows with the program: its scope entries alone take about 22 pages per MB
// of file, and a unit of the area allows two scope pages.
uint32_t AreaFor(double megabytes) { return std::max<uint32_t>(150, static_cast<uint32_t>(megabytes) * 16); }

struct Program {
  std::string file, what;
  double megabytes = 0;
};

// LS of each program in this process, in rounds that load every program in turn, so that a
// stretch of noise on the machine falls on all sizes alike. Each program is compared
// with the first by its time per megabyte, as the median over the rounds of the round's
// ratio. With more than one program, the first is loaded a second time in each round, last
// (first in the rounds run backwards), and compared with itself in the same way: that ratio
// shows how far the measure strays with no growth at all (0.98x to 1.02x here). A larger
// program meets its goal when its time per megabyte is at most 3 % above the first one's,
// which a loader whose time grows faster than the file misses (a scan of every symbol for
// each 2,000 functions reads 1.21x at 250,000; a growth of a few per cent is within the
// measure's noise). Prints every round; false when a load failed.
bool MeasureInProcess(std::vector<Program> programs) {
  const size_t measured = programs.size();
  if (measured > 1) programs.push_back({programs[0].file, programs[0].what + " again", programs[0].megabytes});
  double most = 0;
  for (const Program& p : programs) most = std::max(most, p.megabytes);
  engine::Eng.DebugAreaSize = AreaFor(most);
  program::AllocSymbolTables();
  std::vector<std::vector<double>> perMegabyte(programs.size()), ratios(programs.size());
  std::vector<uint64_t> digests(measured);
  for (size_t i = 0; i < measured; ++i) {
    std::printf("%s: %.1f MB\n", programs[i].what.c_str(), programs[i].megabytes);
    if (TimeLoad(programs[i].file, true) < 0) return false;
    digests[i] = StoreDigest();
  }
  // A smaller program is loaded as many times in a round as fit the largest one's size, so
  // that every size is timed over about the same stretch of the machine's time.
  std::vector<int> loads(programs.size());
  for (size_t i = 0; i < programs.size(); ++i) loads[i] = std::max(1, static_cast<int>(most / programs[i].megabytes + 0.5));
  for (int r = 0; r < kInProcessRounds; ++r) {
    // The sizes in turn, every other round backwards, so that the machine's drift in a round
    // falls on neither end.
    std::vector<double> here(programs.size());
    for (size_t k = 0; k < programs.size(); ++k) {
      const size_t i = r % 2 ? programs.size() - 1 - k : k;
      double seconds = 0;
      for (int l = 0; l < loads[i]; ++l) {
        const double one = TimeLoad(programs[i].file, false);
        if (one < 0) return false;
        seconds += one;
      }
      here[i] = seconds * 1000 / (programs[i].megabytes * loads[i]);
    }
    std::printf("round %d:", r + 1);
    for (size_t i = 0; i < programs.size(); ++i) {
      perMegabyte[i].push_back(here[i]);
      ratios[i].push_back(here[i] / here[0]);
      std::printf(" %s %d x %.2f ms/MB (%.2fx)", programs[i].what.c_str(), loads[i], here[i], here[i] / here[0]);
    }
    std::printf("\n");
  }
  // Each program once more, in memory that a larger one used last: the store must come out as
  // it did the first time.
  for (size_t i = 0; i < measured; ++i) {
    if (TimeLoad(programs[i].file, false) < 0) return false;
    if (StoreDigest() != digests[i]) {
      std::fprintf(stderr, "loader_bench: LS of %s stored other bytes when loaded again\n", programs[i].what.c_str());
      return false;
    }
  }
  program::ResetSymbolTables();
  for (size_t i = 0; i < programs.size(); ++i)
    std::printf("LS of %s in this process: median %.2f ms per MB over %d rounds\n", programs[i].what.c_str(), Median(perMegabyte[i]),
                kInProcessRounds);
  if (measured < 2) return true;
  const double itself = Median(ratios[measured]);
  std::printf("LS of %s against itself: %.2fx\n", programs[0].what.c_str(), itself);
  for (size_t i = 1; i < measured; ++i) {
    const double ratio = Median(ratios[i]);
    bench::PrintRow("LS of " + programs[i].what + ", ms per MB in the process", bench::Figure("%.2f", Median(perMegabyte[i])),
                    bench::Figure("%.2f", Median(perMegabyte[0])) + " (" + programs[0].what + ")", ratio,
                    "<= 1.03x (" + programs[0].what + bench::Figure(" against itself: %.2fx)", itself), ratio <= 1.03);
  }
  return true;
}

// engine-script typing LS as a whole process, against gdb answering "info line main", the
// runs alternating; false (the failure printed) when a run did not do its work.
bool MeasureWhole(const fs::path& dir, const Program& p, Timing& t) {
  const std::string& file = p.file;
  std::printf("%s: %.1f MB, .debug_info 0x%s bytes\n", p.what.c_str(), p.megabytes, DebugInfoSize(file).c_str());
  const std::string script = SiblingProgram("engine-script");
  const fs::path input = dir / "ls.txt", output = dir / "out.txt";
  std::ofstream(input) << "LS " << file << "\n";
  std::vector<double> gdb, readnow, whole;
  for (int r = 0; r < kRuns; ++r) {
    std::string text;
    auto t0 = Clock::now();
    int status = Capture(script + " --workdir " + dir.string() + " -- -B" + std::to_string(AreaFor(p.megabytes) * 1000) + " < " +
                             input.string(), output, text);
    whole.push_back(Seconds(t0, Clock::now()));
    // LS names the file it loads and prints nothing more when it succeeds.
    const std::string loaded = "Load " + file;
    const size_t at = text.find(loaded);
    if (status != 0 || at == std::string::npos ||
        text.find_first_not_of(" \r\n>", at + loaded.size()) != std::string::npos) {
      std::fprintf(stderr, "loader_bench: engine-script LS failed (exit %d):\n%s\n", status, text.c_str());
      return false;
    }
    for (const bool full : {false, true}) {
      t0 = Clock::now();
      status = Capture(std::string("gdb -batch -nx ") + (full ? "-readnow " : "") + "-ex 'info line main' " + file, output, text);
      (full ? readnow : gdb).push_back(Seconds(t0, Clock::now()));
      if (status != 0 || text.find("Line ") == std::string::npos) {
        std::fprintf(stderr, "loader_bench: gdb failed (exit %d):\n%s\n", status, text.c_str());
        return false;
      }
      if (r == 0 && !full) std::printf("gdb: %s", text.c_str());
    }
  }
  t.whole = Median(whole);
  t.gdb = Median(gdb);
  t.gdbReadnow = Median(readnow);
  std::printf("engine-script LS, whole process:                  median %.3f s over %d runs\n", t.whole, kRuns);
  std::printf("gdb -batch -ex 'info line main':                  median %.3f s over %d runs (%.2fx)\n", t.gdb, kRuns,
              t.whole / t.gdb);
  std::printf("gdb -batch -readnow -ex 'info line main':         median %.3f s over %d runs (%.2fx)\n", t.gdbReadnow, kRuns,
              t.whole / t.gdbReadnow);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  engine::InstallCommandHooks();
  const std::string mode = argc > 1 ? argv[1] : "";
  const bool given = mode == "--file" && argc == 3, inProcessOnly = mode == "--in-process" && argc > 2;
  std::vector<int> sizes;
  for (int i = 1; !given && !inProcessOnly && i < argc; ++i) {
    const int n = std::atoi(argv[i]);
    if (n <= 0) {
      std::fprintf(stderr, "usage: loader_bench [functions...] | --file ELF | --in-process V830-ELF...\n");
      return 2;
    }
    sizes.push_back(n);
  }
  if (!inProcessOnly && Shell("command -v gdb > /dev/null") != 0) {
    std::fprintf(stderr, "loader_bench: gdb not installed: no comparison\n");
    return 1;
  }
  std::vector<Program> programs;
  if (inProcessOnly) {
    for (int i = 2; i < argc; ++i) {
      std::error_code error;
      const auto bytes = fs::file_size(argv[i], error);
      if (error) {
        std::fprintf(stderr, "loader_bench: %s: %s\n", argv[i], error.message().c_str());
        return 1;
      }
      programs.push_back({argv[i], fs::path(argv[i]).filename().string(), static_cast<double>(bytes) / 1048576.0});
    }
    return MeasureInProcess(programs) ? 0 : 1;
  }
  if (!given && sizes.empty()) sizes.push_back(30000);
  const fs::path dir = fs::temp_directory_path() / ("loader-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto fail = [&] {
    fs::remove_all(dir);
    return 1;
  };
  // Every program first, each in a file of its own, so that the loads can take turns.
  for (size_t i = 0; i < (given ? 1 : sizes.size()); ++i) {
    std::vector<uint8_t> bytes;
    if (given) {
      std::ifstream in(argv[2], std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
      if (!fixtures::ConvertToV830(bytes)) return fail();
    } else if (!BuildProgram(dir, sizes[i], bytes)) {
      return fail();
    }
    const std::string file = (dir / ("bench-" + std::to_string(given ? 0 : sizes[i]) + ".elf")).string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // On the disk before it is timed, as a user's program is: the system's write-back of a
    // file just written would otherwise fall on some of the runs and not others.
    if (!SyncFile(file)) return fail();
    const std::string what = given ? fs::path(argv[2]).filename().string() : bench::Figure("%.0f", sizes[i]) + " functions";
    programs.push_back({file, what, bytes.size() / 1048576.0});
  }
  for (const Program& p : programs) {
    Timing t;
    if (!MeasureWhole(dir, p, t)) return fail();
    const double ratio = t.whole / t.gdb;
    bench::PrintRow("LS of " + p.what + ", whole process, s", bench::Figure("%.3f", t.whole), bench::Figure("%.3f (gdb)", t.gdb), ratio,
                    "<= 0.50x", ratio <= 0.5);
  }
  if (!MeasureInProcess(programs)) return fail();
  if (std::getenv("LOADER_BENCH_KEEP")) {
    for (const Program& p : programs) std::printf("kept %s\n", p.file.c_str());
  } else {
    fs::remove_all(dir);
  }
  return 0;
}
