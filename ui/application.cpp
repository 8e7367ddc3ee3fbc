/*
 * Carries a window-message interface on Qt's event loop. A posted message is stored in a queue
 * while an empty wake-up event goes to a single pump object, which takes one message per wake-up
 * and sends it if the target window is still registered. Paint requests reach the same pump as
 * separate events. Windows, queue, pump and application share one state object, which the
 * application's constructor fills and its destructor takes apart in a fixed order.
 */
#include "ui/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/tick.h"
#include "ui/mdi.h"
#include "ui/qt/window_impl.h"

namespace ui {
namespace {

struct Posted {
  TWindow* target;
  TMessage msg;
};

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kPaintEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PaintRequest : QEvent {
  explicit PaintRequest(TWindow* w) : QEvent(kPaintEvent), window(w) {}
  TWindow* window;
};

// Delivers posted messages (one per wake-up event) and paints (at low priority, after them).
class Pump : public QObject {
 public:
  bool event(QEvent* e) override;
};

// QApplication keeps referring to argc and argv for as long as it lives, so both are stored here
// beside it, with the strings they point to.
struct LoopState {
  std::unordered_set<const TWindow*> live;
  std::deque<Posted> posted;
  std::unique_ptr<Pump> pump;
  std::unique_ptr<QApplication> qtApp;  // when the application made it
  int argc = 0;
  std::vector<std::string> args;
  std::vector<char*> argv;
  TApplication* current = nullptr;
  std::map<std::string, unsigned> registered;
  QMetaObject::Connection idleHook;
};

LoopState& State() {
  static LoopState state;
  return state;
}

bool Pump::event(QEvent* e) {
  if (e->type() == kPostedEvent) {
    auto& q = State().posted;
    // There can be more wake-ups than messages, because UnregisterWindow drops messages but not
    // their events. With three posted and two dropped, one wake-up delivers and the other two end
    // here.
    if (q.empty()) return true;
    Posted p = q.front();
    // Taken off the queue before it is sent, since the handler may post more messages or run a
    // nested loop that reads this same queue.
    q.pop_front();
    if (IsLiveWindow(p.target)) p.target->SendMessage(p.msg.msg, p.msg.wParam, p.msg.lParam);
    return true;
  }
  if (e->type() == kPaintEvent) {
    TWindow* w = static_cast<PaintRequest*>(e)->window;
    // The request holds a bare pointer and may outlast its window, so this check must come before
    // ImplOf touches it.
    if (!IsLiveWindow(w)) return true;
    WindowImpl* impl = ImplOf(w);
    // Cleared before painting, so that a request flagged while WM_PAINT is being handled is not
    // wiped out afterwards.
    impl->paintQueued = false;
    SendPaint(w);
    return true;
  }
  return QObject::event(e);
}

Pump& ThePump() {
  auto& s = State();
  if (!s.pump) s.pump = std::make_unique<Pump>();
  return *s.pump;
}

}  // namespace

bool IsLiveWindow(const TWindow* w) { return w && State().live.count(w) != 0; }
void RegisterWindow(TWindow* w) { State().live.insert(w); }
void UnregisterWindow(TWindow* w) {
  auto& s = State();
  s.live.erase(w);
  // A later window could be allocated at the same address and pass the live check, so messages for
  // the old one must not stay queued.
  std::erase_if(s.posted, [w](const Posted& p) { return p.target == w; });
}

void SendPaint(TWindow* w) {
  WindowImpl* impl = ImplOf(w);
  // Returning here leaves the update region as it was, so a later call can still paint it.
  if (!impl->created || impl->update.isEmpty() || impl->openDCs > 0) return;
  w->SendMessage(WM_PAINT);
}

void QueuePaintFor(TWindow* w) {
  QCoreApplication::postEvent(&ThePump(), new PaintRequest(w), Qt::LowEventPriority);
}

bool TWindow::PostMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(this)) return false;
  // The queue has no lock, so posting belongs on the thread that runs the loop.
  State().posted.push_back({this, {msg, wParam, lParam}});
  QCoreApplication::postEvent(&ThePump(), new QEvent(kPostedEvent));
  return true;
}

