/*
 * Ties window objects to Qt widgets and carries messages between them. SendMessage looks a message
 * up in the class's response tables and falls back to DefWindowProc, while commands climb from a
 * window through its parents to the application. Create builds the widget and then sends
 * WM_CREATE, whose handler creates the children; Destroy takes the widgets down again but leaves
 * the object alive until it is deleted. Handlers may destroy or delete windows, so code that goes
 * on after a callback checks IsLiveWindow first. Update region, scroll position and timers are
 * kept per window, the mouse capture once for the whole program.
 */
#include "ui/window.h"

#include <algorithm>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariant>

#include "ui/application.h"
#include "ui/gdi.h"
#include "ui/mdi.h"
#include "ui/scroll_bar.h"
#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// At most one window holds the mouse. Destroy and the destructor both release it, so this does not
// go on pointing to a window that is gone.
TWindow* captured = nullptr;

// Passes width and height because QRect's own right() and bottom() are inclusive: left 10, right
// 40 here becomes x 10, width 30, whose QRect::right() is 39.
QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Runs handlers for a command from start up through its parents, then the application.
bool RouteCommand(TWindow* start, unsigned id, TMessage& m, LRESULT& result) {
  // The first window with an entry for the command ends the walk, whatever its handler returns.
  // Nothing reads w after a successful Dispatch, since the handler may have deleted that window.
  for (TWindow* w = start; w; w = w->GetParent())
    if (w->Dispatch(EntryKind::Command, id, m, &result)) return true;
  TApplication* app = TApplication::Current();
  return app && app->Dispatch(EntryKind::Command, id, m, &result);
}

// An enabler entry decides the item's state itself. Without one, the mere presence of a command
// handler enables the item. On false ce is untouched, so the caller can ask the next window.
bool AskEnabler(TEventHandler& h, TCommandEnabler& ce) {
  TMessage m{WM_COMMAND, ce.GetId(), 0};
  TEventInfo en{EntryKind::Enabler, ce.GetId()};
  if (h.Find(en)) {
    ce.MarkHandled();
    en.entry->dispatch(h, m, &ce);
    return true;
  }
  TEventInfo cm{EntryKind::Command, ce.GetId()};
  if (h.Find(cm)) {
    ce.Enable(true);
    return true;
  }
  return false;
}

}  // namespace

void RouteCommandEnable(TWindow* start, TCommandEnabler& ce) {
  for (TWindow* w = start; w; w = w->GetParent())
    if (AskEnabler(*w, ce)) return;
  TApplication* app = TApplication::Current();
  if (app && AskEnabler(*app, ce)) return;
  // Nobody on the route can carry the command out, so its item is greyed.
  ce.Enable(false);
}

// A null start goes straight to the application. The fallback window's default processing runs
// only when no handler was found.
LRESULT RouteCommandFrom(TWindow* start, unsigned id, TWindow* fallback) {
  TMessage m{WM_COMMAND, id, 0};
  LRESULT r = 0;
  if (RouteCommand(start, id, m, r)) return r;
  return fallback ? fallback->DefWindowProc(WM_COMMAND, id, 0) : 0;
}

bool TEventInfo::Search(const TResponseEntry* table, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const TResponseEntry& e = table[i];
    if (e.kind != kind) continue;
    // A registered message gets its number at run time, so the entry holds a pointer to the
    // variable and the number is read at each search.
    unsigned entryId = e.registeredId ? *e.registeredId : e.id;
    // A registered id still at 0 has not been assigned yet; without this test such an entry would
    // match a search for message 0.
    if (entryId != id || (e.registeredId && *e.registeredId == 0)) continue;
    if (kind == EntryKind::Notify && e.notify != notify) continue;
    entry = &e;
    return true;
  }
  return false;
}

// Returns whether an entry was found, not what the handler answered; the answer goes to result,
// which may be null.
bool TEventHandler::Dispatch(EntryKind kind, unsigned id, TMessage& msg, LRESULT* result, TCommandEnabler* ce,
                             unsigned notify) {
  TEventInfo ev{kind, id, notify};
  if (!Find(ev)) return false;
  LRESULT r = ev.entry->dispatch(*this, msg, ce);
  if (result) *result = r;
  return true;
}

