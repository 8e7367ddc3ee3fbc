// Creation, refresh and option words of the list windows.
#include "frontend/list_windows.h"

#include "frontend/break_window.h"
#include "frontend/front_state.h"
#include "frontend/history_window.h"
#include "frontend/layout.h"
#include "frontend/memo_window.h"
#include "frontend/memory_window.h"
#include "frontend/register_window.h"
#include "frontend/stack_windows.h"
#include "frontend/variable_windows.h"
#include "frontend/window_helpers.h"
#include "program/window_lines.h"
#include "target/register_table.h"

using namespace target;

namespace frontend {

ListWindowHookTable ListWindowHook;

uint16_t ViewOptions(ViewOptionSlot slot) { return static_cast<uint16_t>(Layout.OptWin[slot]); }

void ToggleViewOption(ViewOptionSlot slot, uint16_t bits) {
  // XOR flips just the given bits: 0x0105 with bits 0x0001 becomes 0x0104. ViewOptions cuts the
  // word to 16 bits, so the upper half of the slot is stored as zero.
  Layout.OptWin[slot] = static_cast<int32_t>(ViewOptions(slot) ^ bits);
  ApplyViewOptions();
}

void ApplyViewOptions() {
  const uint16_t reg = ViewOptions(kRegisterOptions);
  // One word carries two settings: 0x0305 gives display options 5 and row groups 3.
  RegisterValues.DisplayOptions = static_cast<uint16_t>(reg & 0xFF);
  RegisterValues.RowGroups = static_cast<uint16_t>(reg >> 8);
  program::WindowLines.LocationDisplay = ViewOptions(kLocalOptions) & 1;
}

TOVWindow* CreateListWindow(int n, ui::TMDIClient& client, const char* title) {
  switch (n) {
    case kMemoWindow: return CreateMemoWindow(client, title);
    case kMemoryWindow: return new TMemoryWindow(client, title);
    case kRegisterWindow: return new TRegWindow(client, title);
    case kBreakWindow: return new TBreakWindow(client, title);
    case kWatchWindow: return new TWatchWindow(client, title);
    case kLocalWindow: return new TLocalWindow(client, title);
    case kStackWindow: return new TStackWindow(client, title);
    case kBackTraceWindow: return new TBtraceWindow(client, title);
    case kHistoryWindow: return new THistoryWindow(client, title);
    default: return nullptr;
  }
}

namespace {

TSubWindow* ListWindow(int n) {
  // The range test relies on the list windows having consecutive numbers from watch to breakpoint.
  if (n < kWatchWindow || n > kBreakWindow) return nullptr;
  // Null when the window is of another type or WindowByNumber finds none, so the callers below
  // test for it.
  return dynamic_cast<TSubWindow*>(WindowByNumber(n));
}

}  // namespace

void RefreshSubWindows() {
  for (int n = kWatchWindow; n <= kBreakWindow; ++n)
    if (TSubWindow* w = ListWindow(n)) w->UpdateScrollBar(1);
}

void RefreshBreakWindow(bool selectLast) {
  // The static cast holds because CreateListWindow makes a TBreakWindow for this number.
  auto* w = static_cast<TBreakWindow*>(ListWindow(kBreakWindow));
  if (!w) return;
  // The request for the last line has to be placed before the refresh that follows.
  if (selectLast) w->SelectLastOnRefresh();
  w->UpdateScrollBar(1);
}

void RefreshWatchWindow() {
  if (TSubWindow* w = ListWindow(kWatchWindow)) w->UpdateScrollBar(1);
}

void ServeActivateRequest(int n, uint32_t address, int columns) {
  // The address is set before the window comes to the top, and also when it is already current.
  // Other windows ignore both address and columns.
  if (n == kMemoryWindow)
    if (auto* memory = dynamic_cast<TMemoryWindow*>(WindowByNumber(n))) memory->SetAddress(address, columns);
  if (n != Front.CurrentWindowNumber)
    if (TOVWindow* w = WindowByNumber(n)) w->BringWindowToTop();
}

}  // namespace frontend
