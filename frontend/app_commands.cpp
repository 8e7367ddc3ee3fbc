// The application's program-wide commands: Load and Reload.
#include <cstring>
#include <filesystem>
#include <string>

#include "commands/engine_gate.h"
#include "commands/event_dispatch.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/code_window.h"
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/tool_interface.h"
#include "frontend/frame.h"
#include "frontend/heartbeat.h"
#include "frontend/load_program.h"
#include "frontend/mdi_app.h"
#include "frontend/ov_window.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "target/run_control.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

namespace {

// Three separate signs of running are checked, and one of them is enough to count as not stopped:
// the console go phase, the kRunRunning bit and TargetRuns.
bool Stopped() {
  bool go = engine::Interp.CommandPhase == kPhaseConsoleGo || (target::TargetRunState() & kRunRunning);
  return !go && !engine::TargetRuns();
}

void LoadErrorBox(const std::string& text) {
  std::string caption = GetResourceString(kLoadErrorCaption);
  MessageBox(WindowTable.Frame, text.c_str(), caption.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
}

}  // namespace

// Loads by building an engine command line, "LP " and the path for a reload or "L " and the path
// otherwise, and running it through the load gate. The windows are refreshed after a failure as
// well, since a load may have changed part of the state before it stopped.
void LoadProgram(const char* path, bool reload) {
  // A path of exactly kLastLoadFileSize bytes is refused too, which leaves room for the
  // terminating zero in a buffer of that size.
  if (std::strlen(path) >= program::kLastLoadFileSize) {
    LoadErrorBox(std::string(path) + "\n" + host::Utf8ToCp932("ファイル名が長すぎます"));
    return;
  }
  std::string text = std::string(reload ? "LP " : "L ") + path;
  {
    TWaitCursor wait;
    // State 1 marks a load whose progress has not opened yet; CmLoad and CmReload refuse to start
    // while the state is 2.
    Front.LoadProgressState = 1;
    const int failed = engine::RunEngineCommand(text.c_str(), engine::kGateLoad);
    // A load that stopped before its progress opened leaves no progress state behind.
    if (Front.LoadProgressState == 1) Front.LoadProgressState = 0;
    engine::HostServiceWords& hs = engine::Hs;
    // A notice (kind 1, or a text of kind 5 such as the system-call registration) is no failure:
    // the status bar shows it.
    if (failed && hs.StatusCode != 0 && !(hs.StatusCode & 0x8000)) {
      // The text is fetched while the code is still set, and the code is cleared before the box
      // opens, so nothing that runs while the box waits finds the same failure again.
      std::string message = StatusCodeText(hs.StatusCode);
      hs.StatusCode = 0;
      LoadErrorBox(message);
    }
    for (int n : {kCodeWindow, kCode1Window})
      if (TOVWindow* w = WindowByNumber(n)) w->Repaint();
    static const uint8_t kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 255};
    RefreshWindowList(kAll);
    PostEngineKey(engine::kEventPublishScroll);
  }
}

const TResponseEntry TMDIApp::kResponses[] = {
    OnCommand<kCmLoad, &TMDIApp::CmLoad>(),
    OnEnabler<kCmLoad, &TMDIApp::CeLoad>(),
    OnCommand<kCmReload, &TMDIApp::CmReload>(),
    OnEnabler<kCmReload, &TMDIApp::CeReload>(),
};

// The first table with a match ends the search, so an entry in an earlier table hides one for the
// same event in a later table or in the base class.
bool TMDIApp::Find(TEventInfo& ev) {
  return ev.Search(kResponses) || ev.Search(kBarResponses, kBarResponseCount) || FindMenuCommand(ev) ||
         NWinApp::Find(ev);
}

void TMDIApp::CmLoad() {
  if (Front.LoadProgressState == 2) return;
  // This comes before the file dialog, so the inspect windows are gone even if the user then
  // cancels.
  CloseAllInspectWindows();
  TOpenSaveData data;
  data.Filter = GetResourceString(engine::Eng.ObjectKind == program::kObjectCW ? kFilterElf : kFilterOut);
  data.InitialDir = Front.ProjectDirectory;
  // The file dialog can change the process's current directory. It is put back before the answer
  // is looked at, so a cancelled dialog restores it too. The error code keeps a failed query from
  // throwing; the path is then empty and the restore is skipped.
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  int answer = TFileLoadOVDialog(Frame, data).Execute();
  if (!here.empty()) std::filesystem::current_path(here, ec);
  if (answer != IDOK) return;
  LoadProgram(data.FileName.c_str(), false);
  NotifyToolStatus(ZEL_STATUS_LOADED);
}

void TMDIApp::CmReload() {
  if (Front.LoadProgressState == 2) return;
  CloseAllInspectWindows();
  // A copy, so the path passed on does not change if the load rewrites LastLoadFile.
  std::string name = program::Load.LastLoadFile;
  LoadProgram(name.c_str(), true);
}

void TMDIApp::CeLoad(TCommandEnabler& ce) { ce.Enable(Stopped() && Front.LoadProgressState != 2); }

void TMDIApp::CeReload(TCommandEnabler& ce) {
  ce.Enable(Stopped() && Front.LoadProgressState != 2 && program::Load.LastLoadFile[0] != 0);
}

}  // namespace frontend
