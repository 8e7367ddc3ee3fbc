// TOVWindow: layout record, font and cells, activation, system commands and window keys.
#include "frontend/ov_window.h"

#include <algorithm>
#include <cstring>

#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/project_file.h"
#include "frontend/window_helpers.h"
#include "host/messages.h"

namespace frontend {

using namespace ui;

const TResponseEntry TOVWindow::kResponses[] = {
    OnMessage<WM_MDIACTIVATE, &TOVWindow::EvMDIActivate>(),
    OnMessage<WM_MOVE, &TOVWindow::EvMove>(),
    OnMessage<WM_SIZE, &TOVWindow::EvSize>(),
    OnMessage<WM_SIZING, &TOVWindow::EvSizing>(),
    OnMessage<WM_SYSCOMMAND, &TOVWindow::EvSysCommand>(),
    OnMessage<WM_LBUTTONDOWN, &TOVWindow::EvLButtonDown>(),
    OnMessage<WM_LBUTTONUP, &TOVWindow::EvLButtonUp>(),
    OnMessage<WM_RBUTTONDOWN, &TOVWindow::EvRButtonDown>(),
    OnMessage<WM_MOUSEMOVE, &TOVWindow::EvMouseMove>(),
    OnMessage<WM_ERASEBKGND, &TOVWindow::EvEraseBkgnd>(),
    OnMessage<WM_SYSKEYDOWN, &TOVWindow::EvSysKeyDown>(),
    OnMessage<WM_KEYDOWN, &TOVWindow::EvKeyDown>(),
    OnMessage<WM_DESTROY, &TOVWindow::EvDestroy>(),
    OnCommand<kCmPageCopy, &TOVWindow::CmPageCopy>(),
};

// This class's table is searched first; what it does not list goes to NMDIChild.
bool TOVWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || NMDIChild::Find(ev); }

TOVWindow::TOVWindow(TMDIClient& parent, const char* title) : NMDIChild(parent, title) {}

// Clears the shared pointers to this window, which would otherwise dangle once the object is gone.
TOVWindow::~TOVWindow() {
  if (Front.SelectionOwner == this) Front.SelectionOwner = nullptr;
  if (Front.FocusWindow == this) Front.FocusWindow = nullptr;
  for (TOVWindow*& w : WindowTable.Windows)
    if (w == this) w = nullptr;
}

// With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK, not as another
// WM_LBUTTONDOWN.
void TOVWindow::GetWindowClass(TWindowClass& wc) { wc.style = CS_DBLCLKS; }

LRESULT TOVWindow::DefWindowProc(unsigned msg, WPARAM wParam, LPARAM lParam) {
  // In this load state default processing is cut off: a mouse click neither activates the window
  // nor reaches it, and other messages just return 0.
  if (Front.LoadProgressState == 2) return msg == WM_MOUSEACTIVATE ? MA_NOACTIVATEANDEAT : 0;
  return NMDIChild::DefWindowProc(msg, wParam, lParam);
}

// ---- layout and font

void TOVWindow::MeasureFont() {
  font_ = std::make_unique<NFont>(LayoutFont(Record()));
  // Both sizes are divisors in RecomputeCells and the mouse handlers, so they must never be 0.
  cellWidth_ = std::max(1, font_->GetAveWidth());
  cellHeight_ = std::max(1, font_->GetHeight());
  if (number_ >= kCommandWindowNumber) charWidths_.assign(256, cellWidth_);
}

void TOVWindow::ApplyLayout(int mode) {
  WindowLayoutRecord& r = Record();
  if (mode == 0) {
    // Mode 0 fills the creation attributes from the record, so it has to run before the window is
    // created. The inspect window does not take its place from there.
    if (number_ != kInspectWindow) {
      Attr.X = r.left;
      Attr.Y = r.top;
      Attr.W = r.right - r.left;
      Attr.H = r.bottom - r.top;
      if (r.state == kStateIconic) Attr.Style |= WS_MINIMIZE;
      if (r.state == kStateMaximized) Attr.Style |= WS_MAXIMIZE;
    }
  } else if (mode == 1) {
    CloseAllInspectWindows();
    if (TOVWindow* active = CurrentChild(); active && active->IsZoomed()) active->ShowWindow(SW_RESTORE);
    if (r.state == kStateIconic && !IsIconic()) ShowWindow(SW_MINIMIZE);
    if (r.state != kStateIconic && IsIconic()) ShowWindow(SW_RESTORE);
    font_.reset();
  }
  if (mode == 0 || mode == 1) {
    MeasureFont();
    return;
  }
  if (IsIconic()) return;
  // Coming to the top may record the window's present place; the layout's is the one wanted.
  WindowLayoutRecord wanted = r;
  BringWindowToTop();
  r = wanted;
  if (r.state == kStateMaximized) {
    ShowWindow(SW_MAXIMIZE);
  } else {
    // Any state but normal makes SaveLayout move the window to the record's rectangle instead of
    // reading the window's present place into it.
    r.state = kStatePlaced;
    SaveLayout();
  }
  Repaint();
}

