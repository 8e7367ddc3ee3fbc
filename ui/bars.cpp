/*
 * Turns the gadget lists of tool bars and status bars into Qt widgets and keeps the two in step.
 * LayoutSession rebuilds a widget's content from the gadget list, so gadgets inserted before
 * creation wait there until PerformCreate lays them out. A click travels down as a WM_COMMAND
 * posted to the nearest frame above the bar; the enabled and checked states come back when
 * UpdateButtons asks that frame. Pictures live in one map for the whole program, read at layout
 * time, so a bitmap registered later does not reach a button already laid out.
 */
#include "ui/bars.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <map>

#include "ui/mdi.h"
#include "ui/qt/gdi_data.h"
#include "ui/qt/window_impl.h"
#include "ui/services.h"

namespace ui {
namespace {

// Built on first use, so a registration that runs during static initialization finds a constructed
// map.
std::map<int, QImage>& Bitmaps() {
  static std::map<int, QImage> bitmaps;
  return bitmaps;
}

// The frame a bar belongs to: its parent's frame widget carries it.
QWidget* FrameWidgetAbove(TWindow* w) {
  for (TWindow* p = w->GetParent(); p; p = p->GetParent())
    if (auto* main = qobject_cast<QMainWindow*>(ImplOf(p)->outer.data())) return main;
  return nullptr;
}

// Looks for the window object, not its widget as FrameWidgetAbove does, so the frame returned may
// have no widget yet.
TFrameWindow* FrameAbove(TWindow* w) {
  for (TWindow* p = w->GetParent(); p; p = p->GetParent())
    if (auto* f = dynamic_cast<TFrameWindow*>(p)) return f;
  return nullptr;
}

// Carries the answer of one command enabler to the button's action. It lives for one pass of the
// loop in UpdateButtons and borrows the action.
class ButtonEnabler : public TCommandEnabler {
 public:
  ButtonEnabler(unsigned id, QAction* action) : TCommandEnabler(id), action_(action) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    if (action_->isEnabled() != enable) action_->setEnabled(enable);
  }
  void SetCheck(int state) override {
    TCommandEnabler::SetCheck(state);
    // Only a checkable action shows a check, so the first SetCheck turns the button into a toggle.
    // Any state other than Checked shows as unchecked.
    if (!action_->isCheckable()) action_->setCheckable(true);
    if (action_->isChecked() != (state == Checked)) action_->setChecked(state == Checked);
  }

 private:
  QAction* action_;
};

// Separators carry no data, which toInt reads as 0; without the test a search for id 0 could
// return one.
QAction* ActionOf(QToolBar* bar, int id) {
  for (QAction* a : bar->actions())
    if (!a->isSeparator() && a->data().toInt() == id) return a;
  return nullptr;
}

}  // namespace

std::string CommandHint(int id) {
  std::string text = GetResourceString(static_cast<unsigned>(id));
  // Without a line feed find gives npos and the whole text is the hint. "Save the file\nSave"
  // gives "Save the file" here and "Save" in CommandTooltip.
  return text.substr(0, text.find('\n'));
}

std::string CommandTooltip(int id) {
  std::string text = GetResourceString(static_cast<unsigned>(id));
  size_t lf = text.find('\n');
  return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

bool RegisterBitmapPng(int id, const unsigned char* png, size_t size) {
  QImage image;
  // Bytes that do not decode leave a picture registered earlier under this id in place.
  if (!image.loadFromData(png, static_cast<int>(size), "PNG")) return false;
  Bitmaps()[id] = image.convertToFormat(QImage::Format_ARGB32);
  return true;
}

QImage BitmapImage(int id) {
  auto it = Bitmaps().find(id);
  return it == Bitmaps().end() ? QImage() : it->second;
}

bool HasBitmapResource(int id) { return Bitmaps().count(id) != 0; }

TSize BitmapSize(int id) {
  auto it = Bitmaps().find(id);
  return it == Bitmaps().end() ? TSize(0, 0) : TSize(it->second.width(), it->second.height());
}

// argb must hold width * height values without row padding: at width 16, pixel (2, 1) is argb[18].
// An earlier picture with the same id is replaced.
void RegisterBitmapResource(int id, int width, int height, const uint32_t* argb) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, argb[y * width + x]);
  Bitmaps()[id] = image;
}

