// The Watch and Local windows' line stores: lines with item records, markers, child lines of
// expanded items, stale lines of watches that cannot be evaluated, and the Local window's
// memory of expanded items per function.
#include "program/window_lines.h"

#include <cstdio>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/output_capture.h"
#include "host/messages.h"
#include "program/evaluator_internal.h"
#include "program/listing.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/value_format.h"
#include "program/variable_listing.h"
#include "program/watch_list.h"
#include "target/register_table.h"
#include "target/run_control_engine.h"

using namespace target;

namespace program {

// Rebuilds the lines of two windows by running producers whose console output is captured straight
// into the line being built. A refresh first sets up Rebuild.Old, from the current store or from
// the remembered items of a function, then empties the store and fills it again. Each finished
// expression or variable line passes its inspect state to ApplyExpansion, which looks up the
// former item by level and text and adds child lines, and these go through the same steps one
// level deeper. A toggle only sets a flag, so it shows after the next refresh.
WindowLineWords WindowLines;

namespace {

// The store as it was before a rebuild: where expansions and stale lines come from.
struct RebuildWords {
  // Entries below Count are valid. After a change of function only the item records are filled in,
  // so Lines may be read for the Watch window alone, whose refresh copies the whole store.
  LineStore Old;
};
RebuildWords Rebuild;

bool TargetRuns() { return (target::TargetRunState() & 1) != 0; }

// Compares addresses, so a copy of the Watch store, such as Rebuild.Old, would be laid out as a
// Local one.
bool IsWatchStore(const LineStore& s) { return &s == &WindowLines.Watch; }

// Column of the expand marker: after " n|" in the Watch window, at the line's start in the
// Local window; two columns further per level.
size_t MarkerColumn(const LineStore& s, uint8_t level) {
  // Level 3 gives column 3 + 4 = 7 in the Watch window and 4 in the Local window. Levels 0 and 1
  // share the first column.
  return (IsWatchStore(s) ? 3 : 0) + 2u * (level > 1 ? level - 1 : 0);
}

void SetMarker(LineStore& s, int line, char marker) {
  char* text = s.Lines[line];
  const size_t column = MarkerColumn(s, s.Items[line].Level);
  // The marker replaces a character already there. A line too short for it stays unmarked, which
  // keeps its terminating NUL in place.
  if (column < std::strlen(text)) text[column] = marker;
}

void CopyText(char* out, size_t size, const char* text) {
  // Longer text is cut to size - 1 characters, so size must be at least 1.
  size_t n = strnlen(text, size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Starts line Count of the store (it counts from now on, so an abort leaves it as written).
void BeginLine(LineStore& s, uint8_t level, const char* itemText) {
  // There is no check for room here: callers test Count against kStoreLineLimit first.
  const int k = s.Count++;
  std::memset(s.Lines[k], 0, kWindowLineSize);
  s.Items[k] = ItemRecord{};
  s.Items[k].Level = level;
  CopyText(s.Items[k].Text, kItemTextSize, itemText);
  // Console output goes into this line until EndOutputCapture. If an error aborts the producer in
  // between, FillStore ends the capture.
  engine::BeginOutputCapture(s.Lines[k], kWindowLineSize);
}

const ItemRecord* OldItem(uint8_t level, const char* text, int* index = nullptr) {
  // The first match wins, so two watches with the same text both take their expansion from the
  // first one. index is written only on a match.
  for (int i = 0; i < Rebuild.Old.Count; ++i) {
    const ItemRecord& r = Rebuild.Old.Items[i];
    if (r.Level == level && std::strcmp(r.Text, text) == 0) {
      if (index) *index = i;
      return &r;
    }
  }
  return nullptr;
}

bool WantsExpansion(const ItemRecord* old) {
  if (!old || !(old->Flags & kItemExpandable)) return false;
  bool expanded = (old->Flags & kItemExpanded) != 0;
  // Expanded with a toggle gives collapsed, and a toggle alone gives expanded. New records start
  // with no flags, so a toggle acts in one rebuild and is then gone.
  if (old->Flags & kItemToggle) expanded = !expanded;
  return expanded;
}

uint32_t ChildCount(const InspectStateWords& state) {
  switch (state.Kind) {
    case kInspectPointer: return 1;
    case kInspectStruct: return state.ItemCount;
    case kInspectArray: {
      if (state.ElementSize == 0) return 0;
      // 40 bytes of 4-byte elements give 10 children; 800 bytes give 200, cut to 159, since a
      // store holds no more lines.
      const uint32_t n = state.TotalSize / state.ElementSize;
      return n < kStoreLineLimit ? n : kStoreLineLimit;
    }
    default: return 0;
  }
}

// The place of a variable at the start of a Local-window line.
void PutLocation(const EvalValue& v) {
  char text[32];
  switch (v.Class()) {
    case kClassFrame: {
      // The offset is stored unsigned: FFFFFFF8 reads as -8 and prints as "[FP-0008] ". All three
      // forms are 10 characters wide for up to four hex digits or a seven-letter register name,
      // which keeps the names after them aligned.
      const int32_t offset = static_cast<int32_t>(v.location);
      std::snprintf(text, sizeof text, offset < 0 ? "[FP-%04lx] " : "[FP+%04lx] ",
                    static_cast<unsigned long>(offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset)));
      break;
    }
    case kClassRegister: {
      const char* name = v.location < kRegisterCount ? RegisterTable[v.location].name : "?";
      std::snprintf(text, sizeof text, "[%7s] ", name);
      break;
    }
    default: std::snprintf(text, sizeof text, "[%04lx   ] ", static_cast<unsigned long>(v.location)); break;
  }
  engine::PutString(text);
}

// Declared ahead because expansion is recursive: ApplyExpansion calls ExpandChildren, which comes
// back through AddChildLine.
int ApplyExpansion(LineStore& s, int line, const InspectStateWords& state);

int AddChildLine(LineStore& s, uint8_t level, const char* text) {
  const int k = s.Count;
  BeginLine(s, level, text);
  // Blanks up to the body: in the Watch window under the number, then the bar.
  char prefix[64];
  // At level 2 the body starts at column 6 in the Watch window and 4 in the Local window. The
  // deepest level, 15, needs 32 blanks in the Watch window, so the prefix fits its 64 bytes.
  const size_t body = MarkerColumn(s, level) + (IsWatchStore(s) ? 1 : 2);
  std::memset(prefix, ' ', body);
  prefix[body] = 0;
  if (IsWatchStore(s)) prefix[2] = '|';
  engine::PutString(prefix);
  EvalValue v;
  // The child's text is evaluated afresh at the current PC; nothing is taken from the parent's
  // value.
  const int16_t error = EvalExpression(v, target::ReadProgramCounter(), text, 0);
  // Cleared after each child, so that one unreadable member does not leave its error standing for
  // the lines that follow.
  engine::Eng.ErrorFlag = 0;
  if (error == kEvalOk) {
    if (IsWatchStore(s)) {
      PrintTypePrefix(v.type == kPlainNumber ? TypeNumber{kTypeInt} : v.type);
    } else if (WindowLines.LocationDisplay) {
      PutLocation(v);
    }
    engine::PutString(text);
    engine::PutString(" = ");
    PrintValue(v);
  } else {
    engine::PutString(text);
    engine::PutString(" = ????");
  }
  engine::EndOutputCapture();
  // Copied because InspectState is shared and the child lines print values of their own while this
  // item's state is still needed.
  const InspectStateWords state = InspectState;
  // A failed child stays in the list without a marker, and 0 lets its siblings follow.
  if (error != kEvalOk) return 0;
  return ApplyExpansion(s, k, state);
}

// The member names of a struct (those of its base classes where they stand) as children.
int AddMemberChildren(LineStore& s, MemberWalk walk, uint8_t level, const char* parent, int depth) {
  MemberInfo m;
  while (NextMember(walk, m)) {
    // Members of a base class get the same level and parent text as the struct's own, so they read
    // as if declared in it. The depth limit ends a chain of bases that nests too far, and a base
    // whose record cannot be read is passed over.
    if (m.ref == kBaseClassRef) {
      AggregateRecord base;
      if (depth < kMaxTypeNesting && ReadAggregateRecord(m.type, base) &&
          AddMemberChildren(s, base.members, level, parent, depth + 1))
        return 1;
      continue;
    }
    if (s.Count >= kStoreLineLimit) return 1;
    char name[kItemTextSize];
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(m.name.length), m.name.text);
    char text[kItemTextSize];
    // A member whose expression would be too long is left out; the remaining ones are still tried.
    if (!BuildChildExpression(text, parent, ChildKind::Member, 0, name)) continue;
    if (AddChildLine(s, level, text)) return 1;
  }
  return 0;
}

// The child lines of an expanded item; 1 when the store became full.
int ExpandChildren(LineStore& s, int line, const InspectStateWords& state) {
  const uint8_t level = static_cast<uint8_t>(s.Items[line].Level + 1);
  char parent[kItemTextSize];
  CopyText(parent, sizeof parent, s.Items[line].Text);
  char text[kItemTextSize];
  switch (state.Kind) {
    case kInspectPointer:
      if (s.Count >= kStoreLineLimit) return 1;
      if (!BuildChildExpression(text, parent, ChildKind::PointedTo, 0, nullptr)) return 0;
      return AddChildLine(s, level, text);
    case kInspectArray:
      for (uint32_t i = 0; i < ChildCount(state); ++i) {
        if (s.Count >= kStoreLineLimit) return 1;
        if (!BuildChildExpression(text, parent, ChildKind::ArrayElement, static_cast<int32_t>(i), nullptr)) continue;
        if (AddChildLine(s, level, text)) return 1;
      }
      return 0;
    case kInspectStruct: return AddMemberChildren(s, state.Walk, level, parent, 0);
    default: return 0;
  }
}

// Marks an item that has children and expands it when it was expanded (or its toggle asks).
int ApplyExpansion(LineStore& s, int line, const InspectStateWords& state) {
  ItemRecord& item = s.Items[line];
  // The level limit also ends the expansion of pointers that lead back to themselves, and keeps
  // the prefix of AddChildLine within its buffer.
  if (ChildCount(state) == 0 || item.Level >= kMaxItemLevel) return 0;
  item.Flags |= kItemExpandable;
  const bool expand = WantsExpansion(OldItem(item.Level, item.Text));
  // The line's text must be complete by now, because the marker overwrites one of its blanks.
  SetMarker(s, line, expand ? '-' : '+');
  if (!expand) return 0;
  item.Flags |= kItemExpanded;
  return ExpandChildren(s, line, state);
}

// A watch whose value is not current keeps the child lines it had, their values "???".
void CopyStaleChildren(LineStore& s, int line, int oldLine) {
  const uint8_t level = Rebuild.Old.Items[oldLine].Level;
  // Descendants are the lines directly after the item with a higher level: with levels 1, 2, 3, 2,
  // 1 and oldLine 0, three lines are copied.
  for (int j = oldLine + 1; j < Rebuild.Old.Count && Rebuild.Old.Items[j].Level > level; ++j) {
    if (s.Count >= kStoreLineLimit) return;
    const int k = s.Count++;
    s.Items[k] = Rebuild.Old.Items[j];
    // A pending toggle on a copied child is dropped, since nothing is evaluated here that could
    // open it.
    s.Items[k].Flags = static_cast<uint8_t>((s.Items[k].Flags & ~kItemToggle) | kItemStale);
    char* out = s.Lines[k];
    CopyText(out, kWindowLineSize, Rebuild.Old.Lines[j]);
    char* equals = std::strstr(out, " = ");
    const size_t keep = equals ? static_cast<size_t>(equals - out) + 3 : std::strlen(out);
    std::snprintf(out + keep, kWindowLineSize - keep, "???");
  }
  (void)line;
}

void AddWatchLines(LineStore& s, int n) {
  const WatchEntry& entry = WatchTable.Entries[n];
  char text[kItemTextSize] = {};
  if (entry.IsExpression()) FetchText(entry.Text, text, sizeof text);
  const int k = s.Count;
  BeginLine(s, 1, text);
  // The capture ends at once because FormatWatchLine writes into the buffer itself. BeginLine is
  // still needed to count the line and set up its record.
  engine::EndOutputCapture();
  const int current = FormatWatchLine(s.Lines[k], n);
  const InspectStateWords state = InspectState;
  // A memory watch has no item text and never gets children.
  if (!entry.IsExpression()) return;
  if (current) {
    ApplyExpansion(s, k, state);
    return;
  }
  int oldLine = -1;
  const ItemRecord* old = OldItem(1, text, &oldLine);
  s.Items[k].Flags |= kItemStale;
  // Without a value the type of children is unknown, so only the former record can tell whether
  // the item had any.
  if (!old || !(old->Flags & kItemExpandable)) return;
  s.Items[k].Flags |= kItemExpandable;
  const bool expand = WantsExpansion(old);
  SetMarker(s, k, expand ? '-' : '+');
  if (!expand) return;
  s.Items[k].Flags |= kItemExpanded;
  CopyStaleChildren(s, k, oldLine);
}

int LineText(const LineStore& s, uint16_t n, char* out) {
  const uint16_t line = n & ~kItemTextLine;
  if (!out) return -1;
  if (line >= s.Count) {
    out[0] = 0;
    return -1;
  }
  CopyText(out, kWindowLineSize, (n & kItemTextLine) ? s.Items[line].Text : s.Lines[line]);
  return 0;
}

int ToggleItem(LineStore& s, int mark, uint16_t line) {
  if (line >= s.Count) return 0;
  ItemRecord& item = s.Items[line];
  if (mark == 0) return item.Flags;
  if (!(item.Flags & kItemExpandable)) return 0;
  // A stale item that is collapsed has no child lines to bring back, so it cannot be opened; an
  // expanded one may still be closed.
  if ((item.Flags & kItemStale) && !(item.Flags & kItemExpanded)) return 0;
  // The flag is set, not flipped: two toggles before a refresh count as one.
  item.Flags |= kItemToggle;
  return 1;
}

void RemoveLines(LineStore& s, int first, int count) {
  if (count <= 0) return;
  for (int i = first; i + count < s.Count; ++i) {
    std::memcpy(s.Lines[i], s.Lines[i + count], kWindowLineSize);
    s.Items[i] = s.Items[i + count];
  }
  s.Count = static_cast<uint16_t>(s.Count - count);
}

// ---- The Local window's memory of functions ----------------------------------------------------

void DropCacheRecord(uint32_t scope) {
  ExpandStateRecord* cache = WindowLines.ExpandStateCache;
  for (int i = 0; i < kExpandCacheRecords; ++i) {
    if (cache[i].Scope != scope) continue;
    // Closing the gap keeps the used records in front, the most recently left function first.
    for (int j = i; j + 1 < kExpandCacheRecords; ++j) cache[j] = cache[j + 1];
    cache[kExpandCacheRecords - 1] = ExpandStateRecord{};
    return;
  }
}

void InsertCacheRecord(const ExpandStateRecord& record) {
  ExpandStateRecord* cache = WindowLines.ExpandStateCache;
  // The last record falls out when the cache is full.
  for (int j = kExpandCacheRecords - 1; j > 0; --j) cache[j] = cache[j - 1];
  cache[0] = record;
}

const ExpandStateRecord* FindCacheRecord(uint32_t scope) {
  // Unused records carry scope 0, so a search for 0 must not match them.
  for (const ExpandStateRecord& r : WindowLines.ExpandStateCache)
    if (r.Scope == scope && scope != 0) return &r;
  return nullptr;
}

// The function at the PC changed: its window position and expanded items are remembered, and
// those of the new function (when it was seen before) become the rebuild's starting point.
void ChangeLocalScope(uint32_t scope, uint16_t& top, uint16_t& cursor) {
  LineStore& s = WindowLines.Local;
  const uint16_t oldTop = top, oldCursor = cursor;
  top = 0;
  cursor = WindowLines.StartCursorLine;
  const uint32_t oldScope = WindowLines.LocalScope;
  // The earlier record of the function being left goes first, so that a scope never has two
  // records.
  DropCacheRecord(oldScope);
  ExpandStateRecord record;
  record.Scope = oldScope;
  record.TopLine = oldTop;
  record.CursorLine = oldCursor;
  for (int i = 0; i < s.Count && record.ItemCount < kExpandCacheItems; ++i) {
    const ItemRecord& item = s.Items[i];
    // Items that are merely expandable need no memory. One with a pending toggle is kept, and the
    // toggle takes effect when the function is entered again.
    if ((item.Flags & ~kItemExpandable) == 0) continue;
    record.Levels[record.ItemCount] = item.Level;
    record.Flags[record.ItemCount] = item.Flags;
    CopyText(record.Texts[record.ItemCount], kItemTextSize, item.Text);
    ++record.ItemCount;
  }
  // A function with nothing expanded and its window at the top gets no record, which saves the few
  // places for those that have something to restore.
  if (oldScope && (record.ItemCount > 0 || oldTop != 0)) {
    InsertCacheRecord(record);
  } else {
    WindowLines.StartCursorLine = oldCursor;
  }
  // Otherwise a variable of the new function would open just because one of the same name was
  // expanded in the old function.
  Rebuild.Old.Count = 0;
  if (const ExpandStateRecord* known = FindCacheRecord(scope)) {
    for (int i = 0; i < known->ItemCount; ++i) {
      ItemRecord& item = Rebuild.Old.Items[Rebuild.Old.Count++];
      item.Level = known->Levels[i];
      item.Flags = known->Flags[i];
      CopyText(item.Text, kItemTextSize, known->Texts[i]);
    }
    top = known->TopLine;
    cursor = known->CursorLine;
  }
  WindowLines.LocalScope = scope;
}

// Runs a producer with output into a store, on the engine's stack under its own restart
// context: an error inside leaves the line as far as it was written.
template <typename F>
void FillStore(LineStore& s, F producer) {
  // The globals changed here are saved and put back after GuardedCall, which returns even when the
  // producer was aborted by an error.
  LineStore* savedFilling = WindowLines.Filling;
  const uint16_t savedWindowMode = ListingPaging.WindowMode;
  const uint16_t savedListMode = engine::EngineFlags.ListMode;
  WindowLines.Filling = &s;
  ListingPaging.WindowMode = 1;
  engine::EngineFlags.ListMode = 0;
  engine::GuardedCall(producer);
  engine::EndOutputCapture();
  WindowLines.Filling = savedFilling;
  ListingPaging.WindowMode = savedWindowMode;
  engine::EngineFlags.ListMode = savedListMode;
}

}  // namespace

void ResetWindowLines() {
  // Setting the counts to 0 is enough, since readers check a line number against Count before they
  // touch a line.
  WindowLines.Watch.Count = 0;
  WindowLines.Local.Count = 0;
  for (ExpandStateRecord& r : WindowLines.ExpandStateCache) r = ExpandStateRecord{};
  WindowLines.LocalScope = 0;
  WindowLines.StartCursorLine = 0;
  WindowLines.Filling = nullptr;
}

int RefreshWatches() {
  LineStore& s = WindowLines.Watch;
  if (TargetRuns()) {
    s.Count = 1;
    // The blank record has level 0 and no flags, so the message line cannot be toggled and
    // RemoveWatchItems does not take it for a watch.
    s.Items[0] = ItemRecord{};
    const char* text = host::MessageText(host::kMsgNotWhileRunning);
    if (*text == '\n') ++text;
    CopyText(s.Lines[0], kWindowLineSize, text);
    return 1;
  }
  // Must come before Count is cleared, or no former item would be found and everything would
  // collapse.
  std::memcpy(&Rebuild.Old, &s, sizeof s);
  s.Count = 0;
  FillStore(s, [&] {
    // Watches that no longer fit get no line.
    for (int n = 0; n < WatchTable.Count && s.Count < kStoreLineLimit; ++n) AddWatchLines(s, n);
  });
  return s.Count;
}

int GetWatchLineText(uint16_t n, char* out) { return LineText(WindowLines.Watch, n, out); }

int ToggleWatchItem(int mark, uint16_t line) { return ToggleItem(WindowLines.Watch, mark, line); }

void RemoveWatchItems(int n) {
  LineStore& s = WindowLines.Watch;
  int top = -1;
  for (int i = 0; i < s.Count; ++i) {
    if (s.Items[i].Level != 1 || ++top != n) continue;
    int end = i + 1;
    while (end < s.Count && s.Items[end].Level > 1) ++end;
    RemoveLines(s, i, end - i);
    return;
  }
}

int RefreshLocals(uint16_t& top, uint16_t& cursor) {
  LineStore& s = WindowLines.Local;
  // The stored lines stay as they are while the target runs, although 0 is returned.
  if (TargetRuns()) return 0;
  if (engine::Hs.PendingMessage) return s.Count;
  ActiveFrame frame;
  const uint32_t pc = target::ReadProgramCounter();
  // Scope 0 stands for no active frame and is handled like a change to another function.
  const uint32_t scope = FindActiveFrameHook(pc, frame) ? frame.innermostBlock : 0;
  if (scope != WindowLines.LocalScope) {
    ChangeLocalScope(scope, top, cursor);
  } else {
    std::memcpy(&Rebuild.Old, &s, sizeof s);
  }
  s.Count = 0;
  FillStore(s, [&] { ListScopeVariables(pc, ""); });
  return s.Count;
}

int GetLocalLineText(uint16_t n, char* out) { return LineText(WindowLines.Local, n, out); }

int ToggleLocalItem(int mark, uint16_t line) { return ToggleItem(WindowLines.Local, mark, line); }

int AddLocalLine(const EvalValue& value, const char* name) {
  // Valid only inside FillStore, which sets Filling; outside it the pointer is normally null.
  LineStore& s = *WindowLines.Filling;
  if (s.Count >= kStoreLineLimit) return 0;
  const int k = s.Count;
  BeginLine(s, 1, name);
  // The first blank is the marker's column at level 1, the second separates it from the text, as
  // in "+ x = 5".
  engine::PutString("  ");
  if (WindowLines.LocationDisplay) PutLocation(value);
  engine::PutString(name);
  engine::PutString(" = ");
  PrintValue(value);
  engine::EndOutputCapture();
  const InspectStateWords state = InspectState;
  return ApplyExpansion(s, k, state);
}

// ---- Child expressions ---------------------------------------------------------------------

int ClassifyExpressionText(const char* text) {
  if (text[0] == '*') return 1;
  const char* p = eval::ScanIdentifier(text);
  if (p == text) return 2;
  while (*p == '[') {
    // Depth counting lets a subscript hold another one: "a[b[1]][2]" is class 0. "p->x" and a
    // subscript that is never closed are class 2.
    int depth = 0;
    for (; *p; ++p) {
      if (*p == '[') ++depth;
      if (*p == ']' && --depth == 0) break;
    }
    if (*p != ']') return 2;
    ++p;
  }
  return *p == 0 ? 0 : 2;
}

bool BuildChildExpression(char* out, const char* parent, ChildKind kind, int32_t index, const char* member) {
  const int cls = ClassifyExpressionText(parent);
  int n = -1;
  switch (kind) {
    case ChildKind::ArrayElement:
      // "a" becomes "a[3]", but "*p" becomes "(*p)[3]", because a subscript binds tighter than the
      // star.
      n = cls == 0 ? std::snprintf(out, kItemTextSize, "%s[%ld]", parent, static_cast<long>(index))
                   : std::snprintf(out, kItemTextSize, "(%s)[%ld]", parent, static_cast<long>(index));
      break;
    case ChildKind::PointerElement:
      // Index -2 gives "*(p-2)". Widening to 64 bits first lets the lowest 32-bit index be negated
      // without overflow.
      n = std::snprintf(out, kItemTextSize, "*(%s%c%ld)", parent, index < 0 ? '-' : '+',
                        static_cast<long>(index < 0 ? -static_cast<int64_t>(index) : index));
      break;
    case ChildKind::PointedTo:
      n = cls == 2 ? std::snprintf(out, kItemTextSize, "*(%s)", parent) : std::snprintf(out, kItemTextSize, "*%s", parent);
      break;
    case ChildKind::Member: {
      const char* name = member ? member : "";
      // A qualified member name loses its class part: "B::x" is used as "x".
      if (const char* colons = std::strstr(name, "::")) name = colons + 2;
      if (cls == 1) {
        // Dropping one star turns "*p" into "p->x". With two stars "**p" becomes "(*p)->x", since
        // the arrow binds tighter than the star that is left.
        n = parent[1] == '*' ? std::snprintf(out, kItemTextSize, "(%s)->%s", parent + 1, name)
                             : std::snprintf(out, kItemTextSize, "%s->%s", parent + 1, name);
      } else if (cls == 2) {
        n = std::snprintf(out, kItemTextSize, "(%s).%s", parent, name);
      } else {
        n = std::snprintf(out, kItemTextSize, "%s.%s", parent, name);
      }
      break;
    }
  }
  // snprintf returns the length it wanted, so 256 or more means the text was cut. A cut expression
  // could name something else, so out is emptied instead.
  if (n < 0 || n >= kItemTextSize) {
    out[0] = 0;
    return false;
  }
  return true;
}

}  // namespace program
