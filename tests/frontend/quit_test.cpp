// Closing the debugger while the program runs, by the window or by a signal: the program is
// stopped first and the instruction its breakpoint replaced is back in the board's memory.
#include <signal.h>

#include <cstdio>

#include "frontend/frame_signals.h"
#include "tests/frontend/program_fixture.h"

namespace frontend {
namespace {

class QuitWhileRunning : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    CopyProject();
    std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", dir / "boardprog.elf");
    StartBoard();
  }
  // The program runs in its loop with a breakpoint at main, which it never reaches.
  void StartRunning() {
    ASSERT_NO_FATAL_FAILURE(StartApp());
    ASSERT_NO_FATAL_FAILURE(Type("L boardprog.elf\r"));
    ASSERT_NO_FATAL_FAILURE(Type("BP main\r"));
    ui::testing::TypeText(*console, "G =FE000014\r");
    ASSERT_TRUE(ui::testing::RunUntil([] { return target::TargetStillRuns(); }, 10000)) << Screen();
    ui::testing::RunFor(200);
  }
  bool Closed() const { return !app || !app->GetMainWindow() || !app->GetMainWindow()->IsWindow(); }
  // The instruction at main as a new session on the board lists it.
  std::string MainInstruction() {
    const std::string command = "printf 'UX FE00000C,FE00000D\\n' | " + Bin() + "/engine-script --port " +
                                std::getenv("VXO_COM1") + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char chunk[4096];
      for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
      pclose(p);
    }
    const size_t at = out.find("\nFE00000C ");
    return at == std::string::npos ? "<no row> " + out : out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  }
};

TEST_F(QuitWhileRunning, TheCloseQuestionSaysTheProgramIsStoppedAndClosingStopsIt) {
  ASSERT_NO_FATAL_FAILURE(StartRunning());
  CloseApp();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, "Exit ORVALE");
  EXPECT_EQ(boxes.back().text, "プログラムが実行中です。\nプログラムを停止してＯＲＶＡＬＥを終了します") << BoxTexts();
  EXPECT_EQ(MainInstruction(), "FE00000C A54A0001    ADDI\t1,r10,r10");
}

TEST_F(QuitWhileRunning, AQuitSignalClosesWithoutTheQuestionAndStopsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartRunning());
  const size_t shown = boxes.size();
  std::filesystem::remove(dir / "VXODEBUG.DAT");  // the load wrote it
  CatchQuitSignals();
  raise(SIGTERM);
  const bool closed = ui::testing::RunUntil([this] { return Closed(); }, 20000);
  ReleaseQuitSignals();
  ASSERT_TRUE(closed) << BoxTexts();
  app.reset();
  EXPECT_EQ(boxes.size(), shown) << BoxTexts();
  EXPECT_EQ(QuitSignal(), SIGTERM);
  EXPECT_EQ(MainInstruction(), "FE00000C A54A0001    ADDI\t1,r10,r10");
  // The engine quit as after the question: its state file is written.
  EXPECT_TRUE(std::filesystem::exists(dir / "VXODEBUG.DAT"));
}

}  // namespace
}  // namespace frontend
