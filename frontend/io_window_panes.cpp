// The I/O window's tree scroll bar, splitter and help pane.
#include "frontend/io_window_panes.h"

#include <algorithm>

#include "frontend/io_window.h"
#include "frontend/io_window_info.h"
#include "iodef/iodef_interface.h"

namespace frontend {

using namespace ui;

// ---- the tree's scroll bar

const TResponseEntry TIOscrlbar::kResponses[] = {
    OnMessage<WM_KEYDOWN, &TIOscrlbar::EvKeyDown>(),
    OnMessage<WM_CHAR, &TIOscrlbar::EvChar>(),
    OnMessage<WM_SETFOCUS, &TIOscrlbar::EvSetFocus>(),
};

// The class's own table is searched first, so its handlers take precedence over those of the base
// class.
bool TIOscrlbar::Find(TEventInfo& ev) { return ev.Search(kResponses) || TScrollBar::Find(ev); }

TIOscrlbar::TIOscrlbar(TIOWindow& window) : TScrollBar(&window, kIoScrollBarId, 0, 0, 0, 0, true), window_(window) {}

// Applies the Visible flag to the real window, and does nothing before that window exists.
void TIOscrlbar::UpdateVisibility() {
  if (!IsWindow()) return;
  ShowWindow(Visible ? SW_SHOW : SW_HIDE);
  Invalidate(false);
}

// Keys go straight to the detail pane's handler and not to the base class, as a standard scroll
// bar would use the arrows to move its thumb.
void TIOscrlbar::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (TIOInfo* info = window_.Info()) info->EvKeyDown(key, repeat, flags);
}

void TIOscrlbar::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  if (TIOInfo* info = window_.Info()) info->EvChar(ch, repeat, flags);
}

// Hands the focus on at once. The pane object may exist before its window does, hence the second
// test.
void TIOscrlbar::EvSetFocus(HWND) {
  if (TIOInfo* info = window_.Info(); info && info->IsWindow()) info->SetFocus();
}

// ---- the splitter

const TResponseEntry TIOSeparater::kResponses[] = {
    OnMessage<WM_KEYDOWN, &TIOSeparater::EvKeyDown>(),
    OnMessage<WM_LBUTTONDOWN, &TIOSeparater::EvLButtonDown>(),
    OnMessage<WM_MOUSEMOVE, &TIOSeparater::EvMouseMove>(),
    OnMessage<WM_LBUTTONUP, &TIOSeparater::EvLButtonUp>(),
    OnMessage<WM_ERASEBKGND, &TIOSeparater::EvEraseBkgnd>(),
    OnMessage<WM_SIZE, &TIOSeparater::EvSize>(),
};

bool TIOSeparater::Find(TEventInfo& ev) { return ev.Search(kResponses) || TWindow::Find(ev); }

TIOSeparater::TIOSeparater(TIOWindow& window) : TWindow(&window), window_(window) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void TIOSeparater::SetupWindow() {
  TWindow::SetupWindow();
  SetCursorShape(IDC_SIZEWE);
}

void TIOSeparater::Paint(TDC& dc, bool, TRect&) { dc.FillRect(GetClientRect(), TBrush(GetSysColor(COLOR_BTNFACE))); }

void TIOSeparater::EvSize(unsigned, const TSize&) { Invalidate(false); }

void TIOSeparater::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) { window_.ForwardKeyDown(key, repeat, flags); }

// The drag works in the I/O window's client coordinates: the line is drawn over the window
// (not on the whole screen, which this system does not let a program draw on).
void TIOSeparater::EvLButtonDown(unsigned, const TPoint&) {
  // A further press during a drag is ignored, so the starting values are not set again.
  if (dragging_) return;
  SetCapture();
  dragging_ = true;
  const TRect c = GetClientRect();
  lineWidth_ = c.Width();
  lineHeight_ = c.Height();
  const TPoint topLeft = window_.ScreenToClient(ClientToScreen(TPoint(0, 0)));
  // lineX_ is the middle of the line; half the width is taken off again wherever the left edge is
  // needed.
  lineX_ = topLeft.x + lineWidth_ / 2;
  const int width = window_.GetClientRect().Width();
  // The limits are worked out once per drag, from the window's width at the press.
  minX_ = SplitterMinimumX();
  // In a narrow window the maximum may fall below the minimum. Raising it keeps std::clamp valid
  // and pins the line to minX_.
  maxX_ = std::max(minX_, SplitterMaximumX(width));
  DrawDragLine(true);
}

