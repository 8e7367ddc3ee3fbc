#pragma once
// The list windows 0-6 (watch, memory, register, stack, local, back-trace, breakpoint): their
// creation at the first paint, their refresh after the engine's requests, their display option
// words (the first four "OptWin Status" values), and where they reach the line producers, the
// engine gate and the dialogs of the debug windows.
#include <cstddef>
#include <cstdint>

#include "host/hook.h"

namespace ui {
class TMDIClient;
class TWindow;
}  // namespace ui

namespace frontend {

class TOVWindow;

// The display option words kept in Layout.OptWin.
enum ViewOptionSlot : int { kRegisterOptions = 0, kBacktraceOptions = 1, kStackOptions = 2, kLocalOptions = 3 };
uint16_t ViewOptions(ViewOptionSlot slot);
void ToggleViewOption(ViewOptionSlot slot, uint16_t bits);
// Hands the option words to the line producers that read them.
void ApplyViewOptions();

// Makes list window n (0-6, and the history window 8) in the client; null for other numbers.
TOVWindow* CreateListWindow(int n, ui::TMDIClient& client, const char* title);
// Refreshes the list windows 0-6 (the engine's request 6 and the heartbeat's retry).
void RefreshSubWindows();
// Request 7: the breakpoint window, with the cursor on the last breakpoint when selectLast.
void RefreshBreakWindow(bool selectLast);
// Request 10: the watch window.
void RefreshWatchWindow();
// Request 28: activates window n; the memory window (1) moves to the address first (columns 0
// keeps its count).
void ServeActivateRequest(int n, uint32_t address, int columns = 0);

// The window menus (4096 + n) and function-key legends (700 + n) of the list windows.
void RegisterListWindowResources();

// Line producers and dialogs the list windows call. Each answers "nothing"
// until the part that owns it installs it.
struct ListWindowHookTable {
  // Stack window line n with the stack options; back-trace lines.
  host::Hook<void(char* out, size_t size, int n, uint16_t options)> FormatStackLine{"FormatStackLine"};
  host::Hook<int()> CollectBacktrace{"CollectBacktrace"};
  host::Hook<void(int n, char* out, size_t size)> GetBacktraceLine{"GetBacktraceLine"};
  // Dialogs of the debug windows: breakpoint (116) and inspect-or-watch (115), 1 on OK; the
  // text typed goes to out.
  host::Hook<int(ui::TWindow& parent)> BreakPointDialog{"BreakPointDialog"};
  host::Hook<int(ui::TWindow& parent, char* out, size_t size)> WatchDialog{"WatchDialog"};
  // The access-break settings of the option layer.
  host::Hook<void()> AccessBreak{"AccessBreak"};
};
extern ListWindowHookTable ListWindowHook;

}  // namespace frontend
