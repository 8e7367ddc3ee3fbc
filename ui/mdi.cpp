/*
 * Builds frame, MDI client and child windows on Qt widgets and keeps the menu bar and the command
 * route in step with the active child. The frame makes the main window, the client puts a QMdiArea
 * into it, and a child becomes a subwindow of that area, which must exist first. When the area
 * reports an activation, the client records the child and sends WM_MDIACTIVATE to the old and the
 * new one; the new one then merges its popups into the bar or has the frame's own restored. Menu
 * and accelerator commands start from the frame's command target.
 */
#include "ui/mdi.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>

#include "ui/application.h"
#include "ui/dialog.h"
#include "ui/qt/frame_widgets.h"
#include "ui/qt/menu_build.h"
#include "ui/qt/window_impl.h"

namespace ui {

QImage BitmapImage(int id);  // bars.cpp

namespace {

// Larger than the popups of a real menu: SplitGroups stops when they run out, so a menu of 3
// popups puts all 3 in the first group and leaves the others empty.
constexpr int kAllPopups = 1000;

// A menu item asked through the command route.
class MenuItemEnabler : public TCommandEnabler {
 public:
  MenuItemEnabler(unsigned id, QAction* action) : TCommandEnabler(id), action_(action) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    action_->setEnabled(enable);
  }
  void SetCheck(int state) override {
    TCommandEnabler::SetCheck(state);
    // Qt ignores setChecked on an action that is not checkable, so this comes first. States other
    // than Checked show as unchecked.
    action_->setCheckable(true);
    action_->setChecked(state == Checked);
  }
  void SetText(const char* cp932) override { action_->setText(ToQt(cp932)); }

 private:
  QAction* action_;
};

// The popups of each group of a descriptor, in order.
std::vector<std::vector<QMenu*>> SplitGroups(const TMenuDescr& d, const std::vector<QMenu*>& popups) {
  // The popups are one flat list and the counts cut it up. Counts of 1 and 2 over A, B, C give {A}
  // and {B, C}; groups left over when the popups run out stay empty.
  std::vector<std::vector<QMenu*>> groups(TMenuDescr::NumGroups);
  size_t next = 0;
  for (int g = 0; g < TMenuDescr::NumGroups; ++g)
    for (int i = 0; i < d.GetGroupCount(g) && next < popups.size(); ++i) groups[g].push_back(popups[next++]);
  return groups;
}

QMenuBar* MenuBarOf(const TFrameWindow* f) {
  // Null before the frame's widget exists, which callers use as the sign that there is no bar to
  // change.
  auto* main = qobject_cast<QMainWindow*>(ImplOf(f)->outer.data());
  return main ? main->menuBar() : nullptr;
}

void ShowPopups(QMenuBar* bar, const std::vector<QMenu*>& popups) {
  // Clearing takes the popups off the bar without deleting them, since a menu bar does not own the
  // menus added to it. The same popups can so be shown again after a merge.
  bar->clear();
  for (QMenu* m : popups) bar->addMenu(m);
}

void LayoutBody(TWindow* w, QWidget* body, bool scrollBar) {
  WindowImpl* impl = ImplOf(w);
  auto* layout = new QHBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  impl->canvas = new CanvasWidget(w, body);
  layout->addWidget(impl->canvas, 1);
  auto* sb = new QScrollBar(Qt::Vertical, body);
  sb->setRange(impl->scrollMin, impl->scrollMax);
  // Without tracking, value() keeps the old position during a drag while sliderPosition() follows
  // the mouse, so the thumb messages read the latter.
  sb->setTracking(false);
  // The bar is made even when it stays hidden, so vscroll is set for a window without WS_VSCROLL
  // too.
  sb->setVisible(scrollBar);
  layout->addWidget(sb);
  impl->vscroll = sb;
  impl->client = impl->canvas;
  QObject::connect(sb, &QScrollBar::actionTriggered, [w, sb](int action) {
    // The widget can still signal when its window object is gone or no longer created.
    if (!IsLiveWindow(w) || !w->IsWindow()) return;
    const unsigned code = ScrollCodeOfAction(action);
    if (code == kNoScrollCode) return;
    // A drag sends its position alone; the end of scrolling follows when the slider is released.
    if (code == SB_THUMBTRACK) {
      w->SendMessage(WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, static_cast<unsigned>(sb->sliderPosition())), 0);
      return;
    }
    // The window moves the thumb itself (SetScrollPos), as it answers the request.
    sb->setSliderPosition(sb->value());
    // From position 10, a step down has moved the slider to 11 and the line above put it back to
    // 10. The message carries the window's own 10, and the window decides where to go.
    w->SendMessage(WM_VSCROLL, MAKELPARAM(code, static_cast<unsigned>(w->GetScrollPos(SB_VERT))), 0);
    // Answering the request may have closed the window, so it is tested again before the closing
    // message.
    if (IsLiveWindow(w) && w->IsWindow()) w->SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
  });
  QObject::connect(sb, &QScrollBar::sliderReleased, [w, sb] {
    if (!IsLiveWindow(w) || !w->IsWindow()) return;
    w->SendMessage(WM_VSCROLL, MAKELPARAM(SB_THUMBPOSITION, static_cast<unsigned>(sb->sliderPosition())), 0);
    if (IsLiveWindow(w) && w->IsWindow()) w->SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
  });
}

}  // namespace

