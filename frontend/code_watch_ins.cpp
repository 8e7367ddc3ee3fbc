// The code window's watch (Ctrl+W) and INS (F6) commands: the engine acts on the word at the code
// cursor; when it cannot, the expression dialog asks for one, until the engine takes it.
#include <cstdio>

#include "commands/code_view.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "frontend/code_window.h"
#include "frontend/debug_dialogs.h"
#include "frontend/front_state.h"
#include "frontend/key_queue.h"
#include "frontend/variable_windows.h"
#include "frontend/window_helpers.h"
#include "program/watch_list.h"
#include "target/run_control.h"

using namespace target;

namespace frontend {

using namespace ui;

namespace {

constexpr uint16_t kCtrlModifier = 16;

bool SourceMode() { return engine::CodeView.Mode == engine::kViewModeSource; }
// Either sign of a running program is enough to disable both commands.
bool ProgramRuns() { return (target::TargetRunState() & kRunRunning) || engine::TargetRuns(); }

}  // namespace

// StatusCode carries the answer of each engine run: 0 means the word or expression was taken,
// anything else leads to the dialog and another try.
void TCODEWindow::WatchOrIns(bool ins) {
  engine::Hs.NoBeepOnce = 1;
  // 23 is the control code of Ctrl+W; INS sends 9 with the same modifier.
  EngineKeys().Post({static_cast<uint16_t>(ins ? 9 : 23), 0, kCtrlModifier});
  RunEngine();
  if (engine::Hs.StatusCode == 0) return;
  engine::Hs.StatusCode = 0;
  for (;;) {
    char text[256] = {};
    // Cancel and an empty expression both end the loop without a further request.
    if (InsWatchString(this, ins, text, sizeof text).Execute() != IDOK || text[0] == 0) return;
    engine::Hs.StatusCode = 0;
    if (ins) {
      engine::QueueCommandText(text, 0);
      // The caret cell becomes a pixel position: column 10 with cells 8 wide gives x = 80. It is
      // then mapped to the parent's coordinates, since the caret is measured from this window's
      // corner.
      TPoint at(engine::Hs.CaretColumn * CellWidth(), engine::Hs.CaretRow * CellHeight());
      if (TWindow* client = GetParent()) MapWindowPoints(client, &at, 1);
      engine::Hs.EngineRequest.Param[0] = at.x;
      engine::Hs.EngineRequest.Param[1] = at.y;
      PostEngineKey(engine::kEventInspect);
    } else {
      // An expression too long for the shared buffer is cut, and the text stays terminated.
      std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s", text);
      PostEngineKey(engine::kEventAddWatch);
    }
    // The posted event is handled in this run, so the status tested next belongs to this
    // expression; a refusal opens the dialog again.
    RunEngine();
    if (engine::Hs.StatusCode == 0) return;
  }
}

void TCODEWindow::CmWatch() { WatchOrIns(false); }
void TCODEWindow::CmInspect() { WatchOrIns(true); }

void TCODEWindow::CeWatch(TCommandEnabler& ce) {
  // A full watch table disables the command, while INS has no such limit.
  ce.Enable(SourceMode() && !ProgramRuns() && program::WatchTable.Count < kWatchLimit);
}

void TCODEWindow::CeInspect(TCommandEnabler& ce) { ce.Enable(SourceMode() && !ProgramRuns()); }

}  // namespace frontend