void TOVWindow::SaveLayout() {
  // Moving the window below sends move and size messages whose handlers call SaveLayout again; the
  // flag, shared by all windows, stops that recursion.
  static bool busy = false;
  if (busy || !IsWindow()) return;
  busy = true;
  WindowLayoutRecord& r = Record();
  // Iconic and maximised windows record only their state, so the rectangle for restoring them
  // survives.
  if (IsIconic()) {
    r.state = kStateIconic;
  } else if (IsZoomed()) {
    r.state = kStateMaximized;
  } else {
    if (r.state != kStateNormal && number_ != kInspectWindow) {
      TRect want(r.left, r.top, r.right, r.bottom);
      if (TMDIClient* client = GetClient()) {
        TRect c = client->GetClientRect();
        // A rectangle wholly outside the client area is replaced by one of half its width and
        // height at the top left: in 800 by 600, a left edge of 900 gives 0, 0, 400, 300.
        if (want.right <= 0 || want.bottom <= 0 || want.left >= c.right || want.top >= c.bottom)
          want = TRect(0, 0, std::max(1, c.Width() / 2), std::max(1, c.Height() / 2));
      }
      MoveWindow(want);
    } else {
      TRect w = GetWindowRect();
      // Flag 0 takes the whole rectangle from the window, 2 only its position, and 1 leaves the
      // record's rectangle alone.
      if (!(r.flag & 1)) {
        if (r.flag == 0) {
          r.right = w.right;
          r.bottom = w.bottom;
        } else {
          // Computed before left and top change, because the width and height come from the old
          // values: 10 to 110 moved to 50 gives a right edge of 150.
          r.right = w.left + (r.right - r.left);
          r.bottom = w.top + (r.bottom - r.top);
        }
        r.left = w.left;
        r.top = w.top;
      }
    }
    r.flag = static_cast<uint8_t>(Layout.ResizeOption ? 1 : 0);
    r.state = kStateNormal;
  }
  busy = false;
}

void TOVWindow::SetFont(const LOGFONT& lf) {
  LOGFONT fixed = lf;
  // Text is drawn in cells of one width, so a fixed pitch is asked for whatever font was chosen.
  fixed.lfPitchAndFamily = static_cast<uint8_t>(fixed.lfPitchAndFamily | FIXED_PITCH);
  StoreLayoutFont(Record(), fixed);
  MeasureFont();
  TRect c = GetClientRect();
  if (c.Height() < GetMinHeight()) {
    TRect w = GetWindowRect();
    // The window grows by what the client area lacks: a minimum of 40 with 30 present adds 10.
    MoveWindow(w.left, w.top, w.Width(), w.Height() + GetMinHeight() - c.Height());
  } else {
    // The window keeps its size here, so Windows would send no WM_SIZE; this one makes EvSize
    // count columns and rows again for the new font.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<unsigned>(c.Width()), kInternalSize));
  }
  Repaint();
}

void TOVWindow::Repaint() {
  if (IsIconic() || !IsWindow()) return;
  // A repaint forgets the last match, so the next search reads its first line from column 0.
  lastFoundLine_ = 0;
  Invalidate(true);
  UpdateWindow();
}

