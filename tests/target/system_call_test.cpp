// Target system calls on the board in this process: syscall.elf uses the host console and a
// host file through tarvik_syscall; SYSC shows, refuses and switches the entry; the host
// file calls keep to the files the target opened, to regular files and to the work folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "program/symbol_queries.h"
#include "target/host_files.h"
#include "tests/fixtures/fixture_programs.h"
#include "tests/target/engine_on_board.h"

using namespace target;

namespace {

using boardtest::FixturePath;

constexpr uint32_t kScratch = 0xFE080000;  // free RAM for the argument blocks of the tests
constexpr uint32_t kFailed = 0xFFFFFFFF;

std::set<std::string> OpenDescriptors() {
  std::set<std::string> fds;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) fds.insert(e->d_name);
    closedir(d);
  }
  return fds;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return out;
}

std::string FileText(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class SystemCalls : public boardtest::EngineOnBoard {
 protected:
  void SetUp() override {
    Start("-XG");
    Type("L " + FixturePath("syscall.elf"));
  }
  uint32_t Symbol(const char* name) {
    uint32_t value = 0;
    EXPECT_EQ(program::GetSymbolValue(name, value), 1) << name;
    return value;
  }
  // A call served outside a run, with its argument block at kScratch.
  uint32_t Call(uint32_t code, std::initializer_list<uint32_t> block) {
    PutBoardBytes(kScratch, Words(block));
    return ServiceHostFile(code, kScratch);
  }
  // Puts a NUL-terminated name at kScratch + 0x100 and returns its address.
  uint32_t Name(const std::string& name) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    PutBoardBytes(kScratch + 0x100, bytes);
    return kScratch + 0x100;
  }
};

TEST_F(SystemCalls, ProgramUsesTheConsoleAndAHostFile) {
  const std::set<std::string> before = OpenDescriptors();
  Type("SYSC tarvik_syscall");
  Type("BP done");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("done"));
  EXPECT_NE(After("G").find("\nAB\n"), std::string::npos) << After("G");

  const uint32_t results = Symbol("results");
  const std::vector<uint32_t> expected = {'A', 'B', 0, 0, fixtures::kSyscallWriteCount, 0, 1, 0, fixtures::kSyscallWriteCount, 1};
  std::vector<uint32_t> got;
  for (int i = 0; i < 10; ++i) got.push_back(BoardWord(results + 4 * i));
  for (int i : {0, 1, 4, 5, 6, 8, 9}) EXPECT_EQ(got[i], expected[i]) << "call " << i;
  EXPECT_NE(got[3], kFailed);  // the handles
  EXPECT_NE(got[7], kFailed);

  std::string written;
  for (uint32_t i = 0; i < fixtures::kSyscallWriteCount; ++i) written += static_cast<char>(fixtures::SyscallWriteByte(i));
  EXPECT_EQ(FileText(fixtures::kSyscallFileName), written);
  const std::vector<uint8_t> read = BoardBytes(Symbol("read_bytes"), fixtures::kSyscallWriteCount);
  EXPECT_EQ(std::string(read.begin(), read.end()), written);
  EXPECT_EQ(HostFiles.OpenCount, 0);
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SystemCalls, SyscShowsRefusesAndSwitchesTheEntry) {
  Type("SYSC");
  EXPECT_EQ(Output("SYSC"), "\nSYSTEM CALL = OFF");
  Type("SYSC tarvik_syscall");
  Type("SYSC");
  EXPECT_EQ(Output("SYSC"), "\nSYSTEM CALL = ON Entry Point=" + [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", Symbol("tarvik_syscall"));
    return std::string(text);
  }());
  for (const char* bad : {"SYSC main", "SYSC nosuchname", "SYSC 90000000"}) {
    Type(bad);
    EXPECT_NE(Output(bad).find("アドレス指定が誤りです"), std::string::npos) << bad;
    EXPECT_EQ(target::SystemCalls.SystemCallEntry, Symbol("tarvik_syscall")) << bad;
  }
  Type("SYSC OFF");
  EXPECT_EQ(target::SystemCalls.SystemCallEntry, 0u);
  // A load turns them off as well.
  Type("SYSC tarvik_syscall");
  Type("L " + FixturePath("syscall.elf"));
  EXPECT_EQ(target::SystemCalls.SystemCallEntry, 0u);
  // With system calls off the entry is a routine that does nothing.
  Type("BP done");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("done"));
  EXPECT_EQ(After("G").find("AB"), std::string::npos) << After("G");
  // r2 kept the create call's argument, the address of its block.
  const uint32_t kept = BoardWord(Symbol("results") + 12);
  EXPECT_GT(kept, Symbol("results"));
  EXPECT_LT(kept, Symbol("write_bytes"));
}