void TTextGadget::SetText(const char* cp932) {
  text_ = cp932 ? cp932 : "";
  // A gadget has no window until Insert. Text set before that is only stored, and the label takes
  // it over when it is made.
  if (GetGadgetWindow()) GetGadgetWindow()->GadgetChanged(*this);
}

void TTextGadget::SetTextColor(TColor c) {
  color_ = c;
  if (GetGadgetWindow()) GetGadgetWindow()->GadgetChanged(*this);
}

void TTextGadget::SetColors(TColor text, TColor background) {
  // hasBackground_ belongs in the test: a first call with black on white equals the initial
  // values, yet it must still switch the background on.
  if (hasBackground_ && color_ == text && background_ == background) return;
  color_ = text;
  background_ = background;
  hasBackground_ = true;
  if (GetGadgetWindow()) GetGadgetWindow()->GadgetChanged(*this);
}

TGadgetWindow::TGadgetWindow(TWindow* parent, TTileDirection direction) : TWindow(parent), direction_(direction) {}

TGadgetWindow::~TGadgetWindow() {
  for (TGadget* g : gadgets_) delete g;
}

// The list deletes each of its entries, so a gadget may be inserted only once and into one window.
void TGadgetWindow::Insert(TGadget& gadget) {
  gadget.window_ = this;
  gadgets_.push_back(&gadget);
  if (IsWindow()) LayoutSession();
}

void TGadgetWindow::RemoveAll() {
  for (TGadget* g : gadgets_) delete g;
  // The list must be empty before the layout runs, or the layout would walk deleted gadgets.
  gadgets_.clear();
  if (IsWindow()) LayoutSession();
}

// The first match wins. Separators have id 0, so a search for 0 can return one of them.
TGadget* TGadgetWindow::GadgetWithId(int id) const {
  for (TGadget* g : gadgets_)
    if (g->GetId() == id) return g;
  return nullptr;
}

void TGadgetWindow::SetDirection(TTileDirection direction) {
  direction_ = direction;
  if (auto* bar = qobject_cast<QToolBar*>(Impl()->outer.data()))
    bar->setOrientation(direction == Horizontal ? Qt::Horizontal : Qt::Vertical);
}

void TGadgetWindow::SetFont(const TFont& font) {
  font_ = std::make_unique<TFont>(font);
  if (QWidget* w = Impl()->outer) w->setFont(font.Data()->font);
}