// ---- TFrameWindow

const TResponseEntry TFrameWindow::kResponses[] = {
    OnMessage<WM_INITMENUPOPUP, &TFrameWindow::EvInitMenuPopup>(),
    OnCommand<CM_EXIT, &TFrameWindow::CmExit>(),
};

bool TFrameWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

// The popups stand in menu order, which SplitGroups relies on. A null descr means that no menu was
// set.
struct FrameMenus {
  std::unique_ptr<TMenuDescr> descr;
  std::vector<QMenu*> popups;
};

namespace {
std::map<const TFrameWindow*, FrameMenus>& AllFrameMenus() {
  static std::map<const TFrameWindow*, FrameMenus> menus;
  return menus;
}
}  // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* clientWnd)
    : TWindow(parent, title), clientWnd_(clientWnd) {
  Attr.Style = WS_OVERLAPPEDWINDOW;
  // The MDI client is constructed without a parent and gets the frame here. Its creation and
  // GetFrame of the children find the frame through this link.
  if (clientWnd_) clientWnd_->SetParent(this);
}

// The map is keyed by address; an entry left behind would hand its menu to a later frame at the
// same address.
TFrameWindow::~TFrameWindow() { AllFrameMenus().erase(this); }

namespace {

// A window's icon is the picture registered under its icon id; without one the toolkit's
// default stays.
void ShowIcon(QWidget* w, int iconId) {
  const QImage picture = iconId ? BitmapImage(iconId) : QImage();
  if (w && !picture.isNull()) w->setWindowIcon(QIcon(QPixmap::fromImage(picture)));
}

}  // namespace

void TFrameWindow::SetIcon(int resId) {
  // Before creation the id is just stored, and PerformCreate shows the icon.
  iconId_ = resId;
  if (IsWindow()) ShowIcon(Impl()->outer, resId);
}

bool TFrameWindow::PerformCreate() {
  auto* w = new FrameWidget;
  w->setWindowTitle(ToQt(GetCaption()));
  WindowImpl* impl = Impl();
  impl->outer = w;
  impl->client = w;
  w->setProperty("uiWindow", QVariant::fromValue(static_cast<void*>(this)));
  ShowIcon(w, iconId_);
  // The given place and size count when both X and W are set; otherwise the toolkit places a
  // window of 1000 by 700.
  if (Attr.X != CW_USEDEFAULT && Attr.W != CW_USEDEFAULT)
    w->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
  else
    w->resize(1000, 700);
  FrameMenus& menus = AllFrameMenus()[this];
  // A menu set before creation is built now, because the popups need the frame's widget as their
  // parent.
  if (menus.descr) {
    menus.popups = BuildMenuPopups(menus.descr->GetId(), w, this);
    ShowPopups(w->menuBar(), menus.popups);
  }
  return true;
}

