#pragma once
// Frame windows and MDI.
//
// Command route: a WM_COMMAND reaching a frame (menu items, tool bar buttons) goes first to the
// frame's command target (the active MDI child, or the window inside it that has the focus), then
// up its parents (MDI client, frame), then to
// the application; the first response table with the command id answers it. Enablers take the same
// route: an enabler entry decides; a command entry without an enabler enables the command; a
// command nobody answers is disabled. The frame runs the enablers of a popup before it shows.
#include <vector>

#include "ui/menu.h"
#include "ui/window.h"

namespace ui {

class TMDIClient;
class TMDIChild;

// A key of the frame's accelerator table: the virtual key with exactly these modifiers held
// becomes the command.
struct TAccelerator {
  enum : unsigned { Ctrl = 1, Shift = 2, Alt = 4 };
  unsigned key;
  unsigned modifiers;
  unsigned id;
};

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd = nullptr);
  ~TFrameWindow() override;

  // A key of the table pressed in the frame or any window in it (not in a modal dialog) sends
  // its command to the frame when the command's enabler allows it, and goes no further.
  void SetAccelerators(std::vector<TAccelerator> table) { accelerators_ = std::move(table); }
  bool PreProcessMsg(const TMessage& msg) override;

  void SetMenuDescr(const TMenuDescr& descr);
  const TMenuDescr* GetMenuDescr() const;
  // Shows the frame's own menu merged with `child`'s groups, or the frame's own again.
  bool MergeMenu(const TMenuDescr& child, TWindow* owner);
  bool RestoreMenu();
  HMENU GetMenu() const;  // the menu bar as shown
  void SetIcon(int resId);  // the picture registered under resId (RegisterBitmapPng)
  int GetIconId() const { return iconId_; }
  TWindow* GetClientWindow() const { return clientWnd_; }
  virtual HWND GetCommandTarget();

  LRESULT EvCommand(unsigned id, HWND control, unsigned notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  // Runs the command enablers of the popup's items.
  void EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu);
  void CmExit();
  // Asks the enablers of every button of the frame's bars.
  virtual void UpdateBars() {}
  bool Find(TEventInfo& ev) override;

 protected:
  bool PerformCreate() override;

 private:
  TWindow* clientWnd_;
  int iconId_ = 0;
  std::vector<TAccelerator> accelerators_;
  static const TResponseEntry kResponses[];
};

class TMDIFrame : public TFrameWindow {
 public:
  TMDIFrame(const char* title, int menuResId, TMDIClient& client);
  TMDIClient* GetClientWindow() const;
  HWND GetCommandTarget() override;
};

// A frame with bars (control bars at the top, left or bottom, the status bar at the bottom).
// Commands whose id equals a bar's Attr.Id show or hide that bar (checked while it shows).
class TDecoratedMDIFrame : public TMDIFrame {
 public:
  enum TLocation { Top, Left, Bottom, Right };
  TDecoratedMDIFrame(const char* title, int menuResId, TMDIClient& client, bool trackMenuSelection = false);
  // The frame takes the decoration as a child window; it is made when the frame is (or at once).
  void Insert(TWindow& decoration, TLocation location = Top);
  TWindow* GetDecoration(int id) const;
  void ShowDecoration(int id, bool show);
  bool IsMenuSelectionTracked() const { return trackMenuSelection_; }
  LRESULT EvCommand(unsigned id, HWND control, unsigned notifyCode) override;
  void EvCommandEnable(TCommandEnabler& ce) override;
  void SetupWindow() override;  // makes the children, then places the decorations
  void UpdateBars() override;

 private:
  struct Decoration {
    TWindow* window;
    TLocation location;
  };
  void Place(const Decoration& d);
  std::vector<Decoration> decorations_;
  bool trackMenuSelection_;
};

class TMDIClient : public TWindow {
 public:
  TMDIClient();
  TMDIChild* GetActiveMDIChild() const;
  std::vector<TMDIChild*> GetMDIChildren() const;
  // Cascade: the windows one title bar apart, each as large as the steps leave room for.
  void CascadeChildren();
  void TileChildren();
  void ArrangeIcons() {}
  void CmCascadeChildren() { CascadeChildren(); }
  void CmTileChildren() { TileChildren(); }
  void CmArrangeIcons() { ArrangeIcons(); }
  // Ctrl+F4 closes the active child, Ctrl+F6 activates the next one.
  bool PreProcessMsg(const TMessage& msg) override;
  bool Find(TEventInfo& ev) override;

 protected:
  bool PerformCreate() override;

 private:
  friend class TMDIChild;
  // A child went: the one the toolkit shows as active now becomes the active one.
  void ChildGone(TMDIChild* child);
  void ActiveChanged(TMDIChild* now);
  TMDIChild* active_ = nullptr;
  static const TResponseEntry kResponses[];
};

class TMDIChild : public TWindow {
 public:
  TMDIChild(TMDIClient& parent, const char* title = nullptr, TWindow* clientWnd = nullptr);
  ~TMDIChild() override;
  bool Create() override;
  void Destroy(int retVal = 0) override;
  void SetMenuDescr(const TMenuDescr& descr);
  const TMenuDescr* GetMenuDescr() const;
  // A popup of the child's own menu (the ones merged into the frame's bar while it is active),
  // by its place in the menu resource; null when there is none.
  HMENU GetMenuPopup(int index = 0) const;
  void SetIcon(int resId);  // the picture registered under resId (RegisterBitmapPng)
  TMDIClient* GetClient() const;
  TFrameWindow* GetFrame() const;
  // The activation default: merges the child's menu into the frame's while it is active.
  void EvMDIActivate(HWND activated, HWND deactivated);
  bool Find(TEventInfo& ev) override;

 protected:
  bool PerformCreate() override;

 private:
  std::unique_ptr<TMenuDescr> menuDescr_;
  int iconId_ = 0;
  static const TResponseEntry kResponses[];
};

}  // namespace ui
