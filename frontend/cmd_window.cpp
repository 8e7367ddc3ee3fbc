/*
 * Turns the command window's menu commands and pasted text into input for the engine. History and
 * symbol list post a key to the engine's queue and then run the engine, while paste leaves a
 * pointer to text that the heartbeat state owns. After a run of its own, the window passes
 * activation to the code window if the engine has turned the code focus on.
 */
#include "frontend/debug_dialogs.h"
#include "frontend/cmd_window.h"

#include "commands/code_view.h"
#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "frontend/key_queue.h"
#include "frontend/window_helpers.h"

namespace frontend {

using namespace ui;

const TResponseEntry TCMDWindow::kResponses[] = {
    OnCommand<kCmCommandHistory, &TCMDWindow::CmHistory>(),
    OnCommand<kCmSymbolList, &TCMDWindow::CmSymbolList>(),
    OnCommand<kCmPaste, &TCMDWindow::PasteText>(),
    OnEnabler<kCmPaste, &TCMDWindow::CePaste>(),
};

bool TCMDWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMainWindow::Find(ev); }

TCMDWindow::TCMDWindow(TMDIClient& parent, const char* title) : TMainWindow(parent, title) {
  Attr.Style |= WS_VSCROLL;
  SetWindowNumber(kCommandWindowNumber);
  ApplyLayout(0);
}

void TCMDWindow::RunEngine() {
  TMainWindow::RunEngine();
  TMainWindow* code = WindowTable.CurrentCode;
  // Nothing moves when the code window is already the active child or bit 0 of ExitPending is set.
  if (engine::CodeView.Focus && code && code->IsWindow() && CurrentChild() != code && !(Front.ExitPending & 1))
    ActivateChildWindow(code->WindowNumber());
}

void TCMDWindow::CmHistory() {
  // The key must be queued before the engine runs, or that run would not find it.
  EngineKeys().Post({0, 99, 1});
  TMainWindow::RunEngine();
}

void TCMDWindow::CmSymbolList() {
  EngineKeys().Post({0, 103, 1});
  TMainWindow::RunEngine();
}

void TCMDWindow::HistoryList() {
  ServeHistoryListDialog();
  SetKeyModifierWord(GetShiftState());
}

void TCMDWindow::PasteText() {
  std::string text;
  if (!GetClipboardText(text) || text.empty()) return;
  // The engine gets only a pointer, so the text is kept in the heartbeat's string; a pointer into
  // the local one would dangle on return.
  Heartbeat.PasteBlock = text;
  engine::Hs.PendingKeyInput = Heartbeat.PasteBlock.c_str();
}

void TCMDWindow::CePaste(TCommandEnabler& ce) {
  ce.Enable(IsClipboardTextAvailable() && !engine::TargetRuns());
}

}  // namespace frontend