// Rebuilds everything from the gadget list; the kind of widget decides how. Before creation there
// is no widget and nothing happens.
void TGadgetWindow::LayoutSession() {
  QWidget* w = Impl()->outer;
  if (auto* bar = qobject_cast<QToolBar*>(w)) {
    bar->clear();
    for (TGadget* g : gadgets_) {
      if (auto* sep = dynamic_cast<TSeparatorGadget*>(g)) {
        (void)sep;
        bar->addSeparator();
      } else if (auto* button = dynamic_cast<TButtonGadget*>(g)) {
        int id = button->GetId();
        QAction* a = nullptr;
        auto bmp = Bitmaps().find(button->GetBitmapId());
        if (bmp != Bitmaps().end()) {
          a = bar->addAction(QIcon(QPixmap::fromImage(bmp->second)), QString());
        } else {
          std::string label = GetResourceString(static_cast<unsigned>(id) + 1000);
          a = bar->addAction(label.empty() ? QString::number(id) : ToQt(label));
        }
        a->setData(id);
        // enabled_ keeps the last answer of the enabler, so a rebuilt button starts in its former
        // state instead of waiting for the next refresh.
        a->setEnabled(button->IsEnabled());
        a->setToolTip(ToQt(CommandTooltip(id)));
        const QString hint = ToQt(CommandHint(id));
        // In mode 2 the toolkit shows the status tip itself while the mouse is over the button.
        // Mode 1 sets no tip and shows the hint from the pressed and released signals instead.
        if (hintMode_ == 2) a->setStatusTip(hint);
        if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(a)); tool && hintMode_ == 1) {
          QMainWindow* main = qobject_cast<QMainWindow*>(bar->parentWidget());
          QObject::connect(tool, &QToolButton::pressed, [main, hint] {
            if (main && main->statusBar()) main->statusBar()->showMessage(hint);
          });
          QObject::connect(tool, &QToolButton::released, [main] {
            if (main && main->statusBar()) main->statusBar()->clearMessage();
          });
        }
        TWindow* self = this;
        // The command is posted, so its handler runs after the click has finished and may rebuild
        // or close the bar. The frame is looked up at the click, not at layout.
        QObject::connect(a, &QAction::triggered, [self, id] {
          if (!IsLiveWindow(self)) return;
          if (TFrameWindow* f = FrameAbove(self); f && f->IsWindow()) f->PostMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
        });
      }
    }
  } else if (auto* status = qobject_cast<QStatusBar*>(w)) {
    for (QLabel* l : status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
      status->removeWidget(l);
      l->deleteLater();
    }
    for (TGadget* g : gadgets_) {
      auto* text = dynamic_cast<TTextGadget*>(g);
      if (!text) continue;
      auto* label = new QLabel(status);
      label->setObjectName(QString::number(reinterpret_cast<quintptr>(g)));
      // Room for the given number of zeros plus 6 pixels: 10 characters at 8 pixels each make 86.
      // A field that is not wide gets this as its maximum too, so a long text cannot push its
      // neighbours.
      const int width = label->fontMetrics().horizontalAdvance(QLatin1Char('0')) * text->GetNumChars() + 6;
      label->setMinimumWidth(width);
      if (!text->IsWide()) label->setMaximumWidth(width);
      label->setAutoFillBackground(true);
      status->addWidget(label, text->GetNumChars() == 0 || text->IsWide() ? 1 : 0);
      GadgetChanged(*g);
    }
  }
}

void TGadgetWindow::GadgetChanged(TGadget& gadget) {
  auto* status = qobject_cast<QStatusBar*>(Impl()->outer.data());
  auto* text = dynamic_cast<TTextGadget*>(&gadget);
  if (!status || !text) return;
  auto* label = status->findChild<QLabel*>(QString::number(reinterpret_cast<quintptr>(&gadget)));
  if (!label) return;
  label->setText(ToQt(text->GetText()));
  TColor c = text->GetTextColor();
  // setStyleSheet replaces the whole style, so each change builds it again from the gadget: text
  // colour, then background and border if there are any, then the closing brace.
  QString style = QStringLiteral("QLabel { color: rgb(%1,%2,%3); padding: 0px 2px;").arg(c.Red()).arg(c.Green()).arg(c.Blue());
  if (text->HasBkColor()) {
    TColor b = text->GetBkColor();
    style += QStringLiteral(" background-color: rgb(%1,%2,%3);").arg(b.Red()).arg(b.Green()).arg(b.Blue());
  }
  if (text->GetBorderStyle() == TTextGadget::Plain) style += QStringLiteral(" border: 1px solid gray;");
  label->setStyleSheet(style + QStringLiteral(" }"));
}

