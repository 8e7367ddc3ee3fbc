#pragma once
// Popups made from a menu resource. Private to the layer.
#include <vector>

class QMenu;
class QWidget;

namespace ui {
class TWindow;
// The popups of menu resource resId, owned by parent; their commands and WM_INITMENUPOPUP go to frame.
std::vector<QMenu*> BuildMenuPopups(int resId, QWidget* parent, TWindow* frame);
}  // namespace ui
