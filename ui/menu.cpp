// Menu resources, popups built from them, and menus by handle.
#include "ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <map>

#include "ui/bars.h"
#include "ui/mdi.h"
#include "ui/qt/menu_build.h"
#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// The map is created on the first call, so a menu registered during another file's static
// initialisation finds it ready.
std::map<int, std::vector<TMenuItemTemplate>>& Resources() {
  static std::map<int, std::vector<TMenuItemTemplate>> menus;
  return menus;
}

// While TrackPopupMenu runs, its owner gets the popup's messages instead of the frame.
TWindow* trackingOwner = nullptr;

// A menu handle is the address of the QWidget behind it, which lets one handle type serve both the
// menu bar and popups. Code that makes a handle casts to QWidget* first, so that this cast gets
// the same pointer back.
QWidget* WidgetOf(HMENU h) { return reinterpret_cast<QWidget*>(h); }

QList<QAction*> ItemsOf(HMENU h) {
  QWidget* w = WidgetOf(h);
  return w ? w->actions() : QList<QAction*>();
}

// Searches depth first and returns the first match, so with duplicate ids the earlier item wins.
// An item that opens a popup is searched but never matches itself.
QAction* FindById(HMENU h, unsigned id) {
  for (QAction* a : ItemsOf(h)) {
    if (a->menu()) {
      if (QAction* inner = FindById(reinterpret_cast<HMENU>(static_cast<QWidget*>(a->menu())), id)) return inner;
    } else if (!a->isSeparator() && a->data().toUInt() == id) {
      return a;
    }
  }
  return nullptr;
}

// A position counts separators and popups of this menu alone, while a command id is also looked up
// in nested popups. A position past the end gives null.
QAction* ItemOf(HMENU h, unsigned item, unsigned flags) {
  if (flags & MF_BYPOSITION) {
    QList<QAction*> items = ItemsOf(h);
    return item < static_cast<unsigned>(items.size()) ? items[static_cast<int>(item)] : nullptr;
  }
  return FindById(h, item);
}

TWindow* Receiver(TWindow* frame) { return IsLiveWindow(trackingOwner) ? trackingOwner : frame; }

QMenu* BuildPopup(const TMenuItemTemplate& t, QWidget* parent, TWindow* frame, unsigned index) {
  auto* menu = new QMenu(QString::fromUtf8(t.text ? t.text : ""), parent);
  for (const TMenuItemTemplate& item : t.popup) {
    if (!item.text) {
      menu->addSeparator();
    } else if (!item.popup.empty()) {
      menu->addMenu(BuildPopup(item, menu, frame, 0));
    } else {
      QAction* a = menu->addAction(QString::fromUtf8(item.text));
      a->setData(item.id);
      a->setStatusTip(ToQt(CommandHint(static_cast<int>(item.id))));
      unsigned id = item.id;
      // The receiver is chosen when the item fires, so the posted command still goes to the owner
      // after TrackPopupMenu has restored trackingOwner. The liveness test comes first because the
      // frame may be gone by then.
      QObject::connect(a, &QAction::triggered, [frame, id] {
        TWindow* to = Receiver(frame);
        if (IsLiveWindow(to) && to->IsWindow()) to->PostMessage(WM_COMMAND, id, 0);
      });
    }
  }
  // Sent rather than posted, so the handler has finished with the items before the popup appears.
  // The low word carries the popup's index, and the zero high word marks it as not the system
  // menu.
  QObject::connect(menu, &QMenu::aboutToShow, [frame, menu, index] {
    TWindow* to = Receiver(frame);
    if (IsLiveWindow(to) && to->IsWindow())
      to->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(static_cast<QWidget*>(menu)), MAKELPARAM(index, 0));
  });
  return menu;
}

}  // namespace

void RegisterMenuResource(int id, std::vector<TMenuItemTemplate> popups) { Resources()[id] = std::move(popups); }
bool HasMenuResource(int id) { return Resources().count(id) != 0; }

