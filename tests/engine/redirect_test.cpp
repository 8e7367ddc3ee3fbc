// Console output copied to files with ">" and ">>", command files read with "<", and init.mcr.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "tests/engine/lang_session.h"

namespace {

TEST(Redirection, OutputFileHasCrLfLinesAndOneFinalCtrlZ) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"> o.txt", "VER", ">"}) ASSERT_TRUE(driver.TypeLine(line));
  std::string first = dir.Read("o.txt");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("\r\nORVALE-V831 Source Level Debugger  Version 1.00\r\n"), std::string::npos);
  EXPECT_EQ(first.find('\x1A'), first.size() - 1);
  for (size_t i = 1; i < first.size(); ++i) {
    if (first[i] == '\n') {
      EXPECT_EQ(first[i - 1], '\r') << i;
    }
  }

  for (const char* line : {">> o.txt", "PRMPT", ">"}) ASSERT_TRUE(driver.TypeLine(line));
  ASSERT_TRUE(driver.Quit());
  std::string both = dir.Read("o.txt");
  // The old text is kept to its last byte; only its Ctrl-Z is overwritten.
  EXPECT_EQ(both.substr(0, first.size() - 1), first.substr(0, first.size() - 1));
  EXPECT_NE(both.find("PRMPT", first.size() - 1), std::string::npos);
  EXPECT_EQ(both.find('\x1A'), both.size() - 1);
}

// A ">" copy is written beside the old file and takes its place when it is closed: until
// then the old file is whole.
TEST(Redirection, OutputFileReplacesTheOldFileWhenClosed) {
  ScratchDir dir;
  dir.Write("o.txt", "old contents");
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"> o.txt", "PF 'first'"}) ASSERT_TRUE(driver.TypeLine(line));
  EXPECT_EQ(dir.Read("o.txt"), "old contents");
  for (const char* line : {"PF 'second'", ">"}) ASSERT_TRUE(driver.TypeLine(line));
  ASSERT_TRUE(driver.Quit());
  const std::string closed = dir.Read("o.txt");
  EXPECT_NE(closed.find("first\r\n"), std::string::npos) << closed;
  EXPECT_NE(closed.find("second\r\n"), std::string::npos) << closed;
  EXPECT_EQ(closed.find("old"), std::string::npos) << closed;
  EXPECT_EQ(closed.find('\x1A'), closed.size() - 1);
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.path().filename().string().rfind("o.txt", 0) == 0;
  EXPECT_EQ(entries, 1u);  // no temporary file left beside it
}

// A copy that cannot be written whole (here the file size limit, as a full disk would) says so
// and leaves the old file as it was; so does a copy into a read-only file or a folder.
TEST(Redirection, AFailedCopyKeepsTheOldFile) {
  ScratchDir dir;
  dir.Write("keep.txt", "old contents");
  dir.Write("locked.txt", "locked");
  std::filesystem::permissions("locked.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directory("folder");
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("> keep.txt"));
  const std::string line = "PF '" + std::string(200, 'x') + "'";
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(driver.TypeLine(line));
  struct rlimit small = saved;
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_TRUE(driver.TypeLine(">"));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const char* l : {"> locked.txt", "> folder"}) ASSERT_TRUE(driver.TypeLine(l));
  ASSERT_TRUE(driver.Quit());
  const std::string out = driver.TranscriptUtf8();
  EXPECT_NE(out.find(">>\n ディスクがいっぱいです"), std::string::npos) << out;
  EXPECT_NE(out.find(">> locked.txt\n ファイルがクリエートできません"), std::string::npos) << out;
  EXPECT_NE(out.find(">> folder\n ファイルがクリエートできません"), std::string::npos) << out;
  EXPECT_EQ(dir.Read("keep.txt"), "old contents");
  EXPECT_EQ(dir.Read("locked.txt"), "locked");
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  for (const char* own : {"VXODEBUG.DAT", "Memo.OV"}) names.erase(own);  // the engine's own files
  EXPECT_EQ(names, (std::set<std::string>{"keep.txt", "locked.txt", "folder"}));  // no temporary file
}

TEST(Redirection, AFullDiskEndsTheCopyWithItsMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  const std::string out = RunLines({"> /dev/full", "VER", "PF 'after'"});
  const std::string full = "ディスクがいっぱいです";
  const size_t at = out.find(full);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(full, at + 1), std::string::npos);  // reported once, then the copy is off
  EXPECT_NE(out.find("after", at), std::string::npos);
}

TEST(Redirection, AppendKeepsFilesWithoutCtrlZAndEmptyFiles) {
  ScratchDir dir;
  dir.Write("plain.txt", "abc");
  dir.Write("empty.txt", "");
  RunLines({">> plain.txt", ">", ">> empty.txt", ">"});
  std::string plain = dir.Read("plain.txt");
  EXPECT_EQ(plain.substr(0, 3), "abc");
  EXPECT_EQ(plain.back(), '\x1A');
  EXPECT_EQ(dir.Read("empty.txt").back(), '\x1A');
}

TEST(Redirection, CommandFilesRunAsTypedInput) {
  ScratchDir dir;
  dir.Write("c.mcr", "PF 'one'\nPF 'two'\n\x1APF 'never'\r\n");
  dir.Write("d.mcr", "PF 'la");  // no line end: the line waits in the editor
  std::string out = RunLines({"< c.mcr", "< d.mcr", "st'", "< missing.mcr"});
  EXPECT_NE(out.find("\none"), std::string::npos) << out;
  EXPECT_NE(out.find("\ntwo"), std::string::npos) << out;
  EXPECT_EQ(out.find("never"), std::string::npos) << out;
  EXPECT_NE(out.find("\nlast"), std::string::npos) << out;
  EXPECT_NE(out.find(">< missing.mcr\n 指定ファイルがありません"), std::string::npos) << out;
}

TEST(Redirection, InitMacroRunsAtTheFirstKeyInOnly) {
  ScratchDir dir;
  dir.Write("init.mcr", "PF 'from init'\r\n");
  std::string out = RunLines({"VER", "VER"});
  EXPECT_NE(out.find(">PF 'from init'\nfrom init"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nfrom init"), out.rfind("\nfrom init")) << out;
}

TEST(Redirection, NoInitMacroQueuesNothing) {
  ScratchDir dir;
  std::string out = AfterBanner(RunLines({"VER"}));
  EXPECT_EQ(out.find("init"), std::string::npos) << out;
}

}  // namespace