const TResponseEntry TWindow::kResponses[] = {
    OnMessage<WM_CREATE, &TWindow::EvCreate>(),
    OnMessage<WM_PAINT, &TWindow::EvPaint>(),
    OnMessage<WM_CLOSE, &TWindow::EvClose>(),
};

bool TWindow::Find(TEventInfo& ev) { return ev.Search(kResponses); }

// The parent keeps a plain pointer to this window and deletes the children it still has when it
// dies, so a child attached at that moment must have been made with new.
TWindow::TWindow(TWindow* parent, const char* title)
    : parent_(parent), title_(title ? title : ""), impl_(std::make_unique<WindowImpl>(this)) {
  if (parent_) parent_->children_.push_back(this);
  RegisterWindow(this);
}

// Sends no WM_DESTROY and does not call CleanupWindow; only Destroy does. The loop over the
// children ends because each child's destructor takes itself off children_ through RemoveChild.
TWindow::~TWindow() {
  if (captured == this) ReleaseCapture();
  if (GetCaretOwner() == this) DestroyCaret();
  impl_->TearDown();
  impl_->created = false;
  while (!children_.empty()) delete children_.back();
  if (parent_) parent_->RemoveChild(this);
  TApplication* app = TApplication::Current();
  if (app && app->mainWindow_ == this) app->mainWindow_ = nullptr;
  UnregisterWindow(this);
}

void TWindow::RemoveChild(TWindow* child) { std::erase(children_, child); }

