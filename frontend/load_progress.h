#pragma once
// The load's progress: a modeless dialog with a bar while the front end loads a program (Esc
// cancels), a percentage on the console line while a console command loads one, and the
// system-call breakpoint registered once a program that defines tarvik_syscall is in.
#include <cstdint>

#include "host/hook.h"

namespace ui {
class TDialog;
}

namespace frontend {

constexpr int kProgressDialog = 200;
constexpr int kProgressBar = 101;
constexpr int kProgressText = 102;

struct LoadProgressWords {
  ui::TDialog* Dialog = nullptr;  // the progress dialog while it is open
  uint16_t Cancel = 0;        // set by Esc
  uint32_t Updates = 0;       // percentages shown
  int16_t LastPercent = 0;    // the last percentage shown
};
extern LoadProgressWords LoadProgress;

// Where the progress reaches pieces built elsewhere.
struct LoadProgressHooks {
  // Sets the system-call breakpoint at the entry unless one stands there already: true when set.
  host::Hook<bool(uint32_t address)> RegisterSystemCall{"RegisterSystemCall"};
};
extern LoadProgressHooks LoadProgressHook;

// With LoadProgressState 1 (a front-end load) the dialog titled with the file's base name,
// else the console form. 0 when the dialog could not be made (the load goes on without it).
int LoadProgressOpen(const char* path);
// A new percentage (shown when it is the first or larger than the last): 1 once Esc was pressed.
int LoadProgressPercent(int percent);
// Ends the display; after a load that neither failed nor was cancelled, registers the
// system-call entry. Returns 1.
int LoadProgressClose(int error);
// The file name after the last '\' or '/'.
const char* BaseNameOf(const char* path);

void ResetLoadProgress();

}  // namespace frontend
