// OV_Frame: start-up, first paint, close and shutdown.
#include "frontend/frame.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>

#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/startup.h"
#include "engine/text_screen.h"
#include "frontend/cmd_window.h"
#include "frontend/code_window.h"
#include "frontend/command_ids.h"
#include "frontend/frame_signals.h"
#include "frontend/front_state.h"
#include "frontend/history_window.h"
#include "frontend/tool_interface.h"
#include "frontend/io_window.h"
#include "frontend/layout.h"
#include "frontend/project_file.h"
#include "frontend/setup_tool.h"
#include "frontend/status_bar.h"
#include "frontend/toolbar.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "target/run_control_engine.h"

namespace frontend {

using namespace ui;

FrameHooks FrameHook;

namespace {

unsigned CommonDialogHelpMessage = RegisterWindowMessage("commdlg_help");

// The close question, and the one asked while the target runs (it is stopped first).
constexpr unsigned kCloseQuestion = 1023;
constexpr unsigned kCloseQuestionWhileRunning = 1024;

// How often the frame looks for a quit signal.
constexpr unsigned kQuitSignalTimer = 2;
constexpr unsigned kQuitSignalPollMs = 100;

void SetRunSetup(int flag) {
  FrameHook.SetRunSetupOnExit(flag);
}

// Rows and columns of a window from its layout record, as its client area will hold them.
void CellsOfRecord(const WindowLayoutRecord& r, int& columns, int& rows) {
  NFont font(LayoutFont(r));
  int border = 2 * GetSystemMetrics(SM_CXFRAME);
  int width = r.right - r.left - border - GetSystemMetrics(SM_CXVSCROLL);
  int height = r.bottom - r.top - border - GetSystemMetrics(SM_CYCAPTION);
  columns = std::clamp(width / std::max(1, font.GetAveWidth()), 20, 200);
  rows = std::clamp(height / std::max(1, font.GetHeight()), 2, 78);
}

// The console's and the code view's sizes from their layout records, published before the
// engine first runs so that the banner lands where the windows will show it.
void PublishInitialGeometry() {
  int columns, rows;
  CellsOfRecord(Layout.Records[kCommandWindowNumber], columns, rows);
  engine::Scr.ConsoleColumns = engine::Scr.CodeColumns = static_cast<uint16_t>(columns);
  engine::Scr.ConsoleRows = static_cast<uint16_t>(rows);
  if (Layout.Records[kCodeWindow].zorder != 0) {
    CellsOfRecord(Layout.Records[kCodeWindow], columns, rows);
    engine::Scr.CodeColumns = static_cast<uint16_t>(columns);
    engine::Scr.CodeRows = static_cast<uint16_t>(rows + 2);
  }
  if (engine::Scr.CodeRows == 0) engine::Scr.CodeRows = 15;
}

// True when every debugger window has a rectangle from the project file (its own, or the watch
// window's that it took).
bool LayoutStored() {
  for (int n = 0; n < kWindowCount; ++n)
    if (WindowTable.Windows[n] && n != kInspectWindow && !Layout.Stored[n]) return false;
  return true;
}

}  // namespace

const TResponseEntry OV_Frame::kResponses[] = {
    OnMessage<WM_SIZE, &OV_Frame::EvSize>(),
    OnMessage<WM_PAINT, &OV_Frame::EvPaint>(),
    OnMessage<WM_INITMENUPOPUP, &OV_Frame::EvInitMenuPopup>(),
    OnMessage<WM_DESTROY, &OV_Frame::EvDestroy>(),
    OnMessage<WM_TIMER, &OV_Frame::EvTimer>(),
    OnRegisteredMessage<&CommonDialogHelpMessage, &OV_Frame::EvCommonDialogHelp>(),
    OnCommand<kCmGo, &OV_Frame::CmGo>(),
    OnEnabler<kCmGo, &OV_Frame::CeRunnable>(),
    OnCommand<kCmTrace, &OV_Frame::CmTrace>(),
    OnEnabler<kCmTrace, &OV_Frame::CeRunnable>(),
    OnCommand<kCmStep, &OV_Frame::CmStep>(),
    OnEnabler<kCmStep, &OV_Frame::CeRunnable>(),
    OnCommand<kCmForceBreak, &OV_Frame::CmForceBreak>(),
    OnEnabler<kCmForceBreak, &OV_Frame::CeForceBreak>(),
};

bool OV_Frame::Find(TEventInfo& ev) { return ev.Search(kResponses) || NMDIFrame::Find(ev); }

OV_Frame::OV_Frame(const char* title, int menuResId, TMDIClient& client, bool trackMenuSelection)
    : NMDIFrame(title, menuResId, client, trackMenuSelection) {
  Front.HelpFilePath = Front.ProgramDirectory + "VXODEBUG.HLP";
  Attr.X = 0;
  Attr.Y = 50;
  Attr.W = 1000;
  Attr.H = 700;
  Front.FrameReady = 0;
  WindowTable.Frame = this;
  // The menu's user layouts, wherever the keys are.
  SetAccelerators({{'1', TAccelerator::Ctrl, kCmUserLayout1},
                   {'2', TAccelerator::Ctrl, kCmUserLayout2},
                   {'3', TAccelerator::Ctrl, kCmUserLayout3}});
  LoadProjectSection(kSectionOpt);
  LoadProjectSection(kSectionSys);
  if (engine::Hs.StartupExitState != 0) return;
  const WindowLayoutRecord& r = Layout.Records[kFrameRecord];
  int left = r.left, right = r.right;
  TApplication* app = TApplication::Current();
  if (r.state == kStateIconic) Attr.Style |= WS_MINIMIZE;
  if (r.state == kStateMaximized) {
    if (app) app->nCmdShow = SW_SHOWMAXIMIZED;
    left = static_cast<int32_t>(r.colours[0]);
    right = static_cast<int32_t>(r.colours[1]);
  }
  int size = GetSystemMetrics(SM_CYSIZE);
  Attr.X = left;
  Attr.Y = r.top;
  Attr.W = right - left;
  Attr.H = r.bottom - r.top;
  if (right < 2 * size || left > GetSystemMetrics(SM_CXFULLSCREEN) - 2 * size) Attr.X = 0;
  if (r.top < 0 || r.top > GetSystemMetrics(SM_CYFULLSCREEN) - 2 * size) Attr.Y = 0;
  Attr.W = std::clamp(Attr.W, 100, std::max(100, GetSystemMetrics(SM_CXFULLSCREEN)));
  Attr.H = std::clamp(Attr.H, 100, std::max(100, GetSystemMetrics(SM_CYFULLSCREEN)));
}

OV_Frame::~OV_Frame() {
  if (WindowTable.Frame == this) WindowTable.Frame = nullptr;
}

// ---- engine start

void OV_Frame::StartEngine() {
  engine::HostServiceWords& hs = engine::Hs;
  PublishInitialGeometry();
  engine::PrepareEngine(engine::EngineMain);
  while (hs.StartupExitState == 0) {
    engine::ResumeEngine();
    if (hs.EngineRequest.Code == engine::kReqMessageBox || hs.PendingMessage) {
      std::string text;
      if (hs.EngineRequest.Code == engine::kReqMessageBox || !host::StringResource(hs.PendingMessage)) {
        const char* shown = hs.MessageBuffer;
        if (*shown == '\n') ++shown;
        while (*shown == ' ') ++shown;
        text = shown;
      } else {
        text = host::StringResource(hs.PendingMessage);
      }
      hs.PendingMessage = 0;
      const char* ask = host::StringResource(host::kTextAskEnd);
      text += "\n";
      text += ask ? ask : "";
      bool okOnly = hs.StartupExitState & 1;
      hs.StartupExitState = 0;
      SetRunSetup(0);
      unsigned flags = MB_ICONSTOP | MB_TASKMODAL | (okOnly ? MB_OK : MB_OKCANCEL | MB_DEFBUTTON2);
      if (MessageBox(nullptr, text.c_str(), "ORVALE ERROR", flags) == IDOK) {
        hs.StartupExitState = 1;
        SetRunSetup(1);
        hs.EngineRequest.Code = 0;
        break;
      }
    }
    hs.EngineRequest.Code = 0;
    if (hs.EngineStatus == engine::kEngineWaiting || hs.EngineStatus == engine::kEngineQuitting) break;
  }
}

void OV_Frame::SetupWindow() {
  if (engine::Hs.StartupExitState == 0) StartEngine();
  WindowTable.Frame = this;
  NMDIFrame::SetupWindow();
  SetTimer(kQuitSignalTimer, kQuitSignalPollMs);
}

void OV_Frame::EvTimer(unsigned id) {
  if (id != kQuitSignalTimer || closingOnSignal_ || QuitSignal() == 0) return;
  closingOnSignal_ = true;
  PostMessage(WM_CLOSE);
}

// ---- first paint

void OV_Frame::CreateDebugWindows() {
  for (int n = 0; n <= kCodeWindow; ++n) {
    if (n == kInspectWindow) continue;
    if (Layout.Records[n].zorder == 0) {
      uint8_t keep = Layout.Records[n].zorder;
      if (n != kWatchWindow) {
        Layout.Records[n] = Layout.Records[kWatchWindow];
        Layout.Stored[n] = Layout.Stored[kWatchWindow];
      }
      Layout.Records[n].zorder = keep;
    }
  }
  for (auto& r : Layout.Records)
    if (r.zorder > 13) r.zorder = 13;
  // Creation order: by saved z-order, so that the window saved on top ends on top.
  int slots[13];
  std::fill(std::begin(slots), std::end(slots), -1);
  bool placed[kWindowCount] = {};
  for (int z = 1; z <= 13; ++z)
    for (int n = 0; n < kWindowCount; ++n) {
      if (placed[n] || Layout.Records[n].zorder != z) continue;
      int slot = z - 1;
      if (slots[slot] != -1) {
        slot = 0;
        while (slot < 13 && slots[slot] != -1) ++slot;
      }
      if (slot < 13) {
        slots[slot] = n;
        placed[n] = true;
      }
    }
  for (int n = 0; n < kWindowCount; ++n) {
    if (placed[n] || n == kInspectWindow) continue;
    for (int slot = 0; slot < 13; ++slot)
      if (slots[slot] == -1) {
        slots[slot] = n;
        placed[n] = true;
        break;
      }
  }
  TMDIClient& client = *GetClientWindow();
  for (int n : slots) {
    if (n < 0 || n == kInspectWindow) continue;
    std::string title = GetResourceString(static_cast<unsigned>(kWindowTitleString + n));
    TOVWindow* w = nullptr;
    if (n == kCommandWindowNumber) {
      auto* cmd = new TCMDWindow(client, title.c_str());
      WindowTable.Command = cmd;
      w = cmd;
    } else if (n == kCodeWindow || n == kCode1Window) {
      w = new TCODEWindow(client, title.c_str());
    } else if (n == kIOWindow) {
      w = new TIOWindow(client, title.c_str());
    } else {
      w = FrameHook.CreateWindow(n, client, title.c_str());
    }
    if (!w) continue;
    WindowTable.Windows[n] = w;
    w->SetIcon(kWindowMenuBase + n);
    w->SetMenuDescr(TMenuDescr(kWindowMenuBase + n, 0, n == kMemoWindow ? 2 : 0, 0, 1, 0, 0));
    w->Create();
  }
  auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow]);
  auto* code1 = static_cast<TCODEWindow*>(WindowTable.Windows[kCode1Window]);
  if (code && code1) {
    code->SetOther(code1);
    code1->SetOther(code);
  }
  if (code1) {
    SelectCodeWindow(*code1);
    SetCodeWindowTitle(*code1);
  }
  if (code) {
    SelectCodeWindow(*code);
    SetCodeWindowTitle(*code);
  }
}