void TOVWindow::RecomputeCells(const TSize& size) {
  int height = size.cy;
  if (number_ == kMemoWindow) {
    // The memo window gives up a strip of its height. With a metric of 17 and cells of 16 the cut
    // is 22, and 200 pixels leave 178, or 11 rows.
    int cut = GetSystemMetrics(SM_CYVSCROLL) + cellHeight_ / 3;
    height = cut < height ? height - cut : 0;
  }
  // Columns round up, so a partly visible one counts, while rows round down: 645 pixels in cells
  // of 8 are 81 columns, and 100 pixels in cells of 16 are 6 rows.
  columns_ = std::clamp((size.cx + cellWidth_ - 1) / cellWidth_, 1, 256);
  rows_ = std::max(1, height / cellHeight_);
  if (number_ == kHistoryWindow) rows_ = std::min(rows_, kHistoryRowsMax);
}

void TOVWindow::EvSize(unsigned sizeType, const TSize& size) {
  bool internal = size.cy == kInternalSize;
  // An internal recomputation measures the real client area; it neither touches the layout record
  // nor goes on to default processing.
  if (!internal) SaveLayout();
  if (sizeType == SIZE_MINIMIZED) {
    iconic_ = true;
  } else {
    iconic_ = false;
    RecomputeCells(internal ? GetClientRect().Size() : size);
  }
  if (!internal) DefaultProcessing();
}

void TOVWindow::EvMove(const TPoint&) {
  // Raises 1 to 2 so that SaveLayout follows the new position but keeps the recorded size.
  if (Record().flag == 1) Record().flag = 2;
  SaveLayout();
}

bool TOVWindow::EvSizing(unsigned, TRect&) {
  Record().flag = 0;
  SaveLayout();
  // SaveLayout may have set the flag to 1, which would make the WM_SIZE that follows ignore the
  // new size, so it is cleared again.
  Record().flag = 0;
  return true;
}

void TOVWindow::EvSysCommand(unsigned cmd, const TPoint&) {
  // Windows uses the low four bits of the command internally, so they are masked off before
  // comparing.
  switch (cmd & 0xFFF0) {
    case SC_SIZE: Record().flag = 0; break;
    case SC_MINIMIZE: iconic_ = true; break;
    case SC_CLOSE:
      if (number_ != kInspectWindow) {
        // Closing only minimises, except for the inspect window. The posted command comes back
        // through this handler and sets iconic_.
        PostMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        return;
      }
      break;
    default: break;
  }
  DefaultProcessing();
}

// Returning true tells Windows the background is done, so the window's painting has to cover it.
bool TOVWindow::EvEraseBkgnd(TDC&) { return IsIconic() ? DefaultProcessing() != 0 : true; }

void TOVWindow::EvDestroy() {
  if (Front.SelectionOwner == this) Front.SelectionOwner = nullptr;
}

// ---- activation

void TOVWindow::EvMDIActivate(HWND activated, HWND deactivated) {
  if (activated == this) {
    BreakAndWaitStopped();
    if (number_ != kInspectWindow) {
      uint8_t mine = Record().zorder;
      for (int n = 0; n < kWindowCount; ++n) {
        WindowLayoutRecord& r = Layout.Records[n];
        // Closes the gap this window leaves when it moves to 13: if it was 9, 13 becomes 12 and 10
        // becomes 9, while 5 stays. No number drops below 1 here.
        if (n != number_ && r.zorder > mine && r.zorder > 1) --r.zorder;
      }
      Record().zorder = 13;
      CloseAllInspectWindows();
    }
    Front.CurrentWindowNumber = static_cast<uint16_t>(number_);
    Front.StatusLegend = static_cast<uint16_t>((number_ >= kCommandWindowNumber ? kCommandWindowNumber : number_) | 0x4000);
    lastFoundLine_ = 0;
    // Together with the tick, this lets EvLButtonDown recognise the click that caused the
    // activation.
    selState_ = kSelJustActivated;
    pressTick_ = FrontTicks();
    Repaint();
  }
  NMDIChild::EvMDIActivate(activated, deactivated);
}

// ---- keys

namespace {

struct SwitchKey {
  // An alternate of 0 means the window has no second key.
  unsigned key, alternate;
  int window;
};
constexpr SwitchKey kSwitchKeys[] = {
    {'0', VK_F1, kCodeWindow},       {'1', 0, kCode1Window},        {'W', VK_F3, kWatchWindow},
    {'M', VK_F4, kMemoryWindow},     {'R', VK_F5, kRegisterWindow}, {'S', VK_F6, kStackWindow},
    {'L', VK_F7, kLocalWindow},      {'T', VK_F8, kBackTraceWindow}, {'B', VK_F9, kBreakWindow},
    {'C', VK_F2, kCommandWindowNumber}, {'E', VK_F10, kMemoWindow},  {'H', 0, kHistoryWindow},
};

}  // namespace

