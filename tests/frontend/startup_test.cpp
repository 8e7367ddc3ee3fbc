#include "tests/frontend/program_fixture.h"

#include "engine/coroutine.h"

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

TEST_F(ProgramFixture, WithoutAProjectFileNothingStartsAndNothingIsWritten) {
  TMDIApp app(1, kArgv);
  AnswerBoxes();
  EXPECT_EQ(RunProgram(app, 1, kArgv), 0);
  ASSERT_FALSE(boxes.empty());
  for (const SeenBox& b : boxes) {
    EXPECT_EQ(b.caption, "ORVALE ERROR");
    EXPECT_EQ(b.text, "Can't Open VXODEBUG.OPJ");
  }
  EXPECT_FALSE(engine::Co.Started);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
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
