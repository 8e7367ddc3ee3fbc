#pragma once
// Test helpers for bars: what a tool bar shows, hovering its buttons and the menu items, the
// status bar's message, and a picture of any window as shown.
#include <string>
#include <vector>

#include "ui/testing.h"

namespace ui::testing {

struct ShownButton {
  int id = 0;  // -1 for a separator
  bool enabled = false, hasPicture = false;
  std::string tooltip, statusTip;  // CP932
};
std::vector<ShownButton> BarButtons(TWindow& bar);
// Where the frame shows the bar: 0 top, 1 left, 2 bottom, 3 right, -1 not in a frame.
int BarArea(TWindow& bar);
bool BarIsVertical(TWindow& bar);
// The mouse enters a bar's button or a menu item of the frame: the toolkit shows its status tip.
bool HoverButton(TWindow& bar, int id);
bool HoverMenuItem(TWindow& frame, unsigned id);
// The temporary message (the hint) of a status bar, CP932; empty when the fields show.
std::string StatusMessage(TWindow& statusBar);
// The window as shown, children included.
TImage GrabWindow(TWindow& window);

}  // namespace ui::testing
