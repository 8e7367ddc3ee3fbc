// Message boxes with the system's captions and icons.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "host/dialogs.h"
#include "ui/application.h"
#include "ui/mdi.h"
#include "ui/qt/open_box.h"
#include "ui/qt/window_impl.h"
#include "ui/services.h"

namespace ui {
namespace {

// A Yes/No box has no way out but its buttons, as on the system.
class Box : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool noEscape = false;

 protected:
  // Escape is dropped before QMessageBox sees it; other keys, such as Enter, work as usual.
  void keyPressEvent(QKeyEvent* e) override {
    if (noEscape && e->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (noEscape) {
      // Ignoring the event keeps the box open when its title bar is used to close it.
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

struct BoxHandlerWords {
  MessageBoxHandler handler;
};
BoxHandlerWords BoxHandler;

// Falls back to the application's main window when the owner is null or gone, and to no parent
// when that is not created either. The top-level window is returned, so a box asked for by an
// inner window belongs to the whole frame.
QWidget* OwnerWidget(HWND owner) {
  if (!IsLiveWindow(owner)) {
    TApplication* app = TApplication::Current();
    owner = app ? app->GetMainWindow() : nullptr;
  }
  if (!IsLiveWindow(owner) || !owner->IsWindow()) return nullptr;
  QWidget* w = ImplOf(owner)->outer;
  return w ? w->window() : nullptr;
}

}  // namespace

OpenBoxState& CurrentBox() {
  static OpenBoxState state;
  return state;
}

// An installed handler answers in place of the box; an empty one brings the real boxes back.
void SetMessageBoxHandler(MessageBoxHandler handler) { BoxHandler.handler = std::move(handler); }

int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
  if (BoxHandler.handler) return BoxHandler.handler(text ? text : "", caption ? caption : "", flags);
  Box box(OwnerWidget(owner));
  box.setWindowTitle(ToQt(caption));
  box.setText(ToQt(text));
  box.setWindowModality(Qt::ApplicationModal);
  // The second hex digit selects the icon and the lowest one the buttons: 0x24 is a question icon
  // (0x20) with Yes/No (0x04).
  switch (flags & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  OpenBoxState state;
  state.box = &box;
  state.flags = flags;
  // Keeps the buttons in the order added, since Qt may lay them out differently by role; the
  // default button is counted in this order.
  std::vector<QAbstractButton*> order;
  auto add = [&](const char* label, QMessageBox::ButtonRole role, int id) {
    QPushButton* b = box.addButton(QString::fromUtf8(label), role);
    state.ids[b] = id;
    order.push_back(b);
    return b;
  };
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      add("OK", QMessageBox::AcceptRole, IDOK);
      // Escape or closing the window counts as a click on this button, so both answer IDCANCEL.
      box.setEscapeButton(add("キャンセル", QMessageBox::RejectRole, IDCANCEL));
      break;
    case MB_YESNO:
      add("はい(&Y)", QMessageBox::YesRole, IDYES);
      add("いいえ(&N)", QMessageBox::NoRole, IDNO);
      box.noEscape = true;
      break;
    case MB_YESNOCANCEL:
      add("はい(&Y)", QMessageBox::YesRole, IDYES);
      add("いいえ(&N)", QMessageBox::NoRole, IDNO);
      box.setEscapeButton(add("キャンセル", QMessageBox::RejectRole, IDCANCEL));
      break;
    default: box.setEscapeButton(add("OK", QMessageBox::AcceptRole, IDOK)); break;
  }
  // MB_DEFBUTTON3 is tested first and wins if both bits are set. An index beyond the buttons, such
  // as 2 in an OK/Cancel box, leaves the default to Qt.
  size_t def = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  if (def < order.size()) box.setDefaultButton(static_cast<QPushButton*>(order[def]));
  // exec runs a nested event loop in which another box may open, so the outer state is saved and
  // restored. Restoring also drops the pointer to the local box before it is destroyed.
  OpenBoxState saved = CurrentBox();
  CurrentBox() = state;
  box.exec();
  CurrentBox() = saved;
  auto it = state.ids.find(box.clickedButton());
  if (it != state.ids.end()) return it->second;
  // Reached when the box ended without a click on one of its buttons.
  return (flags & 0x0F) == MB_YESNO ? IDNO : (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
}

// Translates host requests into flags and the answer back. A Yes/No question with defaultButton 1
// becomes 0x2000 + 0x04 + 0x20 + 0x100 = 0x2124.
void InstallHostDialogs() {
  host::SetMessageBoxHandler([](const host::BoxRequest& r) {
    unsigned flags = MB_TASKMODAL;
    switch (r.buttons) {
      case host::BoxButtons::Ok: flags |= MB_OK; break;
      case host::BoxButtons::OkCancel: flags |= MB_OKCANCEL; break;
      case host::BoxButtons::YesNo: flags |= MB_YESNO; break;
      case host::BoxButtons::YesNoCancel: flags |= MB_YESNOCANCEL; break;
    }
    switch (r.icon) {
      case host::BoxIcon::Information: flags |= MB_ICONINFORMATION; break;
      case host::BoxIcon::Exclamation: flags |= MB_ICONEXCLAMATION; break;
      case host::BoxIcon::Question: flags |= MB_ICONQUESTION; break;
      case host::BoxIcon::Stop: flags |= MB_ICONSTOP; break;
      case host::BoxIcon::None: break;
    }
    // defaultButton counts from 0, the flag names from 1; 0 needs no flag.
    if (r.defaultButton == 1) flags |= MB_DEFBUTTON2;
    if (r.defaultButton == 2) flags |= MB_DEFBUTTON3;
    switch (MessageBox(nullptr, r.text.c_str(), r.caption.c_str(), flags)) {
      case IDCANCEL: return host::BoxAnswer::Cancel;
      case IDYES: return host::BoxAnswer::Yes;
      case IDNO: return host::BoxAnswer::No;
      default: return host::BoxAnswer::Ok;
    }
  });
  host::SetBeepHandler([] { QApplication::beep(); });
}

}  // namespace ui
