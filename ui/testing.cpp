/*
 * Acts on the interface as a user would and reads back what it shows. Key and mouse helpers send
 * Qt events directly to a window's client widget, so the handlers have run when a helper returns.
 * An open modal box or popup holds up the code that opened it, so the When helpers are called
 * beforehand: each starts a timer that polls from within the box's own event loop and then runs an
 * action, which can use the find, answer and choose helpers. Toolkit warnings are gathered in one
 * process-wide record.
 */
#include "ui/testing.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <cctype>
#include <QTimer>

#include "ui/dialog.h"
#include "ui/qt/open_box.h"
#include "ui/qt/window_impl.h"

// The toolkit's own entry for a key that may be a shortcut, as its test library uses it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace ui {
TDialog* CurrentModalDialog();
}

namespace ui::testing {
namespace {

// Qt calls its message handler as a plain function with no user data, so the handler's state lives
// in the single instance that Watch returns.
struct WarningWatch {
  bool installed = false;
  QtMessageHandler previous = nullptr;
  std::vector<std::string> seen;
};
WarningWatch& Watch() {
  static WarningWatch watch;
  return watch;
}

void NoteMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // Only warnings and critical messages are recorded, but messages of every type go on to the
  // previous handler.
  if (type == QtWarningMsg || type == QtCriticalMsg) Watch().seen.push_back(text.toStdString());
  if (Watch().previous) Watch().previous(type, context, text);
}

QWidget* InputTarget(TWindow& window) {
  QWidget* w = ClientWidget(&window);
  return w;
}

Qt::KeyboardModifiers Mods(unsigned m) {
  Qt::KeyboardModifiers q;
  if (m & MK_SHIFT) q |= Qt::ShiftModifier;
  if (m & MK_CONTROL) q |= Qt::ControlModifier;
  if (m & kAlt) q |= Qt::AltModifier;
  return q;
}

// Letters, digits and function keys are found by offset: 'C' is 'A' + 2 and becomes Key_A + 2. A
// key that is not listed gives 0, so a test that needs another key needs a case here.
int QtKey(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    default: return 0;
  }
}

// p is in client coordinates. held names the buttons down after the event, as Qt defines it: a
// press includes its own button, while a release leaves it out.
void SendMouse(TWindow& window, QEvent::Type type, TPoint p, Qt::MouseButton button, Qt::MouseButtons held,
               unsigned modifiers) {
  QWidget* w = InputTarget(window);
  if (!w) return;
  QPointF local(p.x, p.y);
  // A press gives the focus first, as the toolkit does for a click from the user (which is how
  // a click activates an MDI child).
  if (type == QEvent::MouseButtonPress && (w->focusPolicy() & Qt::ClickFocus) && !w->hasFocus())
    w->setFocus(Qt::MouseFocusReason);
  // The focus change runs handlers that may destroy the window or give it another client widget,
  // and w would then be stale.
  if (!IsLiveWindow(&window) || ClientWidget(&window) != w) return;
  QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Mods(modifiers));
  QApplication::sendEvent(w, &e);
}

}  // namespace

// Pixels are stored row by row as 0xRRGGBB: in an image 10 wide, (3, 2) is index 23. A point
// outside the image gives a default TColor.
TColor TImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return TColor();
  uint32_t p = pixels[static_cast<size_t>(y * width + x)];
  return TColor(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF));
}

// Reads the picture the window keeps, not the screen, so a paint that is still queued does not
// show until the event loop has run. A window without a canvas gives an empty image.
TImage GrabClient(TWindow& window) {
  TImage image;
  WindowImpl* impl = ImplOf(&window);
  if (!impl || !impl->canvas) return image;
  const QImage& pic = impl->canvas->picture;
  image.width = pic.width();
  image.height = pic.height();
  image.pixels.resize(static_cast<size_t>(image.width * image.height));
  // pixel() returns the alpha in the top byte; the mask drops it, so 0xFF102030 is stored as
  // 0x102030.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y * image.width + x)] = pic.pixel(x, y) & 0xFFFFFF;
  return image;
}