void OV_Frame::EvPaint() {
  engine::HostServiceWords& hs = engine::Hs;
  if (!Front.FrameReady && hs.StartupExitState == 0) {
    CreateDebugWindows();
    Front.FrameReady = 1;
    engine::KeyInput.WindowsCreated = 1;
    ResizeLayoutToClient(*GetClientWindow());
    // The trace feature is inert: the history window is minimised, then hidden (before the
    // tiling, which leaves it out). It leaves the stacking order too, so that a layout
    // re-applied by z-order never takes it for a window on the screen.
    Front.HistorySuppressed = 1;
    if (TOVWindow* history = WindowTable.Windows[kHistoryWindow]) {
      history->ShowWindow(SW_MINIMIZE);
      history->ShowWindow(SW_HIDE);
      Layout.Records[kHistoryWindow].zorder = 0;
    }
    // Without a layout the windows would lie on one another: they are tiled instead.
    if (!LayoutStored()) GetClientWindow()->SendMessage(WM_COMMAND, CM_TILECHILDREN);
    LoadProjectSection(kSectionBrk);
    LoadProjectSection(kSectionDir);
    LoadProjectSection(kSectionPrj);
    if (Layout.OptWin[4]) engine::Eng.Radix = 10;
    Front.HintMode = Layout.SavedHintWord ? 1 : 2;
    SetBarHintMode(Front.HintMode);
    CreateHBPdat();
    if (WindowTable.Command) WindowTable.Command->SetFocus();
    if (auto* code = static_cast<TCODEWindow*>(WindowTable.Windows[kCodeWindow])) code->StartHeartbeat();
    TellAboutNewProjectFile();
  }
  Validate();
  if (hs.StartupExitState & 1) PostMessage(WM_CLOSE);
}

