// The history window's commands and menu, and the engine's refresh request.
#include <string>

#include "commands/engine_gate.h"
#include "engine/host_services.h"
#include "engine/option_hooks.h"
#include "engine/standins.h"
#include "frontend/command_ids.h"
#include "frontend/debug_dialogs.h"
#include "frontend/frame.h"
#include "frontend/history_window.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/trace_access.h"
#include "target/trace_history.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

namespace {

// Routes the history window's menu commands and keys to actions on the trace, and keeps the menu
// texts in step with its state. Find looks through the response table before the base does. A mode
// change or a jump alters the place or the mode and then leaves the redrawing to UpdateScrollBar.
// The free functions reach the window through WindowTable and do nothing when it is not there.
constexpr int kDumpModeItem = 1016, kInstructionModeItem = 1017;
constexpr int kHistoryStopItem = 1021, kHistoryRunItem = 1022;

bool TraceReadable() { return target::IsTraceReadable() != 0; }
bool RunInProgress() { return (target::TargetRunState() & kRunRunning) != 0; }

}  // namespace

const TResponseEntry THistoryWindow::kResponses[] = {
    OnMessage<WM_INITMENUPOPUP, &THistoryWindow::EvInitMenuPopup>(),
    OnCommand<kCmHistoryDisplayMode, &THistoryWindow::CmDisplayMode>(),
    OnCommand<kCmHistoryJump, &THistoryWindow::CmJump>(),       OnEnabler<kCmHistoryJump, &THistoryWindow::CeJump>(),
    OnCommand<kCmHistoryRun, &THistoryWindow::CmHistoryRun>(), OnEnabler<kCmHistoryRun, &THistoryWindow::CeHistoryRun>(),
    OnCommand<kCmTraceAddress, &THistoryWindow::CmTraceAddress>(), OnEnabler<kCmTraceAddress, &THistoryWindow::CeNoRun>(),
    OnCommand<kCmTraceMode, &THistoryWindow::CmTraceMode>(),  OnEnabler<kCmTraceMode, &THistoryWindow::CeNoRun>(),
};

bool THistoryWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

// ---- commands

void THistoryWindow::CmDisplayMode() {
  const uint16_t mode = (record_->displayMode & 1) ? kTraceFormInstruction : kTraceFormDump;
  // The header's record and the trace's own form must change with the rows' record. In DisplayForm
  // just the low two bits are replaced, so 0x12 becomes 0x11 on a switch to dump. The rebuild that
  // follows is needed because a frame's line count differs between modes.
  record_->displayMode = header_->displayMode = mode;
  Trace.DisplayForm = static_cast<uint16_t>((Trace.DisplayForm & ~3u) | mode);
  UpdateScrollBar(2);
}

void THistoryWindow::CmJump() {
  // F6 calls this directly, past CeJump, so an empty history is turned away here as well.
  if (LineCount <= 1) return;
  int32_t cycle = 0;
  if (HistFadrDialog(this, &cycle).Execute() == IDOK) JumpToCycle(cycle);
}

void THistoryWindow::JumpToCycle(int32_t cycle) {
  if (LineCount <= 1 || !table_) return;
  // The subtraction is done in 64 bits so that it cannot overflow. With firstCycle -100, cycle 20
  // is frame 120; cycle -150 gives -50, which is raised to frame 0.
  const int64_t frame = int64_t{cycle} - record_->firstCycle;
  TopSubLine = 0;
  fits_ = false;
  const int32_t found = frame > EndFrame() ? -1 : LocateFrame(0, nullptr, static_cast<int32_t>(std::max<int64_t>(frame, 0)));
  if (found < 0) {
    UpdateScrollBar(3);  // past the last cycle: the end at the bottom
    return;
  }
  TopFrame = found;
  // Without this, SavedTopLine would still name the old frame and Settle, called from
  // UpdateScrollBar, would take the jump for a scroll bar move and undo it.
  CommitTop();
  SavedCursorRow = CursorRow = kHistoryHeaderRows;
  UpdateScrollBar(1);
}

void THistoryWindow::CmHistoryRun() {
  // F7 comes here without passing CeHistoryRun, so the run state is tested again.
  if (RunInProgress()) engine::RunEngineCommand("", engine::kGateTrace);
}

void THistoryWindow::CmTraceAddress() {
  if (!engine::RequireTargetStopped()) return;
  engine::TraceAddressOption(0, kCmTraceAddress, 4, -1);
}

void THistoryWindow::CmTraceMode() {
  if (!engine::RequireTargetStopped()) return;
  engine::TraceModeOption(0, kCmTraceMode, 4, 0);
}

void THistoryWindow::CeJump(TCommandEnabler& ce) { ce.Enable(LineCount != 1); }
void THistoryWindow::CeHistoryRun(TCommandEnabler& ce) { ce.Enable(RunInProgress()); }
void THistoryWindow::CeNoRun(TCommandEnabler& ce) { ce.Enable(!RunInProgress()); }

void THistoryWindow::EvInitMenuPopup(HMENU popup, unsigned, bool sysMenu) {
  if (!sysMenu && popup) RetitleHistoryMenu(popup);
  DefaultProcessing();
}

// ---- the window's outside

void RetitleHistoryMenu(HMENU popup) {
  auto* w = dynamic_cast<THistoryWindow*>(WindowTable.Windows[kHistoryWindow]);
  if (!w || !popup) return;
  TMenu menu(popup);
  const std::string mode = GetResourceString((w->DisplayMode() & 1) ? kDumpModeItem : kInstructionModeItem) + "\tF3";
  // The text follows whether the trace can be read, while CeHistoryRun enables the item by the run
  // state. The command number stays the same, so the response table still finds it.
  const std::string run = GetResourceString(TraceReadable() ? kHistoryRunItem : kHistoryStopItem) + "\tF7";
  menu.ModifyMenu(kCmHistoryDisplayMode, MF_BYCOMMAND | MF_STRING, kCmHistoryDisplayMode, mode.c_str());
  menu.ModifyMenu(kCmHistoryRun, MF_BYCOMMAND | MF_STRING, kCmHistoryRun, run.c_str());
}

void RefreshHistoryWindow() {
  auto* w = dynamic_cast<THistoryWindow*>(WindowTable.Windows[kHistoryWindow]);
  if (!w || !w->IsWindow()) return;
  // The flag lets a type 1 update rebuild an emptied window, and is cleared afterwards so that
  // other refreshes keep the learnt counts.
  History.InRequest27 = 1;
  w->UpdateScrollBar(1);
  History.InRequest27 = 0;
}

void RegisterHistoryWindowResources() {
  // The display mode and run titles are starting texts; EvInitMenuPopup has them replaced when the
  // popup opens.
  RegisterMenuResource(kWindowMenuBase + kHistoryWindow, {
      {"ﾋｽﾄﾘ(&H)", 0, {{"ｱｾﾝﾌﾞﾗ(&A)\tF3", kCmHistoryDisplayMode}, {"ｼﾞｬﾝﾌﾟ(&J)..\tF6", kCmHistoryJump}, {"ﾋｽﾄﾘｽﾄｯﾌﾟ(&S)\tF7", kCmHistoryRun}, {},
                       {"ﾄﾚｰｽｱﾄﾞﾚｽ(&T)..", kCmTraceAddress}, {"ﾄﾚｰｽﾓｰﾄﾞ(&M)..", kCmTraceMode}, {},
                       {"文字列の検索..(&F)", kCmFind}, {"次を検索(&N)", kCmFindNext}}},
  });
}

}  // namespace frontend
