#pragma once
// Response tables: a class binds message numbers, command ids, command enablers and control
// notifications to member functions in a static table, and its Find searches that table before its
// base class's:
//
//   const ui::TResponseEntry TMyWindow::kResponses[] = {
//       ui::OnMessage<ui::WM_SIZE, &TMyWindow::EvSize>(),
//       ui::OnCommand<410, &TMyWindow::CmPageCopy>(),
//       ui::OnEnabler<410, &TMyWindow::CePageCopy>(),
//   };
//   bool TMyWindow::Find(ui::TEventInfo& ev) { return ev.Search(kResponses) || TBase::Find(ev); }
//
// A handler named through a virtual member function dispatches virtually, so a derived class can
// change what an entry of its base's table does by overriding the handler.
// Handler signatures by message (other messages: LRESULT (WPARAM, LPARAM)):
//   WM_CREATE int (); WM_DESTROY, WM_CLOSE, WM_PAINT void ();
//   WM_SIZE void (unsigned sizeType, const TSize&); WM_MOVE void (const TPoint& clientOrigin);
//   WM_SIZING bool (unsigned side, TRect&); WM_SETFOCUS/WM_KILLFOCUS void (HWND other);
//   WM_MDIACTIVATE void (HWND activated, HWND deactivated); WM_GETMINMAXINFO void (MINMAXINFO&);
//   WM_ERASEBKGND bool (TDC&); WM_SYSCOMMAND void (unsigned cmd, const TPoint&);
//   WM_KEYDOWN/KEYUP/SYSKEYDOWN/SYSKEYUP/CHAR/SYSCHAR void (unsigned key, unsigned repeat, unsigned flags);
//   mouse buttons and WM_MOUSEMOVE void (unsigned modKeys, const TPoint&); WM_TIMER void (unsigned id);
//   WM_VSCROLL/WM_HSCROLL void (unsigned code, unsigned thumbPos, HWND scrollBarControl);
//   WM_INITMENUPOPUP void (HMENU, unsigned index, bool sysMenu);
//   WM_MOUSEACTIVATE unsigned (HWND topLevel, unsigned hitCode, unsigned mouseMsg);
//   WM_CTLCOLOREDIT const TBrush* (TDC& colours, HWND control).
// Commands and notifications: void (); enablers: void (TCommandEnabler&).
#include <cstddef>
#include <type_traits>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

class TEventHandler;
class TCommandEnabler;
class TDC;

struct TMessage {
  unsigned msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

enum class EntryKind : unsigned char { Message, Command, Enabler, Notify };

struct TResponseEntry {
  EntryKind kind;
  unsigned id;      // message number or command / control id
  unsigned notify;  // notification code (Notify entries)
  const unsigned* registeredId;  // for a registered message: where its number is kept, else null
  LRESULT (*dispatch)(TEventHandler& target, TMessage& msg, TCommandEnabler* enabler);
};

// What is looked for, and the entry found.
struct TEventInfo {
  EntryKind kind;
  unsigned id;
  unsigned notify = 0;
  const TResponseEntry* entry = nullptr;

