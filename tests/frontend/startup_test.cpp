#include "tests/frontend/program_fixture.h"

#include "engine/coroutine.h"
#include "frontend/project_file.h"
#include "frontend/status_bar.h"
#include "iodef/iodef_interface.h"

namespace frontend {
namespace {

char kProgramName[] = "vxodebug";
char* kArgv[] = {kProgramName, nullptr};

TEST_F(ProgramFixture, ASecondInstanceIsRefused) {
  TMDIApp app(1, kArgv);
  ASSERT_TRUE(ui::AcquireInstanceLock("ORVALE-V831-PC"));  // the instance that runs already
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 1, kArgv), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "ORVALE ERROR");
  EXPECT_EQ(boxes[0].text, "すでにORVALEが起動しています");
  EXPECT_TRUE(boxes[0].stop);
}

// A new user's first start: no project file. The program starts with its windows, says once
// on the status line that a new project file will be written, and writes it at the end
// without an error box. An empty or damaged file is rewritten whole, with no false box.
class NewProject : public AppFixture {
 protected:
  // Starts on the board, closes as the user does; the boxes seen on the way.
  void StartAndClose() {
    std::filesystem::copy_file(Bin() + "/VXODEBUG.CFG", dir / "VXODEBUG.CFG");
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(StartApp());
    for (int n : {kCommandWindowNumber, kCodeWindow, kWatchWindow, kRegisterWindow})
      EXPECT_NE(WindowTable.Windows[n], nullptr) << n;
    statusText = StatusBarState.Bar ? host::Cp932ToUtf8(StatusBarState.Bar->Message->GetText()) : "";
    CloseApp();
  }
  // The sections of the written file in order, each at the start of a line.
  static std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    for (const char* key : {"%SYS", "%USR1", "%BRK", "%OPT", "%DIR", "%PRJ", "%END"})
      if (FindKey(text, key, 0) != std::string::npos) keys.push_back(key);
    return keys;
  }
  // A file that is there but holds no sections.
  void ExpectRewrittenWhole(const std::string& old) {
    std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary) << old;
    ASSERT_NO_FATAL_FAILURE(StartAndClose());
    EXPECT_EQ(statusText.find("VXODEBUG.OPJ"), std::string::npos) << statusText;
    for (const SeenBox& b : boxes) EXPECT_EQ(b.caption, "Exit ORVALE") << BoxTexts();
    const std::string written = ReadFile(dir / "VXODEBUG.OPJ");
    EXPECT_EQ(Keys(written), (std::vector<std::string>{"%SYS", "%BRK", "%OPT", "%DIR", "%PRJ", "%END"})) << written;
  }
  std::string statusText;
};

TEST_F(NewProject, WithoutAProjectFileTheProgramStartsAndWritesOne) {
  ASSERT_NO_FATAL_FAILURE(StartAndClose());
  EXPECT_EQ(statusText, "VXODEBUG.OPJがありません：終了時に新しく作ります");
  for (const SeenBox& b : boxes) EXPECT_EQ(b.caption, "Exit ORVALE") << BoxTexts();
  const std::string written = ReadFile(dir / "VXODEBUG.OPJ");
  EXPECT_EQ(Keys(written), (std::vector<std::string>{"%SYS", "%BRK", "%OPT", "%DIR", "%PRJ", "%END"})) << written;
  EXPECT_NE(written.find("Command Window=["), std::string::npos) << written;
  EXPECT_EQ(written.back(), '\x1A');
}

TEST_F(NewProject, AnEmptyProjectFileIsWrittenWholeWithoutABox) { ExpectRewrittenWhole(""); }
TEST_F(NewProject, ADamagedProjectFileIsWrittenWholeWithoutABox) { ExpectRewrittenWhole("garbage\r\nmore garbage"); }

// A project file that is there but cannot be read still ends the program at its start.
TEST_F(ProgramFixture, AnUnreadableProjectFileEndsTheStart) {
  std::filesystem::create_directory(dir / "VXODEBUG.OPJ");
  TMDIApp app(1, kArgv);
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 1, kArgv), 0);
  ASSERT_FALSE(boxes.empty());
  for (const SeenBox& b : boxes) EXPECT_EQ(b.text, "Can't Open VXODEBUG.OPJ");
  EXPECT_FALSE(engine::Co.Started);
}

TEST_F(ProgramFixture, ASilentBoardEndsTheProgramWithoutSavingTheProject) {
  CopyProject();
  std::string before = ReadFile(dir / "VXODEBUG.OPJ");
  StartBoard({"--silent"});
  TMDIApp app(1, kArgv);
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 1, kArgv), 0);
  ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
  EXPECT_EQ(boxes[0].caption, "ORVALE ERROR");
  EXPECT_NE(boxes[0].text.find("\nExit ORVALE"), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(engine::Co.Started) << BoxTexts();
  EXPECT_EQ(ReadFile(dir / "VXODEBUG.OPJ"), before);
}

// Started through PATH (a bare name in argv[0]), the program still finds its own folder, not the
// work folder, for the files that lie beside it.
TEST_F(ProgramFixture, AStartThroughPathTakesTheProgramsFolder) {
  char d[] = "-D\"open";
  char* argv[] = {kProgramName, d, nullptr};
  TMDIApp app(2, argv);
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 2, argv), -1);
  const std::string folder = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(Front.ProgramDirectory, folder);
  EXPECT_EQ(iodef::IoDef.ProgramDirectory, folder);
}

TEST_F(ProgramFixture, AnUnclosedQuoteIsAnOptionError) {
  char d[] = "-D\"open";
  char* argv[] = {kProgramName, d, nullptr};
  TMDIApp app(2, argv);
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 2, argv), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "OPTION ERROR");
}


TEST_F(ProgramFixture, AStartUpEndedAtTheRetryBoxReleasesTheEngineAndEndsWithStatusZero) {
  CopyProject();
  std::ofstream(dir / "VXODEBUG.CFG") << "MAP ZZZ\n";
  std::string before = ReadFile(dir / "VXODEBUG.OPJ");
  StartBoard();
  TMDIApp app(1, kArgv);
  answer = [](const ui::testing::OpenBox& box) { return box.buttons[0]; };  // OK: end the program
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 1, kArgv), 0);
  ASSERT_EQ(boxes.size(), 1u) << BoxTexts();
  EXPECT_EQ(boxes[0].caption, "ORVALE ERROR");
  EXPECT_NE(boxes[0].text.find("VXODEBUG.CFG:MAP ZZZ\nORVALEを終了してもよいですか？"), std::string::npos) << boxes[0].text;
  // The engine waited inside the configuration reader: its stack has been unwound (what its
  // frames held would otherwise be reported by the leak checker at exit).
  EXPECT_TRUE(engine::Co.Finished);
  EXPECT_EQ(ReadFile(dir / "VXODEBUG.OPJ"), before);
}

}  // namespace
}  // namespace frontend
