/*
 * Reads and drives the Qt widgets behind the program's windows for tests. Each function goes from
 * a window to its outer widget and returns an empty, false or -1 result if that is not the kind it
 * needs. The hover functions set off an action's status text, and StatusMessage reads what a
 * status bar currently shows.
 */
#include "ui/bar_testing.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "ui/qt/window_impl.h"

namespace ui::testing {

namespace {
// The cast gives null both for a missing widget and for one of another class, so callers need a
// single test.
QToolBar* BarOf(TWindow& w) { return qobject_cast<QToolBar*>(ImplOf(&w)->outer.data()); }
}  // namespace

std::vector<ShownButton> BarButtons(TWindow& bar) {
  std::vector<ShownButton> out;
  QToolBar* b = BarOf(bar);
  if (!b) return out;
  for (QAction* a : b->actions()) {
    ShownButton s;
    if (a->isSeparator()) {
      // Separators are kept in the list with id -1, so positions match the bar's own order.
      s.id = -1;
    } else {
      s.id = a->data().toInt();
      s.enabled = a->isEnabled();
      s.hasPicture = !a->icon().isNull();
      s.tooltip = FromQt(a->toolTip());
      s.statusTip = FromQt(a->statusTip());
    }
    out.push_back(s);
  }
  return out;
}

int BarArea(TWindow& bar) {
  QToolBar* b = BarOf(bar);
  auto* main = b ? qobject_cast<QMainWindow*>(b->parentWidget()) : nullptr;
  if (!main) return -1;
  switch (main->toolBarArea(b)) {
    case Qt::TopToolBarArea: return 0;
    case Qt::LeftToolBarArea: return 1;
    case Qt::BottomToolBarArea: return 2;
    case Qt::RightToolBarArea: return 3;
    default: return -1;
  }
}

bool BarIsVertical(TWindow& bar) {
  QToolBar* b = BarOf(bar);
  return b && b->orientation() == Qt::Vertical;
}

bool HoverButton(TWindow& bar, int id) {
  QToolBar* b = BarOf(bar);
  if (!b) return false;
  for (QAction* a : b->actions())
    if (!a->isSeparator() && a->data().toInt() == id) {
      // Sends the status tip through the button's widget, so it takes the route a real hover
      // would.
      a->showStatusText(b->widgetForAction(a));
      return true;
    }
  return false;
}

bool HoverMenuItem(TWindow& frame, unsigned id) {
  auto* main = qobject_cast<QMainWindow*>(ImplOf(&frame)->outer.data());
  if (!main) return false;
  for (QAction* top : main->menuBar()->actions()) {
    // Only entries directly inside a top-level menu are searched; those in submenus are not found.
    if (!top->menu()) continue;
    for (QAction* a : top->menu()->actions())
      if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id) {
        a->showStatusText(main->menuBar());  // as the open menu does
        return true;
      }
  }
  return false;
}

std::string StatusMessage(TWindow& statusBar) {
  auto* s = qobject_cast<QStatusBar*>(ImplOf(&statusBar)->outer.data());
  return s ? FromQt(s->currentMessage()) : std::string();
}

TImage GrabWindow(TWindow& window) {
  TImage image;
  QWidget* w = ImplOf(&window)->outer;
  if (!w) return image;
  QImage pic = w->grab().toImage();
  image.width = pic.width();
  image.height = pic.height();
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  // Rows are stored one after another, so in a 640 wide picture pixel (5, 2) lands at 1285. The
  // mask drops alpha: 0xFF336699 becomes 0x336699.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.pixels[static_cast<size_t>(y * image.width + x)] = pic.pixel(x, y) & 0xFFFFFF;
  return image;
}

}  // namespace ui::testing
