// Console output copied to files with ">" and ">>", command files read with "<", and init.mcr.
#include <gtest/gtest.h>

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

TEST(Redirection, OutputFileHoldsEachCommandsLinesByTheNextPrompt) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"> o.txt", "PF 'first'"}) ASSERT_TRUE(driver.TypeLine(line));
  // Still open: what the command printed is in the file, not held back.
  const std::string open = dir.Read("o.txt");
  EXPECT_NE(open.find("first\r\n"), std::string::npos);
  EXPECT_EQ(open.find('\x1A'), std::string::npos);
  for (const char* line : {"PF 'second'", ">"}) ASSERT_TRUE(driver.TypeLine(line));
  ASSERT_TRUE(driver.Quit());
  const std::string closed = dir.Read("o.txt");
  EXPECT_EQ(closed.substr(0, open.size()), open);
  EXPECT_NE(closed.find("second\r\n", open.size()), std::string::npos);
  EXPECT_EQ(closed.find('\x1A'), closed.size() - 1);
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
