// Macro command files (the < command): the engine, with no board behind it, reads the file
// as typed command lines: macro definitions, blocks, loops and the commands themselves.
// A file that keeps the engine busy is stopped with Esc, as a user would. Each input has an
// engine of its own, started from the words a fresh process holds and ended as a quit ends
// it, without the state file's write. Time is a fake clock that
// every reading moves on by a millisecond: a file that waits or loops is given up on after
// as many readings, not after real seconds, and costs every run the same.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "commands/install_hooks.h"
#include "engine/coroutine.h"
#include "engine/install_hooks.h"
#include "engine/key_files.h"
#include "engine/output_file.h"
#include "engine/program_calls.h"
#include "engine/state_file.h"
#include "host/tick.h"
#include "program/install_hooks.h"
#include "target/install_hooks.h"
#include "tests/fuzz/board_session.h"
#include "tests/fuzz/engine_reset.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

// The file's first line that holds more than blanks, as the engine echoes it.
std::string_view FirstCommandLine(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) return line.substr(first);
  }
  return {};
}

// Every serial port names a path that cannot exist (nothing is made below /dev/null): a
// command that resets or reaches the board fails to open its port at once, instead of
// sending bytes out of the machine's own serial port and waiting out the link's time-outs on
// the real clock, with no board ever to answer.
void NameNoSerialPorts() {
  for (int port = 1; port <= 8; ++port) {
    const std::string variable = "VXO_COM" + std::to_string(port);
    setenv(variable.c_str(), "/dev/null/no-board", 1);
  }
}

// The console's bytes as they arrive, without the attribute escapes (0xFF and the byte after
// it, 0xFE) and carriage returns. The typed command's echo and the file's first line come
// right after the engine's short banner: what an input prints beyond the buffer is not kept
// (nor searched afterwards).
struct ConsoleWords {
  char text[16 * 1024];
  size_t size = 0;
  bool escape = false;
};
ConsoleWords Console;

void TakeConsoleByte(int ch) {
  if (Console.size == sizeof Console.text) return;  // full: nothing after it is kept
  if (Console.escape) {
    Console.escape = false;
    return;
  }
  if (ch == 0xFF) {
    Console.escape = true;
    return;
  }
  if (ch == 0xFE || ch == '\r') return;
  if (ch == 8) {
    if (Console.size > 0) --Console.size;
    return;
  }
  Console.text[Console.size++] = static_cast<char>(ch);
}

// The reader echoes each line it takes as a command: the file's first line after the typed
// command shows that it read the file.
bool EchoedFirstLine(std::string_view typed, std::string_view data) {
  const std::string_view first = FirstCommandLine(data);
  if (first.empty()) return false;
  const std::string_view text(Console.text, Console.size);
  const size_t at = text.rfind(typed);
  return at != std::string_view::npos && text.find(first, at + typed.size()) != std::string_view::npos;
}

struct WorkWords {
  int home = -1;  // the folder the process started in
  int folder = -1;
};
WorkWords Work;

// Names the engine looks for at every start and quit, held by links to a path that cannot
// exist (nothing is made below /dev/null): the state file and the start-up macro are missing
// as for a fresh user, found under the name as spelt (no search of the folder for another
// spelling), and the state a quit saves (an input's EXIT) replaces the link and goes with the
// tidy that follows, so no input's history reaches the next. A link left as it was costs the
// tidy nothing.
constexpr const char* kAbsentNames[] = {"VXODEBUG.DAT", "init.mcr"};
constexpr const char kNowhere[] = "/dev/null/absent";

bool IsAbsentName(std::string_view name) {
  for (const char* absent : kAbsentNames)
    if (name == absent) return true;
  return false;
}

void MakeAbsentNames() {
  for (const char* name : kAbsentNames)
    if (symlinkat(kNowhere, Work.folder, name) != 0 && errno != EEXIST) std::abort();
}

// Kept from input to input: the macro file (rewritten for each) and the engine's memo file
// (emptied), so that no start searches the folder for them or makes them anew.
constexpr const char kMacroName[] = "IN.MAC";
constexpr const char kMemoName[] = "Memo.OV";

bool IsKeptName(std::string_view name) { return name == kMacroName || name == kMemoName; }

void PrepareWorkFolder() {
  Work.home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string& path = fuzz::EnterWorkFolder();
  Work.folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Work.home < 0 || Work.folder < 0) std::abort();
  MakeAbsentNames();
}

void EnterWorkFolder() {
  if (fchdir(Work.folder) != 0) std::abort();
}

