/*
 * Keeps typed lines in a ring of bytes and walks through them by prefix, and separately steps
 * through the program's symbol names for completion. HistoryAdd writes at Head and drops whole
 * lines at Tail until the new one fits. HistoryRecall moves Recall from line start to line start
 * using the same line-walking helpers. Line starts are found by looking for NULs, so Head and Tail
 * must lie just after a terminator. The symbol walk shares none of this and keeps a position of
 * its own.
 */
#include "engine/command_history.h"

#include <cstring>

#include "engine/program_calls.h"
#include "engine/standins.h"

namespace engine {

HistoryWords History;

namespace {

uint16_t Forward(uint16_t p) { return static_cast<uint16_t>(p + 1 == kHistoryBytes ? 0 : p + 1); }
uint16_t Back(uint16_t p) { return static_cast<uint16_t>(p == 0 ? kHistoryBytes - 1 : p - 1); }

uint16_t Used() {
  if (!History.Valid) return 0;
  // Adding kHistoryBytes first keeps the difference positive after Head has wrapped: Head 10 and
  // Tail 1390 give (10 + 1400 - 1390) % 1400 = 20 bytes.
  return static_cast<uint16_t>((History.Head + kHistoryBytes - History.Tail) % kHistoryBytes);
}

// The helpers index Ring with these positions unchecked, so callers that may meet restored state
// test them first.
bool RingIsSound() {
  return History.Head < kHistoryBytes && History.Tail < kHistoryBytes && History.Recall < kHistoryBytes;
}

// The start of the line after the one at position; false when no NUL ends it (a damaged ring).
bool NextLine(uint16_t position, uint16_t& next) {
  for (uint16_t i = 0; i < kHistoryBytes; ++i) {
    char c = History.Ring[position];
    position = Forward(position);
    if (c == 0) {
      next = position;
      return true;
    }
  }
  return false;
}

// The start of the line before the line start position (position is not the tail).
uint16_t PreviousLine(uint16_t position) {
  uint16_t p = Back(position);  // the NUL of the previous line
  for (uint16_t i = 0; i < kHistoryBytes && p != History.Tail; ++i) {
    uint16_t before = Back(p);
    // Stops on the first character of the line, recognised by the NUL just before it. The oldest
    // line may have no such NUL, which is why the loop also ends at Tail.
    if (History.Ring[before] == 0 && before != p) break;
    p = before;
  }
  return p;
}

// Cuts a longer line to size - 1 characters; size must be at least 1 because the NUL is written in
// every case.
void CopyLine(uint16_t position, char* destination, size_t size) {
  size_t n = 0;
  for (uint16_t i = 0; i < kHistoryBytes && History.Ring[position] && n + 1 < size; ++i) {
    destination[n++] = History.Ring[position];
    position = Forward(position);
  }
  destination[n] = 0;
}

void DropOldest() {
  uint16_t next = 0;
  // When the last line goes, or its end can't be found, the whole ring is cleared. That resets
  // Valid, which ends the loop in HistoryAdd.
  if (!NextLine(History.Tail, next) || next == History.Head) {
    HistoryClear();
    return;
  }
  History.Tail = next;
}

}  // namespace

// An empty prefix matches every line. A prefix longer than the line differs at the line's NUL, so
// the comparison never runs on into the next line.
int PrefixDiffers(const char* ring, uint16_t position, const char* prefix) {
  for (; *prefix; ++prefix) {
    if (position >= kHistoryBytes || ring[position] != *prefix) return 1;
    position = Forward(position);
  }
  return 0;
}

void HistoryClear() {
  History.Head = History.Tail = History.Recall = 0;
  History.Valid = 0;
  std::memset(History.Ring, 0, sizeof History.Ring);
}

int HistoryNewest(char* destination, size_t size) {
  if (!History.Valid || !RingIsSound() || History.Head == History.Tail) return 0;
  CopyLine(PreviousLine(History.Head), destination, size);
  return 1;
}

void HistoryAdd(const char* text) {
  size_t length = text ? std::strlen(text) : 0;
  // The longest line accepted has 1398 characters: with its NUL it takes 1399 bytes, all that the
  // ring may hold.
  if (length == 0 || length + 1 >= kHistoryBytes) return;
  if (!RingIsSound()) HistoryClear();
  char newest[kHistoryBytes];
  if (HistoryNewest(newest, sizeof newest) && std::strcmp(newest, text) == 0) return;
  // One byte stays free, so head meets tail only in an empty ring.
  while (History.Valid && Used() + length + 1 > kHistoryBytes - 1u) DropOldest();
  if (!History.Valid) History.Head = History.Tail = 0;
  for (size_t i = 0; i <= length; ++i) {
    History.Ring[History.Head] = text[i];
    History.Head = Forward(History.Head);
  }
  History.Valid = 1;
}

int HistoryRecall(const char* prefix, char* destination, size_t size, RecallDirection direction) {
  if (!History.Valid || !RingIsSound() || History.Head == History.Tail) return 0;
  uint16_t p = History.Recall;
  if (direction == RecallDirection::Older) {
    // At the oldest line, or after a clear, the search starts over from the newest. Recall changes
    // only on a match, so a failed search keeps the place.
    if (p == History.Tail) p = History.Head;
    for (uint16_t guard = 0; guard < kHistoryBytes; ++guard) {
      if (p == History.Tail) return 0;
      p = PreviousLine(p);
      if (!PrefixDiffers(History.Ring, p, prefix)) {
        History.Recall = p;
        CopyLine(p, destination, size);
        return 1;
      }
    }
    return 0;
  }
  for (uint16_t guard = 0; guard < kHistoryBytes; ++guard) {
    // Head is where the next line will be written, not a line, so reaching it means nothing newer
    // exists.
    if (p == History.Head || !NextLine(p, p) || p == History.Head) return 0;
    if (!PrefixDiffers(History.Ring, p, prefix)) {
      History.Recall = p;
      CopyLine(p, destination, size);
      return 1;
    }
  }
  return 0;
}

namespace {
uint32_t symbolPosition = 0;
}

void RestartSymbolWalk() { symbolPosition = 0; }

int SymbolComplete(const char* prefix, char* destination, size_t size, RecallDirection direction) {
  // A leading underscore is hidden unless the prefix has one itself: "ma" is compared with "main"
  // for the symbol "_main".
  bool keepUnderscore = prefix[0] == '_';
  char name[256];
  for (;;) {
    if (direction == RecallDirection::Newer) {
      if (!ProgramCalls.SymbolNameAt(symbolPosition, name, sizeof name)) return 0;
      ++symbolPosition;
    } else {
      if (symbolPosition == 0) return 0;
      // The position names the symbol Newer reads next, so Older must step down before it reads.
      if (!ProgramCalls.SymbolNameAt(--symbolPosition, name, sizeof name)) return 0;
    }
    const char* shown = (!keepUnderscore && name[0] == '_') ? name + 1 : name;
    if (ProgramCalls.SymbolNameMatches(prefix, shown)) {
      size_t n = strnlen(shown, size - 1);
      std::memcpy(destination, shown, n);
      destination[n] = 0;
      return 1;
    }
  }
}

}  // namespace engine
