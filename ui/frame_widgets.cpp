// Toolkit events of frames and MDI children turned into messages.
#include "ui/qt/frame_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>
#include <QVariant>

#include "ui/qt/window_impl.h"

namespace ui {

// The liveness test must come before IsWindow: the property holds a bare pointer that may outlast
// its window, and the short circuit keeps a dead one from being dereferenced.
TWindow* OwnerOf(const QObject* widget) {
  if (!widget) return nullptr;
  QVariant v = widget->property("uiWindow");
  auto* w = v.isValid() ? static_cast<TWindow*>(v.value<void*>()) : nullptr;
  return IsLiveWindow(w) && w->IsWindow() ? w : nullptr;
}

void FrameWidget::closeEvent(QCloseEvent* e) {
  // Refusing the event keeps the toolkit from closing the widget; the window decides when it
  // handles SC_CLOSE.
  e->ignore();
  if (TWindow* w = OwnerOf(this)) w->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void FrameWidget::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (TWindow* w = OwnerOf(this)) {
    w->Invalidate();
    SendSize(w);
  }
}

void FrameWidget::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  // Each coordinate is cut to 16 bits, so a negative one arrives as its two's complement: -5 as
  // 0xFFFB.
  if (TWindow* w = OwnerOf(this)) w->SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(x()), static_cast<unsigned>(y())));
}

void FrameWidget::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (TWindow* w = OwnerOf(this)) w->Invalidate();
}

bool MdiArea::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
    int key = static_cast<QKeyEvent*>(e)->key();
    // Skips the MDI area's own handling of these keys, which would switch subwindows on Ctrl+Tab.
    // Returning false still lets the key reach its target.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Control) return false;
  }
  return QMdiArea::eventFilter(watched, e);
}

// Filtering its own events lets eventFilter see a mouse press before the base class acts on it.
SubWindow::SubWindow() { installEventFilter(this); }

void SubWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (TWindow* w = OwnerOf(this)) w->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void SubWindow::moveEvent(QMoveEvent* e) {
  QMdiSubWindow::moveEvent(e);
  TWindow* w = OwnerOf(this);
  if (!w || !widget()) return;
  // Reports the corner of the inner widget, not of the frame: a subwindow at (10, 20) whose
  // content starts at (4, 24) sends (14, 44).
  QPoint origin = widget()->mapTo(this, QPoint(0, 0)) + pos();
  w->SendMessage(WM_MOVE, 0, MAKELPARAM(static_cast<unsigned>(origin.x()), static_cast<unsigned>(origin.y())));
}

void SubWindow::resizeEvent(QResizeEvent* e) {
  TWindow* w = OwnerOf(this);
  if (w && windowState() == Qt::WindowNoState) {
    MINMAXINFO mm;
    w->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    // When neither minimum is positive the previous minimum size stays in force; a single negative
    // one is raised to 0.
    if (mm.ptMinTrackSize.x > 0 || mm.ptMinTrackSize.y > 0)
      setMinimumSize(std::max(mm.ptMinTrackSize.x, 0), std::max(mm.ptMinTrackSize.y, 0));
    // A held left button marks a resize as a user's drag; a nonzero applyingState marks one caused
    // by the program.
    if (ImplOf(w)->applyingState == 0 && (QApplication::mouseButtons() & Qt::LeftButton)) {
      TRect r(x(), y(), x() + e->size().width(), y() + e->size().height());
      w->SendMessage(WM_SIZING, 0, reinterpret_cast<LPARAM>(&r));
    }
  }
  QMdiSubWindow::resizeEvent(e);
}

namespace {
constexpr Qt::WindowStates kSizeStates = Qt::WindowMinimized | Qt::WindowMaximized;

void ApplyState(QWidget* w, Qt::WindowStates state) {
  // Minimized is tested first because a window can carry both bits, and then it shows as
  // minimized.
  if (state & Qt::WindowMinimized)
    w->showMinimized();
  else if (state & Qt::WindowMaximized)
    w->showMaximized();
  else
    w->showNormal();
}
}  // namespace

void SubWindow::changeEvent(QEvent* e) {
  QMdiSubWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  TWindow* w = OwnerOf(this);
  if (!w) return;
  Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
  Qt::WindowStates now = windowState();
  WindowImpl* impl = ImplOf(w);
  if (impl->applyingState == 0 && (now & kSizeStates) != (impl->shownState & kSizeStates)) {
    // The user changed the state through the title bar: put it back and let the window decide
    // through WM_SYSCOMMAND, as its own system menu would.
    if (userChangePending_) return;
    // Restoring the state waits for the event loop, so it does not happen inside the toolkit's own
    // change. The flag lets further changes before then share the one pending call.
    userChangePending_ = true;
    QPointer<SubWindow> self(this);
    QTimer::singleShot(0, this, [self] {
      self->userChangePending_ = false;
      TWindow* owner = OwnerOf(self);
      if (!owner) return;
      WindowImpl* ownerImpl = ImplOf(owner);
      Qt::WindowStates wanted = self->windowState();
      // The state is read afresh, as it may have returned to shownState in the meantime; then
      // nothing is sent.
      if ((wanted & kSizeStates) == (ownerImpl->shownState & kSizeStates)) return;
      unsigned sc = (wanted & Qt::WindowMinimized) ? SC_MINIMIZE : (wanted & Qt::WindowMaximized) ? SC_MAXIMIZE : SC_RESTORE;
      // The raised count stops the change events from ApplyState being taken for another user
      // change. For a click on maximize in a normal window, sc is SC_MAXIMIZE, the widget goes
      // back to normal, and only then does the window get the command.
      ++ownerImpl->applyingState;
      ApplyState(self, ownerImpl->shownState);
      --ownerImpl->applyingState;
      owner->SendMessage(WM_SYSCOMMAND, sc);
    });
    return;
  }
  SendSize(w);
  // SendSize can run handlers that destroy the window, so it is checked again before the repaint
  // after leaving the minimized state.
  if ((old & Qt::WindowMinimized) && !(now & Qt::WindowMinimized) && IsLiveWindow(w)) w->Invalidate();
}

bool SubWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
    TWindow* w = OwnerOf(this);
    if (w && mdiArea() && mdiArea()->activeSubWindow() != this) {
      auto* me = static_cast<QMouseEvent*>(e);
      unsigned msg = me->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
      // Asked only while another subwindow is active. The two "eat" answers swallow the press, so
      // it neither activates this subwindow nor reaches the base class; other answers let it go
      // on.
      LRESULT r = w->SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(1, msg));
      if (r == MA_NOACTIVATEANDEAT || r == MA_ACTIVATEANDEAT) return true;
    }
  }
  return QMdiSubWindow::eventFilter(watched, e);
}

bool EventForwarder::eventFilter(QObject* watched, QEvent* e) {
  if (!IsLiveWindow(owner_) || !owner_->IsWindow()) return false;
  switch (e->type()) {
    case QEvent::Resize:
      // Only the client widget's resize counts as a size change of the window. The event is never
      // consumed here, so the widget still handles it.
      if (watched == ClientWidget(owner_)) SendSize(owner_);
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    // For keys the answer of DeliverInput decides: true stops the event before the watched widget
    // sees it.
    case QEvent::ShortcutOverride: return DeliverInput(owner_, e);
    default: return false;
  }
}

}  // namespace ui
