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
// Stops a running target before a window action: Esc to the engine until the target no longer
// runs, at most 10 s.
void BreakAndWaitStopped();
constexpr uint32_t kBreakWaitLimitMs = 10000;

// Engine actions of the menu commands.
enum EngineAction : uint16_t {
  kActionStep = 1, kActionTrace = 2, kActionGo = 3, kActionForceBreak = 4, kActionCome = 5, kActionReturn = 6,
  kActionBreakpoint = 7,
};
// Sets the engine's input words for an action (or a window event with bit 15) and posts a timer
// message to the current code window, whose heartbeat then resumes the engine.
void PostEngineKey(uint16_t action);
// Repaints or refreshes each window of a list ended by 255.
void RefreshWindowList(const uint8_t* list);

}  // namespace frontend
