/*
 * Loads an optional tool library and lets it inspect and drive the debugged target through a table
 * of callbacks. Each callback first checks whether the engine can be interrupted, and answers
 * ZEL_BUSY if not. Reads and lookups are then done on the spot, while run control, breakpoints and
 * display changes go into one request slot in engine::Hs, which heartbeats give the engine a
 * chance to take. Loading tries a list of full paths, binds four entry points and calls Init with
 * the table. Whenever no library is attached after a load attempt or an unload, the entry points
 * are stubs.
 */
#include "frontend/tool_interface.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "host/program_folder.h"
#include "program/module_lines.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/target_memory.h"

using namespace target;

namespace frontend {

// The pointers start out null and become stubs at the first load or unload, which is why
// UnloadToolInterface and NotifyToolStatus test for null.
ToolInterfaceWords ToolInterface;

namespace {

constexpr char kLibraryName[] = "libzeldbg.so";

// A nonzero result means not attached, so the stub can never pass for a successful Init.
int32_t StubInit(intptr_t, int32_t, const ZelCallbacks*) { return -1; }
void StubExit() {}
int32_t StubGetImpLvl() { return -1; }
void StubNotify(uint16_t) {}

// The engine waits for input or polls a running target: a callback may act now.
bool EngineIdle() {
  using engine::Hs;
  // Both parts are needed: the engine must not be in the middle of its own work, and it must be at
  // one of the two points where it waits or polls.
  return !engine::Co.EngineEntered && (Hs.EngineStatus == engine::kEngineWaiting || Hs.EngineStatus == engine::kEnginePollingRun);
}

bool TargetRunning() { return target::Run.TargetStarted || (target::TargetRunState() & target::kRunRunning) != 0; }

// A callback that needs a stopped target and an idle engine.
bool Refused() { return !EngineIdle() || TargetRunning(); }

// There is a single slot, so the code and its argument are stored before PostToolRequest starts
// the heartbeats that let the engine read them.
void Request(uint32_t code, uint32_t argument) {
  engine::Hs.ToolRequest = code;
  engine::Hs.ToolArgument = argument;
  PostToolRequest();
}

// Runs an access under the engine's error trap: false when it raised an engine error.
template <typename F>
bool Trapped(F&& access) {
  // A message that is already pending refuses the access outright; otherwise an older error could
  // not be told from one raised by this access. Afterwards the access must have run to its end and
  // left no message.
  if (engine::Hs.PendingMessage) return false;
  const bool completed = engine::GuardedCall(access);
  return completed && engine::Hs.PendingMessage == 0;
}

int32_t Zero() { return ZEL_OK; }
int32_t StoreOne(int32_t, int32_t, uint32_t* out) {
  if (out) *out = 1;
  return ZEL_OK;
}
int32_t NotSupported() { return ZEL_NOT_SUPPORTED; }
int32_t StoreZero(uint16_t* out) {
  if (out) *out = 0;
  return ZEL_OK;
}

int32_t ReadMemory(uint32_t address, uint32_t count, uint16_t* outCount, void* buffer) {
  // A busy answer leaves outCount untouched; any later failure leaves it at 0.
  if (Refused()) return ZEL_BUSY;
  if (outCount) *outCount = 0;
  // The block functions take a 16-bit count, so larger requests are refused: 0x10000 would
  // otherwise be cut to 0 and look like a success.
  if (buffer == nullptr || count > 0xFFFF) return ZEL_READ_FAILED;
  if (!Trapped([&] { ReadTargetBlock(buffer, address, static_cast<uint16_t>(count)); })) return ZEL_READ_FAILED;
  if (outCount) *outCount = static_cast<uint16_t>(count);
  return ZEL_OK;
}

int32_t WriteMemory(uint32_t address, uint32_t count, const void* buffer, uint16_t* outCount) {
  if (Refused()) return ZEL_BUSY;
  if (outCount) *outCount = 0;
  if (buffer == nullptr || count > 0xFFFF) return ZEL_WRITE_FAILED;
  if (!Trapped([&] { WriteTargetBlock(buffer, address, static_cast<uint16_t>(count)); })) return ZEL_WRITE_FAILED;
  if (outCount) *outCount = static_cast<uint16_t>(count);
  // The same request follows register writes, except for the program counter, which sends 10.
  Request(9, 0);
  return ZEL_OK;
}

// This is an index into the register image, not a tool number: tool number 41 maps to it when the
// CPU has HCCW.
constexpr int kRegisterHccw = 43;
constexpr int kNotCarried = -2;

// The register image index of a tool register number 33 to 42; -1 for a number that names no
// register. 41 and 42 follow the CPU variant: HCCW (system register 31) on the V831, else
// system registers 24 and 25, which the monitor does not carry (kNotCarried).
int SystemRegisterIndex(uint16_t number) {
  // Numbers 33 to 40 are their own index. Callers deal with numbers up to ZEL_REGISTER_PC before
  // coming here. With HCCW, 42 names nothing and gives -1; without it, both 41 and 42 give
  // kNotCarried, which callers report as a failed access and not as a bad number.
  if (number >= 33 && number <= 40) return number;
  const bool hccw = CpuVariantHasHccw();
  if (number == 41) return hccw ? kRegisterHccw : kNotCarried;
  if (number == 42 && !hccw) return kNotCarried;
  return -1;
}

int32_t ReadRegister(uint16_t number, uint32_t* value) {
  if (Refused()) return ZEL_BUSY;
  if (value == nullptr) return ZEL_BAD_REGISTER;
  // Registers up to the program counter are answered from the register image without touching the
  // target. System registers are fetched under the trap first, and only then taken from the image.
  if (number <= ZEL_REGISTER_PC) {
    *value = RegisterValue(number);
    return ZEL_OK;
  }
  const int index = SystemRegisterIndex(number);
  if (index == -1) return ZEL_BAD_REGISTER;
  if (index == kNotCarried) return ZEL_REGISTER_READ_FAILED;
  if (!Trapped([&] { ReadRegisters(index); })) return ZEL_REGISTER_READ_FAILED;
  *value = RegisterValue(index);
  return ZEL_OK;
}

int32_t WriteRegister(uint16_t number, uint32_t value) {
  if (Refused()) return ZEL_BUSY;
  if (number == 0) return ZEL_BAD_REGISTER;  // R0 reads as zero
  if (number <= ZEL_REGISTER_PC) {
    SetRegisterValue(number, value);
    Request(number == ZEL_REGISTER_PC ? 10 : 9, 0);
    return ZEL_OK;
  }
  const int index = SystemRegisterIndex(number);
  if (index == -1) return ZEL_BAD_REGISTER;
  if (index == kNotCarried) return ZEL_REGISTER_WRITE_FAILED;
  // A system register is set in the image and then written out by WriteRegisters, which works from
  // its index and so needs the new value in place first.
  if (!Trapped([&] {
        SetRegisterValue(index, value);
        WriteRegisters(index);
      }))
    return ZEL_REGISTER_WRITE_FAILED;
  Request(9, 0);
  return ZEL_OK;
}

int32_t SymbolToAddress(const char* name, uint32_t* address) {
  // Symbol lookups do not touch the target, so they need an idle engine but work while the target
  // runs.
  if (!EngineIdle()) return ZEL_BUSY;
  uint32_t value = 0;
  if (name == nullptr || address == nullptr || !program::GetSymbolValue(name, value)) return ZEL_NOT_FOUND;
  *address = value;
  return ZEL_OK;
}

// The name of the last symbol at or below the address (into name, which holds size bytes);
// false when there is none or the name does not fit.
bool SymbolBelow(uint32_t address, char* name, size_t size, uint32_t* offset) {
  // Positions count from 1 and 0 means no symbol, so the record index is one less.
  const uint32_t position = program::FindSymbolByAddress(address);
  if (position == 0) return false;
  const program::SymbolEntry* e = program::SortedSymbolRecord(position - 1);
  if (e == nullptr) return false;
  // The buffer has one byte more than the longest name allowed with its terminator. A text that
  // fills it may have been cut short and is refused, so at most ZEL_SYMBOL_NAME_SIZE - 1
  // characters pass, whatever size the caller gives.
  char text[ZEL_SYMBOL_NAME_SIZE + 1] = {};
  const uint32_t n = program::FetchText(e->name, text, sizeof text);
  if (n == 0 || std::strlen(text) >= size || std::strlen(text) + 1 >= sizeof text) return false;
  std::strcpy(name, text);
  *offset = address - e->value;
  return true;
}

int32_t AddressToSymbol(uint32_t address, char* name, uint32_t* offset) {
  if (!EngineIdle()) return ZEL_BUSY;
  uint32_t off = 0;
  // The name goes to a local buffer first, so the caller's buffer is not written when nothing is
  // found.
  char found[ZEL_SYMBOL_NAME_SIZE];
  if (name == nullptr || !SymbolBelow(address, found, sizeof found, &off)) return ZEL_NOT_FOUND;
  std::strcpy(name, found);
  if (offset) *offset = off;
  return ZEL_OK;
}

int32_t IsRunning(uint16_t* flag) {
  // This answers even when the engine is busy, unlike the other callbacks that report on the
  // target.
  if (flag) *flag = TargetRunning() ? 1 : 0;
  return ZEL_OK;
}

int32_t ShowSource(uint32_t address) {
  if (!EngineIdle()) return ZEL_BUSY;
  int32_t line = 0;
  const char* file = program::AddressToNearestSourceLine(address, line);
  // The name must fit with its terminator. It is copied before the request is made, because the
  // engine may take the request within that call.
  if (file == nullptr || std::strlen(file) >= sizeof engine::Hs.ToolFileName) return ZEL_NO_SOURCE;
  std::strcpy(engine::Hs.ToolFileName, file);
  Request(1, static_cast<uint32_t>(line));
  return ZEL_OK;
}

int32_t ShowAddress(uint32_t address) {
  if (Refused()) return ZEL_BUSY;
  Request(2, address);
  return ZEL_OK;
}

int32_t ShowMemory(uint32_t address) {
  if (Refused()) return ZEL_BUSY;
  Request(3, address);
  return ZEL_OK;
}

int32_t AddressToSourceLine(uint32_t address, char* file, char* function, uint16_t* line) {
  if (!EngineIdle()) return ZEL_BUSY;
  int32_t found = 0;
  // A line that matches the address exactly is preferred; the nearest one is the fallback.
  const char* name = program::AddressToSourceLine(address, found);
  if (name == nullptr) name = program::AddressToNearestSourceLine(address, found);
  if (name == nullptr || file == nullptr || function == nullptr || std::strlen(name) >= ZEL_FILE_NAME_SIZE)
    return ZEL_NOT_FOUND;
  uint32_t offset = 0;
  char symbol[ZEL_SYMBOL_NAME_SIZE + 1] = {};
  const bool named = SymbolBelow(address, symbol, sizeof symbol, &offset);
  // The leading underscore of a symbol is dropped, so "_main" is reported as "main". A symbol
  // without one, or no symbol at all, gives an empty function name, and the call still succeeds.
  const char* bare = named && symbol[0] == '_' ? symbol + 1 : "";
  std::strcpy(file, name);
  std::strcpy(function, bare);
  if (line) *line = static_cast<uint16_t>(found);
  return ZEL_OK;
}

int32_t Go() {
  if (Refused()) return ZEL_BUSY;
  Request(4, 0);
  return ZEL_OK;
}

int32_t Step() {
  if (Refused()) return ZEL_BUSY;
  Request(5, 0);
  return ZEL_OK;
}

int32_t Stop() {
  // Stop tests only the engine, not Refused, because a running target is just what it has to act
  // on.
  if (!EngineIdle()) return ZEL_BUSY;
  Request(6, 0);
  return ZEL_OK;
}

int32_t SetBreakpoint(uint32_t address) {
  if (Refused()) return ZEL_BUSY;
  Request(7, address);
  return ZEL_OK;
}

int32_t ClearBreakpoint(uint32_t address) {
  if (Refused()) return ZEL_BUSY;
  Request(8, address);
  return ZEL_OK;
}

// Reserved slots get a function too, so a library that calls one receives an answer instead of
// jumping through a null pointer.
ZelCallbacks MakeTable() {
  ZelCallbacks t{};
  t.Reserved0 = Zero;
  t.Reserved1 = Zero;
  t.Reserved2 = StoreOne;
  t.ZelReadMemory = ReadMemory;
  t.ZelWriteMemory = WriteMemory;
  t.ZelReadRegister = ReadRegister;
  t.ZelWriteRegister = WriteRegister;
  t.ZelSymbolToAddress = SymbolToAddress;
  t.ZelAddressToSymbol = AddressToSymbol;
  t.ZelIsRunning = IsRunning;
  t.ZelShowSource = ShowSource;
  t.ZelShowAddress = ShowAddress;
  t.ZelShowMemory = ShowMemory;
  t.ZelAddressToSourceLine = AddressToSourceLine;
  t.ZelGo = Go;
  t.ZelStep = Step;
  t.ZelStop = Stop;
  t.Reserved17 = NotSupported;
  t.Reserved18 = StoreZero;
  t.ZelSetBreakpoint = SetBreakpoint;
  t.ZelClearBreakpoint = ClearBreakpoint;
  t.Reserved21 = Zero;
  for (auto& slot : t.Reserved22to42) slot = NotSupported;
  return t;
}

// The library gets a pointer to this table, so it has static lifetime and outlasts the Init call.
const ZelCallbacks kTable = MakeTable();
// The library sees the table as a plain array of pointers; an added member or padding would shift
// its slots, and this stops the build.
static_assert(sizeof(ZelCallbacks) == ZEL_CALLBACK_COUNT * sizeof(void*));

// The folders the dynamic loader searches by default, in the order it reads them.
std::vector<std::string> SystemLibraryFolders() {
#if defined(__x86_64__)
  const std::string multiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
  const std::string multiarch = "aarch64-linux-gnu";
#elif defined(__i386__)
  const std::string multiarch = "i386-linux-gnu";
#else
  const std::string multiarch;
#endif
  std::vector<std::string> folders{"/usr/local/lib"};
  if (!multiarch.empty()) {
    // On x86-64 the list runs /usr/local/lib, then the x86_64-linux-gnu folder under
    // /usr/local/lib, /lib and /usr/lib, then the four plain folders below.
    for (const char* base : {"/usr/local/lib/", "/lib/", "/usr/lib/"}) folders.push_back(base + multiarch);
  }
  for (const char* folder : {"/lib64", "/usr/lib64", "/lib", "/usr/lib"}) folders.emplace_back(folder);
  return folders;
}

// The canonical form of a path, or "" when it does not resolve.
std::string Canonical(const std::string& path) {
  // The error code overload turns a missing path into an empty string instead of an exception.
  std::error_code ec;
  const auto canonical = std::filesystem::canonical(path, ec);
  return ec ? "" : canonical.string();
}

bool IsRegularFile(const std::string& path) {
  // stat follows links, so a link to a regular file counts, while a folder or device of that name
  // does not.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens the first candidate the loader accepts; null when none does.
void* OpenLibrary() {
  // secure_getenv gives null when the process runs with raised privileges, and the list then has
  // no entries from the variable. A file that dlopen rejects, for example for an unresolved symbol
  // under RTLD_NOW, leads on to the next one.
  for (const std::string& path : ToolLibraryCandidates(host::ExecutableFolder(), secure_getenv("LD_LIBRARY_PATH"))) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

}  // namespace

const ZelCallbacks& ToolCallbackTable() { return kTable; }
const char* ToolLibraryName() { return kLibraryName; }

std::vector<std::string> ToolLibraryCandidates(const std::string& programFolder, const char* libraryPath) {
  std::vector<std::string> found;
  if (!programFolder.empty()) {
    const std::string beside = programFolder + "/" + kLibraryName;
    // The copy beside the program is listed even when the program's folder is also the work
    // folder.
    if (IsRegularFile(beside)) found.push_back(beside);
  }
  // Outside the program's folder a library is taken only by a full path that lies outside the
  // work folder, links followed: an empty, "." or other relative entry names the work folder
  // (or a folder beneath it that the user did not mean as a library folder).
  const std::string work = Canonical(".");
  // Without a resolved work folder the comparisons below cannot be made, so only the copy beside
  // the program remains.
  if (work.empty()) return found;
  std::vector<std::string> folders;
  const std::string entries = libraryPath ? libraryPath : "";
  size_t from = 0;
  // The last entry has no separator after it, so its end is the text length. "/a::lib;/b" splits
  // into "/a", an empty entry, "lib" and "/b", of which "/a" and "/b" are kept.
  while (from <= entries.size()) {
    const size_t end = std::min(entries.find_first_of(":;", from), entries.size());
    const std::string entry = entries.substr(from, end - from);
    if (!entry.empty() && entry[0] == '/') folders.push_back(entry);
    from = end + 1;
  }
  for (std::string& folder : SystemLibraryFolders()) folders.push_back(std::move(folder));
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kLibraryName;
    if (!IsRegularFile(path)) continue;
    const std::string canonical = Canonical(path);
    // Two cases are dropped: a folder that resolves to the work folder, and a file elsewhere whose
    // link ends directly in it. The resolved path is listed, so the path opened is the one
    // compared here.
    if (canonical.empty() || Canonical(folder) == work || std::filesystem::path(canonical).parent_path() == work)
      continue;
    found.push_back(canonical);
  }
  return found;
}

void ResetToolEntries() {
  ToolInterface.Init = StubInit;
  ToolInterface.Exit = StubExit;
  ToolInterface.GetImpLvl = StubGetImpLvl;
  ToolInterface.NotifyStatus = StubNotify;
}

bool BindToolEntries() {
  void* lib = ToolInterface.Library;
  if (lib == nullptr) return false;
  auto init = reinterpret_cast<ZelInitEntry>(dlsym(lib, "ZelInit"));
  auto exit = reinterpret_cast<ZelExitEntry>(dlsym(lib, "ZelExit"));
  auto level = reinterpret_cast<ZelGetImpLvlEntry>(dlsym(lib, "ZelGetImpLvl"));
  auto notify = reinterpret_cast<ZelNtcStsChgEntry>(dlsym(lib, "ZelNtcStsChg"));
  // The entries are looked up into locals and stored only when all four exist, so a partial
  // library leaves the stubs in place.
  if (!init || !exit || !level || !notify) return false;
  ToolInterface.Init = init;
  ToolInterface.Exit = exit;
  ToolInterface.GetImpLvl = level;
  ToolInterface.NotifyStatus = notify;
  return true;
}

int LoadToolInterface(intptr_t instance, int reserved) {
  ResetToolEntries();
  ToolInterface.Library = OpenLibrary();
  if (ToolInterface.Library != nullptr) {
    // Init runs only after all entries are bound, and any result but 0 rejects the library. It is
    // then closed, and the stubs must come back, since the bound pointers would lead into unloaded
    // code.
    if (BindToolEntries() && ToolInterface.Init(instance, reserved, &kTable) == 0) return 0;
    dlclose(ToolInterface.Library);
    ToolInterface.Library = nullptr;
  }
  ResetToolEntries();
  return -1;
}

void UnloadToolInterface() {
  // Exit is null when nothing was ever loaded; the stub makes the call below valid.
  if (ToolInterface.Exit == nullptr) ResetToolEntries();
  // Exit is code inside the library, so it has to run before dlclose.
  ToolInterface.Exit();
  if (ToolInterface.Library != nullptr) dlclose(ToolInterface.Library);
  ToolInterface.Library = nullptr;
  ResetToolEntries();
}

void NotifyToolStatus(uint16_t code) {
  if (ToolInterface.NotifyStatus == nullptr || ToolInterface.Library == nullptr) return;
  engine::RunOnGuiStack([code] { ToolInterface.NotifyStatus(code); });
}

// The loop ends as soon as the slot is 0, so with nothing pending no heartbeat is sent.
int PostToolRequest() {
  // Only the code window's heartbeat resumes the engine that takes the request: with no code
  // window no tick can, and the request stays as it is.
  for (int sent = 0; sent < 1000 && engine::Hs.ToolRequest != 0 && WindowTable.Windows[kCodeWindow]; ++sent)
    HeartbeatTick();
  return engine::Hs.ToolRequest != 0 ? 1 : 0;
}

}  // namespace frontend
