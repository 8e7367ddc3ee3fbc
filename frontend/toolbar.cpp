/*
 * Builds the debugger's two button bars and its status bar, puts them in the frame and keeps their
 * look in step with the saved Layout. InsertFrameBars creates everything and stores the pointers
 * in Bars and StatusBarState; the functions that later rebuild, move or save the bars work through
 * those pointers. Button lists are plain arrays of command numbers with kSeparator for gaps and
 * kListEnd as the end mark. In Layout.BarSettings, bits 1 and 2 hold visibility and position of
 * the toolbar, bits 4 and 8 those of the window bar.
 */
#include "frontend/toolbar.h"

#include <algorithm>
#include <iterator>

#include "frontend/about_dialog.h"
#include "frontend/bar_pictures.h"
#include "frontend/command_ids.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/status_bar.h"
#include "frontend/toolbar_dialog.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

BarWords Bars;

// clang-format off
const int32_t ToolbarCommandTable[] = {
    // Placeable commands.
    kSeparator, kCmLoad, kCmReload, kCmGo, kCmTrace, kCmStep, kCmReturn, kCmForceBreak, kCmWatch, kCmInspect,
    kCmHint, kCmToolbarPosition, kCmColors, kCmFont, kCmFind, kCmFindNext, kCmModule,
    kCmUserLayout1, kCmUserLayout2, kCmUserLayout3, CM_CASCADECHILDREN, CM_TILECHILDREN, kCmPaste, kCmPageCopy,
    kCmToolbarSettings, kCmResizeWindows, kCmCodeViewSwitch, kCmHelpContents, CM_EXIT, kListEnd,
    // Default toolbar.
    kCmLoad, kCmReload, kSeparator, kCmGo, kCmTrace, kCmStep, kCmReturn, kCmForceBreak, kSeparator,
    kCmWatch, kCmInspect, kSeparator, kCmHint, kSeparator, kCmToolbarPosition, kListEnd,
};
// clang-format on

namespace {

// Window n's button: its command and picture are both kCmActivateWindowBase + n.
constexpr WindowBarButton WindowButton(int n) {
  const int id = static_cast<int>(ActivateWindowCommand(n));
  return {id, id};
}
// A gap is recognised by its command alone, as BuildWindowBar tests only that field.
constexpr WindowBarButton kBarGap = {kSeparator, kSeparator};

constexpr WindowBarButton kWindowBar[] = {
    {kCmWindowBarPosition, kCmWindowBarPosition}, kBarGap,
    WindowButton(kCodeWindow), WindowButton(kCommandWindowNumber), WindowButton(kWatchWindow),
    WindowButton(kMemoryWindow), WindowButton(kRegisterWindow), WindowButton(kStackWindow),
    WindowButton(kLocalWindow), WindowButton(kBackTraceWindow), WindowButton(kBreakWindow),
    WindowButton(kMemoWindow), WindowButton(kHistoryWindow), WindowButton(kIOWindow), kBarGap,
    WindowButton(kCode1Window),
};

// The picture of window n's icon, by window number (the INS window shows the INS command's).
constexpr int kWindowIconPictures[] = {
    ActivateWindowCommand(kWatchWindow),     ActivateWindowCommand(kMemoryWindow),
    ActivateWindowCommand(kRegisterWindow),  ActivateWindowCommand(kStackWindow),
    ActivateWindowCommand(kLocalWindow),     ActivateWindowCommand(kBackTraceWindow),
    ActivateWindowCommand(kBreakWindow),     ActivateWindowCommand(kMemoWindow),
    ActivateWindowCommand(kHistoryWindow),   kCmInspect,
    ActivateWindowCommand(kIOWindow),        ActivateWindowCommand(kCommandWindowNumber),
    ActivateWindowCommand(kCodeWindow),      ActivateWindowCommand(kCode1Window),
};

std::span<const int32_t> ListAt(size_t start) {
  // The result views the table itself and leaves out the end mark. The size test stops the scan at
  // the end of the table if no mark follows.
  const size_t size = std::size(ToolbarCommandTable);
  size_t end = start;
  while (end < size && ToolbarCommandTable[end] != kListEnd) ++end;
  return {ToolbarCommandTable + start, end - start};
}

void Fill(TControlBar& bar, std::span<const int32_t> entries) {
  // A button's picture has the same number as its command, so one value serves for both.
  for (int32_t id : entries) {
    if (id == kSeparator)
      bar.Insert(*new TSeparatorGadget(6));
    else
      bar.Insert(*new TButtonGadget(id, id));
  }
}

// Both bars write in 10 points (at 96 pixels an inch), neither bold nor italic, in the layer's
// Japanese face.
constexpr int kBarFontPoints = 10;
// In whole numbers 10 * 96 / 72 is 13, so the height is -13. A negative font height asks for the
// size of the characters without the extra line spacing.
constexpr int kBarFontHeight = -(kBarFontPoints * 96 / 72);

// The bar is only made here, not placed: the location sets its direction, and the caller inserts
// it in the frame.
TControlBar* MakeBar(TDecoratedMDIFrame& frame, int location, int id) {
  auto* bar = new TControlBar(&frame, location == 0 ? TGadgetWindow::Horizontal : TGadgetWindow::Vertical);
  bar->Attr.Id = id;
  bar->SetFont(TFont(nullptr, kBarFontHeight, 400));
  bar->SetHintMode(Front.HintMode);
  return bar;
}

// Position 0 is the top and any other the left edge, which must agree with the direction chosen in
// MakeBar and MoveBar.
TDecoratedMDIFrame::TLocation LocationOf(int index) { return index == 0 ? TDecoratedMDIFrame::Top : TDecoratedMDIFrame::Left; }

}  // namespace

