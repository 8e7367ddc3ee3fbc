#pragma once
// The line stores of the Watch and Local windows: up to 159 lines of 200 characters, each
// with an item record (level, flags, expression text). Expandable items (pointers, structs,
// arrays) carry a '+' or '-' marker and, expanded, are followed by the lines of their
// children, down to 15 levels. The front end rebuilds a store with the refresh routines and
// reads its lines between refreshes.
#include <cstdint>

#include "program/evaluator.h"

namespace program {

constexpr int kStoreLines = 160;       // lines a store has room for
constexpr int kStoreLineLimit = 159;   // lines a store fills
constexpr int kWindowLineSize = 200;   // bytes of a line, its NUL included
constexpr int kItemTextSize = 256;     // bytes of an item's expression text, its NUL included
constexpr int kMaxItemLevel = 15;
constexpr int kExpandCacheRecords = 5;
constexpr int kExpandCacheItems = 10;
constexpr uint16_t kItemTextLine = 0x8000;  // a line number with this bit reads the item text

enum : uint8_t { kItemExpandable = 0x80, kItemExpanded = 1, kItemToggle = 2, kItemStale = 4 };

struct ItemRecord {
  uint8_t Level = 0;  // 1 for a top item, one more per expansion level
  uint8_t Flags = 0;
  char Text[kItemTextSize] = {};
};

struct LineStore {
  char Lines[kStoreLines][kWindowLineSize] = {};
  ItemRecord Items[kStoreLines];
  uint16_t Count = 0;
};

// One remembered function of the Local window: its scope, window position and the items that
// were expanded there.
struct ExpandStateRecord {
  uint32_t Scope = 0;  // innermost block (index + 1); 0 = unused record
  uint16_t TopLine = 0, CursorLine = 0;
  uint8_t ItemCount = 0;
  uint8_t Levels[kExpandCacheItems] = {};
  uint8_t Flags[kExpandCacheItems] = {};
  char Texts[kExpandCacheItems][kItemTextSize] = {};
};

struct WindowLineWords {
  LineStore Watch;
  LineStore Local;
  ExpandStateRecord ExpandStateCache[kExpandCacheRecords];
  uint32_t LocalScope = 0;         // innermost block of the Local window's lines
  uint16_t StartCursorLine = 0;    // cursor line a function without a record starts with
  uint16_t LocationDisplay = 0;    // Local-window lines start with the variable's place
  LineStore* Filling = nullptr;    // the store the producers write into
  uint8_t FillLevel = 1;           // level of the items being added
};
extern WindowLineWords WindowLines;

// Back to empty stores and cache.
void ResetWindowLines();

// ---- Watch window ----------------------------------------------------------------------------

// Rebuilds the Watch window's lines; returns the line count. While the target runs, line 0
// holds message 125 and the count is 1.
int RefreshWatches();
// Line n (or with kItemTextLine, item n's text) into out (200 bytes); -1 past the end.
int GetWatchLineText(uint16_t n, char* out);
// mark 0: the item's flags; mark 1: the item is toggled at the next refresh (returns 1).
int ToggleWatchItem(int mark, uint16_t line);
// Removes watch n's line (0-based among the top items) and its child lines.
void RemoveWatchItems(int n);

// ---- Local window ----------------------------------------------------------------------------

// Rebuilds the Local window's lines for the function at the PC. top and cursor are the
// window's lines: kept for the function left and replaced by those of the function entered.
int RefreshLocals(uint16_t& top, uint16_t& cursor);
int GetLocalLineText(uint16_t n, char* out);
int ToggleLocalItem(int mark, uint16_t line);

// ---- Producers -------------------------------------------------------------------------------

// A Local-window line of a variable (FormatVariableLine's window mode): 1 when the store
// became full while the item's child lines were added.
int AddLocalLine(const EvalValue& value, const char* name);

// The expression of child n of an item (an element, the pointed-to value, a member), written
// after the parent's text; false when it does not fit kItemTextSize.
enum class ChildKind : uint8_t { ArrayElement, PointerElement, PointedTo, Member };
bool BuildChildExpression(char* out, const char* parent, ChildKind kind, int32_t index, const char* member);
// 0 a plain name followed only by subscripts, 1 a text starting with '*', 2 a text that is
// put in parentheses before it is extended.
int ClassifyExpressionText(const char* text);

}  // namespace program