void TOVWindow::EvKeyDown(unsigned key, unsigned, unsigned) {
  // A key press ends the just-activated state, so the next click is not swallowed.
  if (selState_ == kSelJustActivated) selState_ = kSelIdle;
  modifiers_ = GetShiftState();
  if (modifiers_ == 24) {
    for (const SwitchKey& s : kSwitchKeys) {
      if (key != s.key && (s.alternate == 0 || key != s.alternate)) continue;
      if (TOVWindow* w = WindowByNumber(s.window)) {
        if (w->IsIconic()) w->ShowWindow(SW_RESTORE);
        w->BringWindowToTop();
      }
      // The search ends at the matching key even when that window does not exist.
      break;
    }
    Front.StatusLegend = 14 | 0x4000;
    return;
  }
  // Tab and the digits need bit 16 in a modifier word other than 24, which was handled above.
  if (!(modifiers_ & 16)) return;
  if (key == VK_TAB) {
    CycleChildWindow(0);
    modifiers_ = 24;
  } else if (key >= '0' && key <= '3') {
    ReloadLayout(kReapplyFlag + static_cast<int>(key - '0'));
    modifiers_ = 24;
  }
}

void TOVWindow::EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  // Windows delivers F10 as a system key. Skipping default processing keeps it from activating the
  // menu bar.
  if (key == VK_F10 || key == VK_F6) {
    EvKeyDown(key, repeat, flags);
    return;
  }
  DefaultProcessing();
}

// ---- lines

int TOVWindow::GetLine(int, char* buffer) {
  // The base gives the pending message for whatever line is asked and never returns -1, the value
  // SearchText takes as the end of the text.
  const char* text = host::StringResource(engine::Hs.PendingMessage);
  std::snprintf(buffer, kWorkBufferSize, "%s", text ? text : "");
  return 7;
}

// Length 0 makes a row blank: DrawWordSelection then fills all of its text with spaces.
int TOVWindow::FormatLine(int) { return 0; }

int TOVWindow::CharClass(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return 1;
  if (c == ' ') return 2;
  // Punctuation and bytes from 0x80 up land here, and a selection does not grow over their
  // neighbours.
  return 3;
}

int TOVWindow::LineUp() {
  NClientDC dc(*this);
  if (font_) dc.SelectObject(*font_);
  if (rows_ > 2) {
    DrawSelectedLine(1, dc);
    if (headerRows_ > 0 && rows_ > 3) DrawSelectedLine(2, dc);
  }
  // The base only redraws rows and does not scroll; 0 tells CopySelection so, and the selection
  // stops at the edge.
  return 0;
}

int TOVWindow::LineDown() {
  NClientDC dc(*this);
  if (font_) dc.SelectObject(*font_);
  if (rows_ > 2) DrawSelectedLine(rows_ - 2, dc);
  return 0;
}

// ---- popup menu

void TOVWindow::EvRButtonDown(unsigned modKeys, const TPoint& p) { ShowPopupMenu(modKeys, p); }

void TOVWindow::ShowPopupMenu(unsigned keyState, const TPoint& p) {
  if (Front.CurrentWindowNumber != number_) {
    BringWindowToTop();
    return;
  }
  uint32_t now = FrontTicks();
  // Also refuses while a selection is under way or the window has just been activated.
  if (now - Front.LastPopupTick <= 4 || selState_ != kSelIdle) return;
  TFrameWindow* frame = GetFrame();
  if (!frame) return;
  // The window's own menu, merged into the frame's bar while the window is active. (The bar has
  // no system-menu popup in front of it when the window is maximised: its place does not move.)
  HMENU popup = GetMenuPopup(0);
  if (!popup) return;
  // Without a pointer the menu opens about a third across and half way down: 80 columns of 8
  // pixels give x = 27 * 8 = 216.
  TPoint at = keyState == 0xFFFF ? TPoint((columns_ / 3 + 1) * cellWidth_, (rows_ / 2 + 1) * cellHeight_) : p;
  at = ClientToScreen(at);
  TMenu(popup).TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, frame);
  // Taken after the menu has closed, so a right click that dismissed it does not open it again at
  // once.
  Front.LastPopupTick = FrontTicks();
}

}  // namespace frontend
