// List boxes of dialogs: inserting, deleting and moving items, item pictures, list keys.
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/bars.h"
#include "ui/dialog.h"
#include "ui/qt/window_impl.h"

namespace ui {

QImage BitmapImage(int id);  // bars.cpp

namespace {

constexpr int kItemPictureGap = 4;  // the toolkit's room between an item's picture and its text

// Null while there is no widget or it is no list, so the methods below test it before use.
QListWidget* ListOf(const TWindow* w) { return qobject_cast<QListWidget*>(ImplOf(w)->outer.data()); }

// The width the list needs to show its widest item, picture and text, beside its scroll bar.
int WidthForItems(const QListWidget* list) {
  const QFontMetrics metrics = list->fontMetrics();
  int widest = 0;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    int width = metrics.horizontalAdvance(item->text());
    if (!item->icon().isNull()) width += list->iconSize().width() + kItemPictureGap;
    widest = std::max(widest, width);
  }
  // Room on both sides of the text for the focus frame's margin and one pixel more. The scroll
  // bar's width is added below whether or not the bar shows, so it takes nothing from the text
  // when it appears.
  const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  return widest + margins + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

// Turns list keys into moves and dialog notifications before the list widget sees them. Returning
// true ends the key here; false lets the widget handle it.
class ListKeys : public QObject {
 public:
  ListKeys(TListBox* list, bool deleteKeys, QObject* parent) : QObject(parent), list_(list), deleteKeys_(deleteKeys) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!IsLiveWindow(list_)) return false;
    if (e->type() == QEvent::FocusIn) {
      Notify(LBN_SETFOCUS);
      return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    int mapped = 0;
    if (ctrl) {
      switch (k->key()) {
        case Qt::Key_C: mapped = Qt::Key_PageDown; break;
        case Qt::Key_E: mapped = Qt::Key_Up; break;
        case Qt::Key_R: mapped = Qt::Key_PageUp; break;
        case Qt::Key_X: mapped = Qt::Key_Down; break;
        case Qt::Key_G:
          // Without delete keys the press leaves mapped at 0 and goes on to the list.
          if (deleteKeys_) {
            Notify(LBN_DELETEKEY);
            return true;
          }
          break;
        default: break;
      }
    } else if (k->key() == Qt::Key_Delete && deleteKeys_) {
      Notify(LBN_DELETEKEY);
      return true;
    }
    if (!mapped && !ctrl && (k->key() == Qt::Key_PageDown || k->key() == Qt::Key_PageUp)) mapped = k->key();
    if (!mapped) return false;
    if (mapped == Qt::Key_PageDown || mapped == Qt::Key_PageUp) {
      // A page is as many items as the list shows; the selection stays inside the list.
      auto* l = static_cast<QListWidget*>(watched);
      const int page = list_->GetPageItems();
      // With 10 items, a page of 8 and row 3, page down gives 11, cut to 9, and page up gives -5,
      // cut to 0. An empty list is left alone, as clamp would get an upper bound of -1.
      const int row = l->currentRow() + (mapped == Qt::Key_PageDown ? page : -page);
      if (l->count() > 0) l->setCurrentRow(std::clamp(row, 0, l->count() - 1));
      return true;
    }
    // Up or Down without modifiers. The event passes this filter again, finds no mapping there and
    // reaches the list itself.
    QKeyEvent moved(QEvent::KeyPress, mapped, Qt::NoModifier);
    QCoreApplication::sendEvent(watched, &moved);  // the list's own moves (pages stay inside it)
    return true;
  }

 private:
  void Notify(unsigned code) {
    TDialog* dialog = list_->GetDialog();
    if (dialog && IsLiveWindow(dialog) && dialog->IsWindow())
      dialog->SendMessage(WM_COMMAND, MAKELPARAM(static_cast<unsigned>(list_->Attr.Id), code), reinterpret_cast<LPARAM>(list_));
  }
  TListBox* list_;
  bool deleteKeys_;
};

}  // namespace

// The list is made wide enough for its widest item, as it was filled.
void FitListToItems(QListWidget* list) {
  const int needed = WidthForItems(list);
  if (needed > list->minimumWidth()) list->setMinimumWidth(needed);
}

// Widens this list to the larger need of the two; the other is measured and left as it is.
void TListBox::WidenFor(const TListBox& other) {
  QListWidget* l = ListOf(this);
  const QListWidget* o = ListOf(&other);
  if (!l || !o) return;
  const int needed = std::max(WidthForItems(l), WidthForItems(o));
  if (needed > l->minimumWidth()) l->setMinimumWidth(needed);
}

int TListBox::InsertString(const char* cp932, int index) {
  QListWidget* l = ListOf(this);
  if (!l) return -1;
  // An index outside the list appends; the answer is the row really used.
  if (index < 0 || index > l->count()) index = l->count();
  auto* item = new QListWidgetItem(ToQt(cp932));
  // The text as given is kept beside the converted one, byte for byte.
  item->setData(Qt::UserRole + 1, QByteArray(cp932));
  l->insertItem(index, item);
  return index;
}

bool TListBox::DeleteString(int index) {
  QListWidget* l = ListOf(this);
  if (!l || index < 0 || index >= l->count()) return false;
  // takeItem hands the item over to the caller, so it must be deleted here.
  delete l->takeItem(index);
  return true;
}

void TListBox::SetItemPicture(int index, int bitmapId, int faceId) {
  QListWidget* l = ListOf(this);
  QListWidgetItem* item = l ? l->item(index) : nullptr;
  if (!item) return;
  QImage face = faceId ? BitmapImage(faceId) : QImage();
  QImage picture = BitmapImage(bitmapId);
  // The face lies underneath and sets the size; without one the ground is a clear 20 by 20. The
  // icon size set below belongs to the whole list, so the last call decides it for all rows.
  const QSize size = face.isNull() ? QSize(20, 20) : face.size();
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  if (!face.isNull()) p.drawImage(0, 0, face);
  if (!picture.isNull()) p.drawImage(2, 2, picture);
  p.end();
  l->setIconSize(size);
  item->setIcon(QIcon(pixmap));
}

void TListBox::SetItemHeight(int pixels) {
  QListWidget* l = ListOf(this);
  if (!l) return;
  // This reaches the items now in the list; the property keeps the height for GetPageItems.
  for (int i = 0; i < l->count(); ++i) l->item(i)->setSizeHint(QSize(0, pixels));
  l->setProperty("uiItemHeight", pixels);
}

int TListBox::GetTopIndex() const {
  QListWidget* l = ListOf(this);
  if (!l) return 0;
  QListWidgetItem* top = l->itemAt(2, 2);
  return top ? l->row(top) : 0;
}

int TListBox::GetPageItems() const {
  QListWidget* l = ListOf(this);
  if (!l) return 1;
  int h = l->property("uiItemHeight").toInt();
  // With no height set, the first row's hint serves, or 16 in an empty list. A view 100 pixels
  // high with rows of 16 holds 6 whole items.
  if (h <= 0) h = l->sizeHintForRow(0) > 0 ? l->sizeHintForRow(0) : 16;
  return std::max(1, l->viewport()->height() / h);
}

void TListBox::EnableListKeys(bool deleteKeys) {
  QListWidget* l = ListOf(this);
  if (l) l->installEventFilter(new ListKeys(this, deleteKeys, l));
}

}  // namespace ui
