// The application's commands of the bars: toolbar settings, hints, bar positions, the About box
// and the window bar's windows.
#include "frontend/about_dialog.h"
#include "frontend/command_ids.h"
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

// The toolbar is rebuilt on IDOK alone; after a cancel the existing one stays in place.
void TMDIApp::CmToolbarSettings() {
  if (TCustomDialog(Frame).Execute() == IDOK) RebuildToolbar();
}

void TMDIApp::CmHint() {
  // Alternates between 1 and 2. A value other than 1 leads to 1, so a mode of 0 needs two calls to
  // reach 2, the mode that CeHint shows as checked.
  Front.HintMode = Front.HintMode == 1 ? 2 : 1;
  SetBarHintMode(Front.HintMode);
}

void TMDIApp::CeHint(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(Front.HintMode == 2 ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TMDIApp::CmToolbarPosition() {
  MoveBar(0);
  // Read after MoveBar, so the copy matches the settings as the move left them. Bit 1 of
  // BarSettings is the toolbar's place and bit 3 the window bar's: a value of 8 gives 0 here and 1
  // in CmWindowBarPosition.
  ToolbarLocation = (Layout.BarSettings >> 1) & 1;
}

void TMDIApp::CmWindowBarPosition() {
  MoveBar(1);
  WindowBarLocation = (Layout.BarSettings >> 3) & 1;
}

// No program file is passed, so the dialog shows the version block of the running program.
void TMDIApp::CmAbout() { TAboutDlg(Frame).Execute(); }

template <int N>
void TMDIApp::CmActivateWindow() {
  // For kCodeWindow a selection state of kSelJustActivated is cleared before the activation; other
  // states are kept. The second code window, kCode1Window, does not get this treatment.
  if (N == kCodeWindow)
    if (TOVWindow* code = WindowByNumber(kCodeWindow); code && code->SelectionState() == kSelJustActivated)
      code->ClearSelectionState();
  ActivateChildWindow(N);
}

void TMDIApp::CeHistoryWindow(TCommandEnabler& ce) { ce.Enable(!Front.HistorySuppressed); }

// Searched before kMenuResponses, which holds the enablers for the commands that have none here.
// Each window needs its own CmActivateWindow instance, since the number is fixed at compile time;
// the number in the command and the one in the template argument must agree, or the item would
// open a different window.
const TResponseEntry TMDIApp::kBarResponses[] = {
    OnCommand<kCmToolbarSettings, &TMDIApp::CmToolbarSettings>(),
    OnCommand<kCmHint, &TMDIApp::CmHint>(),
    OnEnabler<kCmHint, &TMDIApp::CeHint>(),
    OnCommand<kCmToolbarPosition, &TMDIApp::CmToolbarPosition>(),
    OnCommand<kCmWindowBarPosition, &TMDIApp::CmWindowBarPosition>(),
    OnCommand<kCmAbout, &TMDIApp::CmAbout>(),
    OnCommand<ActivateWindowCommand(kWatchWindow), &TMDIApp::CmActivateWindow<kWatchWindow>>(),
    OnCommand<ActivateWindowCommand(kMemoryWindow), &TMDIApp::CmActivateWindow<kMemoryWindow>>(),
    OnCommand<ActivateWindowCommand(kRegisterWindow), &TMDIApp::CmActivateWindow<kRegisterWindow>>(),
    OnCommand<ActivateWindowCommand(kStackWindow), &TMDIApp::CmActivateWindow<kStackWindow>>(),
    OnCommand<ActivateWindowCommand(kLocalWindow), &TMDIApp::CmActivateWindow<kLocalWindow>>(),
    OnCommand<ActivateWindowCommand(kBackTraceWindow), &TMDIApp::CmActivateWindow<kBackTraceWindow>>(),
    OnCommand<ActivateWindowCommand(kBreakWindow), &TMDIApp::CmActivateWindow<kBreakWindow>>(),
    OnCommand<ActivateWindowCommand(kMemoWindow), &TMDIApp::CmActivateWindow<kMemoWindow>>(),
    OnCommand<ActivateWindowCommand(kHistoryWindow), &TMDIApp::CmActivateWindow<kHistoryWindow>>(),
    OnEnabler<ActivateWindowCommand(kHistoryWindow), &TMDIApp::CeHistoryWindow>(),
    OnCommand<ActivateWindowCommand(kIOWindow), &TMDIApp::CmActivateWindow<kIOWindow>>(),
    OnCommand<ActivateWindowCommand(kCommandWindowNumber), &TMDIApp::CmActivateWindow<kCommandWindowNumber>>(),
    OnCommand<ActivateWindowCommand(kCodeWindow), &TMDIApp::CmActivateWindow<kCodeWindow>>(),
    OnCommand<ActivateWindowCommand(kCode1Window), &TMDIApp::CmActivateWindow<kCode1Window>>(),
};
// TMDIApp::Find is in another source file, where the table's length cannot be taken from its
// initializer, so the count is published from here and follows added entries by itself.
const size_t TMDIApp::kBarResponseCount = std::size(kBarResponses);

}  // namespace frontend
