// Resuming the engine and serving the requests it posts.
#include <cstdio>
#include <set>

#include "commands/code_view_ops.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "frontend/debug_dialogs.h"
#include "frontend/cmd_window.h"
#include "frontend/code_window.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/history_window.h"
#include "frontend/ins_window.h"
#include "frontend/key_queue.h"
#include "frontend/list_windows.h"
#include "frontend/main_window.h"
#include "frontend/project_file.h"
#include "frontend/window_helpers.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

// Reports each request code once per run: the set outlives the call, so a repeated code stays
// silent even with a different description.
void LogUnservedRequest(unsigned code, const char* what) {
  static std::set<unsigned> logged;
  if (!logged.insert(code).second) return;
  std::fprintf(stderr, "vxodebug: engine request %u (%s): no window serves it yet\n", code, what);
}

// Resumes the engine until it waits with no input left, serving after each resume the request it
// posted. Does nothing while a message is pending, while the engine is already entered, or before
// it has been started.
void TMainWindow::RunEngine() {
  engine::HostServiceWords& hs = engine::Hs;
  if (hs.PendingMessage || engine::Co.EngineEntered || !engine::Co.Started) return;
  // The code stays set while most requests are served, so a call arriving from a dialog's own
  // message loop does not resume the engine in the middle of its request. Such a call still brings
  // scrolling and caret up to date.
  if (hs.EngineRequest.Code == 0) {
    bool stuck = false;
    for (;;) {
      // Keys are handed over only when the engine is ready to take them.
      if (engine::EngineWaits()) EngineKeys().Feed();
      engine::ResumeEngine();
      // Status reports wait until the front end has taken them.
      if (hs.StatusCode == 0x4000) hs.StatusCode = 0;
      HandleEngineRequest();
      if (Front.ExitPending & 1) break;
      // An engine that stopped just to post a request or yield is resumed at once, without looking
      // at the keys.
      if (!engine::EngineWaits()) continue;
      if (EngineKeys().Empty() && !EngineInputBusy()) break;
      // A waiting engine takes its input at the next resume; one that does not is not running.
      if (EngineInputBusy()) {
        // Busy input gets one more resume. If it is still busy after that, the loop ends rather
        // than spin; a pass with the input no longer busy resets the count.
        if (stuck) break;
        stuck = true;
      } else {
        stuck = false;
      }
    }
  }
  FlushWindowScrolls();
  // The caret is left alone once the engine is quitting.
  if (!engine::EngineQuits()) UpdateCaret();
}