TEST_F(SystemCalls, ABreakpointAtTheEntryStopsAfterTheCallIsServed) {
  Type("SYSC tarvik_syscall");
  Type("BP tarvik_syscall");
  Type("BP done");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("tarvik_syscall"));
  EXPECT_EQ(BreakPoints.HitNumber, 1);
  EXPECT_NE(After("G").find("\nA"), std::string::npos) << After("G");
  EXPECT_EQ(After("G").find("AB"), std::string::npos) << After("G");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), Symbol("tarvik_syscall"));  // the second call
  EXPECT_NE(After("G").find("B"), std::string::npos) << After("G");
}

TEST_F(SystemCalls, InitClosesTheHostFiles) {
  const uint32_t handle = Call(kCallCreate, {Name("init.txt"), 0});
  ASSERT_NE(handle, kFailed);
  EXPECT_EQ(HostFiles.OpenCount, 1);
  Type("SYSC tarvik_syscall");
  Type("INIT");
  EXPECT_EQ(HostFiles.OpenCount, 0);
  EXPECT_EQ(target::SystemCalls.SystemCallEntry, 0u);
  EXPECT_EQ(fcntl(static_cast<int>(handle), F_GETFD), -1);
}

TEST_F(SystemCalls, OpenFlagsCreateTruncateExcludeAndAppend) {
  { std::ofstream("old.txt") << "0123456789"; }
  const uint32_t name = Name("old.txt");
  // Write, create, exclusive: the file exists.
  EXPECT_EQ(Call(kCallOpen, {name, 0x0501, 0}), kFailed);
  // Write, create, truncate: emptied.
  uint32_t h = Call(kCallOpen, {name, 0x0301, 0});
  ASSERT_NE(h, kFailed);
  EXPECT_EQ(Call(kCallClose, {h}), 1u);
  EXPECT_EQ(FileText("old.txt"), "");
  // Append: writes land at the end.
  { std::ofstream("old.txt") << "abc"; }
  PutBoardBytes(kScratch + 0x200, {'x', 'y'});
  h = Call(kCallOpen, {name, 0x0009, 0});
  ASSERT_NE(h, kFailed);
  EXPECT_EQ(Call(kCallWrite, {h, kScratch + 0x200, 2}), 2u);
  EXPECT_EQ(Call(kCallSeek, {h, 0, 1}), 5u);
  EXPECT_EQ(Call(kCallSeek, {h, 1, 0}), 1u);
  EXPECT_EQ(Call(kCallSeek, {h, 0, 7}), kFailed);
  EXPECT_EQ(Call(kCallClose, {h}), 1u);
  EXPECT_EQ(FileText("old.txt"), "abcxy");
  // Read only: no write access.
  h = Call(kCallOpen, {name, 0, 0});
  ASSERT_NE(h, kFailed);
  EXPECT_EQ(Call(kCallWrite, {h, kScratch + 0x200, 2}), kFailed);
  EXPECT_EQ(Call(kCallRead, {h, kScratch + 0x300, 0}), 0u);
  EXPECT_EQ(Call(kCallRead, {h, kScratch + 0x300, 100}), 5u);
  EXPECT_EQ(BoardBytes(kScratch + 0x300, 5), std::vector<uint8_t>({'a', 'b', 'c', 'x', 'y'}));
  EXPECT_EQ(Call(kCallClose, {h}), 1u);
  // Without create a missing file is not made.
  EXPECT_EQ(Call(kCallOpen, {Name("missing.txt"), 0x0001, 0}), kFailed);
  EXPECT_EQ(Call(kCallOpen, {Name("missing.txt"), 0x0201, 0}), kFailed);
}