void TIOSeparater::EvMouseMove(unsigned, const TPoint& p) {
  if (!dragging_) return;
  // The mouse position is relative to the splitter, which stays in place during the drag, so it is
  // converted to the I/O window's coordinates.
  const TPoint at = window_.ScreenToClient(ClientToScreen(p));
  // The clamp applies to the left edge: with a width of 5 and the mouse at 200, lineX_ is 202 and
  // the line is drawn from 200.
  lineX_ = std::clamp(at.x, minX_, maxX_) + lineWidth_ / 2;
  DrawDragLine(true);
}

// The panes move only now; until the release just the drag line follows the mouse. A click without
// movement gives back the old position.
void TIOSeparater::EvLButtonUp(unsigned, const TPoint&) {
  if (!dragging_) return;
  ReleaseCapture();
  dragging_ = false;
  DrawDragLine(false);
  const int x = lineX_ - lineWidth_ / 2;
  // The stored tree width and the window's SplitterX must both have the new value before
  // LayoutPanes places the panes.
  SetIoTreeWidth(static_cast<uint16_t>(x));
  window_.SplitterX = static_cast<uint16_t>(x);
  const TRect c = window_.GetClientRect();
  window_.LayoutPanes(c.Width(), c.Height());
}

namespace {

// The drag line: a grey bar over the I/O window that follows the mouse.
class DragLine : public TWindow {
 public:
  using TWindow::TWindow;
  void Paint(TDC& dc, bool, TRect&) override { dc.FillRect(GetClientRect(), TBrush(TColor(127, 127, 127))); }
};

}  // namespace

// The line exists only during a drag: the first show creates it, later ones move it, and hiding
// deletes it. Hiding when there is none does no harm.
void TIOSeparater::DrawDragLine(bool show) {
  if (!show) {
    delete line_;
    line_ = nullptr;
    return;
  }
  if (!line_) {
    line_ = new DragLine(&window_);
    line_->Attr.Style = WS_CHILD | WS_VISIBLE;
    line_->Create();
  }
  // The window must have been created before it can be moved. A width of 0 is raised to 1 so that
  // the line stays visible.
  line_->MoveWindow(lineX_ - lineWidth_ / 2, 0, std::max(1, lineWidth_), lineHeight_);
  line_->BringWindowToTop();
  line_->Invalidate(true);
}

// ---- the help pane

TIOHelp::TIOHelp(TIOWindow& window) : TWindow(&window, "I/O HELP"), window_(window) {
  Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
}

TIOHelp::~TIOHelp() { window_.HelpGone(); }

void TIOHelp::GetWindowClass(TWindowClass& wc) {
  TWindow::GetWindowClass(wc);
  wc.icon = IDI_HAND;
}

// Closing the pane only hides it, so the same object can be shown again; it may really close only
// while the I/O window itself is closing. Clearing HelpPosition leaves Paint nothing to draw.
bool TIOHelp::CanClose() {
  if (IoWin.IoWindowClosing) return true;
  ShowWindow(SW_HIDE);
  HelpPosition = 0;
  return false;
}

void TIOHelp::Paint(TDC& dc, bool, TRect&) {
  dc.FillRect(GetClientRect(), TBrush(TColor::White));
  // Reset before the early return, so that a blank pane counts no lines.
  LinesDrawn = 0;
  if (HelpPosition == 0) return;
  const TFont* font = window_.Font();
  if (font) dc.SelectObject(*font);
  const int lineHeight = font ? font->GetHeight() : 16;
  dc.SetTextColor(TColor::Black);
  dc.SetBkColor(TColor::White);
  // The reader works in sequence: this sets the start, and each later call fetches the next line.
  iodef::IoDefHelpStart(HelpPosition);
  // At most the item's help lines, whatever the reader says of the end.
  char line[iodef::kIoDefStringSize];
  for (int n = 0; n < HelpLines; ++n) {
    // The end result comes together with a line, so the line is drawn and counted before the loop
    // stops.
    const int end = iodef::IoDefHelpNextLine(line, sizeof line);
    dc.TextOut(0, n * lineHeight, line);
    ++LinesDrawn;
    if (end) break;
  }
  // Takes the window's font out of the device context, which must not keep hold of it after
  // painting.
  dc.SelectStockFont();
}

}  // namespace frontend
