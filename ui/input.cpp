// Keyboard, mouse and focus events of the toolkit turned into window messages.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

#include "host/codepage.h"
#include "ui/mdi.h"
#include "ui/qt/window_impl.h"

namespace ui {
namespace {

// One instance serves the whole toolkit: DeliverInput updates it and GetKeyState reads it. The
// focus pointer may outlive its window, so it is tested with IsLiveWindow before it is passed on.
struct InputState {
  std::set<unsigned> keysDown;
  TWindow* focus = nullptr;
  // While a key or mouse message is handled: the modifiers that came with it (GetKeyState
  // answers for the message in hand, as the system's does).
  const Qt::KeyboardModifiers* eventModifiers = nullptr;
  unsigned keyMessagesOffered = 0;  // key-down and character messages of key presses so far
};

InputState& Input() {
  static InputState state;
  return state;
}

// Maps Qt key codes to virtual key codes, or to 0 for a key without one here. Letters and digits
// become their ASCII codes, so Key_C gives 'A' + 2 = 0x43.
unsigned VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Backtab; it is the same key, and Shift shows in the modifiers.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    default: return 0;
  }
}

// The characters a key press types, as CP932 bytes.
std::string TypedBytes(QKeyEvent* e) {
  Qt::KeyboardModifiers mods = e->modifiers();
  int key = e->key();
  bool ctrl = mods & Qt::ControlModifier;
  bool alt = mods & Qt::AltModifier;
  // Ctrl with a letter types its control code, Ctrl+C being 2 + 1 = 3. Ctrl together with Alt goes
  // on to the text below, since AltGr can arrive as that pair.
  if (ctrl && !alt) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, static_cast<char>(key - Qt::Key_A + 1));
    if (key == Qt::Key_BracketLeft) return std::string(1, '\x1b');
    return {};
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\r";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\t";
    default: break;
  }
  QString text = e->text();
  // Control characters in the text are dropped, as the wanted ones were answered above from the
  // key code.
  if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F) return {};
  return FromQt(text);
}

unsigned MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  unsigned k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

LPARAM PointParam(const QPointF& p) { return MAKELPARAM(static_cast<unsigned>(static_cast<int>(p.x())), static_cast<unsigned>(static_cast<int>(p.y()))); }

// The window or one above it (the MDI client, the frame's accelerators) may take a key first.
bool PreProcessed(TWindow* w, const TMessage& m) {
  for (TWindow* p = w; p; p = p->GetParent())
    if (p->PreProcessMsg(m)) return true;
  return false;
}

class ModifiersOf {
 public:
  // Handling a message can bring in another event before it returns. The former pointer is kept so
  // that the inner object puts the outer event's modifiers back. The pointer leads into this
  // object, hence no copying.
  explicit ModifiersOf(const QInputEvent* e) : mods_(e->modifiers()), saved_(Input().eventModifiers) {
    Input().eventModifiers = &mods_;
  }
  ~ModifiersOf() { Input().eventModifiers = saved_; }
  ModifiersOf(const ModifiersOf&) = delete;
  ModifiersOf& operator=(const ModifiersOf&) = delete;

 private:
  Qt::KeyboardModifiers mods_;
  const Qt::KeyboardModifiers* saved_;
};

bool DeliverKey(TWindow* w, QKeyEvent* e, bool press) {
  ModifiersOf held(e);
  unsigned vk = VirtualKey(e->key());
  auto& down = Input().keysDown;
  // Read before the set changes: a press that finds its key already down is a repeat.
  bool wasDown = vk && down.count(vk);
  if (vk) {
    if (press)
      down.insert(vk);
    else if (!e->isAutoRepeat())
      down.erase(vk);
  }
  // Releases that belong to key repeat are swallowed and leave the key in keysDown, so the window
  // sees repeated presses with the repeat flag and one release at the end.
  if (!press && e->isAutoRepeat()) return true;
  bool alt = e->modifiers() & Qt::AltModifier;
  bool ctrl = e->modifiers() & Qt::ControlModifier;
  // Alt, F10 and the Alt key itself make system key messages, which type no characters. Ctrl+Alt
  // with another key does not, so characters made with AltGr still get through.
  bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  // The high word of lParam: 0x2000 for Alt held, 0x4000 for a key that was down before, 0x8000
  // for a release. Holding A gives 0, then 0x4000 for the repeats, then 0xC000 at the end.
  unsigned flags = (alt ? 0x2000u : 0u) | (press && wasDown ? 0x4000u : 0u) | (press ? 0u : 0xC000u);
  if (vk) {
    unsigned msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    TMessage m{msg, vk, MAKELPARAM(1, flags)};
    // Counted before the offer, so a key taken by PreProcessed counts too.
    if (press) ++Input().keyMessagesOffered;
    if (PreProcessed(w, m)) return true;
    w->SendMessage(m.msg, m.wParam, m.lParam);
  }
  if (!press || sys) return true;
  // One message for each CP932 byte, so a double-byte character arrives as two. unsigned char
  // keeps bytes from 0x80 up positive. A key without a virtual code, such as a comma, sends just
  // these messages.
  for (unsigned char c : TypedBytes(e)) {
    // The key-down message or the character before may have closed the window.
    if (!IsLiveWindow(w) || !w->IsWindow()) break;
    ++Input().keyMessagesOffered;
    w->SendMessage(WM_CHAR, c, MAKELPARAM(1, flags));
  }
  return true;
}