TEST_F(SystemCalls, OnlyTheTargetsOwnHandlesAndReadableNamesAndBuffersAreServed) {
  const std::set<std::string> before = OpenDescriptors();
  // Sixteen files at a time.
  std::vector<uint32_t> handles;
  for (int i = 0; i < kHostFileLimit; ++i) {
    handles.push_back(Call(kCallCreate, {Name("f" + std::to_string(i)), 0}));
    ASSERT_NE(handles.back(), kFailed) << i;
  }
  EXPECT_EQ(Call(kCallCreate, {Name("f16"), 0}), kFailed);
  EXPECT_EQ(Call(kCallClose, {kFailed}), 0u);
  EXPECT_EQ(HostFiles.OpenCount, 0);
  EXPECT_EQ(OpenDescriptors(), before);

  // A descriptor of the debugger's own and a handle never given.
  const int own = ::open("own.txt", O_CREAT | O_RDWR, 0644);
  ASSERT_GE(own, 0);
  ASSERT_EQ(::write(own, "own", 3), 3);
  for (uint32_t handle : {static_cast<uint32_t>(own), 0u, 1u, 12345u}) {
    EXPECT_EQ(Call(kCallRead, {handle, kScratch + 0x300, 3}), kFailed) << handle;
    EXPECT_EQ(Call(kCallWrite, {handle, kScratch + 0x300, 3}), kFailed) << handle;
    EXPECT_EQ(Call(kCallSeek, {handle, 0, 0}), kFailed) << handle;
    EXPECT_EQ(Call(kCallClose, {handle}), 0u) << handle;
  }
  EXPECT_EQ(fcntl(own, F_GETFD) >= 0, true);
  EXPECT_EQ(HostFiles.OpenCount, 0);
  ::close(own);

  // A name without a NUL in 4096 bytes, a name that runs into unmapped memory.
  PutBoardBytes(kScratch + 0x1000, std::vector<uint8_t>(kHostBufferSize + 16, 'n'));
  EXPECT_EQ(Call(kCallCreate, {kScratch + 0x1000, 0}), kFailed);
  const uint32_t ramEnd = 0xFE100000;
  PutBoardBytes(ramEnd - 4, {'a', 'b', 'c', 'd'});
  EXPECT_EQ(Call(kCallCreate, {ramEnd - 4, 0}), kFailed);
  EXPECT_EQ(Call(kCallCreate, {0xF0000000, 0}), kFailed);

  // Buffers outside the memory map give -1, not a count.
  const uint32_t h = Call(kCallCreate, {Name("buffers.txt"), 0});
  ASSERT_NE(h, kFailed);
  EXPECT_EQ(Call(kCallWrite, {h, 0xF0000000, 10}), kFailed);
  EXPECT_EQ(Call(kCallWrite, {h, ramEnd - 8, 16}), kFailed);
  PutBoardBytes(kScratch + 0x300, {'1', '2', '3'});
  EXPECT_EQ(Call(kCallWrite, {h, kScratch + 0x300, 3}), 3u);
  EXPECT_EQ(Call(kCallClose, {h}), 1u);
  const uint32_t r = Call(kCallOpen, {Name("buffers.txt"), 0, 0});
  EXPECT_EQ(Call(kCallRead, {r, 0xF0000000, 3}), kFailed);
  EXPECT_EQ(Call(kCallClose, {r}), 1u);
  EXPECT_EQ(OpenDescriptors(), before);
}

// A folder beside the work folder holds a file; the program names it absolutely, through
// "..", and through links in the work folder, to read, create and overwrite: every call fails
// and the folder stays as it was. A FIFO or a folder in the work folder fails at once.
TEST_F(SystemCalls, FilesOutsideTheWorkFolderAndFilesNotRegularAreRefused) {
  namespace fs = std::filesystem;
  const std::set<std::string> before = OpenDescriptors();
  const fs::path work = fs::current_path();
  std::string pattern = work.string() + "-outside-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path outside = pattern;
  const std::string up = "../" + outside.filename().string();
  const fs::path besideWork = work.parent_path() / (work.filename().string() + "-x");
  std::ofstream(outside / "secret.txt") << "secret";
  fs::create_directory_symlink(up, "out");
  fs::create_symlink(up + "/secret.txt", "secret-link");
  fs::create_directory_symlink(outside, "abs-out");
  fs::create_directories("Sub");
  std::ofstream("Sub/Inner.txt") << "inner";
  fs::create_directory_symlink("Sub", "in");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);

  const std::vector<std::string> leaving = {
      (outside / "secret.txt").string(), (outside / "new.txt").string(), up + "/secret.txt",
      "..\\" + outside.filename().string() + "\\new.txt", "../" + besideWork.filename().string(), "out/secret.txt",
      "out/new.txt", "secret-link", "abs-out/secret.txt"};
  const std::vector<std::string> notRegular = {"pipe", "Sub", "in", "."};
  for (const auto* names : {&leaving, &notRegular}) {
    for (const std::string& name : *names) {
      EXPECT_EQ(Call(kCallCreate, {Name(name), 0}), kFailed) << name;
      for (uint32_t flags : {0x0000u, 0x0001u, 0x0009u, 0x0302u, 0x0501u})
        EXPECT_EQ(Call(kCallOpen, {Name(name), flags, 0}), kFailed) << name << " flags " << flags;
    }
  }
  // A file of the system is named only to be read: a faulty build must not harm it.
  EXPECT_EQ(Call(kCallOpen, {Name("/etc/passwd"), 0, 0}), kFailed);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(outside)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(FileText((outside / "secret.txt").string()), "secret");
  EXPECT_FALSE(fs::exists(besideWork));
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(HostFiles.OpenCount, 0);
  EXPECT_EQ(OpenDescriptors(), before);

  // Inside, through a link and in any letter case, files still open.
  const uint32_t h = Call(kCallOpen, {Name("IN\\inner.TXT"), 0, 0});
  ASSERT_NE(h, kFailed);
  EXPECT_EQ(Call(kCallRead, {h, kScratch + 0x300, 100}), 5u);
  EXPECT_EQ(BoardBytes(kScratch + 0x300, 5), std::vector<uint8_t>({'i', 'n', 'n', 'e', 'r'}));
  EXPECT_EQ(Call(kCallClose, {h}), 1u);

  std::error_code ignored;
  fs::remove_all(outside, ignored);
  fs::remove(besideWork, ignored);
}

}  // namespace
