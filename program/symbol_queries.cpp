// Symbol lookups by name (through the hash chains) and by address (binary search in the
// sorted index), and the texts that name an address.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "program/module_lines.h"
#include "program/symbol_queries.h"

namespace program {

// A name is resolved by walking one hash bucket of the store, and an address by a binary search of
// the sorted index, whose hit is then turned into text. Both kinds of search return number or
// position plus one, so that 0 can mean nothing found. The address searches rely on the index
// being in order, which SortSymbolsIfDirty restores after symbols are appended. SymbolQuery
// carries the case word that name comparison obeys, and the single text buffer, so a returned text
// lasts only until the next one is built.
SymbolQueryWords SymbolQuery;

namespace {

uint32_t ValueAtPosition(uint32_t p) {
  SymbolEntry* e = SortedSymbolRecord(p);
  // A position without a record reads as the highest value, which steers the binary search below
  // it.
  return e ? e->value : kDeletedValue;
}

// The stored name of a symbol as a C string, or null when its handle names no stored text.
const char* StoredName(const SymbolEntry& e) {
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(e.name, length);
  // Callers walk the name up to its NUL, so a text that does not end in one is refused.
  if (!bytes || length == 0 || bytes[length - 1] != 0) return nullptr;
  return reinterpret_cast<const char*>(bytes);
}

bool SameName(const char* s, const char* q) {
  for (; *s && *q; ++s, ++q)
    if (!SameSymbolChar(*s, *q)) return false;
  return *s == 0 && *q == 0;
}

}  // namespace

bool SameSymbolChar(char a, char b) {
  if (a == b) return true;
  if (SymbolQuery.CaseWord == 1) return false;
  // Letters a to z match their capitals; no other byte folds (a double-byte name's bytes
  // stay as they are, whatever the process's locale).
  const unsigned x = static_cast<unsigned char>(a) | 0x20u;
  // The range test is needed because setting bit 0x20 also merges pairs that are not letters: '@'
  // (0x40) and '`' (0x60) both give 0x60, which lies below 'a'.
  return x == (static_cast<unsigned char>(b) | 0x20u) && x >= 'a' && x <= 'z';
}

uint32_t LookupSymbol(const char* name, int mode) {
  if (Store.SymbolCount == 0 || !Store.BucketPage) return 0;
  // u says how leading underscores count: 0 skips one in the stored name, 1 compares as written, 2
  // lines up the underscores of both names.
  int u = mode == kLookupAny ? (name[0] == '_' ? 2 : 0) : mode == kLookupExact ? 1 : 0;
  if (Store.NoUnderscoreNames) u = 1;
  for (uint32_t next = HashBucket(SymbolNameHash(name)); next != 0;) {
    uint32_t number = next - 1;
    SymbolEntry* e = SymbolRecord(number);
    if (!e) break;
    // Read before the tests below, since their continue must already have the next link.
    next = e->hashLink;
    const char* s = StoredName(*e);
    if (!s) continue;
    const char* q = name;
    if (mode == kLookupCNames) {
      if (!Store.NoUnderscoreNames) {
        if (*s != '_') continue;
        ++s;
      }
    } else if (u == 0) {
      if (*s == '_') ++s;
    } else if (u == 2) {
      // For the query "_main", a stored "__main" first pairs one '_' on each side, leaving "_main"
      // against "main"; the letter after the spare '_' agrees, so it is skipped and the names
      // match. A stored "main" does not match.
      while (*s == '_') {
        if (*q == '_') {
          ++s;
          ++q;
        } else {
          if (s[1] && SameSymbolChar(s[1], q[0])) ++s;
          break;
        }
      }
    }
    if (SameName(s, q)) return number + 1;
  }
  return 0;
}

int GetSymbolValue(const char* name, uint32_t& value) {
  uint32_t n = LookupSymbol(name, kLookupAny);
  if (n == 0) return 0;
  value = SymbolRecord(n - 1)->value;
  return 1;
}

int GetProgramSymbolValue(const char* name, uint32_t& value) {
  // LookupSymbol compares names as written in such a program, so "_main" would miss "main" without
  // this.
  if (Store.NoUnderscoreNames && name[0] == '_') ++name;
  return GetSymbolValue(name, value);
}

// Keeps the answer inside [lo, hi), and among equal values ends on the last. For values 10, 20,
// 20, 30 and address 20, lo moves to 2, hi to 3, and the result is 3. Position 0 is never
// compared, so an address below every value still gives 1; FindSymbolByAddress therefore tests the
// range first.
uint32_t SearchSortedIndex(uint32_t address, uint32_t n) {
  if (n == 0) return 0;
  uint32_t lo = 0, hi = n;
  while (n != 1) {
    uint32_t half = n / 2;
    if (ValueAtPosition(lo + half) > address)
      hi -= half;
    else
      lo += half;
    n = hi - lo;
  }
  return lo + 1;
}

uint32_t FindSymbolByAddress(uint32_t address) {
  if (Store.SymbolCount == 0 || SymbolRangeTest(address) != 0) return 0;
  return SearchSortedIndex(address, Store.SymbolCount);
}

uint32_t SortedPositionOf(uint32_t number) {
  SymbolEntry* e = SymbolRecord(number);
  if (!e) return 0;
  if (Store.SortState == kSorted) {
    // Among the run of equal values that ends at the search result.
    for (uint32_t p = SearchSortedIndex(e->value, Store.SymbolCount); p > 0 && ValueAtPosition(p - 1) == e->value; --p)
      if (SortedIndexEntry(p - 1) == number) return p - 1;
  }
  // Reached when the index is not sorted or the run lacks the number; costs a pass over the whole
  // index.
  for (uint32_t p = 0; p < Store.SymbolCount; ++p)
    if (SortedIndexEntry(p) == number) return p;
  // Position 0 is also a valid answer, so a caller that must tell them apart checks the entry
  // there, as PlaceCursor does.
  return 0;
}

void AppendOffsetText(char* text, uint32_t size, int32_t offset) {
  if (offset == 0) return;
  size_t used = std::strlen(text);
  if (used >= size) return;
  // Negating as unsigned keeps the lowest offset defined: -0x80000000 gives 80000000.
  uint32_t magnitude = offset < 0 ? 0u - static_cast<uint32_t>(offset) : static_cast<uint32_t>(offset);
  std::snprintf(text + used, size - used, "%c%X", offset < 0 ? '-' : '+', magnitude);
}

const char* SymbolOffsetText(TextHandle name, int32_t offset, bool withSource, uint32_t address) {
  char* out = SymbolQuery.SymbolText;
  const uint32_t size = kSymbolTextSize;
  out[0] = 0;
  size_t used = 0;
  if (SymbolQuery.HighlightSymbols) out[used++] = static_cast<char>(0xFF);
  out[used] = 0;
  if (withSource) {
    int32_t line = 0;
    const char* file = AddressToSourceLine(address, line);
    if (file)
      std::snprintf(out + used, size - used, "%-12s:%4d : %08X ", file, static_cast<int>(line & 0x7FFF), address);
    else
      std::snprintf(out + used, size - used, "                  : %08X ", address);
    // Measured again because snprintf returns the length it wanted, which exceeds what was written
    // when the text is cut.
    used = std::strlen(out);
  }
  char text[kSymbolTextSize];
  FetchText(name, text, sizeof text);
  std::snprintf(out + used, size - used, "%s", text);
  used = std::strlen(out);
  // Leaves room for the closing mark and its NUL; the offset is appended after the mark, outside
  // the highlight.
  if (SymbolQuery.HighlightSymbols && used + 1 < size) {
    out[used++] = static_cast<char>(0xFE);
    out[used] = 0;
  }
  AppendOffsetText(out, size, offset);
  return out;
}

const char* AddressToSymbol(uint32_t address, bool allowOffset) {
  uint32_t p = FindSymbolByAddress(address);
  if (p == 0) return nullptr;
  SymbolEntry* e = SortedSymbolRecord(p - 1);
  if (!e) return nullptr;
  // Set even when the address is not exact and null is returned below; the attribute changes only
  // on an exact match.
  SymbolQuery.LastSymbolValue = e->value;
  if (e->value == address) {
    SymbolQuery.LastSymbolAttribute = e->attribute;
    return SymbolOffsetText(e->name, 0, false, address);
  }
  if (!allowOffset) return nullptr;
  return SymbolOffsetText(e->name, static_cast<int32_t>(address - e->value), false, address);
}

}  // namespace program
