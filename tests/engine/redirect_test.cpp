// Console output copied to files with ">" and ">>", command files read with "<", and init.mcr.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#include "host/codepage.h"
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

// The console's text from a line's first echo to the echo of the ">" that closes the copy (the
// last text the copy takes), and a copy's text with its CR LF line ends and its final Ctrl-Z taken
// off, both in UTF-8.
std::string ShownUntilClose(const std::string& transcript, const std::string& from) {
  const size_t at = transcript.find(from);
  const size_t to = transcript.find("\n>>\n", at);
  return at == std::string::npos || to == std::string::npos ? "<not found>" : transcript.substr(at, to + 3 - at);
}
std::string CopiedText(std::string file) {
  if (file.empty() || file.back() != '\x1A') return "<no Ctrl-Z at the end>";
  file.pop_back();
  std::string text;
  for (size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) text += file[i];
  return host::Cp932ToUtf8(text);
}

// A copy many times the size of its buffer, and over the share started towards the disk at a
// time, holds exactly what the console showed, in a replacing copy and in one appended in
// place. Most of the text is double-byte characters, so the buffer's edges fall inside some.
TEST(Redirection, ALongCopyHoldsExactlyWhatTheConsoleShowed) {
  ScratchDir dir;
  dir.Write("appended.txt", "kept\x1A");
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // 7,000 rounds (numbers are hexadecimal) of about 190 bytes, 1.3 MB, most of them
  // double-byte characters.
  const std::string body = "PF '&d\t漢字テスト見本なし漢字テスト見本なし漢字テスト見本なし漢字テスト見本なし\t&x', I, I";
  for (const char* open : {"> replaced.txt", ">> appended.txt"}) {
    SCOPED_TRACE(open);
    for (const std::string& line : {std::string(open), std::string(". I=0"), std::string("WHILE{ I<1B58"), body, std::string(". I=I+1"), std::string("}")})
      ASSERT_TRUE(driver.TypeLine(line)) << line;
    ASSERT_TRUE(driver.TypeLine(">"));
  }
  ASSERT_TRUE(driver.Quit());
  const std::string transcript = driver.TranscriptUtf8();
  const std::string replaced = ShownUntilClose(transcript, "\n>. I=0\n");
  ASSERT_NE(replaced.find("\n6999\t漢字テスト見本なし"), std::string::npos) << replaced.substr(0, 2000);
  EXPECT_GT(replaced.size(), 1200000u);
  const std::string copied = CopiedText(dir.Read("replaced.txt"));
  const size_t start = copied.find("\n>. I=0\n");
  ASSERT_NE(start, std::string::npos) << copied.substr(0, 2000);
  EXPECT_TRUE(copied.substr(start) == replaced) << "the copy differs from the console at byte "
      << std::mismatch(replaced.begin(), replaced.end(), copied.begin() + static_cast<long>(start), copied.end()).first - replaced.begin();
  const std::string appended = CopiedText(dir.Read("appended.txt"));
  ASSERT_EQ(appended.rfind("kept", 0), 0u) << appended.substr(0, 200);
  const size_t appendedStart = appended.find("\n>. I=0\n");
  ASSERT_NE(appendedStart, std::string::npos) << appended.substr(0, 2000);
  EXPECT_TRUE(appended.substr(appendedStart) == replaced) << "the appended copy differs from the console";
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

// A long copy that the disk stops taking part way says so in the command that ran into it,
// which ends there; the old file stays whole and the output after it goes to the console only.
TEST(Redirection, AWriteThatFailsPartWayEndsTheCommandThatRanIntoIt) {
  ScratchDir dir;
  dir.Write("keep.txt", "old contents");
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("> keep.txt"));
  struct rlimit small = saved;
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 4,000 rounds (numbers are hexadecimal) of about 130 bytes.
  for (const char* line : {". I=0", "WHILE{ I<FA0", "PF 'line &d of a listing that the disk will not hold whole', I", ". I=I+1", "}",
                           "PF 'after'"})
    ASSERT_TRUE(driver.TypeLine(line)) << line;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  ASSERT_TRUE(driver.TypeLine(">"));
  ASSERT_TRUE(driver.Quit());
  const std::string out = driver.TranscriptUtf8();
  const std::string full = "ディスクがいっぱいです";
  const size_t at = out.find(full);
  ASSERT_NE(at, std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  EXPECT_EQ(out.find(full, at + 1), std::string::npos);
  EXPECT_NE(out.rfind("\nline 100 of a listing", at), std::string::npos);
  EXPECT_EQ(out.find("\nline 3999 of a listing"), std::string::npos);  // the command ended there
  EXPECT_NE(out.find("\nafter\n", at), std::string::npos);
  EXPECT_EQ(dir.Read("keep.txt"), "old contents");
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  for (const char* own : {"VXODEBUG.DAT", "Memo.OV"}) names.erase(own);
  EXPECT_EQ(names, (std::set<std::string>{"keep.txt"}));  // no temporary file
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
