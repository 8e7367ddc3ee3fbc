// The tool-interface bridge: the callbacks a tool library calls while the engine waits (on the
// board, with a program loaded), and loading the library: a stub libzeldbg.so found through
// LD_LIBRARY_PATH, one without ZelGetImpLvl, one refusing ZelInit, one only in the work folder,
// and where the library is looked for.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "tests/frontend/program_fixture.h"

#include "engine/host_services.h"
#include "frontend/main_window.h"
#include "frontend/code_window.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/key_queue.h"
#include "frontend/tool_interface.h"
#include "program/load_command.h"
#include "target/monitor_link_state.h"
#include "target/register_table.h"
#include "target/run_control.h"

using namespace target;

namespace frontend {
namespace {

bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }

class ToolSession : public AppFixture {
 protected:

  void Start() {
    CopyProject();
    StartBoard();
    StartApp();
  }
  void Type(const std::string& line) {
    ui::testing::TypeText(*console, (line + "\r").c_str());
    ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle(); }, 30000)) << line;
    ui::testing::RunFor(50);
  }
  void Close() {
    if (app) CloseApp();
  }
};

// The callbacks on the board with calls.elf loaded, as a library would call them.
TEST_F(ToolSession, CallbacksReadChangeAndDriveTheTarget) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/calls.elf", dir / "calls.elf");
  ASSERT_NO_FATAL_FAILURE(Start());
  Type("L calls.elf");
  ASSERT_STREQ(program::Load.LastLoadFile[0] ? "loaded" : "", "loaded");
  const ZelCallbacks& t = ToolCallbackTable();

  // Memory at _start is what objcopy lays out; a write reaches the board.
  ASSERT_EQ(std::system("objcopy -I elf32-little -O binary calls.elf calls.bin"), 0);
  const std::string image = ReadFile(dir / "calls.bin");
  ASSERT_GE(image.size(), 32u);
  uint8_t bytes[32] = {};
  uint16_t got = 0;
  EXPECT_EQ(t.ZelReadMemory(0xFE000000, 32, &got, bytes), ZEL_OK);
  EXPECT_EQ(got, 32);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 32), image.substr(0, 32));
  const uint8_t pattern[4] = {1, 2, 3, 4};
  EXPECT_EQ(t.ZelWriteMemory(0xFE001000, 4, pattern, &got), ZEL_OK);
  uint8_t back[4] = {};
  EXPECT_EQ(t.ZelReadMemory(0xFE001000, 4, &got, back), ZEL_OK);
  EXPECT_EQ(std::memcmp(back, pattern, 4), 0);

  // Registers: the PC, one past the table, R0 and R5; a PC read with a message pending.
  uint32_t value = 0;
  EXPECT_EQ(t.ZelReadRegister(32, &value), ZEL_OK);
  EXPECT_EQ(value, RegisterValue(kRegisterPc));
  EXPECT_EQ(t.ZelReadRegister(45, &value), ZEL_BAD_REGISTER);
  EXPECT_EQ(t.ZelWriteRegister(0, 5), ZEL_BAD_REGISTER);
  EXPECT_EQ(t.ZelWriteRegister(5, 0x1234), ZEL_OK);
  EXPECT_EQ(RegisterValue(5), 0x1234u);
  EXPECT_EQ(engine::Hs.ToolRequest, 0u);  // request 9 was run
  EXPECT_EQ(t.ZelWriteRegister(32, 0xFE000052), ZEL_OK);
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000052u);
  EXPECT_EQ(engine::Hs.ToolRequest, 0u);  // request 10 was run
  engine::Hs.PendingMessage = host::kTextTargetHung;
  EXPECT_EQ(t.ZelReadRegister(32, &value), ZEL_OK);
  EXPECT_EQ(value, 0xFE000052u);
  engine::Hs.PendingMessage = 0;
  EXPECT_EQ(t.ZelWriteRegister(32, 0xFE000000), ZEL_OK);

  // Symbols and lines: main has no leading '_', so no function name.
  uint32_t address = 0;
  EXPECT_EQ(t.ZelSymbolToAddress("main", &address), ZEL_OK);
  EXPECT_EQ(address, 0xFE000052u);
  EXPECT_EQ(t.ZelSymbolToAddress("nothing_such", &address), ZEL_NOT_FOUND);
  char file[ZEL_FILE_NAME_SIZE] = {};
  char function[ZEL_SYMBOL_NAME_SIZE] = {'x'};
  uint16_t line = 0;
  EXPECT_EQ(t.ZelAddressToSourceLine(0xFE000052, file, function, &line), ZEL_OK);
  EXPECT_STRCASEEQ(file, "calls.c");
  EXPECT_STREQ(function, "");
  EXPECT_GT(line, 0);
  char name[ZEL_SYMBOL_NAME_SIZE] = {};
  uint32_t offset = 0;
  EXPECT_EQ(t.ZelAddressToSymbol(0xFE000054, name, &offset), ZEL_OK);
  EXPECT_STREQ(name, "main");
  EXPECT_EQ(offset, 2u);

  // 41 and 42 follow the CPU variant: on the V831 41 is HCCW and 42 names nothing; a variant
  // without HCCW has system registers 24 and 25 there, which the monitor does not carry.
  ASSERT_TRUE(CpuVariantHasHccw());
  EXPECT_EQ(t.ZelReadRegister(41, &value), ZEL_OK);
  EXPECT_EQ(value, RegisterValue(43));
  EXPECT_EQ(t.ZelReadRegister(42, &value), ZEL_BAD_REGISTER);
  const uint32_t boardKind = MonitorLink.boardKind;
  MonitorLink.boardKind = 0;
  EXPECT_EQ(t.ZelReadRegister(41, &value), ZEL_REGISTER_READ_FAILED);
  EXPECT_EQ(t.ZelReadRegister(42, &value), ZEL_REGISTER_READ_FAILED);
  EXPECT_EQ(t.ZelWriteRegister(42, 1), ZEL_REGISTER_WRITE_FAILED);
  MonitorLink.boardKind = boardKind;

  // Unsupported slots.
  EXPECT_EQ(t.Reserved17(), ZEL_NOT_SUPPORTED);
  for (auto slot : t.Reserved22to42) EXPECT_EQ(slot(), ZEL_NOT_SUPPORTED);

  // A breakpoint at main, then go: it stops there. Going on runs into the halt loop: a second
  // go is refused while it runs, and stop stops it.
  EXPECT_EQ(t.ZelSetBreakpoint(0xFE000052), ZEL_OK);
  EXPECT_EQ(t.ZelGo(), ZEL_OK);
  ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle() && !target::Run.TargetStarted && target::Run.RunState == kRunIdle; }, 30000));
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000052u);
  EXPECT_EQ(t.ZelClearBreakpoint(0xFE000052), ZEL_OK);
  EXPECT_EQ(t.ZelGo(), ZEL_OK);
  ASSERT_TRUE(ui::testing::RunUntil([] { return target::Run.TargetStarted; }, 10000));
  uint16_t running = 0;
  EXPECT_EQ(t.ZelIsRunning(&running), ZEL_OK);
  EXPECT_EQ(running, 1);
  EXPECT_EQ(t.ZelGo(), ZEL_BUSY);
  EXPECT_EQ(t.ZelReadMemory(0xFE000000, 4, &got, bytes), ZEL_BUSY);
  EXPECT_EQ(t.ZelStop(), ZEL_OK);
  ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle() && !target::Run.TargetStarted; }, 30000));

  // ShowSource moves the code window to the file and line.
  EXPECT_EQ(t.ZelShowSource(0xFE000052), ZEL_OK);
}