void TFrameWindow::SetMenuDescr(const TMenuDescr& descr) {
  FrameMenus& menus = AllFrameMenus()[this];
  menus.descr = std::make_unique<TMenuDescr>(descr);
  if (!IsWindow()) return;
  // Deleted later rather than at once, since this may run from a command of one of these very
  // popups.
  for (QMenu* m : menus.popups) m->deleteLater();
  menus.popups = BuildMenuPopups(descr.GetId(), Impl()->outer, this);
  ShowPopups(MenuBarOf(this), menus.popups);
}

const TMenuDescr* TFrameWindow::GetMenuDescr() const {
  // Looked up with find, so that asking adds no empty entry for a frame without a menu.
  auto it = AllFrameMenus().find(this);
  return it == AllFrameMenus().end() ? nullptr : it->second.descr.get();
}

// Group by group, the child's popups replace the frame's where the child counts any. With frame
// counts 1, 0, 1 and child counts 0, 2, 0 the bar shows the frame's first, the child's two and the
// frame's last. No popup is made or deleted, so RestoreMenu can go back. It answers false when the
// frame has no widget or no menu.
bool TFrameWindow::MergeMenu(const TMenuDescr& child, TWindow* owner) {
  QMenuBar* bar = MenuBarOf(this);
  const TMenuDescr* own = GetMenuDescr();
  if (!bar || !own || !owner) return false;
  auto mine = SplitGroups(*own, AllFrameMenus()[this].popups);
  auto theirs = SplitGroups(child, ImplOf(owner)->popups);
  std::vector<QMenu*> merged;
  for (int g = 0; g < TMenuDescr::NumGroups; ++g) {
    const auto& from = child.GetGroupCount(g) > 0 ? theirs[g] : mine[g];
    merged.insert(merged.end(), from.begin(), from.end());
  }
  ShowPopups(bar, merged);
  return true;
}

bool TFrameWindow::RestoreMenu() {
  QMenuBar* bar = MenuBarOf(this);
  if (!bar) return false;
  ShowPopups(bar, AllFrameMenus()[this].popups);
  return true;
}

// A menu handle is the address of the QWidget part. The cast to QWidget first matters, as
// EvInitMenuPopup turns handles back into QWidget pointers.
HMENU TFrameWindow::GetMenu() const { return reinterpret_cast<HMENU>(static_cast<QWidget*>(MenuBarOf(this))); }

HWND TFrameWindow::GetCommandTarget() { return this; }

LRESULT TFrameWindow::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  // A command with a control is that control's notification and keeps the ordinary path; menu and
  // accelerator commands are routed from the target, with this frame given as the last argument.
  if (control) return TWindow::EvCommand(id, control, notifyCode);
  HWND target = GetCommandTarget();
  return RouteCommandFrom(target ? target : this, id, this);
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& ce) {
  HWND target = GetCommandTarget();
  RouteCommandEnable(target ? target : this, ce);
}

// Accelerators act on key-down messages and rest while a modal dialog runs.
bool TFrameWindow::PreProcessMsg(const TMessage& msg) {
  if ((msg.msg != WM_KEYDOWN && msg.msg != WM_SYSKEYDOWN) || accelerators_.empty() || CurrentModalDialog()) return false;
  const unsigned held = (GetKeyState(VK_CONTROL) & 0x8000 ? TAccelerator::Ctrl : 0u) |
                        (GetKeyState(VK_SHIFT) & 0x8000 ? TAccelerator::Shift : 0u) |
                        (GetKeyState(VK_MENU) & 0x8000 ? TAccelerator::Alt : 0u);
  for (const TAccelerator& a : accelerators_) {
    // The modifiers must match exactly: with Ctrl+S in the table, Ctrl+Shift+S does not trigger
    // it.
    if (a.key != msg.wParam || a.modifiers != held) continue;
    TCommandEnabler ce(a.id);
    // The route is asked first, so an accelerator obeys the same enabling as its menu item. The
    // key is taken even when the command is disabled, so it does not reach the window as input.
    EvCommandEnable(ce);
    if (ce.IsEnabled()) SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(a.id, 1)), 0);
    return true;
  }
  return false;
}

