// The application's menu commands beyond Load and Reload: run keys, layouts, settings, help,
// window activation, and the enablers that grey them.
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/code_window.h"
#include "frontend/color_dialog.h"
#include "frontend/command_ids.h"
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

using namespace target;

namespace frontend {

using namespace ui;

namespace {

// The narrowest of the running tests. Stopped adds TargetRuns to it, and Runnable further asks
// that no inspect window is open, so a command enabled by Runnable would also pass the other two.
bool GoInProgress() { return engine::Interp.CommandPhase == kPhaseConsoleGo || (target::TargetRunState() & kRunRunning); }
bool Stopped() { return !GoInProgress() && !engine::TargetRuns(); }
bool Runnable() { return Stopped() && !WindowTable.FirstInspect; }
bool CodeWindowActive() {
  return Front.CurrentWindowNumber == kCodeWindow || Front.CurrentWindowNumber == kCode1Window;
}

}  // namespace

// Entries that have an enabler but no command, such as kCmAbout and the window activations, get
// their command from kBarResponses; this table decides just whether they are greyed. The history
// window is absent because its command and its enabler are both in the bar table. A new window
// command therefore needs entries in both tables or a full pair in one of them.
const TResponseEntry TMDIApp::kMenuResponses[] = {
    OnCommand<kCmCome, &TMDIApp::CmCome>(),           OnEnabler<kCmCome, &TMDIApp::CeRunnableInCode>(),
    OnCommand<kCmReturn, &TMDIApp::CmReturn>(),         OnEnabler<kCmReturn, &TMDIApp::CeRunnable>(),
    OnCommand<kCmBreakpoint, &TMDIApp::CmBreakPoint>(),     OnEnabler<kCmBreakpoint, &TMDIApp::CeRunnableInCode>(),
    OnCommand<kCmEmulationRom, &TMDIApp::CmNothing>(),        OnEnabler<kCmEmulationRom, &TMDIApp::CeNever>(),
    OnCommand<kCmCpuEnvironment, &TMDIApp::CmNothing>(),        OnEnabler<kCmCpuEnvironment, &TMDIApp::CeNever>(),
    OnCommand<kCmTraceModeSettings, &TMDIApp::CmNothing>(),        OnEnabler<kCmTraceModeSettings, &TMDIApp::CeTraceMode>(),
    OnCommand<kCmAccessBreak, &TMDIApp::CmNothing>(),        OnEnabler<kCmAccessBreak, &TMDIApp::CeNever>(),
    OnCommand<kCmTraceAddress, &TMDIApp::CmNothing>(),        OnEnabler<kCmTraceAddress, &TMDIApp::CeNoGo>(),
    OnCommand<kCmUserLayout1, &TMDIApp::CmUserLayout<1>>(),  OnEnabler<kCmUserLayout1, &TMDIApp::CeAlways>(),
    OnCommand<kCmUserLayout2, &TMDIApp::CmUserLayout<2>>(),  OnEnabler<kCmUserLayout2, &TMDIApp::CeAlways>(),
    OnCommand<kCmUserLayout3, &TMDIApp::CmUserLayout<3>>(),  OnEnabler<kCmUserLayout3, &TMDIApp::CeAlways>(),
    OnCommand<kCmSaveLayout1, &TMDIApp::CmSaveLayout<1>>(),  OnEnabler<kCmSaveLayout1, &TMDIApp::CeAlways>(),
    OnCommand<kCmSaveLayout2, &TMDIApp::CmSaveLayout<2>>(),  OnEnabler<kCmSaveLayout2, &TMDIApp::CeAlways>(),
    OnCommand<kCmSaveLayout3, &TMDIApp::CmSaveLayout<3>>(),  OnEnabler<kCmSaveLayout3, &TMDIApp::CeAlways>(),
    OnCommand<kCmColors, &TMDIApp::CmColor>(),          OnEnabler<kCmColors, &TMDIApp::CeAlways>(),
    OnEnabler<kCmToolbarSettings, &TMDIApp::CeAlways>(),
    OnCommand<kCmFont, &TMDIApp::CmFont>(),           OnEnabler<kCmFont, &TMDIApp::CeAlways>(),
    OnCommand<kCmOptions, &TMDIApp::CmOptions>(),        OnEnabler<kCmOptions, &TMDIApp::CeAlways>(),
    OnCommand<kCmResizeWindows, &TMDIApp::CmResize>(),         OnEnabler<kCmResizeWindows, &TMDIApp::CeResize>(),
    OnCommand<kCmEnvironment, &TMDIApp::CmEnvironment>(),    OnEnabler<kCmEnvironment, &TMDIApp::CeAlways>(),
    OnCommand<kCmHelpContents, &TMDIApp::CmHelpContents>(),   OnEnabler<kCmHelpContents, &TMDIApp::CeAlways>(),
    OnCommand<kCmHelpSearch, &TMDIApp::CmHelpSearch>(),     OnEnabler<kCmHelpSearch, &TMDIApp::CeAlways>(),
    OnCommand<kCmHelpOnHelp, &TMDIApp::CmHelpOnHelp>(),     OnEnabler<kCmHelpOnHelp, &TMDIApp::CeAlways>(),
    OnEnabler<kCmAbout, &TMDIApp::CeAlways>(),
    OnCommand<kCmHeartbeat, &TMDIApp::CmHeartbeat>(),      OnEnabler<kCmHeartbeat, &TMDIApp::CeAlways>(),
    OnEnabler<kCmToolbarPosition, &TMDIApp::CeAlways>(),
    OnEnabler<kCmWindowBarPosition, &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kWatchWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kMemoryWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kRegisterWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kStackWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kLocalWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kBackTraceWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kBreakWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kMemoWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kIOWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kCommandWindowNumber), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kCodeWindow), &TMDIApp::CeAlways>(),
    OnEnabler<ActivateWindowCommand(kCode1Window), &TMDIApp::CeAlways>(),
};