// The library loaded at start-up in a child process whose LD_LIBRARY_PATH names the stub's
// folder; the child's log lines are compared.
std::string RunChild(const std::string& libraryPath, const std::string& initResult, const std::string& log,
                     const std::string& workDir = "") {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("LD_LIBRARY_PATH", libraryPath.c_str(), 1);
    setenv("ZELSTUB_LOG", log.c_str(), 1);
    if (!initResult.empty()) setenv("ZELSTUB_INIT_RESULT", initResult.c_str(), 1);
    setenv("VXO_TOOL_CHILD", "1", 1);
    if (!workDir.empty()) setenv("VXO_TOOL_CHILD_DIR", workDir.c_str(), 1);
    execl("/proc/self/exe", "vxodebug", "--gtest_filter=ToolChild.StartTypeAndClose", nullptr);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  return (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "child failed\n") + s.str();
}

class ToolChild : public ToolSession {};

// Run only as the child of the tests below.
TEST_F(ToolChild, StartTypeAndClose) {
  if (!std::getenv("VXO_TOOL_CHILD")) GTEST_SKIP() << "the child of ToolLibrary's tests";
  if (const char* work = std::getenv("VXO_TOOL_CHILD_DIR")) {
    std::filesystem::copy_file(std::string(STUB_DIR) + "/full/libzeldbg.so", dir / "libzeldbg.so");
    (void)work;
  }
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/calls.elf", dir / "calls.elf");
  ASSERT_NO_FATAL_FAILURE(Start());
  Type("L calls.elf");
  Type("LP calls.elf");
  Type("BP main");
  Type("G");
  ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle() && !target::Run.TargetStarted && target::Run.RunState == kRunIdle; }, 30000));
  EXPECT_TRUE(boxes.empty()) << BoxTexts();
  Close();
}

