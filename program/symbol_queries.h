#pragma once
// Questions about symbols: the value of a name, the symbol at or below an address, and the
// texts that name an address.
#include <cstdint>

#include "program/symbol_store.h"

namespace program {

// LookupSymbol modes.
enum : int { kLookupAny = 0, kLookupCNames = 1, kLookupExact = 2 };
constexpr uint32_t kSymbolTextSize = 1024;

struct SymbolQueryWords {
  uint16_t CaseWord = 0;         // 1: symbol names match with case distinguished
  uint16_t HighlightSymbols = 0; // the front end shows symbol names highlighted
  uint32_t LastSymbolValue = 0;  // value of the symbol AddressToSymbol found
  int16_t LastSymbolAttribute = 0;  // its attribute, for an exact match
  char SymbolText[kSymbolTextSize] = {};  // the shared symbol-text buffer
};
extern SymbolQueryWords SymbolQuery;

// 1 with the value when the name is a symbol (any kind).
int GetSymbolValue(const char* name, uint32_t& value);
// The same, after dropping one leading '_' when the program's names have none.
int GetProgramSymbolValue(const char* name, uint32_t& value);
// Symbol number + 1 of the first symbol of that name, or 0.
uint32_t LookupSymbol(const char* name, int mode);
// Position + 1 in the sorted index of the last symbol whose value <= address; 0 when the
// table is empty or the address lies outside the SymbolRange.
uint32_t FindSymbolByAddress(uint32_t address);
// Position of a symbol number in the sorted index (0 when absent).
uint32_t SortedPositionOf(uint32_t number);
// The name of the symbol at the address, or with allowOffset the nearest symbol below and
// the offset; null when none.
const char* AddressToSymbol(uint32_t address, bool allowOffset);
// Source column (withSource), name and "+hex"/"-hex" offset in the shared buffer.
const char* SymbolOffsetText(TextHandle name, int32_t offset, bool withSource, uint32_t address);
// Appends "+hex" or "-hex" (no leading zeros) for a non-zero offset.
void AppendOffsetText(char* text, uint32_t size, int32_t offset);
// Compares two names under the case word: 0 when equal.
bool SameSymbolChar(char a, char b);

// Upper bound of the sorted positions [0, n) whose value <= address, as position + 1.
uint32_t SearchSortedIndex(uint32_t address, uint32_t n);

}  // namespace program