// Each pass ends when no events are left or after about 5 ms, and the loop repeats until the time
// is up. A modal box opened by one of the events keeps the call from returning until that box
// closes.
void RunFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds succeeds without running
  // events, and one met during a slow last pass still counts.
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void PressKey(TWindow& window, unsigned vk, unsigned modifiers) {
  QWidget* w = InputTarget(window);
  if (!w) return;
  int key = QtKey(vk);
  QString text;
  // Only letters, digits and space carry text, and none do with Ctrl or Alt. 'A' (65) gives "a"
  // (97), or "A" with Shift.
  if (!(modifiers & (MK_CONTROL | kAlt))) {
    if (vk >= 'A' && vk <= 'Z') text = QChar((modifiers & MK_SHIFT) ? vk : vk + 32);
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) text = QChar(vk);
  }
  QKeyEvent press(QEvent::KeyPress, key, Mods(modifiers), text);
  QApplication::sendEvent(w, &press);
  // The press may have closed the window, and the release then has nowhere to go.
  if (!IsLiveWindow(&window) || !ClientWidget(&window)) return;
  QKeyEvent release(QEvent::KeyRelease, key, Mods(modifiers), text);
  QApplication::sendEvent(w, &release);
}

void TypeText(TWindow& window, const char* utf8) {
  QWidget* w = InputTarget(window);
  if (!w) return;
  // Goes one UTF-16 unit at a time. "a" is sent as Key_A, "A" as Key_A with Shift, and a carriage
  // return as Key_Return without text on the press. Digits, punctuation and Japanese characters
  // have key 0, so their text alone identifies them.
  for (QChar c : QString::fromUtf8(utf8)) {
    int key = c.isLetter() && c.unicode() < 128 ? Qt::Key_A + (c.toUpper().unicode() - 'A')
              : c.unicode() == '\r'           ? Qt::Key_Return
                                              : 0;
    Qt::KeyboardModifiers mods = c.isUpper() && c.unicode() < 128 ? Qt::ShiftModifier : Qt::NoModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods, c.unicode() == '\r' ? QString() : QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void MouseDown(TWindow& window, TPoint p, bool right, unsigned modifiers) {
  Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
  SendMouse(window, QEvent::MouseButtonPress, p, b, b, modifiers);
}

void MouseUp(TWindow& window, TPoint p, bool right, unsigned modifiers) {
  Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
  SendMouse(window, QEvent::MouseButtonRelease, p, b, Qt::NoButton, modifiers);
}

void MouseMove(TWindow& window, TPoint p, bool leftHeld) {
  SendMouse(window, QEvent::MouseMove, p, Qt::NoButton, leftHeld ? Qt::LeftButton : Qt::NoButton, 0);
}

// Qt delivers a double-click event in place of the second press, so the window sees press,
// release, double click, release.
void DoubleClick(TWindow& window, TPoint p) {
  MouseDown(window, p);
  MouseUp(window, p);
  SendMouse(window, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, 0);
  MouseUp(window, p);
}

// close() raises the same close event as the title bar's button, so the window can still refuse.
void UserCloses(TWindow& window) {
  if (QWidget* w = ImplOf(&window)->outer) w->close();
}

void UserSetsState(TWindow& window, UserState state) {
  QWidget* w = ImplOf(&window)->outer;
  if (!w) return;
  if (state == kMinimized) w->showMinimized();
  else if (state == kMaximized) w->showMaximized();
  else w->showNormal();
}

// box is overwritten only when a message box is open; on false it keeps its old contents.
bool FindOpenMessageBox(OpenBox& box) {
  OpenBoxState& s = CurrentBox();
  if (!s.box) return false;
  box = OpenBox{};
  box.caption = FromQt(s.box->windowTitle());
  box.text = FromQt(s.box->text());
  box.stopIcon = s.box->icon() == QMessageBox::Critical;
  box.exclamationIcon = s.box->icon() == QMessageBox::Warning;
  box.informationIcon = s.box->icon() == QMessageBox::Information;
  for (QAbstractButton* b : s.box->buttons()) {
    // Buttons are reported by their answer, such as IDYES; one that has no entry in ids is left
    // out.
    auto it = s.ids.find(b);
    if (it != s.ids.end()) box.buttons.push_back(it->second);
  }
  auto def = s.ids.find(s.box->defaultButton());
  box.defaultButton = def != s.ids.end() ? def->second : 0;
  return true;
}

bool AnswerMessageBox(int id) {
  OpenBoxState& s = CurrentBox();
  if (!s.box) return false;
  for (auto& [button, bid] : s.ids)
    if (bid == id) {
      // The click can end the box and change the ids being walked, so the loop is left at once.
      button->click();
      return true;
    }
  return false;
}

TDialog* OpenDialog() { return CurrentModalDialog(); }

bool PressMnemonicInModal(char letter) {
  QWidget* target = QApplication::activeModalWidget();
  if (!target) return false;
  // The key starts at the focused control, as one from the keyboard would; without a focused
  // control the modal widget itself takes it.
  if (QWidget* focus = target->focusWidget()) target = focus;
  // The letter's case does not matter: 'y' becomes 'Y', 24 past 'A', and so Key_Y. Only the
  // letters A to Z map to their keys.
  const int key = Qt::Key_A + (std::toupper(static_cast<unsigned char>(letter)) - 'A');
  // The toolkit's shortcut map sees the key as the keyboard delivers it.
  return qt_sendShortcutOverrideEvent(target, 0, key, Qt::AltModifier, QString(), false, 1);
}

int FocusedItem(TDialog& dialog) {
  QWidget* outer = ImplOf(&dialog)->outer;
  // The focus may be on an inner part of a control, so the search climbs through the parents until
  // a name starts with "ctl". The rest of that name is the id: "ctl410" gives 410. -1 means no
  // such widget was found below the dialog's outer one.
  for (QWidget* w = outer ? outer->focusWidget() : nullptr; w && w != outer; w = w->parentWidget()) {
    const QString name = w->objectName();
    if (name.startsWith(QStringLiteral("ctl"))) return name.mid(3).toInt();
  }
  return -1;
}

std::string LabelShown(TDialog& dialog, const char* utf8) {
  QWidget* outer = ImplOf(&dialog)->outer;
  if (!outer) return {};
  for (QLabel* label : outer->findChildren<QLabel*>()) {
    // The text asked for is compared with the label's raw text, so it must include any "&" marks.
    if (label->text() != QString::fromUtf8(utf8)) continue;
    // A label with a buddy draws its "&" as the underline of the letter after it.
    QString shown = label->text();
    // A doubled "&&" stands for a real ampersand. It is set aside as \x01 while the single marks
    // are removed, then put back: "A&&B &C" becomes "A&B C".
    if (label->buddy()) shown = QString(shown).replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    return shown.toStdString();
  }
  return {};
}

bool ListShowsWholeItems(TDialog& dialog, int id) {
  QWidget* outer = ImplOf(&dialog)->outer;
  auto* list = outer ? outer->findChild<QListWidget*>(QStringLiteral("ctl%1").arg(id)) : nullptr;
  if (!list) return false;
  const QFontMetrics metrics = list->fontMetrics();
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    // A text of 90 pixels with an icon of 16 needs 106. The viewport's width already excludes the
    // frame and a vertical scroll bar. An empty list passes.
    int needed = metrics.horizontalAdvance(item->text());
    if (!item->icon().isNull()) needed += list->iconSize().width();
    if (list->viewport()->width() < needed) return false;
  }
  return true;
}

// An open message box is preferred to other modal widgets. Only the press is sent, since the
// target may be gone once it returns.
void PressKeyInModal(unsigned vk) {
  QWidget* target = CurrentBox().box ? CurrentBox().box : QApplication::activeModalWidget();
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, QtKey(vk), Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// Must be called before the box opens, because the code that opens it does not go on until it
// closes. The timer belongs to the application and polls every 10 ms; if no box ever comes, it
// goes on polling.
void WhenModal(std::function<void()> action) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (!CurrentBox().box && !CurrentModalDialog()) return;
    // Stopped before the action runs: the action may run an event loop of its own, where another
    // tick would start it again. The timer is deleted later because it is still emitting its
    // signal.
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start(10);
}

namespace {
// Null when another kind of modal widget is in front, so a message box is not taken for a file
// box.
QFileDialog* OpenFileBox() {
  return qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
}
}  // namespace

bool FileDialogOpen() { return OpenFileBox() != nullptr; }

std::vector<std::string> FileDialogNames() {
  std::vector<std::string> names;
  QFileDialog* box = OpenFileBox();
  // "listView" is the object name Qt's own file dialog gives its list; the field and button box
  // below are found by such names too.
  auto* view = box ? box->findChild<QListView*>(QStringLiteral("listView")) : nullptr;
  if (!view || !view->model()) return names;
  QAbstractItemModel* model = view->model();
  QModelIndex root = view->rootIndex();
  for (int r = 0; r < model->rowCount(root); ++r) {
    QModelIndex i = model->index(r, 0, root);
    if (model->hasChildren(i)) continue;  // a directory
    names.push_back(model->data(i).toString().toStdString());
  }
  // Sorted so that the result does not depend on the order the box shows.
  std::sort(names.begin(), names.end());
  return names;
}

// True means that Open was clicked, not that the box accepted the path.
bool AnswerFileDialog(const std::string& utf8Path) {
  QFileDialog* box = OpenFileBox();
  if (!box) return false;
  // As the user would: the name typed into the box's name field, then Open.
  auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
  if (!name || !open) return false;
  name->setText(QString::fromStdString(utf8Path));
  open->click();
  return true;
}

// Polls like WhenModal, but other modal boxes do not set it off: it waits on until a file box is
// the active one.
void WhenFileDialog(std::function<void()> action) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (!OpenFileBox()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start(10);
}

bool CancelFileDialog() {
  QFileDialog* box = OpenFileBox();
  if (!box) return false;
  auto* buttons = box->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
  if (!cancel) return false;
  cancel->click();
  return true;
}

void WhenPopup(std::function<void(const std::string& title)> action) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    timer->stop();
    timer->deleteLater();
    // The menu is closed after the action even if nothing was chosen, because TrackPopupMenuReturn
    // stays in exec until then. Its menu is a local of that call, so it still exists here.
    action(menu->title().toStdString());
    menu->close();
  });
  timer->start(10);
}