TEST(ToolLibrary, LoadedFromTheLibraryPathItHearsTheRunAndTheLoad) {
  const std::string log = std::filesystem::temp_directory_path() / ("zelstub-" + std::to_string(getpid()) + ".log");
  std::filesystem::remove(log);
  const std::string out = RunChild(std::string(STUB_DIR) + "/full", "", log);
  std::filesystem::remove(log);
  EXPECT_EQ(out.rfind("ZelInit instance 0\ntable 1\n", 0), 0u) << out;
  EXPECT_NE(out.find("notice 80\n"), std::string::npos) << out;
  EXPECT_NE(out.find("notice 4\nnotice 104\n"), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() >= 8 ? out.size() - 8 : 0), "ZelExit\n") << out;
  EXPECT_EQ(out.find("ZelGetImpLvl"), std::string::npos) << out;
}

TEST(ToolLibrary, IncompleteRefusingOrOnlyInTheWorkFolderIsNotAttached) {
  const std::string log = std::filesystem::temp_directory_path() / ("zelstub-" + std::to_string(getpid()) + ".log");
  struct Case {
    const char* name;
    std::string path, initResult, workDir, expected;
  } cases[] = {
      {"no ZelGetImpLvl", std::string(STUB_DIR) + "/nolevel", "", "", ""},
      {"ZelInit refuses", std::string(STUB_DIR) + "/full", "1", "", "ZelInit instance 0\ntable 1\n"},
      {"only in the work folder", ".", "", "yes", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log);
    EXPECT_EQ(RunChild(c.path, c.initResult, log, c.workDir), c.expected) << c.name;
  }
  std::filesystem::remove(log);
}

// Loading alone, in a child started by the test below in the work folder it prepared, with the
// loader's LD_LIBRARY_PATH set: the result must be VXO_TOOL_LOAD_EXPECT.
TEST(ToolLoadChild, LoadAndUnload) {
  const char* expected = std::getenv("VXO_TOOL_LOAD_EXPECT");
  if (!expected) GTEST_SKIP() << "the child of ToolLibrary's tests";
  EXPECT_EQ(LoadToolInterface(0, 0), std::atoi(expected));
  UnloadToolInterface();
}

// A stub whose constructor leaves a marker: one reachable only through the work folder (an
// entry "." or an empty one, the work folder by its full name, a link into it) is never
// loaded, so its code never runs; one in an absolute library folder elsewhere is attached.
TEST(ToolLibrary, OneOnlyInTheWorkFolderNeverRunsOneElsewhereIsAttached) {
  char pattern[] = "/tmp/zelload-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  const std::filesystem::path work = root / "work", lib = root / "lib", linked = root / "linked";
  const std::filesystem::path marker = root / "marker";
  for (const auto& d : {work, lib, linked, work / "sub"}) std::filesystem::create_directory(d);
  const std::string stub = std::string(STUB_DIR) + "/full/libzeldbg.so";
  std::filesystem::copy_file(stub, work / "libzeldbg.so");
  std::filesystem::copy_file(stub, work / "sub" / "libzeldbg.so");
  std::filesystem::copy_file(stub, lib / "libzeldbg.so");
  std::filesystem::create_symlink(work / "libzeldbg.so", linked / "libzeldbg.so");
  struct Case {
    std::string libraryPath;
    bool loads;
  } cases[] = {
      {".", false},
      {"/nonexistent:", false},
      {":/nonexistent", false},
      {"sub", false},
      {work.string(), false},
      {linked.string(), false},
      {lib.string(), true},
      {".:" + lib.string(), true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(marker);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work.c_str()) != 0) _exit(126);
      setenv("LD_LIBRARY_PATH", c.libraryPath.c_str(), 1);
      setenv("ZELSTUB_MARKER", marker.c_str(), 1);
      setenv("VXO_TOOL_LOAD_EXPECT", c.loads ? "0" : "-1", 1);
      execl("/proc/self/exe", "vxodebug", "--gtest_filter=ToolLoadChild.LoadAndUnload", nullptr);
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.libraryPath;
    EXPECT_EQ(std::filesystem::exists(marker), c.loads) << c.libraryPath;
  }
  std::filesystem::remove_all(root);
}

// Beside the program comes first; links are followed to the file that is opened.
TEST(ToolLibrary, BesideTheProgramComesFirst) {
  char pattern[] = "/tmp/zelfind-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path root = pattern;
  for (const char* d : {"program", "lib", "other"}) std::filesystem::create_directory(root / d);
  std::ofstream(root / "program" / "libzeldbg.so") << "x";
  std::ofstream(root / "other" / "libzeldbg.so") << "x";
  std::filesystem::create_symlink(root / "other" / "libzeldbg.so", root / "lib" / "libzeldbg.so");
  const std::string program = (root / "program").string();
  const std::vector<std::string> found = ToolLibraryCandidates(program, (root / "lib").c_str());
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], program + "/libzeldbg.so");
  EXPECT_EQ(found[1], std::filesystem::canonical(root / "other" / "libzeldbg.so").string());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace frontend
