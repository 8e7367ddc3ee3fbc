/*
 * Handles the frame's client area: it passes keys to the current child window and arranges the
 * children on the tile and cascade commands. Both commands close the inspect windows, restore a
 * zoomed child, skip icons and store the client's size in the shared Layout records. Tiling
 * computes each rectangle itself, while cascading marks the records as normal and leaves the
 * placing to CascadeChildren. InitMainWindow sets up the client, the frame and its bars; keys are
 * dropped until Front.FrameReady is set.
 */
#include "frontend/mdi_app.h"

#include <vector>

#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/tool_interface.h"
#include "frontend/layout.h"
#include "frontend/ov_window.h"
#include "frontend/resources.h"
#include "frontend/toolbar.h"
#include "frontend/window_helpers.h"

namespace frontend {

using namespace ui;

const TResponseEntry TMDICltNEW::kResponses[] = {
    OnMessage<WM_SYSKEYDOWN, &TMDICltNEW::EvSysKeyDown>(),
    OnMessage<WM_KEYDOWN, &TMDICltNEW::EvKeyDown>(),
    OnCommand<CM_TILECHILDREN, &TMDICltNEW::CmTileChildren>(),
    OnCommand<CM_CASCADECHILDREN, &TMDICltNEW::CmCascadeChildren>(),
};

bool TMDICltNEW::Find(TEventInfo& ev) { return ev.Search(kResponses) || NMDIClient::Find(ev); }

void TMDICltNEW::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (!Front.FrameReady) return;
  if (TOVWindow* w = CurrentChild()) w->EvKeyDown(key, repeat, flags);
}

void TMDICltNEW::EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  if (!Front.FrameReady) return;
  if (TOVWindow* w = CurrentChild()) w->EvSysKeyDown(key, repeat, flags);
}

namespace {

void Place(TOVWindow* w, const TRect& r) {
  WindowLayoutRecord& rec = w->Record();
  rec.left = r.left;
  rec.top = r.top;
  rec.right = r.right;
  rec.bottom = r.bottom;
  rec.state = kStatePlaced;
  w->SaveLayout();
}

}  // namespace

void TMDICltNEW::CmTileChildren() {
  CloseAllInspectWindows();
  if (TOVWindow* active = CurrentChild(); active && active->IsZoomed()) active->ShowWindow(SW_RESTORE);
  std::vector<TOVWindow*> list;
  int m = 0;
  for (size_t i = 0; i < std::size(kTileOrder); ++i) {
    TOVWindow* w = WindowByNumber(kTileOrder[i]);
    if (!w || w->IsIconic()) continue;
    list.push_back(w);
    // Counts the windows from the first five places of kTileOrder; they share the first column.
    if (i < 5) ++m;
  }
  int n = static_cast<int>(list.size());
  if (n == 0) return;
  // The column count grows until its square exceeds the number of other windows. With 6 windows, 2
  // of them in the first group, 4 remain and c becomes 3: one column for the group and two for the
  // rest. Without a first group one column is taken off.
  int c = 1;
  if (n - m != 0) {
    c = 2;
    while (c * c <= n - m) ++c;
    if (m == 0) --c;
  }
  TRect client = GetClientRect();
  int W = client.Width() - 2, H = client.Height() - 2;
  WindowLayoutRecord& ref = Layout.Records[kClientRecord];
  ref.left = ref.top = 0;
  ref.right = W;
  ref.bottom = H;
  int w = W / c, r = n / c, x = 0, p = 0, h = H;
  for (int k = 0; k < c && p < n; ++k) {
    if (m > 0) {
      if (k == 0) {
        r = m;
        if (c == 2) {
          // With two columns the first gets two thirds of the width less 15: 900 gives 585.
          w = 2 * W / 3 - 15 > 100 ? 2 * W / 3 - 15 : 2 * W / 3;
        } else if (c > 2) {
          w = W / 2;
        }
      } else if (k == 1) {
        r = (n - m) / (c - 1);
        w = (W - w) / (c - 1);
      }
      // The code window gets a double share of the height. With three windows in 800 pixels it
      // takes 400, and the division after Place leaves 200 for each of the others.
      h = 2 * H / (m + 1);
    }
    int right;
    // The last column takes all windows and pixels that the integer divisions left over.
    if (k == c - 1) {
      r = n - p;
      w = W - x;
      right = W;
    } else {
      right = x + w;
    }
    r = std::max(r, 1);
    if (list[static_cast<size_t>(p)]->WindowNumber() != kCodeWindow) h = H / r;
    int top = 0, bottom = h;
    bool pairOpen = false, pairJustOpened = false;
    for (int i = 0; i < r && p < n; ++i, ++p) {
      TOVWindow* win = list[static_cast<size_t>(p)];
      if (i == r - 1) bottom = H;
      TRect rect(x, top, right, bottom);
      // The register window takes the left half of the column, and the next window is placed
      // beside it at the same top; x goes back once that one is placed.
      if (win->WindowNumber() == kRegisterWindow && r > 1 && !pairOpen) {
        rect.right = x + w / 2;
        rect.bottom = r == 2 ? H : 2 * bottom;
        pairOpen = pairJustOpened = true;
      }
      Place(win, rect);
      if (win->WindowNumber() == kCodeWindow && r > 1) h = (H - h) / (r - 1);
      if (pairJustOpened) {
        pairJustOpened = false;
        x += w / 2;
        continue;
      }
      if (pairOpen) {
        x -= w / 2;
        pairOpen = false;
      }
      top = bottom;
      bottom = top + h;
    }
    x += w;
  }
  ArrangeIcons();
}

void TMDICltNEW::CmCascadeChildren() {
  CloseAllInspectWindows();
  if (TOVWindow* active = CurrentChild(); active && active->IsZoomed()) active->ShowWindow(SW_RESTORE);
  for (int n = 0; n < kWindowCount; ++n) {
    TOVWindow* w = WindowByNumber(n);
    if (n != kInspectWindow && w && !w->IsIconic()) Layout.Records[n].state = kStateNormal;
  }
  CascadeChildren();
  ArrangeIcons();
  TRect client = GetClientRect();
  WindowLayoutRecord& ref = Layout.Records[kClientRecord];
  ref.left = ref.top = 0;
  ref.right = client.Width() - 2;
  ref.bottom = client.Height() - 2;
}

void TMDIApp::InitMainWindow() {
  RegisterFrontendResources();
  auto* client = new TMDICltNEW;
  Frame = new OV_Frame(kFrameTitle, kFrameMenu, *client, true);
  SetMainWindow(Frame);
  Frame->SetMenuDescr(TMenuDescr(kFrameMenu, 1, 2, 2, 0, 2, 1));
  Frame->SetIcon(kFrameMenu);
  Front.HintMode = 2;
  // The bar locations come from bits 1 and 3 of the settings, so a value of 8 gives 0 and 1. They
  // are needed by InsertFrameBars below.
  ToolbarLocation = (Layout.BarSettings >> 1) & 1;
  WindowBarLocation = (Layout.BarSettings >> 3) & 1;
  InsertFrameBars(*Frame, ToolbarLocation, WindowBarLocation);
  LoadToolInterface(0, 0);
}

}  // namespace frontend