void TFrameWindow::EvInitMenuPopup(HMENU popup, unsigned, bool sysMenu) {
  if (sysMenu || !popup) return;
  for (QAction* a : reinterpret_cast<QWidget*>(popup)->actions()) {
    // Submenu entries and separators stand for no command.
    if (a->menu() || a->isSeparator()) continue;
    MenuItemEnabler ce(a->data().toUInt(), a);
    EvCommandEnable(ce);
  }
}

// Goes through WM_CLOSE, so leaving by the menu takes the same path as closing the window.
void TFrameWindow::CmExit() { SendMessage(WM_CLOSE); }

// ---- TMDIFrame

TMDIFrame::TMDIFrame(const char* title, int menuResId, TMDIClient& client) : TFrameWindow(nullptr, title, &client) {
  if (menuResId) SetMenuDescr(TMenuDescr(menuResId, kAllPopups, 0, 0, 0, 0, 0));  // all of it until told
}

// The constructor takes a TMDIClient for this place, which makes the plain cast valid.
TMDIClient* TMDIFrame::GetClientWindow() const { return static_cast<TMDIClient*>(TFrameWindow::GetClientWindow()); }

// Commands start at the focused window if it lies inside the active child, else at the child, else
// at the client. With the focus in a tool bar, for example, the climb meets no child and the child
// itself answers.
HWND TMDIFrame::GetCommandTarget() {
  TMDIClient* client = GetClientWindow();
  if (client) {
    if (TMDIChild* child = client->GetActiveMDIChild()) {
      // The window with the focus inside the active child (an edit control it holds) comes first.
      for (TWindow* w = GetFocus(); w; w = w->GetParent())
        if (w == child) return GetFocus();
      return child;
    }
    return client;
  }
  return this;
}

// ---- TDecoratedMDIFrame

TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, int menuResId, TMDIClient& client, bool trackMenuSelection)
    : TMDIFrame(title, menuResId, client), trackMenuSelection_(trackMenuSelection) {}

void TDecoratedMDIFrame::Insert(TWindow& decoration, TLocation location) {
  decoration.SetParent(this);
  // Inserting a decoration again moves it to the new place instead of listing it twice.
  for (Decoration& d : decorations_)
    if (d.window == &decoration) {
      d.location = location;
      if (IsWindow()) Place(d);
      return;
    }
  decorations_.push_back({&decoration, location});
  // Before the frame exists the decoration is only listed; SetupWindow places it later.
  if (IsWindow()) {
    decoration.Create();
    Place(decorations_.back());
  }
}

void TDecoratedMDIFrame::Place(const Decoration& d) {
  auto* main = qobject_cast<QMainWindow*>(Impl()->outer.data());
  QWidget* w = ImplOf(d.window)->outer;
  if (!main || !w) return;
  if (auto* bar = qobject_cast<QStatusBar*>(w)) {
    main->setStatusBar(bar);
    return;
  }
  if (auto* bar = qobject_cast<QToolBar*>(w)) {
    // Adding a bar to the main window may change whether it shows, so its state is read before and
    // put back after. isHidden tells of the bar itself, even while the frame is not on screen.
    bool visible = !bar->isHidden();
    Qt::ToolBarArea area = d.location == Left    ? Qt::LeftToolBarArea
                           : d.location == Right ? Qt::RightToolBarArea
                           : d.location == Bottom ? Qt::BottomToolBarArea
                                                  : Qt::TopToolBarArea;
    main->addToolBar(area, bar);
    bar->setVisible(visible);
  }
}

