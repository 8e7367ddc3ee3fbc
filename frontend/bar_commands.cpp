// The application's commands of the bars: toolbar settings (402), hints (419), bar positions
// (420, 421), the About box (530) and the window bar's windows (531-544).
#include "frontend/about_dialog.h"
#include "frontend/front_state.h"
#include "frontend/frame.h"
#include "frontend/mdi_app.h"
#include "frontend/ov_window.h"
#include "frontend/toolbar.h"
#include "frontend/toolbar_dialog.h"
#include "frontend/window_helpers.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

void TMDIApp::CmToolbarSettings() {
  if (TCustomDialog(Frame).Execute() == IDOK) RebuildToolbar();
}

void TMDIApp::CmHint() {
  Front.HintMode = Front.HintMode == 1 ? 2 : 1;
  SetBarHintMode(Front.HintMode);
}

void TMDIApp::CeHint(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(Front.HintMode == 2 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TMDIApp::CmToolbarPosition() {
  MoveBar(0);
  ToolbarLocation = (Layout.BarSettings >> 1) & 1;
}

void TMDIApp::CmWindowBarPosition() {
  MoveBar(1);
  WindowBarLocation = (Layout.BarSettings >> 3) & 1;
}

void TMDIApp::CmAbout() { TAboutDlg(Frame).Execute(); }

template <int N>
void TMDIApp::CmActivateWindow() {
  if (N == kCodeWindow)
    if (TOVWindow* code = WindowByNumber(kCodeWindow); code && code->SelectionState() == kSelJustActivated)
      code->ClearSelectionState();
  ActivateChildWindow(N);
}

void TMDIApp::CeHistoryWindow(TCommandEnabler& ce) { ce.Enable(!Front.HistorySuppressed); }

const TResponseEntry TMDIApp::kBarResponses[] = {
    OnCommand<402, &TMDIApp::CmToolbarSettings>(),
    OnCommand<419, &TMDIApp::CmHint>(),
    OnEnabler<419, &TMDIApp::CeHint>(),
    OnCommand<420, &TMDIApp::CmToolbarPosition>(),
    OnCommand<421, &TMDIApp::CmWindowBarPosition>(),
    OnCommand<530, &TMDIApp::CmAbout>(),
    OnCommand<531, &TMDIApp::CmActivateWindow<0>>(),
    OnCommand<532, &TMDIApp::CmActivateWindow<1>>(),
    OnCommand<533, &TMDIApp::CmActivateWindow<2>>(),
    OnCommand<534, &TMDIApp::CmActivateWindow<3>>(),
    OnCommand<535, &TMDIApp::CmActivateWindow<4>>(),
    OnCommand<536, &TMDIApp::CmActivateWindow<5>>(),
    OnCommand<537, &TMDIApp::CmActivateWindow<6>>(),
    OnCommand<538, &TMDIApp::CmActivateWindow<7>>(),
    OnCommand<539, &TMDIApp::CmActivateWindow<8>>(),
    OnEnabler<539, &TMDIApp::CeHistoryWindow>(),
    OnCommand<541, &TMDIApp::CmActivateWindow<kIOWindow>>(),
    OnCommand<542, &TMDIApp::CmActivateWindow<kCommandWindowNumber>>(),
    OnCommand<543, &TMDIApp::CmActivateWindow<kCodeWindow>>(),
    OnCommand<544, &TMDIApp::CmActivateWindow<kCode1Window>>(),
};
const size_t TMDIApp::kBarResponseCount = std::size(kBarResponses);

}  // namespace frontend
