#pragma once
// The command history: a 1400-byte ring of NUL-terminated lines, newest at the head, with a
// recall position for browsing by prefix. The state file saves and restores it whole.
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr uint16_t kHistoryBytes = 1400;

struct HistoryWords {
  char Ring[kHistoryBytes] = {};
  uint16_t Head = 0;    // next write position
  uint16_t Tail = 0;    // oldest line
  uint16_t Recall = 0;  // line found last by a recall
  uint16_t Valid = 0;   // the ring holds lines
};
extern HistoryWords History;

enum class RecallDirection { Older, Newer };

void HistoryAdd(const char* text);
// Finds the next line that starts with prefix, copies it into destination and makes it the
// recall position; 0 when there is none in that direction.
int HistoryRecall(const char* prefix, char* destination, size_t size, RecallDirection direction);
void HistoryClear();
// Nonzero when the line at position does not start with prefix.
int PrefixDiffers(const char* ring, uint16_t position, const char* prefix);
// Copies the newest line into destination; 0 when there is none.
int HistoryNewest(char* destination, size_t size);
// Next symbol name after the recall position that matches prefix; 0 at the end.
int SymbolComplete(const char* prefix, char* destination, size_t size, RecallDirection direction);
// Starts the symbol walk again from the first symbol.
void RestartSymbolWalk();

// The program model's symbols for the symbol list: the name of the symbol at a position in
// address order (false past the last one), and the name match with '*' and '?'.
bool SymbolNameAt(uint32_t index, char* out, size_t size);
bool SymbolNameMatches(const char* pattern, const char* name);

}  // namespace engine
