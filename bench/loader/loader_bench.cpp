// Loading a large program's symbols and debug information (LS: no download), timed against
// gdb reading the same file for "info line main", both in one run: in this process, and as a
// whole engine-script process against a whole gdb process.
//
//   loader_bench [functions]     (default 30000)
//   loader_bench --file ELF      an existing program instead
//
// Any LS that fails ends the benchmark with the failure and no figures.
//
// The program is generated here: C units of 1000 functions each, compiled for 32 bits with
// DWARF 2, linked into the board's address space and turned into a V830 file.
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

#include "engine/engine_words.h"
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

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFunctionsPerUnit = 1000;
constexpr int kRuns = 5;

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

}  // namespace

int main(int argc, char** argv) {
  engine::InstallEngineHooks();
  InstallTargetHooks();
  program::InstallProgramHooks();
  const bool given = argc > 2 && std::string(argv[1]) == "--file";
  const int functions = argc > 1 && !given ? std::atoi(argv[1]) : 30000;
  const fs::path dir = fs::temp_directory_path() / ("loader-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const int units = (functions + kFunctionsPerUnit - 1) / kFunctionsPerUnit;
  std::string objects;
  for (int u = 0; !given && u < units; ++u) {
    WriteUnit(dir / ("unit" + std::to_string(u) + ".c"), u, std::min(kFunctionsPerUnit, functions - u * kFunctionsPerUnit), u == 0);
    objects += " unit" + std::to_string(u) + ".o";
  }
  if (!given) std::printf("generating %d functions in %d units...\n", functions, units);
  const std::string cflags =
      "-m32 -gdwarf-2 -gstrict-dwarf -fno-merge-debug-strings -O0 -fno-pic -fno-pie -fno-asynchronous-unwind-tables "
      "-fno-stack-protector -ffreestanding -fcf-protection=none";
  if (!given && (Shell("cd " + dir.string() + " && ls unit*.c | xargs -P 8 -I{} sh -c 'gcc " + cflags +
            " -c {} -o $(basename {} .c).o'") != 0 ||
      Shell("cd " + dir.string() + " && ld -m elf_i386 -nostdlib --no-warn-rwx-segments -T " VXO_SOURCE_DIR
            "/tests/fixtures/fixture.ld -o bench_i386.elf" + objects) != 0)) {
    std::fprintf(stderr, "loader_bench: building the program failed\n");
    return 1;
  }
  std::ifstream in(given ? fs::path(argv[2]) : dir / "bench_i386.elf", std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (!fixtures::ConvertToV830(bytes)) return 1;
  const std::string file = (dir / "bench.elf").string();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string infoSize = [&] {
    char line[256] = {};
    FILE* p = popen(("readelf -SW " + file + " | grep ' .debug_info' | awk '{print $6}'").c_str(), "r");
    if (p) {
      if (!std::fgets(line, sizeof line, p)) line[0] = 0;
      pclose(p);
    }
    return std::string(line);
  }();
  std::printf("program: %zu bytes, .debug_info 0x%s", bytes.size(), infoSize.c_str());

  // LS in this process: the store emptied, symbols and debug information read, sorted.
  // The debug area grows with the program: its scope entries alone take about 22 pages per
  // MB of file, and a unit of the area allows two scope pages.
  const uint32_t area = std::max<uint32_t>(150, static_cast<uint32_t>(bytes.size() >> 20) * 16);
  engine::Eng.DebugAreaSize = area;
  program::AllocSymbolTables();
  std::vector<double> ls;
  int code = 0;
  for (int r = 0; r < kRuns; ++r) {
    const auto t0 = Clock::now();
    program::ResetSymbolTables();
    program::Load.LoadFlags = program::kLoadSymbolsOnly;
    engine::Eng.ObjectKind = program::kObjectDefault;
    code = program::ReadElfFile(file.c_str(), program::kReadSymbols);
    program::SortSymbolsIfDirty();
    uint32_t main = 0;
    int32_t line = -1;
    program::GetSymbolValue("main", main);
    program::AddressToNearestSourceLine(main, line);
    ls.push_back(Seconds(t0, Clock::now()));
    if (code != 0 || line < 0) {
      std::fprintf(stderr, "loader_bench: LS failed (result %d, main at %08x line %d)\n", code, main, line);
      fs::remove_all(dir);
      return 1;
    }
    if (r == 0)
      std::printf("LS: result %d, %u symbols, %u modules, %u types, %u scope entries, %u MB of store, main at %08x line %d\n", code,
                  program::Store.SymbolCount, program::Modules.Count, program::Store.TypeCount, program::Scopes.Count,
                  program::Store.BlockCount, main, line);
    if (r == 0) std::printf("store digest %016llx\n", static_cast<unsigned long long>(StoreDigest()));
  }

  const bool haveGdb = Shell("command -v gdb > /dev/null") == 0;
  if (!haveGdb) {
    std::fprintf(stderr, "loader_bench: gdb not installed: no comparison\n");
    fs::remove_all(dir);
    return 1;
  }
  // Whole processes, alternating: engine-script typing LS, gdb answering "info line main".
  const std::string script = SiblingProgram("engine-script");
  const fs::path input = dir / "ls.txt", output = dir / "out.txt";
  std::ofstream(input) << "LS " << file << "\n";
  std::vector<double> gdb, whole;
  for (int r = 0; r < kRuns; ++r) {
    std::string text;
    auto t0 = Clock::now();
    int status = Capture(script + " --workdir " + dir.string() + " -- -B" + std::to_string(area * 1000) + " < " +
                             input.string(), output, text);
    whole.push_back(Seconds(t0, Clock::now()));
    // LS names the file it loads and prints nothing more when it succeeds.
    const std::string loaded = "Load " + file;
    const size_t at = text.find(loaded);
    if (status != 0 || at == std::string::npos ||
        text.find_first_not_of(" \r\n>", at + loaded.size()) != std::string::npos) {
      std::fprintf(stderr, "loader_bench: engine-script LS failed (exit %d):\n%s\n", status, text.c_str());
      fs::remove_all(dir);
      return 1;
    }
    t0 = Clock::now();
    status = Capture("gdb -batch -nx -ex 'info line main' " + file, output, text);
    gdb.push_back(Seconds(t0, Clock::now()));
    if (status != 0 || text.find("Line ") == std::string::npos) {
      std::fprintf(stderr, "loader_bench: gdb failed (exit %d):\n%s\n", status, text.c_str());
      fs::remove_all(dir);
      return 1;
    }
    if (r == 0) std::printf("gdb: %s", text.c_str());
  }

  std::printf("LS (symbols and debug information) in this process: median %.3f s over %d runs\n", Median(ls), kRuns);
  std::printf("engine-script LS, whole process:                  median %.3f s over %d runs\n", Median(whole), kRuns);
  std::printf("gdb -batch -ex 'info line main':                  median %.3f s over %d runs\n", Median(gdb), kRuns);
  const std::string what = given ? fs::path(argv[2]).filename().string() : std::to_string(functions) + " functions";
  std::printf("| LS of %s, whole process, s (goal <= 0.5x) | %.3f | %.3f (gdb) | %.2fx |\n", what.c_str(), Median(whole),
              Median(gdb), Median(whole) / Median(gdb));
  if (std::getenv("LOADER_BENCH_KEEP"))
    std::printf("kept %s\n", file.c_str());
  else
    fs::remove_all(dir);
  return 0;
}
