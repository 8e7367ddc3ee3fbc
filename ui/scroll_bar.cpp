/*
 * Wraps a QScrollBar as a child window: what the user does to the bar becomes scroll messages to
 * the parent, and keys and focus pass through an event filter to the control's own handlers.
 * PerformCreate makes the widget and its connections; without a bar the setters do nothing and the
 * getters give 0. For steps and pages the parent decides the position: the thumb stays put until
 * the parent calls SetPosition.
 */
#include "ui/scroll_bar.h"

#include <QEvent>
#include <QScrollBar>

#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// Keys and focus of the control go to its window's response table.
class ControlInput : public QObject {
 public:
  ControlInput(TWindow* w, QObject* parent) : QObject(parent), window_(w) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // The bar can outlive its window, so the window is checked at each event; false lets the event
    // go on to the bar.
    if (!IsLiveWindow(window_) || !window_->IsWindow()) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::FocusIn:
      case QEvent::FocusOut: return DeliverInput(window_, e);
      default: return false;
    }
  }

 private:
  TWindow* window_;
};

QScrollBar* BarOf(const TWindow* w) { return qobject_cast<QScrollBar*>(ImplOf(w)->outer.data()); }

}  // namespace

unsigned ScrollCodeOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return kNoScrollCode;
  }
}

TScrollBar::TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool vertical)
    : TWindow(parent), vertical_(vertical) {
  Attr = {WS_CHILD | WS_VISIBLE, x, y, w, h, id};
}

bool TScrollBar::PerformCreate() {
  QWidget* parentWidget = GetParent() ? ClientWidget(GetParent()) : nullptr;
  auto* sb = new QScrollBar(vertical_ ? Qt::Vertical : Qt::Horizontal, parentWidget);
  sb->setRange(0, 100);
  // Without tracking, value() keeps its old number during a drag and only sliderPosition() follows
  // the thumb, which is why the drag messages read the latter.
  sb->setTracking(false);
  sb->setFocusPolicy(Qt::StrongFocus);
  sb->installEventFilter(new ControlInput(this, sb));
  sb->setGeometry(Attr.X == CW_USEDEFAULT ? 0 : Attr.X, Attr.Y == CW_USEDEFAULT ? 0 : Attr.Y,
                  Attr.W == CW_USEDEFAULT ? 0 : Attr.W, Attr.H == CW_USEDEFAULT ? 0 : Attr.H);
  Impl()->outer = sb;
  Impl()->client = sb;
  TWindow* self = this;
  const unsigned msg = vertical_ ? WM_VSCROLL : WM_HSCROLL;
  auto send = [self, msg](unsigned code, int pos) {
    TWindow* to = self->GetParent();
    if (!IsLiveWindow(self) || !self->IsWindow() || !IsLiveWindow(to) || !to->IsWindow()) return;
    // Code and position share one argument: a line down at 12 has SB_LINEDOWN in the low word and
    // 12 in the high word, which Crack splits again.
    to->SendMessage(msg, MAKELPARAM(code, static_cast<unsigned>(pos)), reinterpret_cast<LPARAM>(self));
    // The parent's handler may have destroyed either window, so both are checked again before the
    // closing message.
    if (IsLiveWindow(self) && IsLiveWindow(to) && to->IsWindow())
      to->SendMessage(msg, SB_ENDSCROLL, reinterpret_cast<LPARAM>(self));
  };
  // Qt emits actionTriggered after moving sliderPosition but before changing value. Setting the
  // position back cancels the step: at 10, a line down has position 11 and value 10, and the
  // parent is sent 10.
  QObject::connect(sb, &QScrollBar::actionTriggered, [sb, send, self, msg](int action) {
    const unsigned code = ScrollCodeOfAction(action);
    if (code == kNoScrollCode) return;
    // A drag sends no SB_ENDSCROLL here; that follows SB_THUMBPOSITION when the slider is
    // released.
    if (code == SB_THUMBTRACK) {
      TWindow* to = self->GetParent();
      if (IsLiveWindow(self) && IsLiveWindow(to) && to->IsWindow())
        to->SendMessage(msg, MAKELPARAM(SB_THUMBTRACK, static_cast<unsigned>(sb->sliderPosition())),
                        reinterpret_cast<LPARAM>(self));
      return;
    }
    // The parent moves the thumb itself, as it answers the request.
    sb->setSliderPosition(sb->value());
    send(code, sb->value());
  });
  QObject::connect(sb, &QScrollBar::sliderReleased, [sb, send] { send(SB_THUMBPOSITION, sb->sliderPosition()); });
  return true;
}

void TScrollBar::SetRange(int minPos, int maxPos) {
  if (QScrollBar* sb = BarOf(this)) {
    // Qt pulls the value into the new range; with signals blocked that change stays silent.
    QSignalBlocker block(sb);
    sb->setRange(minPos, maxPos);
  }
}

void TScrollBar::GetRange(int& minPos, int& maxPos) const {
  QScrollBar* sb = BarOf(this);
  minPos = sb ? sb->minimum() : 0;
  maxPos = sb ? sb->maximum() : 0;
}

void TScrollBar::SetPosition(int pos) {
  if (QScrollBar* sb = BarOf(this)) {
    QSignalBlocker block(sb);
    sb->setValue(pos);
  }
}

int TScrollBar::GetPosition() const { return BarOf(this) ? BarOf(this)->value() : 0; }

}  // namespace ui
