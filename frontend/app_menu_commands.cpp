// The application's menu commands beyond Load and Reload: run keys, layouts, settings, help,
// window activation, and the enablers that grey them.
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/code_window.h"
#include "frontend/color_dialog.h"
#include "frontend/debug_dialogs.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/mdi_app.h"
#include "frontend/ov_window.h"
#include "frontend/project_file.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "target/run_control.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

bool GoInProgress() { return engine::Interp.CommandPhase == kPhaseConsoleGo || (engine::TargetRunState() & 1); }
bool Stopped() { return !GoInProgress() && !(engine::Hs.EngineStatus & 8); }
bool Runnable() { return Stopped() && !WindowTable.FirstInspect; }
bool CodeWindowActive() {
  return Front.CurrentWindowNumber == kCodeWindow || Front.CurrentWindowNumber == kCode1Window;
}

}  // namespace

const TResponseEntry TMDIApp::kMenuResponses[] = {
    OnCommand<412, &TMDIApp::CmCome>(),           OnEnabler<412, &TMDIApp::CeRunnableInCode>(),
    OnCommand<415, &TMDIApp::CmReturn>(),         OnEnabler<415, &TMDIApp::CeRunnable>(),
    OnCommand<417, &TMDIApp::CmBreakPoint>(),     OnEnabler<417, &TMDIApp::CeRunnableInCode>(),
    OnCommand<512, &TMDIApp::CmNothing>(),        OnEnabler<512, &TMDIApp::CeNever>(),
    OnCommand<513, &TMDIApp::CmNothing>(),        OnEnabler<513, &TMDIApp::CeNever>(),
    OnCommand<481, &TMDIApp::CmNothing>(),        OnEnabler<481, &TMDIApp::CeTraceMode>(),
    OnCommand<465, &TMDIApp::CmNothing>(),        OnEnabler<465, &TMDIApp::CeNever>(),
    OnCommand<510, &TMDIApp::CmNothing>(),        OnEnabler<510, &TMDIApp::CeNoGo>(),
    OnCommand<424, &TMDIApp::CmUserLayout<1>>(),  OnEnabler<424, &TMDIApp::CeAlways>(),
    OnCommand<425, &TMDIApp::CmUserLayout<2>>(),  OnEnabler<425, &TMDIApp::CeAlways>(),
    OnCommand<426, &TMDIApp::CmUserLayout<3>>(),  OnEnabler<426, &TMDIApp::CeAlways>(),
    OnCommand<427, &TMDIApp::CmSaveLayout<1>>(),  OnEnabler<427, &TMDIApp::CeAlways>(),
    OnCommand<428, &TMDIApp::CmSaveLayout<2>>(),  OnEnabler<428, &TMDIApp::CeAlways>(),
    OnCommand<429, &TMDIApp::CmSaveLayout<3>>(),  OnEnabler<429, &TMDIApp::CeAlways>(),
    OnCommand<400, &TMDIApp::CmColor>(),          OnEnabler<400, &TMDIApp::CeAlways>(),
    OnEnabler<402, &TMDIApp::CeAlways>(),
    OnCommand<403, &TMDIApp::CmFont>(),           OnEnabler<403, &TMDIApp::CeAlways>(),
    OnCommand<404, &TMDIApp::CmOptions>(),        OnEnabler<404, &TMDIApp::CeAlways>(),
    OnCommand<405, &TMDIApp::CmResize>(),         OnEnabler<405, &TMDIApp::CeResize>(),
    OnCommand<511, &TMDIApp::CmEnvironment>(),    OnEnabler<511, &TMDIApp::CeAlways>(),
    OnCommand<486, &TMDIApp::CmHelpContents>(),   OnEnabler<486, &TMDIApp::CeAlways>(),
    OnCommand<487, &TMDIApp::CmHelpSearch>(),     OnEnabler<487, &TMDIApp::CeAlways>(),
    OnCommand<488, &TMDIApp::CmHelpOnHelp>(),     OnEnabler<488, &TMDIApp::CeAlways>(),
    OnEnabler<530, &TMDIApp::CeAlways>(),
    OnCommand<401, &TMDIApp::CmHeartbeat>(),      OnEnabler<401, &TMDIApp::CeAlways>(),
    OnEnabler<420, &TMDIApp::CeAlways>(),
    OnEnabler<421, &TMDIApp::CeAlways>(),
    OnEnabler<531, &TMDIApp::CeAlways>(),
    OnEnabler<532, &TMDIApp::CeAlways>(),
    OnEnabler<533, &TMDIApp::CeAlways>(),
    OnEnabler<534, &TMDIApp::CeAlways>(),
    OnEnabler<535, &TMDIApp::CeAlways>(),
    OnEnabler<536, &TMDIApp::CeAlways>(),
    OnEnabler<537, &TMDIApp::CeAlways>(),
    OnEnabler<538, &TMDIApp::CeAlways>(),
    OnEnabler<541, &TMDIApp::CeAlways>(),
    OnEnabler<542, &TMDIApp::CeAlways>(),
    OnEnabler<543, &TMDIApp::CeAlways>(),
    OnEnabler<544, &TMDIApp::CeAlways>(),
};