std::vector<PopupItem> OpenPopupItems() {
  std::vector<PopupItem> items;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items.push_back({a->data().toUInt(), a->text().toStdString(), a->isEnabled(), a->isChecked()});
  return items;
}

// Triggering the action records the id in TrackPopupMenuReturn, and closing the menu lets that
// call return it. A disabled item counts as not found, and the popup then stays open.
bool ChoosePopupItem(unsigned id) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->data().toUInt() == id && a->isEnabled()) {
      a->trigger();
      menu->close();
      return true;
    }
  return false;
}

// Each call empties the record, but the handler is installed once: a second installation would
// make NoteMessage its own previous handler, and it would call itself without end.
void WatchToolkitWarnings() {
  WarningWatch& w = Watch();
  w.seen.clear();
  if (w.installed) return;
  w.installed = true;
  w.previous = qInstallMessageHandler(NoteMessage);
}

std::vector<std::string> ToolkitWarnings() { return Watch().seen; }

// Looks only at items directly in the bar's menus, not in deeper submenus. True means the item was
// found; Qt ignores the trigger of a disabled one.
bool ActivateMenuItem(TWindow& frame, unsigned id) {
  auto* main = qobject_cast<QMainWindow*>(ImplOf(&frame)->outer.data());
  if (!main) return false;
  for (QAction* top : main->menuBar()->actions()) {
    if (!top->menu()) continue;
    for (QAction* a : top->menu()->actions())
      if (!a->menu() && !a->isSeparator() && a->data().toUInt() == id) {
        a->trigger();
        return true;
      }
  }
  return false;
}

