// The caret: one for the whole program, owned by one window, drawn inverted over its canvas.
#include <QApplication>
#include <QPainter>
#include <QTimer>

#include "ui/qt/window_impl.h"

namespace ui {
namespace {

struct Caret {
  TWindow* owner = nullptr;
  QRect rect;
  // Hides nest: two calls of HideCaret need two of ShowCaret. A new caret starts at 1 and stays
  // unseen until the first ShowCaret.
  int hideCount = 1;
  bool blinkOn = true;
  QPointer<QTimer> blink;
};

Caret& TheCaret() {
  static Caret caret;
  return caret;
}

void RedrawCaret() {
  Caret& c = TheCaret();
  if (!IsLiveWindow(c.owner)) return;
  if (WindowImpl* impl = ImplOf(c.owner); impl && impl->canvas) impl->canvas->update(c.rect);
}

}  // namespace

void DrawCaret(CanvasWidget* canvas, QPainter& painter) {
  Caret& c = TheCaret();
  if (!canvas->owner || canvas->owner != c.owner || c.hideCount > 0 || !c.blinkOn) return;
  QRect r = c.rect & canvas->rect();
  if (r.isEmpty()) return;
  // The inversion works on a copy and goes to the screen only. The picture never contains the
  // caret, so a plain repaint removes it.
  QImage inverted = canvas->picture.copy(r);
  inverted.invertPixels();
  painter.drawImage(r.topLeft(), inverted);
}

void TWindow::CreateCaret(int width, int height) {
  DestroyCaret();
  Caret& c = TheCaret();
  c.owner = this;
  c.rect = QRect(0, 0, std::max(width, 1), std::max(height, 1));
  c.hideCount = 1;
  c.blinkOn = true;
  if (!c.blink) {
    c.blink = new QTimer(QCoreApplication::instance());
    QObject::connect(c.blink, &QTimer::timeout, [] {
      TheCaret().blinkOn = !TheCaret().blinkOn;
      RedrawCaret();
    });
  }
  int flash = QApplication::cursorFlashTime();
  // The flash time covers a full on and off cycle, so half of it is one phase: 1000 ms gives 500.
  // Zero or less means no blinking set, and 500 is used.
  c.blink->start(flash > 0 ? flash / 2 : 500);
}

void TWindow::DestroyCaret() {
  Caret& c = TheCaret();
  if (!c.owner) return;
  // Must come before the owner is cleared, since RedrawCaret finds the canvas through it. The
  // repaint runs later, when no owner is left to draw for.
  RedrawCaret();
  c.owner = nullptr;
  if (c.blink) c.blink->stop();
}

void TWindow::ShowCaret() {
  Caret& c = TheCaret();
  if (!c.owner || c.hideCount == 0) return;
  if (--c.hideCount == 0) {
    c.blinkOn = true;
    RedrawCaret();
  }
}

void TWindow::HideCaret() {
  Caret& c = TheCaret();
  if (!c.owner) return;
  if (c.hideCount++ == 0) RedrawCaret();
}

void TWindow::SetCaretPos(int x, int y) {
  Caret& c = TheCaret();
  if (!c.owner) return;
  // One redraw clears the old place, the second shows the new one, lit at once whatever the blink
  // phase.
  RedrawCaret();
  c.rect.moveTo(x, y);
  c.blinkOn = true;
  RedrawCaret();
}

TPoint TWindow::GetCaretPos() { return {TheCaret().rect.x(), TheCaret().rect.y()}; }
bool TWindow::IsCaretShown() { return TheCaret().owner && TheCaret().hideCount == 0; }
HWND TWindow::GetCaretOwner() { return TheCaret().owner; }

}  // namespace ui
