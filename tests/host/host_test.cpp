#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/codepage.h"
#include "host/files.h"
#include "host/hook.h"
#include "host/messages.h"
#include "host/paths.h"
#include "host/tick.h"

namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vxohostXXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = host::GetCurrentDirectory();
    ASSERT_EQ(host::SetCurrentDirectory(dir_), 0);
  }
  void TearDown() override {
    host::SetCurrentDirectory(old_);
    std::string cmd = "rm -rf " + dir_;
    (void)std::system(cmd.c_str());
  }
  std::string dir_, old_;
};

TEST_F(TempDir, NamesResolveWithBackslashesDriveLettersAndAnyCase) {
  mkdir("Src", 0755);
  ASSERT_TRUE(host::WriteFileReplacing("Src/Main.C", "x"));
  EXPECT_EQ(host::ResolvePath("C:SRC\\main.c"), "Src/Main.C");
  EXPECT_EQ(host::ResolvePath("D:\\no\\such.c"), "/no/such.c");
  EXPECT_EQ(host::ResolvePath("src/MAIN.c"), "Src/Main.C");
  // A folder spelt right, a folder reached through '.' and '..', empty parts, a folder name
  // alone: the name comes back as the walk over every part makes it.
  for (auto [given, resolved] : std::vector<std::pair<std::string, std::string>>{
           {"Src/MAIN.C", "Src/Main.C"},
           {dir_ + "/Src/main.c", dir_ + "/Src/Main.C"},
           {"./Src/../Src/main.c", "./Src/../Src/Main.C"},
           {"Src//main.c", "Src/Main.C"},
           {"SRC/", "Src/"},
           {"Src/missing.c", "Src/missing.c"}}) {
    EXPECT_EQ(host::ResolvePath(given), resolved) << given;
  }
  EXPECT_TRUE(host::FileExists("SRC\\MAIN.C"));
  EXPECT_FALSE(host::FileExists("SRC\\other.c"));
  // Opened as spelt, and in another case through the look for it.
  for (const char* name : {"Src/Main.C", "SRC\\main.c", "C:src/MAIN.C"}) {
    std::string contents;
    EXPECT_TRUE(host::ReadWholeFile(name, contents) && contents == "x") << name;
  }
  EXPECT_EQ(host::DirectoryOf("a\\b/c.txt"), "a\\b/");
}

// A folder whose entries take many reads of the directory: the one asked for is found
// whichever read brings it.
TEST_F(TempDir, NamesResolveInAnyCaseInFoldersOfManyEntries) {
  mkdir("Big", 0755);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) names.push_back("Big/Entry_With_A_Long_Name_" + std::to_string(i) + ".Txt");
  for (const std::string& name : names) ASSERT_TRUE(host::WriteFileReplacing(name, "x"));
  for (const std::string& name : names) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(host::ResolvePath(upper), name);
  }
  EXPECT_EQ(host::ResolvePath("BIG/ENTRY_WITH_A_LONG_NAME_600.TXT"), "Big/ENTRY_WITH_A_LONG_NAME_600.TXT");
}

