#include "frontend/cmd_window.h"

#include "engine/host_services.h"
#include "frontend/front_state.h"

namespace frontend {

using namespace ui;

const TResponseEntry TCMDWindow::kResponses[] = {
    OnCommand<409, &TCMDWindow::PasteText>(),
    OnEnabler<409, &TCMDWindow::CePaste>(),
};

bool TCMDWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TMainWindow::Find(ev); }

TCMDWindow::TCMDWindow(TMDIClient& parent, const char* title) : TMainWindow(parent, title) {
  Attr.Style |= WS_VSCROLL;
  SetWindowNumber(kCommandWindowNumber);
  ApplyLayout(0);
}

void TCMDWindow::HistoryList() {
  LogUnservedRequest(engine::kReqHistoryList, "history list dialog");
  engine::Hs.EngineRequest.Param[2] = 0;
}

void TCMDWindow::PasteText() {
  std::string text;
  if (!GetClipboardText(text) || text.empty()) return;
  engine::QueueCommandText(text.c_str(), 1);
  RunEngine();
}

void TCMDWindow::CePaste(TCommandEnabler& ce) {
  ce.Enable(IsClipboardTextAvailable() && !(engine::Hs.EngineStatus & 8));
}

}  // namespace frontend