TApplication::TApplication(const char* name, int argc, char** argv) : name_(name ? name : "") {
  auto& s = State();
  s.current = this;
  // A QApplication that already exists is used but not owned: qtApp stays null and the destructor
  // leaves that object alone.
  if (!QApplication::instance()) {
    s.args.clear();
    s.args.emplace_back(name_.empty() ? "app" : name_);
    for (int i = 1; i < argc; ++i) s.args.emplace_back(argv[i]);
    s.argv.clear();
    // Pointers are taken only once args is complete, because growing the vector could move the
    // strings and leave earlier pointers dangling.
    for (auto& a : s.args) s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    s.argc = static_cast<int>(s.args.size());
    s.qtApp = std::make_unique<QApplication>(s.argc, s.argv.data());
  }
  QApplication::setQuitOnLastWindowClosed(false);
  ThePump();
  // The dispatcher announces that it is about to wait for events, which serves as the idle moment.
  // The QApplication must exist by now, as the connection needs its dispatcher.
  s.idleHook = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                [this] {
                                  // An idle action that runs a nested loop would arrive here
                                  // again, and the flag stops that recursion.
                                  if (inIdle_) return;
                                  inIdle_ = true;
                                  IdleAction(0);
                                  inIdle_ = false;
                                });
}

TApplication::~TApplication() {
  auto& s = State();
  // The hook captures this object, so it is cut before anything it uses is destroyed.
  QObject::disconnect(s.idleHook);
  if (mainWindow_) {
    TFrameWindow* w = mainWindow_;
    // Cleared before the delete, so code that runs during the window's destruction gets null from
    // GetMainWindow and not a half-destroyed window.
    mainWindow_ = nullptr;
    delete w;
  }
  // Objects waiting for deferred deletion are destroyed now, while the QApplication that widgets
  // depend on is still there.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::removePostedEvents(s.pump.get());
  s.posted.clear();
  s.pump.reset();
  s.qtApp.reset();
  if (s.current == this) s.current = nullptr;
}

TApplication* TApplication::Current() { return State().current; }

void TApplication::InitInstance() {
  InitMainWindow();
  if (!mainWindow_) return;
  if (mainWindow_->Create()) mainWindow_->ShowWindow(nCmdShow);
}

int TApplication::Run() {
  InitInstance();
  // Without a created main window the loop is not entered, as there may be nothing to end it.
  if (!mainWindow_ || !mainWindow_->IsWindow()) return 0;
  return MessageLoop();
}

int TApplication::MessageLoop() { return QApplication::exec(); }

bool TApplication::CanClose() { return !mainWindow_ || mainWindow_->CanClose(); }

bool TApplication::IdleAction(long) {
  if (mainWindow_ && mainWindow_->IsWindow()) mainWindow_->UpdateBars();
  return false;
}

void TApplication::SetMainWindow(TFrameWindow* window) { mainWindow_ = window; }

void PostQuitMessage(int exitCode) { QCoreApplication::exit(exitCode); }

void PumpWaitingMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

unsigned RegisterWindowMessage(const char* name) {
  auto& reg = State().registered;
  auto it = reg.find(name);
  if (it != reg.end()) return it->second;
  // Names are never removed, so the map's size is the next free offset: the first name gets the
  // base number, the second the base plus one.
  unsigned id = kFirstRegisteredMessage + static_cast<unsigned>(reg.size());
  reg.emplace(name, id);
  return id;
}

uint32_t GetTickCount() { return host::Tick(); }

void MessageBeep(int) { QApplication::beep(); }

// Qt stacks override cursors, so nested objects work as long as each one restores its own.
TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

int GetSystemMetrics(int index) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect full = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  QRect avail = screen ? screen->availableGeometry() : full;
  QStyle* style = QApplication::style();
  int caption = style->pixelMetric(QStyle::PM_TitleBarHeight);
  switch (index) {
    case SM_CXSCREEN: return full.width();
    case SM_CYSCREEN: return full.height();
    case SM_CXFULLSCREEN: return avail.width();
    // With 1040 available pixels and a 30 pixel title bar this gives 1010.
    case SM_CYFULLSCREEN: return avail.height() - caption;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL: return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CYCAPTION:
    case SM_CYSIZE:
    case SM_CXSIZE: return caption;
    case SM_CXFRAME:
    case SM_CYFRAME: return style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    case SM_CYMENU: return style->pixelMetric(QStyle::PM_MenuBarItemSpacing) + caption;
    default: return 0;
  }
}

TColor GetSysColor(int index) {
  QPalette pal = QApplication::palette();
  QColor c;
  switch (index) {
    case COLOR_WINDOW: c = pal.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: c = pal.color(QPalette::Text); break;
    case COLOR_HIGHLIGHT: c = pal.color(QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = pal.color(QPalette::HighlightedText); break;
    case COLOR_BTNFACE: c = pal.color(QPalette::Button); break;
    case COLOR_BTNTEXT: c = pal.color(QPalette::ButtonText); break;
    case COLOR_APPWORKSPACE: c = pal.color(QPalette::Dark); break;
    case COLOR_GRAYTEXT: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    default: c = pal.color(QPalette::Window); break;
  }
  return TColor(c.red(), c.green(), c.blue());
}

}  // namespace ui