// Dirty regions are painted first, so output written before the request is on the screen when a
// dialog or box opens. This also happens with code 0, which makes every resume show its output.
void TMainWindow::HandleEngineRequest() {
  PaintDirtyRegions();
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  // Kept in a local because some cases clear the request's code before they act.
  uint16_t code = rq.Code;
  TOVWindow* current = CurrentChild();
  switch (code) {
    case 0:
    case engine::kReqScrollRows: break;  // served with the dirty cells
    case engine::kReqInspect: ServeInsRequest(*this); break;
    case engine::kReqModuleDialog: ServeModuleDialog(); break;
    case engine::kReqFind: {
      // The console's find runs in the command window, the code view's in the current code window.
      const auto* block = reinterpret_cast<const engine::FindRequestBlock*>(rq.Param[0]);
      // A missing find block counts as a code view search. If the chosen window does not exist,
      // this window runs the search.
      const bool console = block && (block->Domain & engine::kFindConsole);
      TMainWindow* w = console ? WindowTable.Command : WindowTable.CurrentCode;
      (w ? w : this)->FindRequest();
      break;
    }
    case engine::kReqRefreshLists: RefreshSubWindows(); break;
    case engine::kReqRefreshBreaks: RefreshBreakWindow(rq.Param[0] & 1); break;
    case engine::kReqSwitchCodeWindow: SwitchCodeWindow(); break;
    case engine::kReqAskOtherCodeWindow:
      // The answer goes back in the request block itself; only the code is cleared at the end, so
      // the parameters remain for the engine to read.
      rq.Param[3] = AnswerOtherCodeWindow(static_cast<int>(rq.Param[0]), static_cast<int>(rq.Param[1]),
                                          static_cast<uint32_t>(rq.Param[2]));
      break;
    case engine::kReqRefreshWatch: RefreshWatchWindow(); break;
    case engine::kReqMessageBox: {
      // One leading newline and the blanks after it are dropped, so "\n  Bad address" is shown as
      // "Bad address".
      const char* text = engine::Hs.MessageBuffer;
      if (*text == '\n') ++text;
      while (*text == ' ') ++text;
      MessageBox(nullptr, text, "ORVALE ERROR", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
      break;
    }
    case engine::kReqHistoryList:
      if (TCMDWindow* cmd = static_cast<TCMDWindow*>(WindowTable.Command)) {
        cmd->HistoryList();
      } else {
        // Without a command window the result word is set to 0 here, so no old value is left in
        // it.
        rq.Param[2] = 0;
      }
      break;
    case engine::kReqStatusLegend:
      // Changes the legend only when the active window's number is at least the command window's.
      // Parameter 2 gives 13 with bit 0x4000 set, which is 0x400D.
      if (Front.CurrentWindowNumber >= kCommandWindowNumber)
        Front.StatusLegend = static_cast<uint16_t>((rq.Param[0] + 11) | 0x4000);
      break;
    case engine::kReqHelpTopic: ShowHelpContext(static_cast<unsigned>(rq.Param[0]) & 0xFFFF); break;
    case engine::kReqPaste:
      if (TCMDWindow* cmd = static_cast<TCMDWindow*>(WindowTable.Command)) cmd->PasteText();
      break;
    case engine::kReqPageCopy:
      // The command window copies only when it is the active one; with any other window active,
      // the current code window does.
      if (current && current == WindowTable.Command) current->CmPageCopy();
      else if (WindowTable.CurrentCode) WindowTable.CurrentCode->CmPageCopy();
      break;
    case engine::kReqCycleWindows: CycleChildWindow(static_cast<int>(rq.Param[0])); break;
    case engine::kReqExecModeDialog: ServeRunOptionDialog(); break;
    case engine::kReqCopyMessage: SetClipboardText(engine::Hs.MessageBuffer); break;
    case engine::kReqMaximise: ToggleMaximizeChild(); break;
    case engine::kReqClearCodeLock: ClearCodeLocks(); break;
    case engine::kReqScrollBarPos: {
      // A nonzero first parameter selects the command window's scroll bar, zero that of the
      // current code window.
      TMainWindow* w = rq.Param[0] ? WindowTable.Command : WindowTable.CurrentCode;
      if (w && w->IsWindow()) w->SetScrollPos(SB_VERT, static_cast<int>(rq.Param[1]));
      break;
    }
    case engine::kReqLineNumberDialog: ServeLineNumberDialog(); break;
    case engine::kReqPcPosition:
      // Cleared before the command runs, so a RunEngine call reached from it is not held back by
      // this request.
      rq.Code = 0;
      // The window number is tested first because the cast below is valid only for the two code
      // windows.
      if (current && (current->WindowNumber() == kCodeWindow || current->WindowNumber() == kCode1Window))
        static_cast<TCODEWindow*>(current)->CmPcPosition();
      break;
    case engine::kReqReloadLayout:
      rq.Code = 0;
      ReloadLayout(kReapplyFlag);
      break;
    case engine::kReqRefreshHistory: RefreshHistoryWindow(); break;
    case engine::kReqActivateWindow:
      ServeActivateRequest(static_cast<int>(rq.Param[0]), static_cast<uint32_t>(rq.Param[1]), static_cast<int>(rq.Param[2]));
      break;
    case engine::kReqQuit:
      rq.Code = 0;
      // Posted rather than sent, so the frame closes from the message loop and not inside this
      // call.
      if (WindowTable.Frame && WindowTable.Frame->IsWindow()) WindowTable.Frame->PostMessage(WM_CLOSE);
      break;
    default: break;
  }
  // Unknown codes are cleared too. A code left set would keep the next RunEngine call from
  // resuming the engine.
  rq.Code = 0;
}

}  // namespace frontend