// ---- size and menus

void OV_Frame::EvSize(unsigned, const TSize&) {
  DefaultProcessing();
  if (Front.FrameReady) ResizeLayoutToClient(*GetClientWindow());
}

void OV_Frame::EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu) {
  if (!sysMenu && popup && Front.CurrentWindowNumber > kCommandWindowNumber) RetitleCodeMenu(popup);
  if (!sysMenu && popup && Front.CurrentWindowNumber == kHistoryWindow) RetitleHistoryMenu(popup);
  NMDIFrame::EvInitMenuPopup(popup, index, sysMenu);
}

LRESULT OV_Frame::EvCommonDialogHelp(WPARAM, LPARAM) {
  std::fprintf(stderr, "vxodebug: no help file\n");
  return 0;
}

LRESULT OV_Frame::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  return NMDIFrame::EvCommand(id, control, notifyCode);
}

// ---- close and shutdown

bool OV_Frame::CanClose() {
  engine::HostServiceWords& hs = engine::Hs;
  if (Front.FrameReady && hs.StartupExitState == 0) {
    const bool running = target::TargetStillRuns();
    engine::Interp.CommandPhase = 0xFF;
    // A quit signal is the answer: the program ends as after OK.
    if (!closingOnSignal_) {
      std::string text = GetResourceString(running ? kCloseQuestionWhileRunning : kCloseQuestion);
      if (MessageBox(this, text.c_str(), "Exit ORVALE", MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL) != IDOK) {
        engine::Interp.CommandPhase = 0;
        return false;
      }
    }
    // Stops a running target (the replaced instructions go back) and closes the link.
    SaveDesktopLayout(*this);
  }
  engine::OnCloseHook();
  return NMDIFrame::CanClose();
}

void OV_Frame::EvDestroy() {
  KillTimer(kQuitSignalTimer);
  UnloadToolInterface();
  engine::HostServiceWords& hs = engine::Hs;
  DeleteHBPdat();
  Front.ExitPending |= 1;
  if (engine::Co.Started && !hs.PendingMessage && hs.StartupExitState == 0) {
    for (int i = 0; i < 10 && hs.EngineRequest.Code != engine::kReqQuit; ++i) {
      hs.EngineInput.Char = 0;
      hs.EngineInput.Key = engine::kEventQuit;
      engine::ResumeEngine();
    }
  }
  if (engine::Co.Started) {
    // An engine that did not quit (a start-up ended at the retry box, a pending message) waits
    // in the middle of its stack: it unwinds first, so that what its frames hold is released.
    engine::UnwindEngine();
    engine::FreeEngine();
  }
  Front.SavedOptText.clear();
  Front.SavedPrjBlock.clear();
  Front.PrjBlockKept = false;
  RunSetupToolIfAsked();
}

}  // namespace frontend
