#pragma once
// The user breakpoint table: at most 15 breakpoints, each with a pass count, a state, an
// optional command text and the source position of its address; the BP, BE, BD, BC, BS and
// BL commands; the save text; and the lines of the breakpoint window. Every record in use has
// a software breakpoint in the link.
#include <cstddef>
#include <cstdint>

#include "engine/command_line.h"
#include "host/hook.h"
#include "target/run_control_engine.h"

namespace target {

constexpr int kBreakPointLimit = 15;
// One place beyond the user's fifteen for the temporary record of a G to an address.
constexpr int kBreakPointSlots = kBreakPointLimit + 1;
constexpr uint32_t kBreakTextLimit = 2048;

enum : uint8_t { kBreakDisabled = 0, kBreakEnabled = 1, kBreakMarked = 2 };

struct BreakPointRecord {
  uint32_t address = 0;
  int16_t file = -1;      // module index of the address's source file, -1 when none
  uint16_t line = 0;
  uint16_t passCount = 1;  // stops at the pass-count-th arrival
  uint8_t state = kBreakEnabled;
  uint32_t command = 0;    // TextHandle of the command text, 0 when none
  uint16_t reserved = 0;
  uint32_t scope = 0;
};

struct BreakPointTableWords {
  BreakPointRecord Records[kBreakPointSlots];
  uint16_t Count = 0;
  uint16_t HitNumber = 0;        // 1-based number of the breakpoint hit last, 0 none
  bool WindowInUse = false;      // the front end's breakpoint window is open
  bool SuppressRefresh = false;  // BL runs its lines without a window refresh each
  int LastInserted = -1;         // index of the record the last insert made
  char CommandText[1024] = {};   // the command text BreakPointCommandText fetched
  char SavedText[kBreakTextLimit + 1] = {};  // the save text StoreBreakPointText returned
  bool ListSourcePositions = false;  // the console list shows file:line where known
};
extern BreakPointTableWords BreakPoints;

// Where breakpoints reach parts built elsewhere. A hook not installed does nothing or answers none.
struct BreakPointHookTable {
  // The system-call entry's address, false when none is set.
  host::Hook<bool(uint32_t* address)> SystemCallEntry{"SystemCallEntry"};
  // The scope value of the source line at the address when the code view shows source.
  host::Hook<bool(uint32_t address, uint32_t* scope)> SourceScopeAt{"SourceScopeAt"};
  host::Hook<void()> RedrawCodeView{"RedrawCodeView"};
};
extern BreakPointHookTable BreakPointHooks;

// Back to the state after load.
void ResetBreakPointTable();

// Adds or replaces the record of an address; command may be null. The index of the new
// record, or -1 (message shown) when none was added.
int InsertBreakPoint(uint32_t address, uint16_t passCount, const char* command);
// Removes the record of an address: 1 when there was none.
int DeleteBreakPointAt(uint32_t address);
void RemoveBreakPointRecord(int index);
// Index of the record of an address, or -1.
int FindBreakPoint(uint32_t address);
// Appends a record without a target breakpoint or source position (the temporary record of
// a G to an address); its index, or -1 when no place is left.
int AppendTemporaryBreakPoint(uint32_t address);

void SetBreakAt(uint32_t address);
void ClearBreakAt(uint32_t address);
void SetAllUserBreaks();
void RemoveAllUserBreaks();

// Numbers of the BE, BD and BC commands at the parse pointer: "*" gives 0, a list the
// count of numbers with chosen[i] set for record i; -1 after message 13.
int ParseBreakPointNumbers(engine::CommandLine& line, bool chosen[kBreakPointSlots]);

// Text forms.
void FormatAddressSymbol(char* out, size_t size, uint32_t address, int mode);
int FormatBreakPointLine(char* out, size_t size, int line);
int GetBreakPointLineCount();
void PrintBreakPointList();
void SaveBreakPoints(int quiet);
void LoadBreakPoints();

// The address expression of the breakpoint and execution commands at the parse pointer.
// Besides what ParseAddress reads, it takes the forms the save text writes: a symbol name,
// "0x" with hexadecimal digits, and a symbol name followed by "+0x" and an offset.
uint32_t ParseBreakAddress(engine::CommandLine& line);

}  // namespace target