// After an input: the folder as the next input expects it, and back where the fuzzer reads
// its inputs by their relative names.
void TidyWorkFolder() {
  static char entries[8192];
  // Back in the folder first: a command that looks through source folders changes the current
  // folder for a while, and an input stopped meanwhile may leave it changed; the names below
  // are the folder's own.
  EnterWorkFolder();
  if (lseek(Work.folder, 0, SEEK_SET) != 0) std::abort();
  // An absent name that is no longer a link (a quit's state written over it) goes with the
  // rest and is made again once the listing is over (never while it runs, so that none is
  // listed twice).
  size_t linksLeft = 0;
  long got;
  while ((got = syscall(SYS_getdents64, Work.folder, entries, sizeof entries)) > 0) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (IsAbsentName(name) && entry->d_type == DT_LNK) {
        ++linksLeft;
        continue;
      }
      if (IsKeptName(name) && entry->d_type == DT_REG) {
        if (name == kMacroName || truncate(entry->d_name, 0) == 0) continue;
      }
      const int flags = entry->d_type == DT_DIR ? AT_REMOVEDIR : 0;
      if (unlinkat(Work.folder, entry->d_name, flags) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(entry->d_name, ignored);
      }
    }
  }
  if (linksLeft != std::size(kAbsentNames)) MakeAbsentNames();
  if (fchdir(Work.home) != 0) std::abort();
}

void WriteMacroFile(const uint8_t* data, size_t size) {
  const int fd = open(kMacroName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// Ends the engine as its quit does, less the one step whose work is the same for every
// input: writing the state file (to a name a folder holds, so the write only fails at its
// rename, a string of file system calls per input). The state is still built from what the
// input left, the files it opened are closed and its output file is written; then the
// engine's stack unwinds from where it waits. A step stopped by an engine error leaves its
// files to the reset that follows.
void EndSession() {
  if (!engine::Co.Finished) {
    engine::GuardedCall([] {
      engine::ProgramCalls.CloseSourceFiles();
      engine::StateImage image;
      engine::BuildStateImage(image);
      engine::CloseKeyFiles();
      engine::FlushOutputFileQuietly();
    });
    engine::UnwindEngine();
  }
  engine::FreeEngine();
}

// The edge counters of the program's instrumented code (not the communication library's), as
// their registration hands them to the fuzzer at start-up; none outside the fuzz build.
struct CounterWords {
  uint8_t* first = nullptr;
  uint8_t* end = nullptr;
};
CounterWords Counters;

// Forgets the edges counted so far in this input's run: the engine's start is the same for
// every input, and the fuzzer would otherwise look at each of its edges again after every
// input. What the input reaches from here on is counted as before.
void ForgetStartCoverage() {
  if (Counters.end > Counters.first)
    std::memset(Counters.first, 0, static_cast<size_t>(Counters.end - Counters.first));
}

}  // namespace

#if defined(VXO_FUZZ_COUNTERS)
// The fuzz build links this program with the registration wrapped (--wrap): the range is kept
// on its way to the fuzzer. (The linker's own names for the section's bounds would serve, but
// a reference to them from here makes the GNU linker hand the registration a null range.)
extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t* first, uint8_t* end);
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* first, uint8_t* end) {
  Counters = {first, end};
  __real___sanitizer_cov_8bit_counters_init(first, end);
}
#endif

// An input allocates a few hundred kilobytes, a few megabytes at most (the engine's large
// blocks are kept from one input to the next).
extern "C" const bool FuzzSmallQuarantine = true;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    NameNoSerialPorts();
    engine::InstallEngineHooks();
    InstallTargetHooks();
    program::InstallProgramHooks();
    engine::InstallCommandHooks();
    fuzz::KeepAreaBlocks();
    fuzz::KeepEngineBlocks();
    fuzz::ResetEngineWords();
    host::UseFakeClock();
    host::SetFakeClockStep(1);
    PrepareWorkFolder();
    ready = true;
  }
  EnterWorkFolder();
  WriteMacroFile(data, size);
  Console.size = 0;
  Console.escape = false;
  {
    EngineDriver::Options options;
    options.timeoutMs = 2000;
    // A small screen: the engine clears and redraws it at every start.
    options.consoleRows = 10;
    options.codeRows = 3;
    options.transcriptSink = TakeConsoleByte;
    EngineDriver driver(options);
    fuzz::QuietHost();
    if (!driver.Start()) __builtin_trap();
    ForgetStartCoverage();
    constexpr char kTyped[] = "< IN.MAC";
    if (!driver.TypeLine(kTyped)) {
      for (int i = 0; i < 3 && !driver.RunUntilWaiting(false); ++i) driver.SendKey(27, 0, 0);
    }
    if (EchoedFirstLine(kTyped, {reinterpret_cast<const char*>(data), size})) fuzz::NoteReached();
    // An engine that neither waits nor polls by now ignores Esc: a hang.
    if (!driver.QuitSeen() && !driver.RunUntilWaiting(true)) __builtin_trap();
    EndSession();
  }
  fuzz::ResetEngineWords();
  TidyWorkFolder();
  return 0;
}
