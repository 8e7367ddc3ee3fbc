// Loading from the front end: the file-open box of the Load command, the progress dialog and
// its cancel, the console's percentage, and the load error box.
#include "tests/frontend/program_fixture.h"

#include "engine/host_services.h"
#include "frontend/code_window.h"
#include "frontend/command_ids.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/key_queue.h"
#include "frontend/load_program.h"
#include "frontend/load_progress.h"
#include "program/load_command.h"
#include "ui/dialog.h"

namespace frontend {
namespace {


// Drives the Load command through three entrances: the menu item, a direct call to LoadProgram,
// and an L line typed in the console. It then compares the dialogs, boxes, console rows and
// front-end state with what is expected. Start prepares the project and brings up the board and
// the application. Watch routes each progress call first through the real LoadProgressPercent and
// then through the function kept here, so the dialog is sampled from inside the running load.
// After starting a load, a test pumps messages until the engine is idle before it looks at the
// results.
std::function<void()>& PercentWatch() {
  static std::function<void()> watch;
  return watch;
}

// Both halves are needed: an engine that is waiting while keys are still queued has a command
// ahead of it, so its results are not there yet.
bool EngineIdle() { return engine::Hs.EngineStatus == engine::kEngineWaiting && EngineKeys().Empty(); }

// What the progress dialog showed while it was open.
struct ProgressSeen {
  std::string title, lastText;
  std::vector<int> percents;
  // Starts true and is only ever and-ed, so one sample with either command enabled leaves it false
  // for good.
  bool loadCommandsGrey = true;
};

class LoadDialog : public AppFixture {
 protected:

  // The options go in after the project is copied and before the application starts. They follow
  // "-COM1" in the project file: with "-XCW" the text becomes "-COM1 -XCW". A project without
  // "-COM1" makes replace throw.
  void Start(const char* options = nullptr) {
    CopyProject();
    if (options) {
      std::string opj = ReadFile(dir / "VXODEBUG.OPJ");
      opj.replace(opj.find("-COM1"), 5, std::string("-COM1 ") + options);
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the board and the application start.
      std::ofstream(dir / "VXODEBUG.OPJ", std::ios::binary) << opj;
    }
    StartBoard();
    StartApp();
  }
  void TearDown() override {
    AppFixture::TearDown();
    // The watch is static and captures this fixture and a local of the test, so it must not
    // survive into the next test.
    PercentWatch() = nullptr;
  }
  // Watches the progress dialog at each percentage; cancelAt >= 0 presses Esc in it once that
  // percentage shows.
  void Watch(ProgressSeen& seen, int cancelAt = -1) {
    // The record is captured by reference and must stay alive for as long as the load can report
    // percentages.
    PercentWatch() = [this, &seen, cancelAt] {
      ui::TDialog* d = LoadProgress.Dialog;
      if (!d) return;
      seen.title = d->GetCaption();
      seen.lastText = d->GetDlgItemText(kProgressText);
      // atoi stops at the first character that is no digit, so "45 %" gives 45. Text without a
      // leading number counts as 0.
      int p = std::atoi(seen.lastText.c_str());
      // Repeats in a row are dropped: 0, 0, 1, 1, 2 is kept as 0, 1, 2. A step backwards would
      // still be recorded.
      if (seen.percents.empty() || seen.percents.back() != p) seen.percents.push_back(p);
      seen.loadCommandsGrey = seen.loadCommandsGrey && !Enabled(kCmLoad) && !Enabled(kCmReload);
      // Once Cancel is set no second Esc is sent, though later percentages also meet the limit.
      if (cancelAt >= 0 && p >= cancelAt && !LoadProgress.Cancel) {
        ui::testing::PressKey(*d, ui::VK_ESCAPE);
        ui::testing::RunFor(10);
      }
    };
    program::LoadHooks.ProgressPercent = [](int percent) {
      // The real handler runs first, so the watch sees the dialog already updated. Its result is
      // also taken before the watch, so an Esc pressed there can be reported by the next call at
      // the earliest.
      int cancelled = LoadProgressPercent(percent);
      PercentWatch()();
      return cancelled;
    };
  }
};

TEST_F(LoadDialog, FileBoxListsBothCasesAndTheLoadShowsItsProgressToTheEnd) {
  // In the work directory: the load makes the program's directory the engine's work directory.
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "BOARDPROG.ELF");
  // Two names that differ only in case need a file system that tells them apart; notes.txt below
  // is there to be filtered out.
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  std::ofstream(dir / "notes.txt") << "x";
  std::ofstream(dir / "old.out") << "x";
  ASSERT_NO_FATAL_FAILURE(Start("-XCW"));
  std::snprintf(Front.ProjectDirectory, sizeof Front.ProjectDirectory, "%s", dir.c_str());
  std::vector<std::string> names;
  ui::testing::WhenFileDialog([&] {
    // The names are polled until three are there. If they never come, the box is still answered
    // and the comparison below reports the difference.
    ui::testing::RunUntil([&] {
      names = ui::testing::FileDialogNames();
      return names.size() >= 3;
    });
    ui::testing::AnswerFileDialog((dir / "boardprog.elf").string());
  });
  ProgressSeen seen;
  Watch(seen);
  ASSERT_TRUE(ui::testing::ActivateMenuItem(*app->GetMainWindow(), kCmLoad));
  // Idle alone could already hold before the load begins, so the recorded file name and the closed
  // dialog are awaited too.
  ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle() && program::Load.LastLoadFile[0] && !LoadProgress.Dialog; }, 30000));
  EXPECT_EQ(names, (std::vector<std::string>{"BOARDPROG.ELF", "boardprog.elf", "old.out"}));
  EXPECT_EQ(seen.title, "boardprog.elf");
  EXPECT_EQ(seen.lastText, "100 %");
  EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end()));
  EXPECT_TRUE(seen.loadCommandsGrey);
  EXPECT_EQ(Front.LoadProgressState, 0);
  EXPECT_TRUE(boxes.empty()) << BoxTexts();
  EXPECT_TRUE(Enabled(kCmLoad));
  EXPECT_TRUE(Enabled(kCmReload));
}

