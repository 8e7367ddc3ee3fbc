#pragma once
// The frame's two button bars: the toolbar, whose buttons the user picks (dialog 112), and the
// window bar, a fixed row that brings each debugger window to the front. Each button sends the
// command of its id; its picture is the bitmap of that id, its hint and tooltip string id, its
// label string id + 1000.
#include <cstdint>
#include <span>

#include "frontend/layout.h"
#include "ui/bars.h"
#include "ui/mdi.h"

namespace frontend {

constexpr int kToolbarId = 32041;
constexpr int kWindowBarId = 32042;
constexpr int kStatusBarId = 32040;
constexpr int kButtonFace = 12;  // the button face drawn behind each picture in dialog 112
constexpr int32_t kSeparator = -1;
constexpr int32_t kListEnd = -2;

// The three lists, each ended by -2 (-1 is a separator): the placeable commands, the current
// toolbar (its slots are Layout.Toolbar) and the default toolbar.
extern const int32_t ToolbarCommandTable[];
std::span<const int32_t> PlaceableCommands();
std::span<const int32_t> DefaultToolbar();
// The current definition up to its end mark.
std::span<const int32_t> CurrentToolbar();
void SetCurrentToolbar(std::span<const int32_t> entries);  // at most kToolbarSlots - 1 are kept

// The window bar: button (bitmap, command) pairs; a separator is {-1, -1}.
struct WindowBarButton {
  int bitmap, command;
};
std::span<const WindowBarButton> WindowBarLayout();

// location 0: a horizontal bar for the top, 1 a vertical one for the left.
ui::TControlBar* BuildToolbar(ui::TDecoratedMDIFrame& frame, int location);
ui::TControlBar* BuildWindowBar(ui::TDecoratedMDIFrame& frame, int location);

struct BarWords {
  ui::TControlBar* Toolbar = nullptr;
  ui::TControlBar* WindowBar = nullptr;
};
extern BarWords Bars;

// The frame's start: both bars at their places (hidden as the bar settings say) and the status bar.
void InsertFrameBars(ui::TDecoratedMDIFrame& frame, int toolbarLocation, int windowBarLocation);
// The toolbar again from the current definition (after dialog 112).
void RebuildToolbar();
// Moves the toolbar (0) or the window bar (1) between the top and the left.
void MoveBar(int which);
// The hint mode of both bars (1 press, 2 enter).
void SetBarHintMode(int mode);
// The bar settings of the project file from the bars as they are.
void StoreBarSettings();

// Strings and pictures of the bars' commands, dialog 112, the About box.
void RegisterBarResources();

}  // namespace frontend
