#pragma once
// Calls from the symbol store and its queries into parts of the debugger that fill these
// bodies (or set these pointers) as they are built. Until then each does nothing and gives
// a neutral answer.
#include <cstdint>

#include "host/hook.h"

namespace program {

// The code view and the views beside it (the command layer fills the table from its install
// function; until then each call does nothing).
struct ViewCallTable {
  // Forget the current file and its view mode; take a file as the current one.
  host::Hook<void()> ClearCodeViewFile{"ClearCodeViewFile"};
  host::Hook<void(const char* moduleName)> TakeCodeViewFile{"TakeCodeViewFile"};
  // The jump history lives in the store and is emptied with it.
  host::Hook<void()> ResetJumpHistory{"ResetJumpHistory"};
  // Redraw the views after values may have changed.
  host::Hook<void()> RequestViewRefresh{"RequestViewRefresh"};
};
extern ViewCallTable ViewCalls;
// Source files: the line cache's buffer (taken once per process) and the open-file state.
void TakeSourceLineCache();
void ResetSourceFiles();
// Breakpoints: the handle of the saved breakpoint text in the store (0 when none), so that
// a reload can carry it over.
uint32_t SavedBreakTextHandle();
void SetSavedBreakTextHandle(uint32_t handle);
// I/O register viewer: its pages in the store are kept around a reset of the block pool
// (iodef/ fills the table from its install function; until then no pages are kept).
struct IoDefCallTable {
  host::Hook<void()> SaveTables{"SaveTables"};
  host::Hook<void()> RestoreTables{"RestoreTables"};
};
extern IoDefCallTable IoDefCalls;

// What the back-trace knows about the activation of the function that holds an address.
struct ActiveFrame {
  uint32_t innermostBlock = 0;  // index + 1 of the innermost block, 0 = no frame
  bool atEntry = false;         // the frame stands at the function's first instruction
  uint32_t parameterCount = 0;  // the function's parameters (valid when atEntry)
  int32_t firstStackOffset = 0; // where stack-passed parameters start (valid when atEntry)
  uint32_t frameBase = 0;       // the frame pointer of that activation
};
// Type records: the size in bytes of a parameter's type (4 until type sizes are known here).
uint32_t ParameterTypeSize(uint32_t type);

// Set by the back-trace; until then no frame is found.
extern host::Hook<bool(uint32_t address, ActiveFrame& frame)> FindActiveFrameHook;

}  // namespace program