TEST_F(LoadDialog, WithoutTheElfToolChainTheBoxListsOutFilesInEitherCase) {
  std::filesystem::create_directories(dir / "progs");
  // Only the names matter here, as nothing is loaded; c.elf must stay out of the list because
  // Start gets no -XCW.
  for (const char* name : {"A.OUT", "b.out", "c.elf"}) std::ofstream(dir / "progs" / name) << "x";
  ASSERT_NO_FATAL_FAILURE(Start());
  std::snprintf(Front.ProjectDirectory, sizeof Front.ProjectDirectory, "%s", (dir / "progs").c_str());
  std::vector<std::string> names;
  bool answered = false;
  ui::testing::WhenFileDialog([&] {
    ui::testing::RunUntil([&] {
      names = ui::testing::FileDialogNames();
      return names.size() >= 2;
    });
    answered = ui::testing::CancelFileDialog();
  });
  ASSERT_TRUE(ui::testing::ActivateMenuItem(*app->GetMainWindow(), kCmLoad));
  // Waits for the box to be gone as well as cancelled, so that the check on LastLoadFile sees the
  // finished command.
  ASSERT_TRUE(ui::testing::RunUntil([&] { return answered && !ui::testing::FileDialogOpen(); }));
  EXPECT_EQ(names, (std::vector<std::string>{"A.OUT", "b.out"}));
  EXPECT_EQ(program::Load.LastLoadFile[0], 0);
}

TEST_F(LoadDialog, EscInTheProgressDialogStopsTheLoadWithoutABox) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  ASSERT_NO_FATAL_FAILURE(Start("-XCW"));
  ProgressSeen seen;
  // With a limit of 0 the first sample already qualifies, whatever percentage it shows.
  Watch(seen, 0);
  LoadProgram((dir / "boardprog.elf").c_str(), false);
  ui::testing::RunUntil(EngineIdle);
  EXPECT_FALSE(seen.percents.empty());
  EXPECT_EQ(program::Load.LastLoadFile[0], 0);
  EXPECT_EQ(Front.LoadProgressState, 0);
  EXPECT_EQ(LoadProgress.Cancel, 0);
  EXPECT_TRUE(boxes.empty()) << BoxTexts();
}

