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

// Makes list window n (0-6) in the client; null for other numbers.
TOVWindow* CreateListWindow(int n, ui::TMDIClient& client, const char* title);
// Refreshes the list windows 0-6 (the engine's request 6 and the heartbeat's retry).
void RefreshSubWindows();
// Request 7: the breakpoint window, with the cursor on the last breakpoint when selectLast.
void RefreshBreakWindow(bool selectLast);
// Request 10: the watch window.
void RefreshWatchWindow();
// Request 28: activates window n; the memory window (1) moves to the address first.
void ServeActivateRequest(int n, uint32_t address);

// The window menus (4096 + n) and function-key legends (700 + n) of the list windows.
void RegisterListWindowResources();

// Line producers, engine services and dialogs the list windows call. Each answers "nothing"
// until the part that owns it installs it.
struct ListWindowHookTable {
  // Watch window: rebuilds the lines (their count), line n or with bit 15 the item's
  // expression (200 bytes), marks an item for expanding (non-zero when something changed),
  // the number of watch entries.
  host::Hook<int()> RefreshWatches{"RefreshWatches"};
  host::Hook<int(uint16_t n, char* out)> GetWatchLineText{"GetWatchLineText"};
  host::Hook<int(int mark, uint16_t line)> ToggleWatchItem{"ToggleWatchItem"};
  host::Hook<int()> WatchCount{"WatchCount"};
  // Local window: the lines of the function at the PC with the offset option; top and cursor
  // may change.
  host::Hook<int(uint16_t& top, uint16_t& cursor, uint16_t options)> RefreshLocals{"RefreshLocals"};
  host::Hook<int(uint16_t n, char* out)> GetLocalLineText{"GetLocalLineText"};
  host::Hook<int(int mark, uint16_t line)> ToggleLocalItem{"ToggleLocalItem"};
  // Stack window line n with the stack options; back-trace lines.
  host::Hook<void(char* out, size_t size, int n, uint16_t options)> FormatStackLine{"FormatStackLine"};
  host::Hook<int()> CollectBacktrace{"CollectBacktrace"};
  host::Hook<void(int n, char* out, size_t size)> GetBacktraceLine{"GetBacktraceLine"};
  // The engine gate: 0 done, 1 refused (reported as a status).
  host::Hook<int(const char* text, int op)> RunEngineCommand{"RunEngineCommand", [](const char*, int) { return 1; }};
  // The text of the engine's shared expression buffer (the watch event reads it).
  host::Hook<void(const char* text)> SetSharedExpression{"SetSharedExpression"};
  // Dialogs of the debug windows: breakpoint (116) and inspect-or-watch (115), 1 on OK; the
  // text typed goes to out.
  host::Hook<int(ui::TWindow& parent)> BreakPointDialog{"BreakPointDialog"};
  host::Hook<int(ui::TWindow& parent, char* out, size_t size)> WatchDialog{"WatchDialog"};
  // The access-break settings of the option layer.
  host::Hook<void()> AccessBreak{"AccessBreak"};
};
extern ListWindowHookTable ListWindowHook;

}  // namespace frontend
