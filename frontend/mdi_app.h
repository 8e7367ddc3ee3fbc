#pragma once
// The application object and the MDI client of the debugger.
#include "frontend/n_classes.h"
#include "host/hook.h"
#include "ui/ui.h"

namespace frontend {

class OV_Frame;

// The MDI client: keys that reach it go to the active debugger window; its own tiling and
// cascading keep the window layouts.
class TMDICltNEW : public NMDIClient {
 public:
  ~TMDICltNEW() override = default;
  bool PreProcessMsg(const ui::TMessage&) override { return false; }
  bool Find(ui::TEventInfo& ev) override;

  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void CmTileChildren();
  void CmCascadeChildren();

 private:
  static const ui::TResponseEntry kResponses[];
};

class TMDIApp : public NWinApp {
 public:
  TMDIApp(int argc = 0, char** argv = nullptr) : NWinApp("OV_WIN", argc, argv) {}
  ~TMDIApp() override = default;
  void InitMainWindow() override;
  bool Find(ui::TEventInfo& ev) override;

  // Load and Reload: app_commands.cpp.
  void CmLoad();
  void CmReload();
  void CeLoad(ui::TCommandEnabler& ce);
  void CeReload(ui::TCommandEnabler& ce);

  // The bars, their settings, the About box and the window bar's windows (bar_commands.cpp).
  void CmToolbarSettings();
  void CmHint();
  void CeHint(ui::TCommandEnabler& ce);
  void CmToolbarPosition();
  void CmWindowBarPosition();
  void CmAbout();
  template <int N>
  void CmActivateWindow();
  void CeHistoryWindow(ui::TCommandEnabler& ce);
  static const ui::TResponseEntry kBarResponses[];
  static const size_t kBarResponseCount;
  // The menu's other commands: app_menu_commands.cpp.
  void CmCome();
  void CmReturn();
  void CmBreakPoint();
  void CmNothing();
  template <int N> void CmUserLayout();
  template <int N> void CmSaveLayout();
  void CmColor();
  void CmFont();
  void CmOptions();
  void CmResize();
  void CmEnvironment();
  void CmHelpContents();
  void CmHelpSearch();
  void CmHelpOnHelp();
  void CmHeartbeat();
  void CeAlways(ui::TCommandEnabler& ce);
  void CeNever(ui::TCommandEnabler& ce);
  void CeNoGo(ui::TCommandEnabler& ce);
  void CeRunnable(ui::TCommandEnabler& ce);
  void CeRunnableInCode(ui::TCommandEnabler& ce);
  void CeTraceMode(ui::TCommandEnabler& ce);
  void CeResize(ui::TCommandEnabler& ce);

  OV_Frame* Frame = nullptr;
  int ToolbarLocation = 0, WindowBarLocation = 0;  // 0 top, 1 left

 private:
  bool FindMenuCommand(ui::TEventInfo& ev);
  static const ui::TResponseEntry kResponses[];
  static const ui::TResponseEntry kMenuResponses[];
};

// The frame's font dialog: centred over the frame.
class TFontDlg : public ui::TChooseFontDialog {
 public:
  using ui::TChooseFontDialog::TChooseFontDialog;
  void SetupWindow() override;
};

// The fixed order of the windows when the client tiles them.
inline constexpr int kTileOrder[] = {12, 13, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10};

}  // namespace frontend