TEST_F(LoadDialog, FailedLoadsShowTheEngineTextInTheLoadErrorBox) {
  ASSERT_NO_FATAL_FAILURE(Start("-XCW"));
  std::ofstream(dir / "text.elf") << "not a program\n";
  // A 300-character name is beyond the 255 bytes common file systems allow for one name.
  const std::string longPath = (dir / std::string(300, 'p')).string() + ".elf";
  struct Case {
    std::string path;
    const char* shown;  // a part of the box's text
  } cases[] = {
      {(dir / "missing.elf").string(), "指定ファイルがありません"},
      {(dir / "text.elf").string(), ""},
      {longPath, "ファイル名が長すぎます"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the count of one below belongs to this load alone.
    boxes.clear();
    LoadProgram(c.path.c_str(), false);
    ui::testing::RunUntil(EngineIdle);
    ASSERT_EQ(boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes[0].caption, "ﾛｰﾄﾞｴﾗｰ");
    EXPECT_TRUE(boxes[0].exclamation);
    EXPECT_NE(boxes[0].text, "");
    EXPECT_NE(boxes[0].text[0], '\n');
    EXPECT_NE(boxes[0].text[0], ' ');
    EXPECT_NE(boxes[0].text.find(c.shown), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Front.LoadProgressState, 0);
  }
  // The boxes still hold the last case, which must therefore stay the long path. Its last 20
  // characters are 16 times p and ".elf", so the box has to show the end of the name.
  EXPECT_NE(boxes[0].text.find(longPath.substr(longPath.size() - 20)), std::string::npos);
}

TEST_F(LoadDialog, ConsoleLoadPrintsItsPercentageOnOneRowThenComplete) {
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
  ASSERT_NO_FATAL_FAILURE(Start("-XCW"));
  ui::testing::TypeText(*console, "L boardprog.elf\r");
  ASSERT_TRUE(ui::testing::RunUntil([] { return EngineIdle() && program::Load.LastLoadFile[0]; }, 30000));
  ui::testing::RunFor(100);
  std::string screen = Screen();
  EXPECT_NE(screen.find("Complete"), std::string::npos) << screen;
  // No percentage may be left on the screen once the load is over, which shows that the row was
  // overwritten.
  EXPECT_EQ(screen.find(" %"), std::string::npos) << screen;
  EXPECT_EQ(Front.LoadProgressState, 0);
  EXPECT_TRUE(boxes.empty()) << BoxTexts();
}

// A failed console load ends its progress row with the end word; the loader's message stands
// whole on the row below it, no character cut.
TEST_F(LoadDialog, AFailedConsoleLoadKeepsItsMessageWholeBelowTheEndWord) {
  ASSERT_NO_FATAL_FAILURE(Start("-XCW"));
  std::ofstream(dir / "text.elf") << "not a program\n";
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"L nothere.elf\r", " 指定ファイルがありません"},
      {"L text.elf\r", " デバッグ情報のフォーマットが不正です"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_NO_FATAL_FAILURE(Type(c.command));
    std::vector<std::string> rows;
    // Trailing blanks are cut before the conversion from CP932, where a blank byte is never half
    // of a character. For a blank row the search gives npos, which plus one is 0, so the row
    // becomes empty.
    for (const std::string& row : ConsoleRows()) rows.push_back(host::Cp932ToUtf8(row.substr(0, row.find_last_not_of(' ') + 1)));
    // The row count means not found. The loop keeps the last match, since the first case's "Error"
    // may still be on the screen during the second.
    size_t end = rows.size();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r] == "Error") end = r;
    // Fails when the end word is missing or stands on the last row, and so guards the index below.
    ASSERT_LT(end + 1, rows.size()) << Screen();
    EXPECT_EQ(rows[end + 1], c.message) << Screen();
  }
}

}  // namespace
}  // namespace frontend