// Moves only the link between the window objects; an existing widget keeps its Qt parent.
void TWindow::SetParent(TWindow* parent) {
  if (parent_ == parent) return;
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

TApplication* TWindow::GetApplication() const { return TApplication::Current(); }

bool TWindow::IsMainWindow() const {
  TApplication* app = TApplication::Current();
  return app && static_cast<const TWindow*>(app->GetMainWindow()) == this;
}

// True between Create and Destroy. It reads the object, so a pointer that may be stale needs
// IsLiveWindow first.
bool TWindow::IsWindow() const { return impl_->created; }

void TWindow::GetWindowClass(TWindowClass& wc) { wc.style = CS_HREDRAW | CS_VREDRAW; }

bool TWindow::PerformCreate() {
  QWidget* parentWidget = parent_ ? ClientWidget(parent_) : nullptr;
  // A popup that is not also a child becomes a separate tool window; every other window lives
  // inside its parent's client widget.
  const bool pane = (Attr.Style & WS_POPUP) && !(Attr.Style & WS_CHILD);
  // A top-level pane stays over the window of its parent.
  auto* canvas = new CanvasWidget(this, pane && parentWidget ? parentWidget->window() : parentWidget);
  if (pane) {
    Qt::WindowFlags flags = Qt::Tool;
    if ((Attr.Style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (Attr.Style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    canvas->setWindowFlags(flags);
    canvas->setWindowTitle(ToQt(title_));
    TWindowClass wc;
    GetWindowClass(wc);
    if (wc.icon == IDI_HAND) canvas->setWindowIcon(canvas->style()->standardIcon(QStyle::SP_MessageBoxCritical));
  }
  // Here one widget serves as drawing surface, outer frame and client area. The other methods
  // still use outer for state and position and client for focus and coordinates, so keep the three
  // apart.
  impl_->canvas = canvas;
  impl_->outer = canvas;
  impl_->client = canvas;
  // When X or W is CW_USEDEFAULT the whole geometry is left to Qt, and Y and H are not used
  // either.
  if (Attr.X != CW_USEDEFAULT && Attr.W != CW_USEDEFAULT) canvas->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
  return true;
}

bool TWindow::Create() {
  if (impl_->created) return true;
  if (!PerformCreate()) return false;
  // Set before WM_CREATE goes out, because SetTimer and ScrollWindow refuse to work on a window
  // that is not created and SetupWindow may need them.
  impl_->created = true;
  // The way back from a widget to its window; GetFocus reads this property.
  impl_->outer->setProperty("uiWindow", QVariant::fromValue(static_cast<void*>(this)));
  if (impl_->client) impl_->client->setProperty("uiWindow", QVariant::fromValue(static_cast<void*>(this)));
  if (SendMessage(WM_CREATE) == -1) {
    Destroy();
    return false;
  }
  // The WM_CREATE handler may have destroyed the window without returning -1.
  if (!IsWindow()) return false;
  // Only child windows show themselves here. A top-level window or pane stays hidden until someone
  // calls ShowWindow.
  if ((Attr.Style & WS_VISIBLE) && (Attr.Style & WS_CHILD)) {
    if (Attr.Style & WS_MINIMIZE)
      ShowWindow(SW_SHOWMINIMIZED);
    else if (Attr.Style & WS_MAXIMIZE)
      ShowWindow(SW_SHOWMAXIMIZED);
    else
      ShowWindow(SW_SHOW);
  }
  return true;
}

int TWindow::EvCreate() {
  SetupWindow();
  return 0;
}

void TWindow::SetupWindow() {
  // Works on a copy, since creating a child can add or remove siblings. An override that does not
  // call this version leaves the children without widgets.
  std::vector<TWindow*> kids = children_;
  for (TWindow* c : kids)
    if (IsLiveWindow(c) && !c->IsWindow()) c->Create();
}

void TWindow::Destroy(int) {
  if (!impl_->created) return;
  // CleanupWindow and WM_DESTROY run while the widget and the children still exist, so handlers
  // can still read them; the teardown must stay after both.
  CleanupWindow();
  SendMessage(WM_DESTROY);
  std::vector<TWindow*> kids = children_;
  for (TWindow* c : kids)
    if (IsLiveWindow(c)) c->Destroy();
  if (captured == this) ReleaseCapture();
  if (GetCaretOwner() == this) DestroyCaret();
  bool main = IsMainWindow();
  impl_->TearDown();
  impl_->created = false;
  // Losing the main window ends the program's message loop, with code 0 whatever value Destroy was
  // given.
  if (main) PostQuitMessage(0);
}

// Asks the created children in turn, each of which asks its own; the first refusal stops the
// closing.
bool TWindow::CanClose() {
  for (TWindow* c : children_)
    if (c->IsWindow() && !c->CanClose()) return false;
  return true;
}

void TWindow::CloseWindow(int retVal) {
  // For the main window the application is asked instead of the window itself, and the object is
  // not deleted here.
  if (IsMainWindow()) {
    TApplication* app = GetApplication();
    if (app->CanClose()) Destroy(retVal);
    return;
  }
  if (!CanClose()) return;
  Destroy(retVal);
  // A child window closed by itself goes for good, once the message in hand is done.
  TWindow* self = this;
  // Deleting at once would pull the object from under the handlers still running on it. By the
  // time the timer fires the window may already be deleted, or created again, and then it is left
  // alone.
  QTimer::singleShot(0, QCoreApplication::instance(), [self] {
    if (IsLiveWindow(self) && !self->IsWindow()) delete self;
  });
}

void TWindow::EvClose() { CloseWindow(); }

LRESULT TWindow::SendMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam};
  // Sends nest, for example WM_CLOSE sent while WM_SYSCOMMAND is handled. Saving the outer message
  // lets DefaultProcessing in the outer handler find its own message again afterwards.
  TMessage* saved = current_;
  current_ = &m;
  LRESULT r;
  if (msg == WM_COMMAND) {
    // The low word of wParam is the command id, the high word the notification code, and lParam
    // the control that sent it, or null for a menu command.
    r = EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
  } else {
    TEventInfo ev{EntryKind::Message, msg};
    r = Find(ev) ? ev.entry->dispatch(*this, m, nullptr) : DefWindowProc(msg, wParam, lParam);
  }
  // The handler may have deleted this window. If it lives, current_ must be put back, since it
  // points to the local m.
  if (IsLiveWindow(this)) current_ = saved;
  return r;
}

// Repeats the message being handled with the parameters it was sent with; outside a message there
// is nothing to repeat and the result is 0.
LRESULT TWindow::DefaultProcessing() {
  if (!current_) return 0;
  return DefWindowProc(current_->msg, current_->wParam, current_->lParam);
}

LRESULT TWindow::DefWindowProc(unsigned msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 is treated as 0xF060.
      switch (wParam & 0xFFF0) {
        // Sent as a message rather than closing directly, so that a class with its own WM_CLOSE
        // handler is asked.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_CLOSE: CloseWindow(); return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_ERASEBKGND: {
      // The sender must pass a pointer to a live TDC in wParam; it is used without a null test.
      TDC& dc = *reinterpret_cast<TDC*>(wParam);
      dc.FillRect(GetClientRect(), TBrush(GetSysColor(COLOR_WINDOW)));
      return 1;
    }
    // Empties the update region even though nothing was drawn, so that the window does not stay
    // marked as needing paint.
    case WM_PAINT: Validate(); return 0;
    default: return 0;
  }
}

LRESULT TWindow::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  TMessage m{WM_COMMAND, static_cast<WPARAM>(MAKELPARAM(id, notifyCode)), reinterpret_cast<LPARAM>(control)};
  LRESULT r = 0;
  // A control's notification is tried first, on this window only. If no entry matches both id and
  // code, it is routed like a menu command with the same id.
  if (control && Dispatch(EntryKind::Notify, id, m, &r, nullptr, notifyCode)) return r;
  if (RouteCommand(this, id, m, r)) return r;
  return DefWindowProc(WM_COMMAND, m.wParam, m.lParam);
}

