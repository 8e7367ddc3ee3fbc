// The client area widget of a self-painting window and the window's update region.
#include <QCloseEvent>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "ui/qt/window_impl.h"

namespace ui {

CanvasWidget::CanvasWidget(TWindow* w, QWidget* parent) : QWidget(parent), owner(w) {
  // paintEvent covers each exposed pixel from the picture, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawImage(e->rect().topLeft(), picture, e->rect());
  DrawCaret(this, p);
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
  QImage old = picture;
  // At least 1 x 1, because an image without pixels is null and takes no painter.
  picture = QImage(e->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  picture.fill(Qt::white);
  if (!old.isNull()) {
    QPainter p(&picture);
    p.drawImage(0, 0, old);
  }
  if (!owner) return;
  TWindowClass wc;
  owner->GetWindowClass(wc);
  WindowImpl* impl = ImplOf(owner);
  QRect all(QPoint(0, 0), e->size());
  // Without the redraw styles only the newly exposed part is invalid: growing from 100 x 50 to 120
  // x 50 adds the right 20 x 50 strip, and shrinking adds nothing.
  if ((wc.style & (CS_HREDRAW | CS_VREDRAW)) || old.isNull())
    impl->AddToUpdate(QRegion(all), true);
  else
    impl->AddToUpdate(QRegion(all) - QRegion(QRect(QPoint(0, 0), e->oldSize())), true);
  SendSize(owner);
}

// The close box of a top-level pane: the window decides (WM_CLOSE; CanClose may refuse).
void CanvasWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (owner && owner->IsWindow()) owner->SendMessage(WM_CLOSE);
}

bool CanvasWidget::event(QEvent* e) {
  if (owner && DeliverInput(owner, e)) return true;
  return QWidget::event(e);
}

// Qt holds back the resize event of a hidden widget, so a context opened before it is shown needs
// this to get a picture of the right size.
void WindowImpl::EnsurePicture() {
  if (canvas && canvas->picture.size() != canvas->size().expandedTo(QSize(1, 1))) {
    QImage old = canvas->picture;
    canvas->picture = QImage(canvas->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas->picture.fill(Qt::white);
    if (!old.isNull()) {
      QPainter p(&canvas->picture);
      p.drawImage(0, 0, old);
    }
  }
}

void WindowImpl::AddToUpdate(const QRegion& r, bool erase) {
  if (!created) return;
  QRegion add = client ? r & QRegion(client->rect()) : r;
  if (add.isEmpty()) return;
  update += add;
  erasePending = erasePending || erase;
  QueuePaint();
}

void WindowImpl::QueuePaint() {
  // Further invalid areas join the paint already queued.
  if (paintQueued || update.isEmpty()) return;
  paintQueued = true;
  QueuePaintFor(self);
}

void WindowImpl::TearDown() {
  for (auto& [id, t] : timers) {
    t->stop();
    t->deleteLater();
  }
  timers.clear();
  update = QRegion();
  if (canvas) canvas->owner = nullptr;
  canvas = nullptr;
  vscroll = nullptr;
  // The members are cleared before hide, so events it triggers no longer reach the window.
  // Deletion is deferred because this may run inside one of the widget's own events.
  QWidget* w = outer;
  if (client) client->setProperty("uiWindow", QVariant());
  outer = nullptr;
  client = nullptr;
  if (!w) return;
  w->setProperty("uiWindow", QVariant());
  w->hide();
  w->deleteLater();
}

}  // namespace ui
