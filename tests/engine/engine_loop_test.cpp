// The engine loop end to end: start-up, command lines, aborts and quitting.
#include <gtest/gtest.h>

#include <string>

#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "tools/engine_driver.h"

namespace {

// Runs complete engine sessions through the driver and also works the coroutine layer below it by
// hand. This helper types the given lines into a fresh session and hands back its transcript. The
// lower tests pass a small entry function to PrepareEngine, step it with ResumeEngine and end with
// FreeEngine. Such an entry takes no arguments and returns nothing, so its results come back
// through globals.
std::string RunSession(const std::vector<std::string>& lines, const std::string& options = "") {
  EngineDriver::Options o;
  o.engineOptions = options;
  EngineDriver driver(o);
  // The EXPECT forms are needed here because the fatal ASSERT macros only compile in functions
  // that return void.
  EXPECT_TRUE(driver.Start());
  for (const std::string& line : lines) EXPECT_TRUE(driver.TypeLine(line));
  EXPECT_TRUE(driver.Quit());
  return driver.TranscriptUtf8();
}

TEST(EngineLoop, UnknownCommandAndBadSyntaxReportAndTheLoopGoesOn) {
  std::string out = RunSession({"JOO", "D 1,", "ZZZ"});
  EXPECT_NE(out.find(">JOO\n コマンド エラー"), std::string::npos) << out;
  // The bad argument list aborts the command from deep inside the split; the next line still runs.
  EXPECT_NE(out.find(">D 1,\n コマンドのフォーマットが不正です"), std::string::npos) << out;
  EXPECT_NE(out.find(">ZZZ\n コマンド エラー"), std::string::npos) << out;
}

TEST(EngineLoop, BadOptionShowsItsBoxAndStartUpGoesOn) {
  EngineDriver::Options o;
  o.engineOptions = "-BPS 9601 -J";
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  // The box quotes the whole option string, with the -J that follows the rejected value.
  EXPECT_NE(driver.Boxes().find("不正なオプション指定 : -BPS 9601 -J"), std::string::npos) << driver.Boxes();
  EXPECT_TRUE(driver.Quit());
}

TEST(EngineLoop, GuardedFrontEndCallThatAbortsReturnsWithPendingMessage) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // The test body runs outside the engine's coroutine, so the guards below catch aborts on the
  // front end's side.
  ASSERT_EQ(engine::Co.EngineEntered, 0u);

  bool completed = engine::GuardedCall([] {
    engine::ReportError(host::kMsgBadFormat);
    engine::AbortToMain();
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(engine::Hs.PendingMessage, 3);  // message 2 is text 3
  EXPECT_EQ(engine::IsRetMainSaved(), 0u);
  engine::Hs.PendingMessage = 0;

  // Nested guards each catch their own abort.
  bool inner = true;
  // The inner guard must put back the outer guard's saved context instead of clearing it: the flag
  // still reads 1 after the inner abort, and the outer call completes.
  bool outer = engine::GuardedCall([&] {
    inner = engine::GuardedCall([] { engine::AbortToMain(); });
    EXPECT_EQ(engine::IsRetMainSaved(), 1u);
  });
  EXPECT_TRUE(outer);
  EXPECT_FALSE(inner);

  // The command loop's own context is intact.
  ASSERT_TRUE(driver.TypeLine("JOO"));
  EXPECT_NE(driver.TranscriptUtf8().find(">JOO\n コマンド エラー"), std::string::npos) << driver.TranscriptUtf8();
  EXPECT_TRUE(driver.Quit());
}

void ExitAtOnce() { engine::EngineExit(); }

TEST(EngineLoop, EngineExitAnswersEveryResumeWithQuit) {
  engine::PrepareEngine(ExitAtOnce);
  for (int i = 0; i < 3; ++i) {
    // Cleared before each resume so that a quit code left from the previous round cannot satisfy
    // the check.
    engine::Hs.EngineRequest.Code = 0;
    engine::ResumeEngine();
    EXPECT_EQ(engine::Hs.EngineRequest.Code, engine::kReqQuit);
    EXPECT_EQ(engine::Hs.EngineStatus, engine::kEngineQuitting);
  }
  engine::FreeEngine();
}

TEST(EngineLoop, YieldOutsideTheEngineChangesNothing) {
  // A marker value: any write by the yield would show.
  engine::Hs.EngineStatus = 7;
  engine::YieldToGui();
  EXPECT_EQ(engine::Co.EngineEntered, 0u);
  EXPECT_EQ(engine::Hs.EngineStatus, 7);
  int calls = 0;
  engine::RunOnGuiStack([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

int calledOnGuiStack = 0;
void UseGuiStackThenExit() {
  engine::RunOnGuiStack([] { ++calledOnGuiStack; });
  try {
    // The exception is thrown on the front end's stack but has to arrive in the catch on the
    // engine's stack. One plain call and one caught abort make 1 + 10 = 11.
    engine::RunOnGuiStack([] { throw engine::EngineAbort{}; });
  } catch (const engine::EngineAbort&) {
    calledOnGuiStack += 10;
  }
  engine::EngineExit();
}

TEST(EngineLoop, CallsOnTheFrontEndStackReturnAndCarryAborts) {
  engine::PrepareEngine(UseGuiStackThenExit);
  engine::ResumeEngine();
  EXPECT_EQ(calledOnGuiStack, 11);
  EXPECT_EQ(engine::Hs.EngineRequest.Code, engine::kReqQuit);
  engine::FreeEngine();
}

// Counts the frames of the engine's stack that were left by their destructors.
int framesLeft = 0;
struct Frame {
  std::string held = std::string(100, 'x');  // on the heap: the leak checker sees it if kept
  bool yieldOnLeave = false;
  ~Frame() {
    ++framesLeft;
    if (yieldOnLeave) engine::YieldToGui();  // goes nowhere while the stack unwinds
  }
};
// Never returns by itself, so the two frames can only be left by unwinding: inner goes first, then
// outer, whose destructor tries to yield in the middle of it.
void WaitDeepInside() {
  Frame outer;
  outer.yieldOnLeave = true;
  Frame inner;
  for (;;) engine::YieldToGui();
}

TEST(EngineLoop, AnEngineThatWaitsUnwindsOnceForGood) {
  for (void (*entry)() : {WaitDeepInside, ExitAtOnce}) {
    framesLeft = 0;
    engine::PrepareEngine(entry);
    engine::ResumeEngine();
    engine::ResumeEngine();
    // This holds for ExitAtOnce too: an engine that has asked to quit still waits on its stack
    // until it is unwound.
    EXPECT_EQ(engine::Co.Finished, 0u);
    engine::UnwindEngine();
    EXPECT_EQ(engine::Co.Finished, 1u);
    EXPECT_EQ(engine::Co.EngineEntered, 0u);
    EXPECT_EQ(framesLeft, entry == WaitDeepInside ? 2 : 0);
    engine::UnwindEngine();  // nothing left to unwind
    engine::FreeEngine();
  }
}

}  // namespace