void TWindow::EvCommandEnable(TCommandEnabler& ce) { RouteCommandEnable(this, ce); }

// ---- caption and state

void TWindow::SetCaption(const char* cp932) {
  title_ = cp932 ? cp932 : "";
  if (impl_->outer) impl_->outer->setWindowTitle(ToQt(title_));
}

bool TWindow::ShowWindow(int cmdShow) {
  QWidget* w = impl_->outer;
  if (!w) return false;
  bool wasVisible = w->isVisible();
  // The counter marks a state change made by the program, and shownState is recorded before it
  // drops. It is a counter so that nested changes do not clear each other's mark.
  ++impl_->applyingState;
  switch (cmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE: w->showNormal(); break;
    default: w->show(); break;
  }
  impl_->shownState = w->windowState();
  --impl_->applyingState;
  return wasVisible;
}

bool TWindow::IsIconic() const { return impl_->outer && impl_->outer->isMinimized(); }
bool TWindow::IsZoomed() const { return impl_->outer && impl_->outer->isMaximized(); }
bool TWindow::IsWindowVisible() const { return impl_->outer && impl_->outer->isVisible(); }

void TWindow::BringWindowToTop() {
  QWidget* w = impl_->outer;
  if (!w) return;
  // An MDI child is activated through its area, which keeps track of the active child;
  // activateWindow is for real top-level windows.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
    if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    sub->raise();
    return;
  }
  w->raise();
  w->activateWindow();
}

// Returns true when the window was disabled before, not whether the call succeeded.
bool TWindow::EnableWindow(bool enable) {
  bool was = impl_->enabled;
  impl_->enabled = enable;
  if (impl_->outer) impl_->outer->setEnabled(enable);
  return !was;
}

bool TWindow::IsWindowEnabled() const { return impl_->enabled; }

HWND TWindow::SetFocus() {
  HWND old = GetFocus();
  if (impl_->client) impl_->client->setFocus(Qt::OtherFocusReason);
  return old;
}

HWND TWindow::GetFocus() {
  // The focus may sit on an inner Qt widget that has no window object, so the search climbs to the
  // nearest widget that carries one.
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    QVariant v = w->property("uiWindow");
    if (v.isValid() && v.value<void*>()) return static_cast<TWindow*>(v.value<void*>());
  }
  return nullptr;
}

// ---- geometry

TRect TWindow::GetClientRect() const {
  QWidget* c = impl_->client;
  return c ? TRect(0, 0, c->width(), c->height()) : TRect();
}

