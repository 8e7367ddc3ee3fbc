// Popup menus built at run time and tracked until the user chooses.
#include <QAction>
#include <QMenu>

#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/qt/window_impl.h"

namespace ui {

// A null text is kept as an empty string by AppendMenu, so later code can use every item's text.
TPopupMenu::TPopupMenu() = default;
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::AppendMenu(unsigned flags, unsigned id, const char* cp932) {
  items_.push_back({flags, id, cp932 ? cp932 : ""});
}

// Each connected lambda writes chosen by reference, which holds because exec blocks here until the
// menu closes. Dismissing the menu leaves 0, the same answer as an item whose id is 0.
unsigned TPopupMenu::TrackPopupMenuReturn(int x, int y) {
  QMenu menu;
  unsigned chosen = 0;
  for (const Item& item : items_) {
    if (item.flags & MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* a = menu.addAction(ToQt(item.text));
    a->setData(item.id);
    a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (item.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    const unsigned id = item.id;
    QObject::connect(a, &QAction::triggered, [&chosen, id] { chosen = id; });
  }
  menu.exec(QPoint(x, y));
  return chosen;
}

}  // namespace ui
