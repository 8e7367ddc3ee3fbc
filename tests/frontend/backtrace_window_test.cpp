// The back-trace and stack windows over calls.elf stopped in its innermost function: the frames K
// prints, innermost first; F6 shows a caller's line in the code window and the focus comes back
// ten ticks later.
#include <cstdlib>

#include "commands/code_view.h"
#include "frontend/heartbeat.h"
#include "frontend/stack_windows.h"
#include "target/backtrace.h"
#include "tests/frontend/list_window_fixture.h"

using namespace target;

namespace frontend {
namespace {

class BacktraceWindow : public ListWindows {
 protected:
  TSubWindow* trace = nullptr;

  void StopInTwice() {
    CopyProject();
    UseGccDebugInfo();
    CopyFixtures({"calls.elf", "calls.c"});
    StartBoard();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Type("L calls.elf\r"));
    ASSERT_NO_FATAL_FAILURE(Type("BP twice\r"));
    ASSERT_NO_FATAL_FAILURE(Type("G\r"));
    trace = dynamic_cast<TSubWindow*>(WindowTable.Windows[kBackTraceWindow]);
    ASSERT_TRUE(trace);
  }
};

TEST_F(BacktraceWindow, ListsTheFramesOfKAndShowsACallerInTheCodeWindow) {
  ASSERT_NO_FATAL_FAILURE(StopInTwice());
  ASSERT_NO_FATAL_FAILURE(Type("K\r"));
  const std::string screen = Screen();
  Activate(*trace);
  ASSERT_EQ(trace->LineCount, 3u) << screen;
  const char* frames[] = {"twice(x=1)", "add+", "main+"};
  for (uint32_t n = 0; n < 3; ++n) {
    char raw[201] = {};
    GetBacktraceLine(static_cast<int>(n), raw, sizeof raw);
    std::string printed(raw);
    printed.erase(printed.find_last_not_of(' ') + 1);
    EXPECT_NE(screen.find(printed), std::string::npos) << printed << "\n" << screen;
    char shaped[kRowTextSize] = {};
    ShapeBacktraceLine(raw, ViewOptions(kBacktraceOptions), shaped, sizeof shaped);
    EXPECT_EQ(Line(*trace, n), shaped);
    EXPECT_NE(Line(*trace, n).find(frames[n]), std::string::npos) << Line(*trace, n);
  }

  // The stack window's first word is the one at SP.
  auto* stack = dynamic_cast<TSubWindow*>(WindowTable.Windows[kStackWindow]);
  ASSERT_TRUE(stack);
  EXPECT_NE(Line(*stack, 0).find(" SP     : "), std::string::npos) << Line(*stack, 0);

  // F6 on add's frame: the code window's cursor goes to the frame's source line, then the focus
  // comes back.
  char caller[201] = {};
  GetBacktraceLine(1, caller, sizeof caller);
  const int callerLine = std::atoi(caller + 14);
  ASSERT_GT(callerLine, 0) << caller;
  ASSERT_NO_FATAL_FAILURE(Place(*trace, 1));
  const uint32_t ticks = Heartbeat.Ticks;
  Key(*trace, ui::VK_F6);
  EXPECT_EQ(Front.CurrentWindowNumber, kCodeWindow);
  ASSERT_TRUE(ui::testing::RunUntil([] { return Front.CurrentWindowNumber == kBackTraceWindow; }, 5000));
  EXPECT_GE(Heartbeat.Ticks - ticks, uint32_t{kActivationDelayTicks});
  TMainWindow* code = WindowTable.CurrentCode;
  ASSERT_TRUE(code);
  const int row = engine::CodeView.CursorRow - engine::CodeTopRow();
  const std::string shown(Front.RowText, static_cast<size_t>(code->FormatLine(row)));
  char number[8];
  std::snprintf(number, sizeof number, "%04d ", callerLine);
  EXPECT_EQ(shown.substr(0, 5), number) << shown;
  Stop();
}

}  // namespace
}  // namespace frontend