std::span<const int32_t> PlaceableCommands() { return ListAt(0); }

// The default list begins right after the end mark of the first one, hence the extra 1.
std::span<const int32_t> DefaultToolbar() { return ListAt(PlaceableCommands().size() + 1); }

std::span<const int32_t> CurrentToolbar() {
  // The result views Layout.Toolbar directly, so a later SetCurrentToolbar changes what it shows.
  // The slot count limits the scan when no end mark is found.
  size_t n = 0;
  while (n < static_cast<size_t>(kToolbarSlots) && Layout.Toolbar[n] != kListEnd) ++n;
  return {Layout.Toolbar, n};
}

void SetCurrentToolbar(std::span<const int32_t> entries) {
  // One slot is kept for the end mark, and entries beyond the rest are dropped: with 40 slots, 39
  // would be stored.
  const size_t n = std::min(entries.size(), static_cast<size_t>(kToolbarSlots - 1));
  std::copy_n(entries.begin(), n, Layout.Toolbar);
  Layout.Toolbar[n] = kListEnd;
}

std::span<const WindowBarButton> WindowBarLayout() { return kWindowBar; }

TControlBar* BuildToolbar(TDecoratedMDIFrame& frame, int location) {
  TControlBar* bar = MakeBar(frame, location, kToolbarId);
  Fill(*bar, CurrentToolbar());
  return bar;
}

TControlBar* BuildWindowBar(TDecoratedMDIFrame& frame, int location) {
  TControlBar* bar = MakeBar(frame, location, kWindowBarId);
  // Here picture and command come from separate fields, so Fill, which takes a single number for
  // both, does not serve.
  for (const WindowBarButton& b : kWindowBar) {
    if (b.command == kSeparator)
      bar->Insert(*new TSeparatorGadget(6));
    else
      bar->Insert(*new TButtonGadget(b.bitmap, b.command));
  }
  return bar;
}

