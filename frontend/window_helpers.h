#pragma once
// Helpers over the window table: modifier keys in the engine's bits, activating, cycling and
// maximising the debugger's windows, closing the inspect windows, stopping a running target
// before a window action.
#include <cstdint>

namespace ui {
class TMDIClient;
}

namespace frontend {

class TOVWindow;

// Shift 1, Alt 8, Ctrl 16, from the keys held now.
uint16_t GetShiftState();
TOVWindow* WindowByNumber(int n);
// The MDI client of the frame (null before the frame exists).
ui::TMDIClient* FrameClient();
// The active debugger window (the one numbered CurrentWindowNumber).
TOVWindow* CurrentChild();

void ActivateChildWindow(int n);
void CycleChildWindow(int direction);
void ToggleMaximizeChild();
void CloseAllInspectWindows();
void BreakAndWaitStopped();

}  // namespace frontend