// An unregistered resource gives an empty list. Top-level popups are numbered from 0 in template
// order; nested ones report index 0.
std::vector<QMenu*> BuildMenuPopups(int resId, QWidget* parent, TWindow* frame) {
  std::vector<QMenu*> popups;
  auto it = Resources().find(resId);
  if (it == Resources().end()) return popups;
  unsigned index = 0;
  for (const TMenuItemTemplate& t : it->second) popups.push_back(BuildPopup(t, parent, frame, index++));
  return popups;
}

// The counts must stay in TGroup order, because GetGroupCount indexes the array directly:
// WindowGroup is 4 and reads windowCount.
TMenuDescr::TMenuDescr(int resId, int fileCount, int editCount, int containerCount, int objectCount,
                       int windowCount, int helpCount)
    : resId_(resId), counts_{fileCount, editCount, containerCount, objectCount, windowCount, helpCount} {}

int TMenu::GetMenuItemCount() const { return static_cast<int>(ItemsOf(handle_).size()); }

// A position out of range gives the same 0xFFFFFFFF as a popup; GetSubMenu tells the two apart.
unsigned TMenu::GetMenuItemID(int pos) const {
  QList<QAction*> items = ItemsOf(handle_);
  if (pos < 0 || pos >= items.size()) return 0xFFFFFFFF;
  QAction* a = items[pos];
  if (a->menu()) return 0xFFFFFFFF;
  return a->isSeparator() ? 0 : a->data().toUInt();
}

HMENU TMenu::GetSubMenu(int pos) const {
  QList<QAction*> items = ItemsOf(handle_);
  if (pos < 0 || pos >= items.size() || !items[pos]->menu()) return nullptr;
  return reinterpret_cast<HMENU>(static_cast<QWidget*>(items[pos]->menu()));
}

bool TMenu::EnableMenuItem(unsigned item, unsigned flags) {
  QAction* a = ItemOf(handle_, item, flags);
  if (!a) return false;
  // MF_ENABLED is 0, so the absence of both grey bits enables the item: 0x0400 enables by
  // position, 0x0401 greys.
  a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
  return true;
}

bool TMenu::CheckMenuItem(unsigned item, unsigned flags) {
  QAction* a = ItemOf(handle_, item, flags);
  if (!a) return false;
  // Must come before setChecked, which Qt ignores on an action that is not checkable.
  a->setCheckable(true);
  a->setChecked(flags & MF_CHECKED);
  return true;
}

bool TMenu::ModifyMenu(unsigned item, unsigned flags, unsigned newId, const char* cp932Text) {
  QAction* a = ItemOf(handle_, item, flags);
  if (!a) return false;
  a->setData(newId);
  if (cp932Text) a->setText(ToQt(cp932Text));
  return true;
}

std::string TMenu::GetMenuString(unsigned item, unsigned flags) const {
  QAction* a = ItemOf(handle_, item, flags);
  return a ? FromQt(a->text()) : std::string();
}

bool TMenu::IsEnabled(unsigned id) const {
  QAction* a = FindById(handle_, id);
  return a && a->isEnabled();
}

bool TMenu::IsChecked(unsigned id) const {
  QAction* a = FindById(handle_, id);
  return a && a->isChecked();
}

// Blocks until the popup closes and returns true even when nothing was chosen; a handle that is
// not a popup, such as the menu bar, gives false. The previous owner is put back afterwards, so a
// popup tracked from within another leaves the outer one's routing intact.
bool TMenu::TrackPopupMenu(unsigned, int x, int y, HWND owner) {
  auto* menu = qobject_cast<QMenu*>(WidgetOf(handle_));
  if (!menu) return false;
  TWindow* saved = trackingOwner;
  trackingOwner = owner;
  QPointer<QMenu> guard(menu);
  menu->exec(QPoint(x, y));
  trackingOwner = saved;
  return true;
}

}  // namespace ui
