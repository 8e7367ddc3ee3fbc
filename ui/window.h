#pragma once
// TWindow: a window with a response table. A window whose Attr.Style has WS_POPUP without
// WS_CHILD is a top-level pane over its parent's window (WS_CAPTION gives it a title bar with a
// close box); the close box sends WM_CLOSE, so CanClose may refuse it. Windows are made in two steps: the object is constructed
// (its Attr filled in), then Create makes the window on the screen, sends WM_CREATE (whose default
// runs SetupWindow) and shows it when Attr.Style has WS_VISIBLE. Destroy takes it off the screen
// (WM_DESTROY to it, then to its children); the object lives on until deleted. A parent deletes the
// child objects it still has when it is deleted.
//
// Messages: SendMessage dispatches at once; PostMessage queues for the message loop. Dispatch looks
// the message up with Find (the response tables) and falls back on DefWindowProc. WM_COMMAND goes to
// EvCommand, which routes the command (see TFrameWindow for the route). Texts are CP932.
#include <memory>
#include <string>
#include <vector>

#include "ui/response_table.h"

namespace ui {

class TApplication;
class TDC;
struct WindowImpl;

struct TWindowClass {
  unsigned style = CS_HREDRAW | CS_VREDRAW;
  int icon = 0;  // IDI_HAND: the stop icon on a top-level window's caption; 0 none
};

class TScrollBar;

class TWindow : public TEventHandler {
 public:
  explicit TWindow(TWindow* parent, const char* title = nullptr);
  ~TWindow() override;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  struct TWindowAttr {
    uint32_t Style = WS_CHILD | WS_VISIBLE;
    int X = CW_USEDEFAULT, Y = CW_USEDEFAULT, W = CW_USEDEFAULT, H = CW_USEDEFAULT;
    int Id = 0;
  } Attr;

  // ---- creation and end
  virtual bool Create();
  bool IsWindow() const;
  virtual void Destroy(int retVal = 0);
  virtual bool CanClose();               // default: every child can close
  virtual void CloseWindow(int retVal = 0);  // CanClose, then Destroy
  virtual void SetupWindow();            // after the window exists: creates the children not yet made
  virtual void CleanupWindow() {}        // before the window goes
  virtual void GetWindowClass(TWindowClass& wc);
  virtual const char* GetClassName() { return "TWindow"; }

  TWindow* GetParent() const { return parent_; }
  void SetParent(TWindow* parent);
  const std::vector<TWindow*>& GetChildren() const { return children_; }
  TApplication* GetApplication() const;
  bool IsMainWindow() const;

  // ---- messages
  LRESULT SendMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual LRESULT DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProcessing();  // DefWindowProc with the message being dispatched
  const TMessage* CurrentMessage() const { return current_; }
  virtual LRESULT EvCommand(unsigned id, HWND control, unsigned notifyCode);
  virtual void EvCommandEnable(TCommandEnabler& ce);
  bool Find(TEventInfo& ev) override;
  // Hook for the key messages of the windows under this one (the MDI client uses it); true eats.
  virtual bool PreProcessMsg(const TMessage&) { return false; }

  // ---- caption and state
  void SetCaption(const char* cp932);
  const std::string& GetCaption() const { return title_; }
  bool ShowWindow(int cmdShow);
  bool IsIconic() const;
  bool IsZoomed() const;
  bool IsWindowVisible() const;
  void BringWindowToTop();
  bool EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  HWND SetFocus();
  static HWND GetFocus();

  // ---- geometry (client coordinates of the parent's client area; screen for a top-level window)
  TRect GetClientRect() const;
  TRect GetWindowRect() const;
  void MoveWindow(int x, int y, int w, int h, bool repaint = true);
  void MoveWindow(const TRect& r, bool repaint = true) { MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint); }
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Maps points from this window's client coordinates to those of `to` (nullptr: the screen).
  void MapWindowPoints(HWND to, TPoint* points, int count) const;

  // ---- painting: the update region collects what needs a WM_PAINT, sent when the queue is idle
  // (UpdateWindow: at once). While a device context is open on the window the paint waits for
  // it to end; contexts opened meanwhile draw on the same picture.
  void Invalidate(bool erase = true);
  void InvalidateRect(const TRect& r, bool erase = true);
  void Validate();
  void ValidateRect(const TRect& r);
  void UpdateWindow();
  bool GetUpdateRect(TRect& r) const;
  // Moves the pixels of scroll (the whole client area when null), clipped to clip, by (dx, dy);
  // the uncovered part joins the update region.
  void ScrollWindow(int dx, int dy, const TRect* scroll = nullptr, const TRect* clip = nullptr);
  virtual void Paint(TDC& dc, bool erase, TRect& rect);