void InsertFrameBars(TDecoratedMDIFrame& frame, int toolbarLocation, int windowBarLocation) {
  Bars.Toolbar = BuildToolbar(frame, toolbarLocation);
  Bars.WindowBar = BuildWindowBar(frame, windowBarLocation);
  frame.Insert(*Bars.Toolbar, LocationOf(toolbarLocation));
  frame.Insert(*Bars.WindowBar, LocationOf(windowBarLocation));
  // A hidden bar is still built and inserted, only without WS_VISIBLE, so its pointer stays
  // usable.
  if (!(Layout.BarSettings & 1)) Bars.Toolbar->Attr.Style &= ~WS_VISIBLE;
  if (!(Layout.BarSettings & 4)) Bars.WindowBar->Attr.Style &= ~WS_VISIBLE;
  auto* status = new TOVStatusBar;
  status->Attr.Id = kStatusBarId;
  if (!Layout.StatusBarShown) status->Attr.Style &= ~WS_VISIBLE;
  frame.Insert(*status, TDecoratedMDIFrame::Bottom);
  // The bar and its value field are kept because SetBarHintMode and StoreBarSettings reach the
  // status bar through this state.
  StatusBarState.Bar = status;
  StatusBarState.ValueGadget = status->Value;
}

void RebuildToolbar() {
  TControlBar* bar = Bars.Toolbar;
  if (!bar) return;
  // The old gadgets must go before the new list is filled in, or the buttons would be added behind
  // the existing ones. The layout is computed after that, when the new set is complete.
  bar->RemoveAll();
  Fill(*bar, CurrentToolbar());
  bar->LayoutSession();
  bar->UpdateButtons();
}

void MoveBar(int which) {
  TControlBar* bar = which == 0 ? Bars.Toolbar : Bars.WindowBar;
  // A missing bar, or one whose parent is not the frame, ends the call before the setting is
  // flipped, so the saved position does not change without a move.
  auto* frame = bar ? dynamic_cast<TDecoratedMDIFrame*>(bar->GetParent()) : nullptr;
  if (!frame) return;
  const uint8_t bit = which == 0 ? 2 : 8;
  // Each call swaps top and left. For the toolbar, settings of 5 become 7, bit 2 is set and the
  // bar goes to the left; the next call gives 5 again and the top.
  Layout.BarSettings ^= bit;
  const int location = (Layout.BarSettings & bit) ? 1 : 0;
  bar->SetDirection(location == 0 ? TGadgetWindow::Horizontal : TGadgetWindow::Vertical);
  frame->Insert(*bar, LocationOf(location));
}

void SetBarHintMode(int mode) {
  for (TControlBar* bar : {Bars.Toolbar, Bars.WindowBar})
    if (bar) bar->SetHintMode(mode);
  if (StatusBarState.Bar) StatusBarState.Bar->SetHintText(nullptr);
}

void StoreBarSettings() {
  // A bar whose window does not exist cannot be asked, so its stored value is kept.
  auto shown = [](TWindow* w, bool was) { return w && w->IsWindow() ? w->IsWindowVisible() : was; };
  // Clearing 5 removes the two visibility bits and keeps the position bits: 15 becomes 10, and a
  // visible toolbar then makes it 11.
  uint8_t s = Layout.BarSettings & ~5;
  if (shown(Bars.Toolbar, Layout.BarSettings & 1)) s |= 1;
  if (shown(Bars.WindowBar, Layout.BarSettings & 4)) s |= 4;
  Layout.BarSettings = s;
  Layout.StatusBarShown = shown(StatusBarState.Bar, Layout.StatusBarShown != 0) ? 1 : 0;
}

void RegisterBarResources() {
  for (int i = 0; i < kBarPictureCount; ++i) {
    const BarPicture& p = kBarPictures[i];
    // The picture is registered under its own number and again as an icon for each window whose
    // table entry names it. The table index is the window number, so the order of
    // kWindowIconPictures must follow the window numbers.
    RegisterBitmapPng(p.id, p.png, p.size);
    // A debugger window's icon is its button on the window bar (an INS window's, its command's).
    for (int n = 0; n < static_cast<int>(std::size(kWindowIconPictures)); ++n)
      if (kWindowIconPictures[n] == p.id) RegisterBitmapPng(kWindowMenuBase + n, p.png, p.size);
  }
  RegisterAboutResources();
  RegisterToolbarDialogResources();
}

}  // namespace frontend