TRect TWindow::GetWindowRect() const {
  QWidget* w = impl_->outer;
  if (!w) return {};
  // A top-level window is measured with its frame in screen coordinates, a child in the
  // coordinates of its parent widget.
  QRect g = w->isWindow() ? w->frameGeometry() : w->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TWindow::MoveWindow(int x, int y, int w, int h, bool) {
  QWidget* o = impl_->outer;
  if (!o) return;
  // A minimized or maximized window returns to normal first, so that the new geometry applies to
  // what is shown.
  if (o->isMinimized() || o->isMaximized()) {
    ++impl_->applyingState;
    o->showNormal();
    impl_->shownState = o->windowState();
    --impl_->applyingState;
  }
  o->setGeometry(x, y, w, h);
}

TPoint TWindow::ClientToScreen(TPoint p) const {
  QWidget* c = impl_->client;
  if (!c) return p;
  QPoint g = c->mapToGlobal(QPoint(p.x, p.y));
  return {g.x(), g.y()};
}

TPoint TWindow::ScreenToClient(TPoint p) const {
  QWidget* c = impl_->client;
  if (!c) return p;
  QPoint l = c->mapFromGlobal(QPoint(p.x, p.y));
  return {l.x(), l.y()};
}

// Converts in place by way of screen coordinates; with a null target the points stay in screen
// coordinates.
void TWindow::MapWindowPoints(HWND to, TPoint* points, int count) const {
  for (int i = 0; i < count; ++i) {
    TPoint s = ClientToScreen(points[i]);
    points[i] = to ? to->ScreenToClient(s) : s;
  }
}

// ---- painting

void TWindow::Invalidate(bool erase) { impl_->AddToUpdate(QRegion(ToQRect(GetClientRect())), erase); }
void TWindow::InvalidateRect(const TRect& r, bool erase) { impl_->AddToUpdate(QRegion(ToQRect(r)), erase); }
void TWindow::Validate() {
  impl_->update = QRegion();
  impl_->erasePending = false;
}
// Leaves a pending erase request standing, unlike Validate, which clears both.
void TWindow::ValidateRect(const TRect& r) { impl_->update -= QRegion(ToQRect(r)); }

void TWindow::UpdateWindow() { SendPaint(this); }

bool TWindow::GetUpdateRect(TRect& r) const {
  QRect b = impl_->update.boundingRect();
  r = TRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return !impl_->update.isEmpty();
}

void TWindow::ScrollWindow(int dx, int dy, const TRect* scroll, const TRect* clip) {
  if (!impl_->created) return;
  if (impl_->openDCs == 0) impl_->EnsurePicture();
  QRect client = ToQRect(GetClientRect());
  QRect area = scroll ? ToQRect(*scroll) & client : client;
  if (clip) area &= ToQRect(*clip);
  if (area.isEmpty()) return;
  QImage& pic = impl_->canvas->picture;
  // The part of the area whose pixels stay inside it after the move. For rows 0 to 199 and dy -16
  // these are rows 16 to 199, which land on 0 to 183. A move larger than the area leaves this
  // empty.
  QRect from = area & area.translated(-dx, -dy);
  if (!from.isEmpty()) {
    // Copied out first because source and target overlap in the same picture.
    QImage moved = pic.copy(from);
    QPoint to = from.topLeft() + QPoint(dx, dy);
    if (QPainter* open = impl_->openPainter) {
      // A device context is drawing on the picture: the pixels move with its painter.
      open->save();
      // Otherwise the open context's clip would cut off part of the moved pixels; restore brings
      // the clip back.
      open->setClipping(false);
      open->drawImage(to, moved);
      open->restore();
    } else {
      QPainter p(&pic);
      p.drawImage(to, moved);
    }
  }
  // The strip that nothing was moved into: rows 184 to 199 in the example of dy -16 on 200 rows.
  // It has to be painted afresh.
  QRegion exposed = QRegion(area) - QRegion(area.translated(dx, dy));
  // Areas still waiting for paint move with their pixels: a pending row 50 becomes row 34 at dy
  // -16. What leaves the area is dropped, and pending parts outside it stay put.
  QRegion inside = impl_->update & QRegion(area);
  impl_->update -= inside;
  impl_->update += inside.translated(dx, dy) & QRegion(area);
  impl_->AddToUpdate(exposed, true);
  impl_->canvas->update();
}

void TWindow::Paint(TDC&, bool, TRect&) {}

// Derived classes normally override Paint; the paint context made here supplies the erase flag and
// the rectangle, and stays open until Paint returns.
void TWindow::EvPaint() {
  TPaintDC dc(*this);
  Paint(dc, dc.Erase(), dc.Rect());
}

// ---- scroll bar

void TWindow::SetScrollRange(int bar, int minPos, int maxPos, bool) {
  if (bar != SB_VERT) return;
  impl_->scrollMin = minPos;
  impl_->scrollMax = maxPos;
  // The upper bound is never below the lower, as std::clamp requires: a range of 0 to -1 holds the
  // position at 0.
  impl_->scrollPos = std::clamp(impl_->scrollPos, minPos, std::max(minPos, maxPos));
  if (QScrollBar* sb = impl_->vscroll) {
    // Keeps the bar from signalling a change that the program made itself.
    QSignalBlocker block(sb);
    sb->setRange(minPos, maxPos);
    sb->setValue(impl_->scrollPos);
  }
}

void TWindow::GetScrollRange(int, int& minPos, int& maxPos) const {
  minPos = impl_->scrollMin;
  maxPos = impl_->scrollMax;
}

// Returns the previous position. The new one is held within the range, so 130 in 0 to 100 becomes
// 100, and is stored even when there is no bar to show it.
int TWindow::SetScrollPos(int bar, int pos, bool) {
  if (bar != SB_VERT) return 0;
  int old = impl_->scrollPos;
  impl_->scrollPos = std::clamp(pos, impl_->scrollMin, std::max(impl_->scrollMin, impl_->scrollMax));
  if (QScrollBar* sb = impl_->vscroll) {
    QSignalBlocker block(sb);
    sb->setValue(impl_->scrollPos);
  }
  return old;
}

int TWindow::GetScrollPos(int) const { return impl_->scrollPos; }

void TWindow::ShowScrollBar(int bar, bool show) {
  if (bar == SB_VERT && impl_->vscroll) impl_->vscroll->setVisible(show);
}

bool TWindow::IsScrollBarVisible(int bar) const {
  // isHidden tells whether the bar itself was hidden, so the answer holds even while the window
  // around it is not shown.
  return bar == SB_VERT && impl_->vscroll && !impl_->vscroll->isHidden();
}

// Makes a separate scroll-bar control this window's vertical bar. The old bar is hidden, and the
// new one takes over the range and position stored here, not the other way round.
void TWindow::UseScrollBarControl(TScrollBar* bar) {
  auto* control = bar ? qobject_cast<QScrollBar*>(ImplOf(bar)->outer.data()) : nullptr;
  if (!control) return;
  if (impl_->vscroll && impl_->vscroll != control) impl_->vscroll->hide();
  impl_->vscroll = control;
  QSignalBlocker block(control);
  control->setRange(impl_->scrollMin, impl_->scrollMax);
  control->setValue(impl_->scrollPos);
}

void TWindow::SetCursorShape(int idc) {
  if (QWidget* c = impl_->client) {
    if (idc == IDC_SIZEWE)
      c->setCursor(Qt::SizeHorCursor);
    else
      c->unsetCursor();
  }
}

// ---- timers

bool TWindow::SetTimer(unsigned id, unsigned ms) {
  if (!impl_->created) return false;
  // Setting an id that is already running restarts that timer with the new interval instead of
  // adding a second one.
  QTimer*& t = impl_->timers[id];
  if (!t) {
    t = new QTimer(QCoreApplication::instance());
    t->setTimerType(Qt::PreciseTimer);
    TWindow* self = this;
    QObject::connect(t, &QTimer::timeout, [self, id] {
      // The timer belongs to the application object, not to the window, so the window is checked
      // before each tick is delivered.
      if (IsLiveWindow(self) && self->IsWindow()) self->SendMessage(WM_TIMER, id, 0);
    });
  }
  t->start(static_cast<int>(ms));
  return true;
}

bool TWindow::KillTimer(unsigned id) {
  auto it = impl_->timers.find(id);
  if (it == impl_->timers.end()) return false;
  it->second->stop();
  // Deleted later because a WM_TIMER handler may kill its own timer, which is then still emitting
  // its signal.
  it->second->deleteLater();
  impl_->timers.erase(it);
  return true;
}

// ---- capture

HWND TWindow::SetCapture() {
  HWND old = captured;
  if (old && old != this) ReleaseCapture();
  captured = this;
  // Qt lets only visible widgets grab the mouse; a hidden window is still recorded as the holder.
  if (impl_->client && impl_->client->isVisible()) impl_->client->grabMouse();
  return old;
}

// Frees the mouse whichever window holds it, not only this one.
void TWindow::ReleaseCapture() {
  if (!captured) return;
  if (QWidget* c = captured->impl_->client) c->releaseMouse();
  captured = nullptr;
}

HWND TWindow::GetCapture() { return captured; }

// ---- key state

short GetKeyState(unsigned vk);
short GetAsyncKeyState(unsigned vk) { return GetKeyState(vk); }

}  // namespace ui