  // ---- scroll bar (SB_VERT; a window gets one with WS_VSCROLL)
  void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
  void GetScrollRange(int bar, int& minPos, int& maxPos) const;
  int SetScrollPos(int bar, int pos, bool redraw = true);
  int GetScrollPos(int bar) const;
  void ShowScrollBar(int bar, bool show = true);
  bool IsScrollBarVisible(int bar) const;
  // From now on the scroll-bar calls above drive this control (a child placed by the window)
  // instead of the window's own bar, which is hidden.
  void UseScrollBarControl(TScrollBar* bar);

  // ---- the mouse pointer over the client area (IDC_ARROW, IDC_SIZEWE)
  void SetCursorShape(int idc);

  // ---- timers: WM_TIMER with the id every ms milliseconds, also inside modal loops
  bool SetTimer(unsigned id, unsigned ms);
  bool KillTimer(unsigned id);

  // ---- mouse capture
  HWND SetCapture();
  static void ReleaseCapture();
  static HWND GetCapture();

  // ---- the caret (one for the whole program, as the system has it); created hidden
  void CreateCaret(int width, int height);
  static void DestroyCaret();
  static void ShowCaret();
  static void HideCaret();
  static void SetCaretPos(int x, int y);
  static TPoint GetCaretPos();
  static bool IsCaretShown();
  static HWND GetCaretOwner();

  // ---- handlers of the layer's own table; a derived table names these as the default behaviour
  int EvCreate();
  void EvPaint();  // a paint context over the update region, then Paint
  void EvClose();  // CloseWindow
  void EvDestroy() {}
  // Default handlers that only pass the message on to DefWindowProc.
  void EvSize(unsigned, const TSize&) { DefaultProcessing(); }
  void EvMove(const TPoint&) { DefaultProcessing(); }
  void EvSysCommand(unsigned, const TPoint&) { DefaultProcessing(); }
  void EvLButtonDown(unsigned, const TPoint&) { DefaultProcessing(); }
  void EvLButtonUp(unsigned, const TPoint&) { DefaultProcessing(); }
  void EvRButtonDown(unsigned, const TPoint&) { DefaultProcessing(); }
  void EvMouseMove(unsigned, const TPoint&) { DefaultProcessing(); }
  void EvKeyDown(unsigned, unsigned, unsigned) { DefaultProcessing(); }
  void EvKeyUp(unsigned, unsigned, unsigned) { DefaultProcessing(); }
  void EvSysKeyDown(unsigned, unsigned, unsigned) { DefaultProcessing(); }
  void EvChar(unsigned, unsigned, unsigned) { DefaultProcessing(); }
  void EvSetFocus(HWND) { DefaultProcessing(); }
  void EvKillFocus(HWND) { DefaultProcessing(); }
  void EvTimer(unsigned) { DefaultProcessing(); }
  void EvVScroll(unsigned, unsigned, HWND) { DefaultProcessing(); }
  void EvGetMinMaxInfo(MINMAXINFO&) { DefaultProcessing(); }
  bool EvEraseBkgnd(TDC&) { return DefaultProcessing() != 0; }
  void EvInitMenuPopup(HMENU, unsigned, bool) { DefaultProcessing(); }

  // The layer's own state of the window (for the layer's code).
  WindowImpl* Impl() const { return impl_.get(); }

 protected:
  // Makes the window on the screen; each kind of window makes its own.
  virtual bool PerformCreate();

 private:
  friend struct WindowImpl;
  void RemoveChild(TWindow* child);

  TWindow* parent_;
  std::vector<TWindow*> children_;
  std::string title_;
  std::unique_ptr<WindowImpl> impl_;
  TMessage* current_ = nullptr;
  static const TResponseEntry kResponses[];
};

// Mouse and keyboard state at the time asked for (GetShiftState and friends build on these).
// Virtual-key codes VK_SHIFT, VK_CONTROL, VK_MENU, VK_ESCAPE and others; the high bit is set while down.
short GetKeyState(unsigned vk);
short GetAsyncKeyState(unsigned vk);

}  // namespace ui