// A hidden bar is skipped; its buttons catch up at the first refresh after it is shown.
void TGadgetWindow::UpdateButtons() {
  auto* bar = qobject_cast<QToolBar*>(Impl()->outer.data());
  TFrameWindow* frame = FrameAbove(this);
  if (!bar || !frame || !bar->isVisible()) return;
  for (TGadget* g : gadgets_) {
    auto* button = dynamic_cast<TButtonGadget*>(g);
    QAction* a = button ? ActionOf(bar, button->GetId()) : nullptr;
    if (!a) continue;
    ButtonEnabler ce(static_cast<unsigned>(button->GetId()), a);
    frame->EvCommandEnable(ce);
    button->enabled_ = ce.IsEnabled();
  }
}

TControlBar::TControlBar(TWindow* parent, TTileDirection direction) : TGadgetWindow(parent, direction) {}

bool TControlBar::PerformCreate() {
  auto* bar = new QToolBar(FrameWidgetAbove(this));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setOrientation(GetDirection() == Horizontal ? Qt::Horizontal : Qt::Vertical);
  if (GetFont()) bar->setFont(GetFont()->Data()->font);
  if (!(Attr.Style & WS_VISIBLE)) bar->hide();  // until the user shows it
  // The buttons follow their enablers also while the program is never idle (a long session of
  // typed commands, a running target).
  auto* refresh = new QTimer(bar);
  // The timer belongs to the widget, which can outlive the window object until its deferred
  // deletion; hence the check before self is used.
  TGadgetWindow* self = this;
  QObject::connect(refresh, &QTimer::timeout, [self] {
    if (IsLiveWindow(self) && self->IsWindow()) self->UpdateButtons();
  });
  refresh->start(200);
  // LayoutSession reads the outer widget, so it must be set first.
  Impl()->outer = bar;
  Impl()->client = bar;
  LayoutSession();
  return true;
}

void TGadgetWindow::SetHintMode(int mode) {
  if (hintMode_ == mode) return;
  hintMode_ = mode;
  // The mode is built into the tips and connections of the actions, so a change takes effect only
  // through a new layout.
  if (IsWindow()) LayoutSession();
}

TStatusBar::TStatusBar(TWindow* parent) : TGadgetWindow(parent, Horizontal) {}

void TStatusBar::SetHintText(const char* cp932) {
  hint_ = cp932 ? cp932 : "";
  auto* bar = IsWindow() ? qobject_cast<QStatusBar*>(Impl()->outer.data()) : nullptr;
  // Only the first line is shown. Showing "Open\nmore" emits messageChanged with "Open", which
  // calls this method again and leaves hint_ as "Open"; the comparison below then ends the
  // recursion.
  const QString shown = ToQt(hint_.substr(0, hint_.find('\n')));
  if (!bar || bar->currentMessage() == shown) return;
  if (shown.isEmpty())
    bar->clearMessage();
  else
    bar->showMessage(shown);
}

bool TStatusBar::PerformCreate() {
  auto* bar = new QStatusBar(FrameWidgetAbove(this));
  bar->setSizeGripEnabled(false);
  if (!(Attr.Style & WS_VISIBLE)) bar->hide();
  TStatusBar* self = this;
  // Status tips that the toolkit puts on the bar by itself arrive here and pass through the
  // virtual SetHintText, so derived bars hear them too. Text equal to hint_ is an echo and stops
  // here.
  QObject::connect(bar, &QStatusBar::messageChanged, [self](const QString& text) {
    if (!IsLiveWindow(self)) return;
    std::string cp932 = FromQt(text);
    if (cp932 != self->hint_) self->SetHintText(cp932.empty() ? nullptr : cp932.c_str());
  });
  Impl()->outer = bar;
  Impl()->client = bar;
  LayoutSession();
  return true;
}

void TDecoratedMDIFrame::UpdateBars() {
  // Status bars pass this test as well, but UpdateButtons returns at once for a widget that is not
  // a tool bar.
  for (const Decoration& d : decorations_)
    if (auto* g = dynamic_cast<TGadgetWindow*>(d.window); g && g->IsWindow()) g->UpdateButtons();
}

}  // namespace ui
