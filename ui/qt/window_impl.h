#pragma once
// The toolkit side of a window: its widgets, its picture and update region, timers and scroll bar.
// Private to the layer.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <vector>

#include "ui/window.h"

class QMenu;
class QPainter;
class QScrollBar;
class QTimer;

namespace ui {

// The client area of a window that paints itself: it keeps the window's picture, shows it, and turns
// input into messages.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(TWindow* owner, QWidget* parent);
  TWindow* owner;  // null once the window is gone
  QImage picture;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
};

struct WindowImpl {
  explicit WindowImpl(TWindow* w) : self(w) {}
  TWindow* self;
  bool created = false;
  QPointer<QWidget> outer;   // the widget that is the window
  QPointer<QWidget> client;  // its client area
  CanvasWidget* canvas = nullptr;
  QScrollBar* vscroll = nullptr;
  int scrollMin = 0, scrollMax = 100, scrollPos = 0;
  QRegion update;
  bool erasePending = false;
  bool paintQueued = false;
  // Device contexts open on the picture now, and the painter they draw with (the first one's).
  int openDCs = 0;
  QPainter* openPainter = nullptr;
  bool enabled = true;
  int applyingState = 0;  // > 0 while the layer itself changes the window's state
  std::map<unsigned, QTimer*> timers;
  std::vector<QMenu*> popups;  // the popups of the window's menu resource (frame and MDI child)
  Qt::WindowStates shownState = Qt::WindowNoState;

  // Makes the client a canvas with a picture.
  void EnsurePicture();
  void AddToUpdate(const QRegion& r, bool erase);
  void QueuePaint();
  // Takes the window off the screen: no more messages from its widgets.
  void TearDown();
};

inline WindowImpl* ImplOf(const TWindow* w) { return w ? w->Impl() : nullptr; }

// Draws the caret over the canvas when it is the caret's window (caret.cpp).
void DrawCaret(CanvasWidget* canvas, class QPainter& painter);

// The scroll request (SB_LINEUP ... SB_BOTTOM, SB_THUMBTRACK for a drag) of a scroll bar's
// action, or kNoScrollCode (scroll_bar.cpp).
constexpr unsigned kNoScrollCode = ~0u;
unsigned ScrollCodeOfAction(int action);

// Plumbing of the message loop (application.cpp).
bool IsLiveWindow(const TWindow* w);
void RegisterWindow(TWindow* w);
void UnregisterWindow(TWindow* w);
void QueuePaintFor(TWindow* w);
// Sends WM_PAINT for the update region; while a device context is open on the window the paint
// waits, and comes when the last one ends.
void SendPaint(TWindow* w);
// Input events of the toolkit as messages to w (input.cpp); true when the event was taken.
bool DeliverInput(TWindow* w, QEvent* e);
// Key-down and character messages that key presses have offered to windows so far (input.cpp).
unsigned KeyMessagesOffered();
// The QWidget a point of w's client area is relative to.
QWidget* ClientWidget(const TWindow* w);
// The command route (window.cpp): handlers from start up its parents, then the application.
LRESULT RouteCommandFrom(TWindow* start, unsigned id, TWindow* fallback);
void RouteCommandEnable(TWindow* start, TCommandEnabler& ce);
// Sends WM_SIZE with the client size and the state.
void SendSize(TWindow* w);
// Converts between the program's text and the toolkit's.
QString ToQt(const std::string& cp932);
QString ToQt(const char* cp932);
std::string FromQt(const QString& s);

}  // namespace ui