TWindow* TDecoratedMDIFrame::GetDecoration(int id) const {
  for (const Decoration& d : decorations_)
    if (d.window->Attr.Id == id) return d.window;
  return nullptr;
}

void TDecoratedMDIFrame::ShowDecoration(int id, bool show) {
  if (TWindow* d = GetDecoration(id)) d->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

LRESULT TDecoratedMDIFrame::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  // The id of a decoration doubles as the command that shows or hides it. Id 0 is left out, so a
  // decoration without an id does not catch commands.
  if (!control && id != 0) {
    if (TWindow* d = GetDecoration(static_cast<int>(id))) {
      d->ShowWindow(d->IsWindowVisible() ? SW_HIDE : SW_SHOW);
      return 0;
    }
  }
  return TMDIFrame::EvCommand(id, control, notifyCode);
}

void TDecoratedMDIFrame::EvCommandEnable(TCommandEnabler& ce) {
  if (ce.GetId() != 0) {
    if (TWindow* d = GetDecoration(static_cast<int>(ce.GetId()))) {
      // The menu item of a decoration can be chosen at any time, and its check mark follows the
      // visible state.
      ce.Enable(true);
      ce.SetCheck(d->IsWindowVisible() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
      return;
    }
  }
  TMDIFrame::EvCommandEnable(ce);
}

void TDecoratedMDIFrame::SetupWindow() {
  TMDIFrame::SetupWindow();
  // Catches up on decorations inserted before the frame had a widget.
  for (const Decoration& d : decorations_)
    if (d.window->IsWindow()) Place(d);
}

// ---- TMDIClient

const TResponseEntry TMDIClient::kResponses[] = {
    OnCommand<CM_CASCADECHILDREN, &TMDIClient::CmCascadeChildren>(),
    OnCommand<CM_TILECHILDREN, &TMDIClient::CmTileChildren>(),
    OnCommand<CM_ARRANGEICONS, &TMDIClient::CmArrangeIcons>(),
};

bool TMDIClient::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

TMDIClient::TMDIClient() : TWindow(nullptr) {}

bool TMDIClient::PerformCreate() {
  auto* area = new MdiArea;
  WindowImpl* impl = Impl();
  impl->outer = area;
  impl->client = area->viewport();
  TWindow* parent = GetParent();
  // Inside a main window the area fills the centre; under another parent it lies in that window's
  // client widget.
  if (auto* main = parent ? qobject_cast<QMainWindow*>(ImplOf(parent)->outer.data()) : nullptr)
    main->setCentralWidget(area);
  else if (parent)
    area->setParent(ClientWidget(parent));
  area->setFocusPolicy(Qt::StrongFocus);
  auto* forwarder = new EventForwarder(this, area);
  area->installEventFilter(forwarder);
  // In a Qt scroll area the viewport gets the mouse events and the area itself the keys, so both
  // are watched.
  area->viewport()->installEventFilter(forwarder);
  QObject::connect(area, &QMdiArea::subWindowActivated, [this, area](QMdiSubWindow* sub) {
    if (!IsLiveWindow(this) || !IsWindow()) return;
    auto* now = static_cast<TMDIChild*>(OwnerOf(sub));
    if (!now) {
      // The area goes inactive with the program (a box opens): the child stays active, as on the
      // system. Only when no child is left is there none active.
      for (QMdiSubWindow* s : area->subWindowList())
        if (OwnerOf(s) && !s->isHidden()) return;
    }
    ActiveChanged(now);
  });
  return true;
}

void TMDIClient::ActiveChanged(TMDIChild* now) {
  // The recorded child may have been deleted or destroyed since; it then counts as none and gets
  // no message.
  TMDIChild* old = IsLiveWindow(active_) && active_->IsWindow() ? active_ : nullptr;
  if (now == old) return;
  // Set before the messages go out, so handlers that ask for the active child get the new one.
  active_ = now;
  if (old) old->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(now));
  // The old child's handler may have closed the new one.
  if (now && IsLiveWindow(now) && now->IsWindow())
    now->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(now));
  // No new child is there to answer with its menu, so the frame's own comes back here.
  if (!now)
    if (auto* frame = dynamic_cast<TFrameWindow*>(GetParent())) frame->RestoreMenu();
}

