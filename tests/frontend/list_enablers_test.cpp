// The enablers of the list windows' commands as a table: with no program loaded, stopped in a
// program, with the board gone, and each of them while a run is in progress, under the object
// conditions the commands depend on (no breakpoints or fifteen, the cursor on a header, member or
// first line, float or character units).
#include <functional>

#include "frontend/command_ids.h"
#include "frontend/memory_window.h"
#include "frontend/variable_windows.h"
#include "program/watch_list.h"
#include "target/run_control_engine.h"
#include "tests/fixtures/held_terminal.h"
#include "tests/frontend/list_window_fixture.h"

using namespace target;

namespace frontend {
namespace {

// Checks which commands the list windows offer as enabled, by asking each window's own enabler
// handler in three successive states of one debugger session. A table pairs a window and command
// with a step that sets up its condition and the answer expected in each state. The test brings
// the session into a state and walks the whole table, asking twice per row: as things stand, then
// with the run state marked as running. Rows share the live windows and breakpoint list, so what
// one row sets up stays for the next.
enum State : int { kNoProgram, kIdle, kNoBoard, kStates };
// Indexed by State, so the order must match the enum; kStates is just the count and has no name.
const char* const kStateNames[] = {"no program", "idle", "no board"};

struct Case {
  const char* what;
  int window;
  unsigned id;
  std::function<void()> prepare;  // the object condition, set while the target is stopped
  // Indexed by State: {false, true, true} means grey with no program, enabled when idle and when
  // the board is gone.
  bool enabled[kStates];           // while a run is in progress every one is grey
  bool setsBreakPoints = false;    // the condition needs the board (not checked without it)
};

class ListEnablers : public ListWindows {
 protected:
  // The cast result is dereferenced unchecked, so the test asserts the windows exist before the
  // first table pass.
  TSubWindow& Window(int n) { return *dynamic_cast<TSubWindow*>(WindowTable.Windows[n]); }
  TMemoryWindow& Memory() { return *dynamic_cast<TMemoryWindow*>(WindowTable.Windows[kMemoryWindow]); }
  void PlaceOn(int n, uint32_t line) {
    TSubWindow& w = Window(n);
    w.SavedTopLine = 0;
    w.SavedCursorRow = static_cast<uint16_t>(line);
    w.UpdateScrollBar(1);
  }
  // Addresses step by 4 so that no two breakpoints coincide: i = 0 gives FE000100, i = 14 gives
  // FE000138.
  void Breaks(int count) {
    for (int i = 0; i < count; ++i) {
      char command[32];
      std::snprintf(command, sizeof command, "BP FE000%03X\r", 0x100 + 4 * i);
      ASSERT_NO_FATAL_FAILURE(Type(command));
    }
    RefreshSubWindows();
  }
  // Uses a fresh enabler for each question, so an earlier answer cannot carry over.
  bool Enabled(TSubWindow& w, unsigned id) {
    ui::TCommandEnabler ce(id);
    w.EvCommandEnable(ce);
    return ce.IsEnabled();
  }

