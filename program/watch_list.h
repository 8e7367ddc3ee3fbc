#pragma once
// The watch list: up to 16 memory ranges (dump lines) and C expressions ("(type)expr = value")
// shown after every stop, and the console commands W and Y.
#include <cstdint>

#include "engine/command_line.h"
#include "host/hook.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

constexpr int kMaxWatches = 16;
constexpr int16_t kExpressionWatch = -1;

// A memory watch keeps its dump settings; an expression watch its type and text (its range
// 0 to 0xFFFFFFFF and units -1 mark it).
struct WatchEntry {
  uint32_t Start = 0;
  uint32_t End = 0;
  int16_t Units = 0;          // units per line (> 0), or kExpressionWatch
  uint32_t RadixOrType = 0;   // radix index (0 hex, 3 decimal, 6 octal), or the TypeNumber
  uint16_t UnitLetter = 0;    // memory watch
  uint32_t Format = 0;        // memory watch: the dump format
  TextHandle Text = 0;        // expression watch

  bool IsExpression() const { return Units == kExpressionWatch; }
};

struct WatchTableWords {
  WatchEntry Entries[kMaxWatches];
  uint16_t Count = 0;
};
extern WatchTableWords WatchTable;

// Memory watches are parsed and formatted by the dump command's code. Until it is there a
// memory watch is refused (message 0) and its line shows its address only.
bool RefuseMemoryWatch(engine::CommandLine& line, WatchEntry& entry);
void PrintWatchAddress(const WatchEntry& entry);
struct WatchHookTable {
  // The dump arguments at the line's position into a memory watch; false when refused (the
  // message has been reported).
  host::Hook<bool(engine::CommandLine& line, WatchEntry& entry)> ParseMemoryWatch{"ParseMemoryWatch", RefuseMemoryWatch};
  // The dump line of a memory watch (dump line kind 1).
  host::Hook<void(const WatchEntry& entry)> PrintMemoryWatchLine{"PrintMemoryWatchLine", PrintWatchAddress};
};
extern WatchHookTable WatchHooks;

enum : int { kWatchCommand = 0, kWatchCursorWord = 1, kWatchText = 2 };

// Adds a watch: 0 added, 1 refused (messages reported in kWatchCommand mode only).
int AddWatch(int mode, const char* text);
// Watch entry n (0-based) into buffer (200 bytes): 1 when the value is current.
int FormatWatchLine(char* buffer, int n);
// Y with "*" or a list of numbers from 1 at the line's position (message 13 for a bad one).
void DeleteWatchCommand(engine::CommandLine& line);
// Y *: every entry and every window line go; the list windows are refreshed.
void DeleteAllWatches();
// Empties the table and the Watch window's lines without a refresh request (a store reset:
// the entries' texts and types lie in the store).
void ForgetWatches();

}  // namespace program