bool DeliverMouse(TWindow* w, QMouseEvent* e) {
  ModifiersOf held(e);
  unsigned keys = MouseKeys(e->buttons(), e->modifiers());
  LPARAM at = PointParam(e->position());
  Qt::MouseButton b = e->button();
  switch (e->type()) {
    case QEvent::MouseMove: w->SendMessage(WM_MOUSEMOVE, keys, at); return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      bool dbl = e->type() == QEvent::MouseButtonDblClick;
      if (dbl) {
        TWindowClass wc;
        w->GetWindowClass(wc);
        // A window class without CS_DBLCLKS gets the second press as an ordinary button-down.
        dbl = wc.style & CS_DBLCLKS;
      }
      unsigned msg = b == Qt::LeftButton    ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                     : b == Qt::RightButton ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                                            : WM_MBUTTONDOWN;
      w->SendMessage(msg, keys, at);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      unsigned msg = b == Qt::LeftButton ? WM_LBUTTONUP : b == Qt::RightButton ? WM_RBUTTONUP : WM_MBUTTONUP;
      w->SendMessage(msg, keys, at);
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool DeliverInput(TWindow* w, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: return DeliverKey(w, static_cast<QKeyEvent*>(e), true);
    case QEvent::KeyRelease: return DeliverKey(w, static_cast<QKeyEvent*>(e), false);
    case QEvent::ShortcutOverride: e->accept(); return true;  // every key goes to the window
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: return DeliverMouse(w, static_cast<QMouseEvent*>(e));
    case QEvent::FocusIn: {
      // A popup takes the focus for a while; the window is told nothing and stays the focus on
      // record.
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
      TWindow* previous = Input().focus;
      Input().focus = w;
      if (previous == w) return false;
      // The former window may be gone by now; it is named in the message while it is live, else
      // null.
      w->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(IsLiveWindow(previous) ? previous : nullptr));
      return false;
    }
    case QEvent::FocusOut: {
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
      if (Input().focus == w) Input().focus = nullptr;
      w->SendMessage(WM_KILLFOCUS, 0);
      return false;
    }
    default: return false;
  }
}

unsigned KeyMessagesOffered() { return Input().keyMessagesOffered; }

short GetKeyState(unsigned vk) {
  bool down = Input().keysDown.count(vk) != 0;
  const Qt::KeyboardModifiers* during = Input().eventModifiers;
  Qt::KeyboardModifiers mods = during ? *during : QGuiApplication::keyboardModifiers();
  // A modifier pressed outside our windows is missing from the set, so the modifiers are asked as
  // well.
  if (vk == VK_SHIFT) down = down || (mods & Qt::ShiftModifier);
  if (vk == VK_CONTROL) down = down || (mods & Qt::ControlModifier);
  if (vk == VK_MENU) down = down || (mods & Qt::AltModifier);
  return down ? static_cast<short>(0x8000) : 0;
}

QWidget* ClientWidget(const TWindow* w) {
  WindowImpl* impl = ImplOf(w);
  return impl ? impl->client.data() : nullptr;
}

void SendSize(TWindow* w) {
  if (!IsLiveWindow(w) || !w->IsWindow()) return;
  unsigned type = w->IsIconic() ? SIZE_MINIMIZED : w->IsZoomed() ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // A minimized window is reported as 0 by 0, whatever its client area.
  TRect r = type == SIZE_MINIMIZED ? TRect() : w->GetClientRect();
  w->SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height())));
}

QString ToQt(const std::string& cp932) { return QString::fromStdString(host::Cp932ToUtf8(cp932)); }
QString ToQt(const char* cp932) { return ToQt(std::string(cp932 ? cp932 : "")); }
std::string FromQt(const QString& s) { return host::Utf8ToCp932(s.toStdString()); }

}  // namespace ui