  std::vector<Case> Cases() {
    auto nothing = [] {};
    // Resets the radix too, so a row does not depend on the one an earlier row left.
    auto unit = [this](uint16_t kind) {
      return [this, kind] {
        Memory().SetUnit(kind);
        Memory().SetRadix(kRadixHex);
      };
    };
    auto cursor = [this](int n, uint32_t line) { return [this, n, line] { PlaceOn(n, line); }; };
    auto breaks = [this](int count) {
      return [this, count] {
        ASSERT_NO_FATAL_FAILURE(Type("BC *\r"));
        ASSERT_NO_FATAL_FAILURE(Breaks(count));
        PlaceOn(kBreakWindow, 1);
      };
    };
    // Watch lines when stopped: 0 "+global_shape" expanded into members 1.., then "small_table".
    return {
        {"add a watch", kWatchWindow, kCmWatchAdd, nothing, {true, true, true}},
        {"delete on a first line", kWatchWindow, kCmWatchDelete, cursor(kWatchWindow, 0), {false, true, true}},
        {"delete on a member line", kWatchWindow, kCmWatchDelete, cursor(kWatchWindow, 1), {false, false, false}},
        {"watch a member", kWatchWindow, kCmWatch, cursor(kWatchWindow, 1), {false, true, true}},
        {"watch a first line", kWatchWindow, kCmWatch, cursor(kWatchWindow, 0), {false, false, false}},
        {"expand a marked line", kWatchWindow, kCmWatchExpand, cursor(kWatchWindow, 0), {false, true, true}},
        {"delete all", kWatchWindow, kCmWatchDeleteAll, nothing, {false, true, true}},
        {"INS on an item", kWatchWindow, kCmInspect, nothing, {false, true, true}},
        {"byte units", kMemoryWindow, kCmMemoryByte, nothing, {true, true, true}},
        {"decimal bytes", kMemoryWindow, kCmMemoryDecimal, unit(kUnitByte), {true, true, true}},
        {"decimal floats", kMemoryWindow, kCmMemoryDecimal, unit(kUnitSingle), {false, false, false}},
        {"decimal characters", kMemoryWindow, kCmMemoryDecimal, unit(kUnitAscii), {false, false, false}},
        {"hexadecimal doubles", kMemoryWindow, kCmMemoryHex, unit(kUnitDouble), {false, false, false}},
        {"address", kMemoryWindow, kCmMemoryAddress, nothing, {true, true, true}},
        {"data on words", kMemoryWindow, kCmMemoryData, unit(kUnitWord), {true, true, true}},
        {"data on characters", kMemoryWindow, kCmMemoryData, unit(kUnitAscii), {false, false, false}},
        {"register change", kRegisterWindow, kCmRegisterChange, nothing, {true, true, true}},
        {"system registers", kRegisterWindow, kCmRegisterSystem, nothing, {true, true, true}},
        {"floating-point registers", kRegisterWindow, kCmRegisterViewBit10, nothing, {false, false, false}},
        {"stack symbols", kStackWindow, kCmStackSymbol, nothing, {true, true, true}},
        {"local offsets", kLocalWindow, kCmLocalOffset, nothing, {false, true, true}},
        {"back-trace source", kBackTraceWindow, kCmBackTraceSource, nothing, {true, true, true}},
        {"break add with none", kBreakWindow, kCmBreakAdd, breaks(0), {true, true, true}, true},
        {"break add with fifteen", kBreakWindow, kCmBreakAdd, breaks(kBreakPointLimit), {false, false, false}, true},
        {"break delete on a line", kBreakWindow, kCmBreakDelete, breaks(1), {true, true, true}, true},
        {"break toggle on a line", kBreakWindow, kCmBreakToggle, breaks(1), {true, true, true}, true},
        {"break delete on the header", kBreakWindow, kCmBreakDelete, breaks(0), {false, false, false}, true},
        {"break save with none", kBreakWindow, kCmBreakSave, breaks(0), {false, false, false}, true},
        {"access break", kBreakWindow, kCmAccessBreak, nothing, {false, false, false}},
    };
  }

  void CheckTable(State state) {
    for (const Case& c : Cases()) {
      // These conditions type commands to the engine, so the no-board column of such rows is never
      // read.
      if (state == kNoBoard && c.setsBreakPoints) continue;
      SCOPED_TRACE(std::string(kStateNames[state]) + ": " + c.what);
      ASSERT_NO_FATAL_FAILURE(c.prepare());
      TSubWindow& w = Window(c.window);
      EXPECT_EQ(Enabled(w, c.id), c.enabled[state]);
      const uint32_t saved = target::TargetRunState();
      // Changes only the state word and starts no run, so this works without a board too. The
      // checks around it are EXPECTs, which do not return on failure, so the saved value is always
      // put back.
      target::SetRunState(saved | 1);
      EXPECT_FALSE(Enabled(w, c.id)) << "while running";
      target::SetRunState(saved);
    }
  }
};

TEST_F(ListEnablers, EveryCommandFollowsTheRunStateAndItsObject) {
  CopyProject();
  // Rewrites the project file in the test directory, so it must come after CopyProject and before
  // Start.
  UseGccDebugInfo();
  std::filesystem::copy_file(std::string(VXO_FIXTURE_DIR) + "/sample.elf", dir / "sample.elf");
  StartBoard();
  const HeldTerminal held(getenv("VXO_COM1"));
  ASSERT_TRUE(held.Held());
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int n = kWatchWindow; n <= kBreakWindow; ++n) ASSERT_TRUE(dynamic_cast<TSubWindow*>(WindowTable.Windows[n])) << n;
  // Has to be the first pass, since a program is loaded from here on.
  ASSERT_NO_FATAL_FAILURE(CheckTable(kNoProgram));

  ASSERT_NO_FATAL_FAILURE(Type("L sample.elf\r"));
  ASSERT_NO_FATAL_FAILURE(Type("PC=shape_area\r"));
  ASSERT_NO_FATAL_FAILURE(Type("W ?global_shape\r"));
  ASSERT_NO_FATAL_FAILURE(Type("W ?small_table\r"));
  RefreshSubWindows();
  dynamic_cast<TWatchWindow&>(Window(kWatchWindow)).ToggleItem(0);
  RefreshSubWindows();
  ASSERT_NO_FATAL_FAILURE(CheckTable(kIdle));

  // The board is gone: the enablers read no memory and answer as before.
  kill(board, SIGTERM);
  // Waits until the board process has really ended, so the last pass cannot overlap with its
  // shutdown.
  waitpid(board, nullptr, 0);
  board = 0;
  ASSERT_NO_FATAL_FAILURE(CheckTable(kNoBoard));
  Stop();
}

}  // namespace
}  // namespace frontend