std::vector<std::string> MenuBarTitles(TWindow& frame) {
  std::vector<std::string> titles;
  auto* main = qobject_cast<QMainWindow*>(ImplOf(&frame)->outer.data());
  if (!main) return titles;
  for (QAction* a : main->menuBar()->actions()) titles.push_back(a->text().toStdString());
  return titles;
}

namespace {
// Adds one list for this level, then those of its popups in order, each followed by its own
// submenus. A bar with File and Edit, where File holds Recent, gives the bar, File, Recent, Edit.
// An item that opens a popup has id 0.
void AddMenu(const QList<QAction*>& actions, std::vector<std::vector<MenuItemShown>>& menus) {
  std::vector<MenuItemShown> items;
  std::vector<QMenu*> popups;
  for (QAction* a : actions) {
    if (a->isSeparator()) continue;
    items.push_back({a->text().toStdString(), a->menu() ? 0u : a->data().toUInt()});
    if (a->menu()) popups.push_back(a->menu());
  }
  menus.push_back(std::move(items));
  for (QMenu* popup : popups) AddMenu(popup->actions(), menus);
}
}  // namespace

std::vector<std::vector<MenuItemShown>> MenuBarMenus(TWindow& frame) {
  std::vector<std::vector<MenuItemShown>> menus;
  auto* main = qobject_cast<QMainWindow*>(ImplOf(&frame)->outer.data());
  if (main) AddMenu(main->menuBar()->actions(), menus);
  return menus;
}

// Bypasses SetClipboardText, so the text arrives with its line ends untouched, as from another
// program, and GetClipboardText has to convert it.
void SetClipboardUtf8(const char* utf8) { QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8)); }

}  // namespace ui::testing