bool TMDIApp::FindMenuCommand(TEventInfo& ev) { return ev.Search(kMenuResponses); }

void TMDIApp::CmCome() { PostEngineKey(kActionCome); }
void TMDIApp::CmReturn() { PostEngineKey(kActionReturn); }
void TMDIApp::CmBreakPoint() { PostEngineKey(kActionBreakpoint); }
// The emulator-feature options (512, 513, 481, 510, 465) do nothing for operation 4.
void TMDIApp::CmNothing() {}

template <int N>
void TMDIApp::CmUserLayout() {
  LoadProjectSection(N);
}

template <int N>
void TMDIApp::CmSaveLayout() {
  SaveProjectSection(N);
}

void TMDIApp::CmColor() { RunColorDialog(); }

void TMDIApp::CmFont() {
  TOVWindow* w = CurrentChild();
  if (!w) return;
  TFontDlg::TData data;
  data.lf = LayoutFont(w->Record());
  data.helpButton = true;
  if (TFontDlg(Frame, data).Execute() != IDOK) return;
  w->SetFont(data.lf);  // the I/O window passes it on to its panes
  if (w->WindowNumber() == kMemoWindow || w->WindowNumber() > kIOWindow) {
    for (int n = 0; n < kWindowCount; ++n) {
      TOVWindow* other = WindowByNumber(n);
      if (other && other != w && Layout.Records[n].zorder == 12) other->BringWindowToTop();
    }
    w->BringWindowToTop();
    w->ClearSelectionState();
  }
}

void TMDIApp::CmOptions() { TOptDlg(Frame).Execute(); }

void TMDIApp::CmResize() {
  Layout.ResizeOption = Layout.ResizeOption ? 0 : 1;
  for (int n = 0; n < kWindowCount; ++n) Layout.Records[n].flag = 0;
}

void TMDIApp::CmEnvironment() {
  std::string text = GetResourceString(2390) + "\n" + host::Utf8ToCp932("よろしいですか");
  if (MessageBox(Frame, text.c_str(), "ORVALE", MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL) != IDOK) return;
  FrameHook.SetRunSetupOnExit(1);
  if (Frame) Frame->CloseWindow();
}

void TMDIApp::CmHelpContents() { WinHelp(Frame, Front.HelpFilePath.c_str(), HELP_CONTEXT, 4); }

void TMDIApp::CmHelpSearch() {
  static const char kEmptyKey[] = "";
  WinHelp(Frame, Front.HelpFilePath.c_str(), HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(kEmptyKey));
}

// The help on help lives in the system's directory; there is none here.
void TMDIApp::CmHelpOnHelp() { WinHelp(Frame, "winhelp.hlp", HELP_HELPONHELP, 0); }

void TMDIApp::CmHeartbeat() {
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  if (!code || !code->IsWindow()) return;
  if (code->HeartbeatRunning())
    code->StopHeartbeat();
  else
    code->StartHeartbeat();
}

void TMDIApp::CeAlways(TCommandEnabler& ce) { ce.Enable(true); }
void TMDIApp::CeNever(TCommandEnabler& ce) { ce.Enable(false); }
void TMDIApp::CeNoGo(TCommandEnabler& ce) { ce.Enable(!GoInProgress()); }
void TMDIApp::CeRunnable(TCommandEnabler& ce) { ce.Enable(Runnable()); }
void TMDIApp::CeRunnableInCode(TCommandEnabler& ce) { ce.Enable(Runnable() && CodeWindowActive()); }
void TMDIApp::CeTraceMode(TCommandEnabler& ce) { ce.Enable(!Front.HistorySuppressed && Stopped()); }

void TMDIApp::CeResize(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(Layout.ResizeOption ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// ---- the font dialog

void TFontDlg::SetupWindow() {
  CenterDialogOnMain(*this);
  TChooseFontDialog::SetupWindow();
}

}  // namespace frontend