TEST_F(TempDir, FileServicesReturnMinusOneOnFailureAndNeverHandleZero) {
  EXPECT_EQ(host::OpenFile("missing.txt", host::OpenMode::Read), -1);
  EXPECT_EQ(host::OpenFile("x", static_cast<host::OpenMode>(7)), -1);
  EXPECT_EQ(host::DeleteFile("missing.txt"), -1);
  EXPECT_EQ(host::ReadFile(-1, nullptr, 0), -1);
  EXPECT_EQ(host::CloseFile(0), -1);

  intptr_t h = host::CreateFile("a.bin");
  ASSERT_GT(h, 0);
  EXPECT_EQ(host::WriteFile(h, "hello", 5), 5);
  EXPECT_EQ(host::SeekFile(h, 1, 0), 1);
  char buf[8] = {};
  EXPECT_EQ(host::ReadFile(h, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "ello");
  EXPECT_EQ(host::SeekFile(h, 0, 2), 5);
  EXPECT_EQ(host::CloseFile(h), 0);
  EXPECT_EQ(host::DeleteFile("A.BIN"), 0);
}

TEST_F(TempDir, ReplacingWriteKeepsNoTemporaryBehind) {
  ASSERT_TRUE(host::WriteFileReplacing("p.opj", "one"));
  ASSERT_TRUE(host::WriteFileReplacing("p.opj", "two"));
  std::string got;
  ASSERT_TRUE(host::ReadWholeFile("p.opj", got));
  EXPECT_EQ(got, "two");
  for (const auto& e : std::filesystem::directory_iterator(".")) EXPECT_EQ(e.path().filename(), "p.opj");
}

// A write that fails part way (here the file size limit, as a full disk would) keeps the old
// file byte for byte and leaves no temporary file; so does a file never committed.
TEST_F(TempDir, ReplacingFileKeepsTheOldFileWhenAWriteFails) {
  ASSERT_TRUE(host::WriteFileReplacing("keep.s", "old contents"));
  {
    host::ReplacingFile f;
    ASSERT_TRUE(f.Open("keep.s"));
    ASSERT_TRUE(f.Write("never committed"));
  }
  // The soft limit only, given back at the end: later tests in this process write freely.
  struct SizeLimit {
    struct rlimit before {};
    void (*action)(int) = signal(SIGXFSZ, SIG_IGN);
    SizeLimit() { getrlimit(RLIMIT_FSIZE, &before); }
    ~SizeLimit() {
      setrlimit(RLIMIT_FSIZE, &before);
      signal(SIGXFSZ, action);
    }
  } restore;
  struct rlimit limit = {4096, restore.before.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  host::ReplacingFile f;
  ASSERT_TRUE(f.Open("keep.s"));
  const std::string block(1000, 'x');
  bool wrote = true;
  for (int i = 0; i < 10 && wrote; ++i) wrote = f.Write(block);
  EXPECT_FALSE(wrote);
  EXPECT_TRUE(f.Failed());
  EXPECT_FALSE(f.Commit());
  std::string got;
  ASSERT_TRUE(host::ReadWholeFile("keep.s", got));
  EXPECT_EQ(got, "old contents");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

// Names are CP932 inside; the system sees them in UTF-8. The second byte of 表 is a '\\'.
TEST_F(TempDir, Cp932NamesReachTheSystemInUtf8) {
  for (const char* utf8 : {"プログラム.elf", "表示.c", "ｶﾅ.TXT"}) {
    SCOPED_TRACE(utf8);
    const std::string name = host::Utf8ToCp932(utf8);
    ASSERT_NE(name, utf8);
    intptr_t h = host::CreateFile(name);
    ASSERT_GT(h, 0);
    EXPECT_EQ(host::WriteFile(h, "x", 1), 1);
    host::CloseFile(h);
    struct stat st;
    EXPECT_EQ(stat(utf8, &st), 0) << "created under its UTF-8 name";
    EXPECT_EQ(host::ResolvePath(name), utf8);
    EXPECT_TRUE(host::FileExists(name));
    std::string contents;
    EXPECT_TRUE(host::ReadWholeFile(name, contents));
    EXPECT_EQ(contents, "x");
    EXPECT_EQ(host::DeleteFile(name), 0);
    EXPECT_FALSE(host::FileExists(name));
  }
  // The current folder comes back in CP932.
  ASSERT_EQ(mkdir("作業", 0755), 0);
  ASSERT_EQ(host::SetCurrentDirectory(host::Utf8ToCp932("作業")), 0);
  const std::string here = host::GetCurrentDirectory();
  EXPECT_EQ(here, host::Utf8ToCp932(dir_ + "/作業"));
}

// A name that does not convert fails its call and is kept for the error message; it never
// opens another file (such as the one its '?' form would name).
TEST_F(TempDir, NamesThatDoNotConvertFailAndAreKept) {
  ASSERT_TRUE(host::WriteFileReplacing("?.elf", "other"));
  const std::string bad = "\x82.elf";  // a lead byte without its second byte
  struct Call {
    const char* what;
    bool failed;
  };
  const Call calls[] = {
      {"open", host::OpenFile(bad, host::OpenMode::Read) == -1},
      {"create", host::CreateFile(bad) == -1},
      {"delete", host::DeleteFile(bad) == -1},
      {"folder", host::SetCurrentDirectory(bad) == -1},
      {"exists", !host::FileExists(bad)},
      {"replace", !host::WriteFileReplacing(bad, "x")},
  };
  for (const Call& c : calls) EXPECT_TRUE(c.failed) << c.what;
  EXPECT_EQ(host::NameErrors.badName, bad);
  EXPECT_TRUE(host::FileExists("?.elf"));
  EXPECT_EQ(host::OpenFile("x.elf", host::OpenMode::Read), -1);
  EXPECT_EQ(host::NameErrors.badName, "") << "a later call clears it";

  // A folder name with no CP932 form: the current folder cannot be given.
  ASSERT_EQ(mkdir("\xF0\x9F\x98\x80", 0755), 0);
  ASSERT_EQ(chdir("\xF0\x9F\x98\x80"), 0);
  EXPECT_EQ(host::GetCurrentDirectory(), "");
  EXPECT_EQ(host::NameErrors.badName, dir_ + "/?");
}

// A folder where a file is expected is no file: it reads as missing.
TEST_F(TempDir, AFolderIsNoFile) {
  ASSERT_EQ(mkdir("VXODEBUG.CFG", 0755), 0);
  std::string contents = "kept";
  EXPECT_EQ(host::OpenFile("vxodebug.cfg", host::OpenMode::Read), -1);
  EXPECT_EQ(host::OpenFile("VXODEBUG.CFG", host::OpenMode::ReadWrite), -1);
  EXPECT_FALSE(host::ReadWholeFile("VXODEBUG.CFG", contents));
  EXPECT_FALSE(host::FileExists("VXODEBUG.CFG"));
}

TEST(Codepage, RoundTripsJapaneseThroughCp932) {
  std::string cp = host::Utf8ToCp932("コマンド～ｱ");
  // Full-width characters are two bytes, half-width katakana one.
  EXPECT_EQ(cp.size(), 4u * 2 + 2 + 1);
  EXPECT_EQ(static_cast<unsigned char>(cp[8]), 0x81);  // U+FF5E is 0x8160 in CP932
  EXPECT_EQ(static_cast<unsigned char>(cp[9]), 0x60);
  EXPECT_TRUE(host::IsLeadByte(static_cast<unsigned char>(cp[0])));
  EXPECT_EQ(host::Cp932ToUtf8(cp), "コマンド～ｱ");
  EXPECT_EQ(host::Cp932ToUtf8("\x82"), "?");
  std::string out;
  EXPECT_TRUE(host::Cp932ToUtf8Exact(cp, out));
  EXPECT_EQ(out, "コマンド～ｱ");
  EXPECT_FALSE(host::Cp932ToUtf8Exact("a\x82", out));
  EXPECT_FALSE(host::Utf8ToCp932Exact("\xF0\x9F\x98\x80", out));  // no CP932 form
  EXPECT_FALSE(host::Utf8ToCp932Exact("\xE3\x83", out));          // cut off
  EXPECT_EQ(host::Utf8ToCp932("a\xF0\x9F\x98\x80" "b\xE3"), "a?b?");     // one '?' a character
}

TEST(Messages, MessageNIsStringNPlusOne) {
  EXPECT_EQ(host::Cp932ToUtf8(host::MessageText(host::kMsgCommandError)), "\n コマンド エラー");
  EXPECT_STREQ(host::MessageText(host::kMsgCommandError), host::StringResource(35));
  EXPECT_EQ(host::StringResource(99999), nullptr);
  EXPECT_STREQ(host::MessageText(static_cast<host::MessageId>(99998)), "");
}

TEST(Tick, FakeClockMovesOnlyWhenTold) {
  host::UseFakeClock(0xFFFFFFF0u);
  uint32_t start = host::Tick();
  host::AdvanceFakeClock(0x20);
  EXPECT_EQ(host::Tick() - start, 0x20u);  // unsigned difference across the wrap
  host::SleepMs(5);
  EXPECT_EQ(host::Tick() - start, 0x25u);
  // With a step, every reading moves the clock on by it.
  host::SetFakeClockStep(3);
  EXPECT_EQ(host::Tick() - start, 0x25u);
  EXPECT_EQ(host::Tick() - start, 0x28u);
  host::SetFakeClockStep(0);
  EXPECT_EQ(host::Tick(), host::Tick());
  host::UseRealClock();
  EXPECT_FALSE(host::FakeClockActive());
}

// A hook answers through what is installed, else through its own not-built answer, else with
// a zero result; taking the function out brings the not-built answer back.
TEST(Hook, AnswersThroughTheInstalledFunctionElseItsNotBuiltAnswer) {
  host::Hook<int(int)> plain{"Plain"};
  host::Hook<int(int)> answering{"Answering", [](int n) { return -n; }};
  EXPECT_EQ(plain(5), 0);
  EXPECT_EQ(answering(5), -5);
  EXPECT_FALSE(plain.Installed());
  plain = [](int n) { return n * 2; };
  answering = [](int n) { return n * 2; };
  EXPECT_TRUE(plain.Installed());
  EXPECT_EQ(plain(5), 10);
  EXPECT_EQ(answering(5), 10);
  answering = nullptr;
  EXPECT_EQ(answering(5), -5);

  host::Hook<void(int&)> store{"Store"};
  int value = 1;
  store(value);
  EXPECT_EQ(value, 1);
  store = [](int& v) { v = 7; };
  store(value);
  EXPECT_EQ(value, 7);
}

TEST(Hook, UnsetHooksAreNamedByTableAndMember) {
  struct Table {
    host::Hook<void()> First{"First"};
    host::Hook<int()> Second{"Second"};
  } table;
  table.Second = [] { return 1; };
  host::Hook<bool()> single{"Single"};
  host::UnsetHooks unset;
  unset.AddTable("Table", table, table.First, table.Second);
  unset.AddHook(single);
  EXPECT_EQ(unset.names, (std::vector<std::string>{"Table.First", "Single"}));
}

}  // namespace