// TMDIApp::Find calls this after its own table and the bar table have found nothing, and before it
// falls back to NWinApp. The search is wrapped in a method because the table's size is known in
// this source file.
bool TMDIApp::FindMenuCommand(TEventInfo& ev) { return ev.Search(kMenuResponses); }

// The three run commands do no work on the target themselves: each hands an action code to
// PostEngineKey. They do not test the run state either, so the enablers paired with them in
// kMenuResponses are what keeps them from being chosen while the target runs.
void TMDIApp::CmCome() { PostEngineKey(kActionCome); }
void TMDIApp::CmReturn() { PostEngineKey(kActionReturn); }
void TMDIApp::CmBreakPoint() { PostEngineKey(kActionBreakpoint); }
// The emulator-feature options (ROM emulation, CPU environment, trace mode and address, access
// break) do nothing for operation 4.
void TMDIApp::CmNothing() {}

// The section number is a template argument because a response entry names a method without
// arguments; each of the three menu items thus gets a handler of its own.
template <int N>
void TMDIApp::CmUserLayout() {
  LoadProjectSection(N);
}

// Uses the same number N as CmUserLayout<N>, so what item 2 saves is what item 2 loads.
template <int N>
void TMDIApp::CmSaveLayout() {
  SaveProjectSection(N);
}

void TMDIApp::CmColor() { RunColorDialog(); }

// Works on the current child window alone and does nothing when there is none. The dialog starts
// from the font in that window's layout record, and leaving it without IDOK changes nothing.
void TMDIApp::CmFont() {
  TOVWindow* w = CurrentChild();
  if (!w) return;
  TFontDlg::TData data;
  data.lf = LayoutFont(w->Record());
  data.helpButton = true;
  if (TFontDlg(Frame, data).Execute() != IDOK) return;
  w->SetFont(data.lf);  // the I/O window passes it on to its panes
  // Restores the stacking for the memo window and for windows numbered above kIOWindow. The other
  // windows whose record has zorder 12 are raised first and the changed window last, so that it
  // ends up in front of them.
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
  // A switch between 0 and 1, where a nonzero value of whatever size goes back to 0. The flags of
  // all window records are cleared in both directions, so flags set under one setting do not carry
  // over to the other.
  Layout.ResizeOption = Layout.ResizeOption ? 0 : 1;
  for (int n = 0; n < kWindowCount; ++n) Layout.Records[n].flag = 0;
}

void TMDIApp::CmEnvironment() {
  // The literal is UTF-8 in the source and is converted to code page 932 before it is joined to
  // the resource text, so that the box receives one encoding.
  std::string text = GetResourceString(2390) + "\n" + host::Utf8ToCp932("よろしいですか");
  if (MessageBox(Frame, text.c_str(), "ORVALE", MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL) != IDOK) return;
  // Set before the close, because closing the frame can already start the exit that the setting is
  // for.
  FrameHook.SetRunSetupOnExit(1);
  if (Frame) Frame->CloseWindow();
}

// With HELP_CONTEXT the last argument is the number of the topic to open.
void TMDIApp::CmHelpContents() { WinHelp(Frame, Front.HelpFilePath.c_str(), HELP_CONTEXT, 4); }

void TMDIApp::CmHelpSearch() {
  // HELP_PARTIALKEY expects the address of a key string in the integer argument, hence the cast.
  // The key is static so that the address stays valid after this method returns.
  static const char kEmptyKey[] = "";
  WinHelp(Frame, Front.HelpFilePath.c_str(), HELP_PARTIALKEY, reinterpret_cast<uintptr_t>(kEmptyKey));
}

// The help on help lives in the system's directory; there is none here.
void TMDIApp::CmHelpOnHelp() { WinHelp(Frame, "winhelp.hlp", HELP_HELPONHELP, 0); }

void TMDIApp::CmHeartbeat() {
  // The cast is unchecked and relies on the kCodeWindow slot holding a TCODEWindow. The test below
  // covers both an empty slot and an object whose window does not exist.
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  if (!code || !code->IsWindow()) return;
  if (code->HeartbeatRunning())
    code->StopHeartbeat();
  else
    code->StartHeartbeat();
}

void TMDIApp::CeAlways(TCommandEnabler& ce) { ce.Enable(true); }
void TMDIApp::CeNever(TCommandEnabler& ce) { ce.Enable(false); }
// Looser than CeRunnable: an open inspect window does not grey the command, nor does TargetRuns on
// its own.
void TMDIApp::CeNoGo(TCommandEnabler& ce) { ce.Enable(!GoInProgress()); }
void TMDIApp::CeRunnable(TCommandEnabler& ce) { ce.Enable(Runnable()); }
// Needs one of the two code windows to be the current window, on top of a stopped target without
// inspect windows.
void TMDIApp::CeRunnableInCode(TCommandEnabler& ce) { ce.Enable(Runnable() && CodeWindowActive()); }
// HistorySuppressed also greys the history window's command through CeHistoryWindow.
void TMDIApp::CeTraceMode(TCommandEnabler& ce) { ce.Enable(!Front.HistorySuppressed && Stopped()); }

// The command stays available in both states; the check mark shows which one CmResize last left.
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