void TMDIClient::ChildGone(TMDIChild* child) {
  if (active_ != child) return;
  active_ = nullptr;
  auto* area = qobject_cast<QMdiArea*>(Impl()->outer.data());
  auto* now = area ? static_cast<TMDIChild*>(OwnerOf(area->activeSubWindow())) : nullptr;
  // The area may still name the child that is going.
  if (now == child) now = nullptr;
  ActiveChanged(now);
  // With active_ already null, ActiveChanged(nullptr) sees no change and returns early, so the
  // menu is restored here.
  if (!now)
    if (auto* frame = dynamic_cast<TFrameWindow*>(GetParent())) frame->RestoreMenu();
}

TMDIChild* TMDIClient::GetActiveMDIChild() const {
  return IsLiveWindow(active_) && active_->IsWindow() ? active_ : nullptr;
}

std::vector<TMDIChild*> TMDIClient::GetMDIChildren() const {
  std::vector<TMDIChild*> list;
  for (TWindow* c : GetChildren())
    if (auto* child = dynamic_cast<TMDIChild*>(c); child && child->IsWindow()) list.push_back(child);
  return list;
}

void TMDIClient::CascadeChildren() {
  auto* area = qobject_cast<QMdiArea*>(Impl()->outer.data());
  if (!area) return;
  // Each window one title bar further down and right than the one below it, all of one size:
  // the client less the offsets of a third of its height's worth of steps.
  int step = std::max(1, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));
  QSize room = area->viewport()->size();
  // With a step of 25 in a client of 800 by 600, steps is 600 / 75 = 8 and the windows are 600 by
  // 400. Offsets run 0, 25 up to 200, where a window just reaches the far corner, and the tenth
  // starts at 0 again.
  int steps = room.height() / (3 * step);
  int width = std::max(room.width() - steps * step, step), height = std::max(room.height() - steps * step, step);
  QMdiSubWindow* active = area->activeSubWindow();
  int i = 0;
  for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder)) {
    TWindow* w = OwnerOf(sub);
    // Hidden and minimized windows stay where they are and use up no step.
    if (!w || sub->isHidden() || sub->isMinimized()) continue;
    int offset = step * (i++ % (steps + 1));
    w->MoveWindow(offset, offset, width, height);
  }
  if (active && area->activeSubWindow() != active) area->setActiveSubWindow(active);  // a restore may move it
}

void TMDIClient::TileChildren() {
  if (auto* area = qobject_cast<QMdiArea*>(Impl()->outer.data())) area->tileSubWindows();
}

bool TMDIClient::PreProcessMsg(const TMessage& msg) {
  if (msg.msg != WM_KEYDOWN || !(GetKeyState(VK_CONTROL) & 0x8000)) return false;
  auto* area = qobject_cast<QMdiArea*>(Impl()->outer.data());
  TMDIChild* active = GetActiveMDIChild();
  if (msg.wParam == VK_F4 && active) {
    // Posted, not sent: the key is still being offered up the parent chain, and the child must not
    // vanish under it.
    active->PostMessage(WM_SYSCOMMAND, SC_CLOSE);
    return true;
  }
  if (msg.wParam == VK_F6 && area) {
    area->activateNextSubWindow();
    return true;
  }
  return false;
}

// ---- TMDIChild

const TResponseEntry TMDIChild::kResponses[] = {
    OnMessage<WM_MDIACTIVATE, &TMDIChild::EvMDIActivate>(),
};

bool TMDIChild::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