  bool Search(const TResponseEntry* table, std::size_t count);
  template <std::size_t N>
  bool Search(const TResponseEntry (&table)[N]) {
    return Search(table, N);
  }
};

// Anything that has a response table: windows and the application.
class TEventHandler {
 public:
  virtual ~TEventHandler() = default;
  // Own table, then the base's. The layer's classes have tables of their own.
  virtual bool Find(TEventInfo&) { return false; }
  // Runs the entry found for kind and id, if any; returns whether there was one.
  bool Dispatch(EntryKind kind, unsigned id, TMessage& msg, LRESULT* result = nullptr,
                TCommandEnabler* enabler = nullptr, unsigned notify = 0);
};

namespace detail {

template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
  using Class = C;
};

template <class C, class F, class... A>
LRESULT Invoke(C& self, F f, A&&... args) {
  using R = decltype((self.*f)(static_cast<A&&>(args)...));
  if constexpr (std::is_void_v<R>) {
    (self.*f)(static_cast<A&&>(args)...);
    return 0;
  } else {
    return static_cast<LRESULT>((self.*f)(static_cast<A&&>(args)...));
  }
}

inline TPoint PointOf(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

template <unsigned Msg, class C, class F>
LRESULT Crack(C& w, F f, TMessage& m) {
  if constexpr (Msg == WM_CREATE || Msg == WM_DESTROY || Msg == WM_CLOSE || Msg == WM_PAINT) {
    return Invoke(w, f);
  } else if constexpr (Msg == WM_SIZE) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam), TSize(LOWORD(m.lParam), HIWORD(m.lParam)));
  } else if constexpr (Msg == WM_MOVE) {
    return Invoke(w, f, PointOf(m.lParam));
  } else if constexpr (Msg == WM_SIZING) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam), *reinterpret_cast<TRect*>(m.lParam));
  } else if constexpr (Msg == WM_SETFOCUS || Msg == WM_KILLFOCUS) {
    return Invoke(w, f, reinterpret_cast<HWND>(m.wParam));
  } else if constexpr (Msg == WM_MDIACTIVATE) {
    return Invoke(w, f, reinterpret_cast<HWND>(m.lParam), reinterpret_cast<HWND>(m.wParam));
  } else if constexpr (Msg == WM_GETMINMAXINFO) {
    return Invoke(w, f, *reinterpret_cast<MINMAXINFO*>(m.lParam));
  } else if constexpr (Msg == WM_ERASEBKGND) {
    return Invoke(w, f, *reinterpret_cast<TDC*>(m.wParam));
  } else if constexpr (Msg == WM_SYSCOMMAND) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam), PointOf(m.lParam));
  } else if constexpr (Msg == WM_KEYDOWN || Msg == WM_KEYUP || Msg == WM_SYSKEYDOWN || Msg == WM_SYSKEYUP ||
                       Msg == WM_CHAR || Msg == WM_SYSCHAR) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam), static_cast<unsigned>(LOWORD(m.lParam)),
                  static_cast<unsigned>(HIWORD(m.lParam)));
  } else if constexpr (Msg == WM_MOUSEMOVE || Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONUP ||
                       Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN || Msg == WM_RBUTTONUP ||
                       Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONUP) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam), PointOf(m.lParam));
  } else if constexpr (Msg == WM_TIMER) {
    return Invoke(w, f, static_cast<unsigned>(m.wParam));
  } else if constexpr (Msg == WM_VSCROLL || Msg == WM_HSCROLL) {
    return Invoke(w, f, static_cast<unsigned>(LOWORD(m.wParam)), static_cast<unsigned>(HIWORD(m.wParam)),
                  reinterpret_cast<HWND>(m.lParam));
  } else if constexpr (Msg == WM_INITMENUPOPUP) {
    return Invoke(w, f, reinterpret_cast<HMENU>(m.wParam), static_cast<unsigned>(LOWORD(m.lParam)),
                  HIWORD(m.lParam) != 0);
  } else if constexpr (Msg == WM_CTLCOLOREDIT) {
    return reinterpret_cast<LRESULT>((w.*f)(*reinterpret_cast<TDC*>(m.wParam), reinterpret_cast<HWND>(m.lParam)));
  } else if constexpr (Msg == WM_MOUSEACTIVATE) {
    return Invoke(w, f, reinterpret_cast<HWND>(m.wParam), static_cast<unsigned>(LOWORD(m.lParam)),
                  static_cast<unsigned>(HIWORD(m.lParam)));
  } else {
    return Invoke(w, f, m.wParam, m.lParam);
  }
}

template <unsigned Msg, auto F>
LRESULT DispatchMessage(TEventHandler& h, TMessage& m, TCommandEnabler*) {
  using C = typename MemberOf<decltype(F)>::Class;
  return Crack<Msg>(static_cast<C&>(h), F, m);
}

template <auto F>
LRESULT DispatchCommand(TEventHandler& h, TMessage&, TCommandEnabler*) {
  using C = typename MemberOf<decltype(F)>::Class;
  return Invoke(static_cast<C&>(h), F);
}

template <auto F>
LRESULT DispatchEnabler(TEventHandler& h, TMessage&, TCommandEnabler* ce) {
  using C = typename MemberOf<decltype(F)>::Class;
  return Invoke(static_cast<C&>(h), F, *ce);
}

}  // namespace detail

template <unsigned Msg, auto F>
constexpr TResponseEntry OnMessage() {
  return {EntryKind::Message, Msg, 0, nullptr, &detail::DispatchMessage<Msg, F>};
}
// A registered message: its number (from RegisterWindowMessage) is read from *Id when the table is
// searched. Handler: LRESULT (WPARAM, LPARAM).
template <const unsigned* Id, auto F>
constexpr TResponseEntry OnRegisteredMessage() {
  return {EntryKind::Message, 0, 0, Id, &detail::DispatchMessage<0xFFFFFFFFu, F>};
}
template <unsigned Id, auto F>
constexpr TResponseEntry OnCommand() {
  return {EntryKind::Command, Id, 0, nullptr, &detail::DispatchCommand<F>};
}
template <unsigned Id, auto F>
constexpr TResponseEntry OnEnabler() {
  return {EntryKind::Enabler, Id, 0, nullptr, &detail::DispatchEnabler<F>};
}
template <unsigned Id, unsigned Code, auto F>
constexpr TResponseEntry OnNotify() {
  return {EntryKind::Notify, Id, Code, nullptr, &detail::DispatchCommand<F>};
}

// Asked of the handlers of a command whether it is enabled, checked, and what its item reads.
class TCommandEnabler {
 public:
  explicit TCommandEnabler(unsigned id) : id_(id) {}
  virtual ~TCommandEnabler() = default;
  unsigned GetId() const { return id_; }
  virtual void Enable(bool enable = true) {
    enabled_ = enable;
    handled_ = true;
  }
  enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };
  virtual void SetCheck(int state) { check_ = state; }
  virtual void SetText(const char* cp932) { (void)cp932; }
  bool GetHandled() const { return handled_; }
  bool IsEnabled() const { return enabled_; }
  int GetCheck() const { return check_; }
  void MarkHandled() { handled_ = true; }

 private:
  unsigned id_;
  bool enabled_ = false;
  bool handled_ = false;
  int check_ = Unchecked;
};

}  // namespace ui
