#pragma once
// OV_Frame: the MDI frame of the debugger. Its constructor reads the project file's options and
// layouts and connects the target, SetupWindow starts the engine, the first paint creates the
// debugger windows, CanClose asks before the program ends and saves the project file, and the
// destruction lets the engine save its state.
#include "frontend/n_classes.h"
#include "host/hook.h"

namespace frontend {

inline constexpr const char* kFrameTitle = "ORVALE-V831-PC";
constexpr int kFrameMenu = 100;
constexpr int kWindowMenuBase = 4096;  // menu and icon of window n: 4096 + n

class OV_Frame : public NMDIFrame {
 public:
  OV_Frame(const char* title, int menuResId, ui::TMDIClient& client, bool trackMenuSelection);
  ~OV_Frame() override;

  void SetupWindow() override;
  ui::LRESULT EvCommand(unsigned id, ui::HWND control, unsigned notifyCode) override;
  bool CanClose() override;
  bool Find(ui::TEventInfo& ev) override;

  void EvSize(unsigned sizeType, const ui::TSize& size);
  void EvPaint();
  void EvInitMenuPopup(ui::HMENU popup, unsigned index, bool sysMenu);
  void EvDestroy();
  void EvTimer(unsigned id);
  ui::LRESULT EvCommonDialogHelp(ui::WPARAM wParam, ui::LPARAM lParam);

  // Run commands of the menu: go, trace, step and force break reach the engine as keys.
  void CmGo();
  void CmTrace();
  void CmStep();
  void CmForceBreak();
  void CeRunnable(ui::TCommandEnabler& ce);
  void CeForceBreak(ui::TCommandEnabler& ce);

 private:
  void StartEngine();
  void CreateDebugWindows();

  bool closingOnSignal_ = false;  // a quit signal came: the frame closes without its question

  static const ui::TResponseEntry kResponses[];
};

// Where the frame reaches pieces built elsewhere; null ones are skipped.
struct FrameHooks {
  // Makes the debugger window of number n (other than the command window) in the MDI client.
  host::Hook<class TOVWindow*(int n, ui::TMDIClient& client, const char* title)> CreateWindow{"CreateWindow"};
  // The run-setup flag of the environment-settings command.
  host::Hook<void(int flag)> SetRunSetupOnExit{"SetRunSetupOnExit"};
};
extern FrameHooks FrameHook;

}  // namespace frontend