TMDIChild::TMDIChild(TMDIClient& parent, const char* title, TWindow*) : TWindow(&parent, title) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::Destroy(int retVal) {
  // Asked beforehand, as the window is gone after the base call; a child that was not created has
  // nothing to report to the client.
  bool was = IsWindow();
  TWindow::Destroy(retVal);
  if (was && GetClient() && IsLiveWindow(GetClient())) GetClient()->ChildGone(this);
}

bool TMDIChild::Create() {
  if (!TWindow::Create()) return false;
  if (IsWindowVisible()) BringWindowToTop();  // a new child becomes the active one
  return true;
}

TMDIClient* TMDIChild::GetClient() const { return static_cast<TMDIClient*>(GetParent()); }

TFrameWindow* TMDIChild::GetFrame() const {
  TMDIClient* c = GetClient();
  return c ? dynamic_cast<TFrameWindow*>(c->GetParent()) : nullptr;
}

void TMDIChild::SetIcon(int resId) {
  iconId_ = resId;
  if (IsWindow()) ShowIcon(Impl()->outer, resId);
}

bool TMDIChild::PerformCreate() {
  TMDIClient* client = GetClient();
  auto* area = client ? qobject_cast<QMdiArea*>(ImplOf(client)->outer.data()) : nullptr;
  if (!area) return false;
  auto* sub = new SubWindow;
  // Closing the subwindow must not delete it, as the window object still refers to it.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* body = new QWidget;
  LayoutBody(this, body, Attr.Style & WS_VSCROLL);
  sub->setWidget(body);
  // The subwindow sees the canvas's events ahead of the canvas.
  Impl()->canvas->installEventFilter(sub);
  sub->setWindowTitle(ToQt(GetCaption()));
  sub->setProperty("uiWindow", QVariant::fromValue(static_cast<void*>(this)));
  ShowIcon(sub, iconId_);
  // Set, like the owner property above, before the area takes the subwindow and can report it as
  // active.
  Impl()->outer = sub;
  area->addSubWindow(sub);
  if (Attr.X != CW_USEDEFAULT && Attr.W != CW_USEDEFAULT)
    sub->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
  else
    sub->resize(400, 300);
  // The popups belong to the subwindow but are built for the frame, which handles the menu. They
  // reach the bar when the child is activated.
  if (menuDescr_)
    if (TFrameWindow* frame = GetFrame()) Impl()->popups = BuildMenuPopups(menuDescr_->GetId(), sub, frame);
  return true;
}

void TMDIChild::SetMenuDescr(const TMenuDescr& descr) {
  menuDescr_ = std::make_unique<TMenuDescr>(descr);
  if (!IsWindow()) return;
  for (QMenu* m : Impl()->popups) m->deleteLater();
  Impl()->popups.clear();
  if (TFrameWindow* frame = GetFrame()) Impl()->popups = BuildMenuPopups(descr.GetId(), Impl()->outer, frame);
  // The bar of an active child still showed the popups just given up, so it is merged anew at
  // once; otherwise the next activation does it.
  if (GetClient() && GetClient()->GetActiveMDIChild() == this && GetFrame()) GetFrame()->MergeMenu(descr, this);
}

const TMenuDescr* TMDIChild::GetMenuDescr() const { return menuDescr_.get(); }

HMENU TMDIChild::GetMenuPopup(int index) const {
  const std::vector<QMenu*>& popups = Impl()->popups;
  // An index outside the popups, or a child without a menu, gives null.
  if (index < 0 || static_cast<size_t>(index) >= popups.size()) return nullptr;
  return reinterpret_cast<HMENU>(static_cast<QWidget*>(popups[static_cast<size_t>(index)]));
}

void TMDIChild::EvMDIActivate(HWND activated, HWND) {
  TFrameWindow* frame = GetFrame();
  // The child losing its place gets the message too; leaving here keeps it from putting its menu
  // back over the new child's.
  if (!frame || activated != this) return;
  if (menuDescr_)
    frame->MergeMenu(*menuDescr_, this);
  else
    frame->RestoreMenu();
}

}  // namespace ui
