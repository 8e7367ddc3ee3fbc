// The symbol table: records in pages, the name hash, and the address-sorted index kept by
// a comb sort after loads and by insertion when single symbols are defined.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "program/module_lines.h"
#include "program/symbol_name_index.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"

namespace program {

namespace {

uint32_t& IndexWord(uint32_t p) { return Store.IndexPages[p >> 13][p & 0x1FFF]; }

uint32_t ValueAt(uint32_t p) {
  uint32_t n = IndexWord(p);
  SymbolEntry* e = SymbolRecord(n);
  return e ? e->value : kDeletedValue;
}

struct SortPair {
  uint32_t value, number;
};
// The sort's two arrays, kept from one sort to the next: a large program's sort would
// otherwise fault its memory in page by page at each load.
struct SortWords {
  std::vector<SortPair> sorted, spare;
};
SortWords Sort;

// The comb sort runs on a flat copy of (value, number) pairs: the same gaps, comparisons and
// swaps as on the index pages, so equal values end in the same order, without a page lookup
// per comparison.
void CombSortIndex() {
  const uint32_t n = Store.SymbolCount;
  if (n < 2) return;
  using Slot = SortPair;
  // Sorted order is unique when no two values are equal: any sort gives the comb sort's
  // result. Only equal values need its exact swaps to keep their order.
  // By value, a byte at a time from the lowest: the time grows with the count alone. The
  // counts of all four bytes are taken as the pairs are gathered.
  std::vector<Slot>& sorted = Sort.sorted;
  std::vector<Slot>& spare = Sort.spare;
  sorted.resize(n);
  spare.resize(n);
  uint32_t counts[4][256] = {};
  for (uint32_t p = 0; p < n; ++p) {
    const Slot s{ValueAt(p), IndexWord(p)};
    sorted[p] = s;
    for (int d = 0; d < 4; ++d) ++counts[d][(s.value >> (8 * d)) & 0xFF];
  }
  for (int d = 0; d < 4; ++d) {
    const int shift = 8 * d;
    uint32_t* const starts = counts[d];
    if (starts[(sorted[0].value >> shift) & 0xFF] == n) continue;  // one byte value: in order already
    uint32_t start = 0;
    for (int b = 0; b < 256; ++b) start += std::exchange(starts[b], start);
    for (const Slot& s : sorted) spare[starts[(s.value >> shift) & 0xFF]++] = s;
    sorted.swap(spare);
  }
  bool distinct = true;
  for (uint32_t p = 1; p < n && distinct; ++p) distinct = sorted[p - 1].value != sorted[p].value;
  if (distinct) {
    for (uint32_t p = 0; p < n; ++p) IndexWord(p) = sorted[p].number;
    return;
  }
  // The comb sort, on the pairs in the index's order.
  std::vector<Slot>& slots = spare;
  for (uint32_t p = 0; p < n; ++p) slots[p] = {ValueAt(p), IndexWord(p)};
  Slot* const a = slots.data();
  uint32_t gap = n;
  bool swapped;
  do {
    gap = gap < 65536 ? static_cast<uint32_t>(static_cast<int32_t>(gap) * 10000 / 13000) : gap / 13 * 10;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 11) gap = 11;
    swapped = false;
    for (uint32_t i = 0; i + gap < n; ++i) {
      if (a[i + gap].value < a[i].value) {
        std::swap(a[i], a[i + gap]);
        swapped = true;
      }
    }
  } while (swapped || gap > 1);
  for (uint32_t p = 0; p < n; ++p) IndexWord(p) = a[p].number;
}

// The last symbol of each hash chain (number + 1), so that appending does not walk the chain.
struct ChainTailWords {
  uint32_t last[kBucketMask + 1] = {};
};
ChainTailWords ChainTails;

// Number + 1 of the last symbol of the chain that starts at head. Only AddSymbol links
// records, and it remembers a bucket's new end whenever it appends, also the first symbol of
// the bucket after a reset (the buckets start empty): the remembered end is taken while it lies
// in the chain's range and ends a chain; otherwise the chain is walked.
uint32_t ChainTail(uint16_t h, uint32_t head) {
  const uint32_t tail = ChainTails.last[h & kBucketMask];
  if (tail >= head && tail < Store.SymbolCount && SymbolRecord(tail - 1)->hashLink == 0) return tail;
  uint32_t last = head;
  while (SymbolRecord(last - 1)->hashLink != 0) last = SymbolRecord(last - 1)->hashLink;
  return last;
}

// Last position before the trailing run of deleted symbols in [0, n), as a position count.
uint32_t LiveEnd(uint32_t n) {
  while (n > 0 && ValueAt(n - 1) == kDeletedValue) --n;
  return n;
}

}  // namespace

uint16_t SymbolNameHash(const char* name) {
  uint16_t h = 0;
  for (const char* p = name; *p; ++p) {
    if (*p == '_' || *p == '@') continue;
    h = static_cast<uint16_t>(h * 5 + (static_cast<signed char>(*p) & 0xDF) * 17);
  }
  return h;
}

SymbolEntry* SymbolRecord(uint32_t n) {
  if (n >= Store.SymbolCount) return nullptr;
  return &Store.SymbolPages[n / kSymbolsPerPage][n % kSymbolsPerPage];
}

uint32_t SortedIndexEntry(uint32_t position) {
  return position < Store.SymbolCount ? IndexWord(position) : 0;
}

SymbolEntry* SortedSymbolRecord(uint32_t position) {
  return position < Store.SymbolCount ? SymbolRecord(IndexWord(position)) : nullptr;
}

uint32_t& HashBucket(uint32_t h) { return Store.BucketPage[h & kBucketMask]; }

int SymbolRangeTest(uint32_t address) {
  if (address < Store.RangeLow) return 1;
  if (address > Store.RangeHigh) return 2;
  return 0;
}

void PrefetchSymbolChainEnd(const char* name) {
  const uint32_t tail = ChainTails.last[SymbolNameHash(name) & kBucketMask];
  if (tail != 0 && tail <= Store.SymbolCount) __builtin_prefetch(SymbolRecord(tail - 1), 1);
}

int AddSymbol(const char* name, uint32_t value, uint32_t chain) {
  if (Store.SymbolPageUsed > kSymbolPageFull) {
    if (Store.SymbolPageCount >= Store.SymbolPageLimit) return 1;
    auto* page = static_cast<SymbolEntry*>(AllocStorePage());
    if (!page) return 1;
    if (Store.SymbolPageCount == 0) {
      Store.BucketPage = static_cast<uint32_t*>(AllocZeroedPage());
      if (!Store.BucketPage) return 1;
    }
    Store.SymbolPages[Store.SymbolPageCount++] = page;
    Store.SymbolPageUsed = 0;
  }
  if (Store.IndexPageCount <= (Store.SymbolCount >> 13)) {
    if (Store.IndexPageCount >= Store.IndexPageLimit) return 1;
    auto* page = static_cast<uint32_t*>(AllocStorePage());
    if (!page) return 1;
    for (uint32_t slot = 0; slot < kIndexWordsPerPage; ++slot) page[slot] = Store.IndexPageCount * kIndexWordsPerPage + slot;
    Store.IndexPages[Store.IndexPageCount++] = page;
  }
  uint16_t h = SymbolNameHash(name);
  // Names of any length are refused by the text store when they cannot fit a page.
  size_t length = strnlen(name, kMaxTextLength + 1);
  TextHandle handle = StoreText(static_cast<uint32_t>(length + 1), name);
  if (handle == 0) return 1;

  uint32_t number = Store.SymbolCount;
  SymbolEntry& e = Store.SymbolPages[Store.SymbolPageCount - 1][Store.SymbolPageUsed / sizeof(SymbolEntry)];
  e = SymbolEntry{value, 0, chain, handle, 0, 0, static_cast<int16_t>(kAttributeNew)};
  Store.SymbolPageUsed = static_cast<uint16_t>(Store.SymbolPageUsed + sizeof(SymbolEntry));
  Store.SymbolCount = number + 1;

  uint32_t& bucket = HashBucket(h);
  if (bucket == 0) {
    bucket = Store.SymbolCount;
  } else {
    SymbolRecord(ChainTail(h, bucket) - 1)->hashLink = Store.SymbolCount;
  }
  ChainTails.last[h & kBucketMask] = Store.SymbolCount;
  Store.SortState = kAppended;
  return 0;
}

void ShiftSortedIndex(bool remove, uint32_t position, uint32_t number) {
  uint32_t n = Store.SymbolCount;
  if (position >= n) return;
  if (remove) {
    for (uint32_t p = position; p + 1 < n;) {
      // Move the rest of this page down in one step, then carry the next page's first word.
      uint32_t pageEnd = ((p >> 13) + 1) << 13;
      uint32_t end = pageEnd < n ? pageEnd : n;
      uint32_t* words = &IndexWord(p);
      std::memmove(words, words + 1, (end - p - 1) * sizeof(uint32_t));
      if (end < n) IndexWord(end - 1) = IndexWord(end);
      p = end;
    }
  } else {
    // The last position holds the word of the symbol being placed: the words from the
    // position up to it move up one place, page by page from the top.
    for (uint32_t de = n; de > position + 1;) {
      uint32_t pageStart = ((de - 1) >> 13) << 13;
      uint32_t ds = pageStart > position + 1 ? pageStart : position + 1;
      if (ds > pageStart) {
        std::memmove(&IndexWord(ds), &IndexWord(ds - 1), (de - ds) * sizeof(uint32_t));
      } else {
        std::memmove(&IndexWord(ds) + 1, &IndexWord(ds), (de - ds - 1) * sizeof(uint32_t));
        IndexWord(ds) = IndexWord(ds - 1);
      }
      de = ds;
    }
    IndexWord(position) = number;
  }
}

namespace {

// Puts symbol number, whose index word sits at the last position, at its place by value.
void PlaceDefinedSymbol(uint32_t number, uint32_t value) {
  Store.SortState = kSorted;
  if (Store.SymbolCount == 1) {
    Store.RangeLow = Store.RangeHigh = value;
    return;
  }
  uint32_t others = Store.SymbolCount - 1;
  uint32_t position;
  switch (SymbolRangeTest(value)) {
    case 0:
      position = SearchSortedIndex(value, others);
      break;
    case 1:
      position = 0;
      Store.RangeLow = value;
      break;
    default:
      Store.RangeHigh = value;
      position = LiveEnd(others);
      break;
  }
  ShiftSortedIndex(false, position, number);
}

// Takes symbol number out of its index position and parks it, valueless, at the last one.
void UnplaceSymbol(uint32_t number) {
  // Its place in the index is looked up while it still has its value.
  uint32_t position = SortedPositionOf(number);
  SymbolRecord(number)->value = kDeletedValue;
  ShiftSortedIndex(true, position, 0);
  IndexWord(Store.SymbolCount - 1) = number;
  if (position == 0) Store.RangeLow = ValueAt(0);
}

}  // namespace

int DefineSymbol(const char* name, uint32_t value, uint32_t chain) {
  if (AddSymbol(name, value, chain) != 0) return 1;
  PlaceDefinedSymbol(Store.SymbolCount - 1, value);
  return 0;
}

int RedefineSymbol(const char* name, uint32_t value, uint32_t chain) {
  uint32_t found = LookupSymbol(name, kLookupExact);
  if (found == 0) return 1;
  uint32_t number = found - 1;
  SymbolEntry* e = SymbolRecord(number);
  uint32_t length = 0;
  const uint8_t* stored = StoredTextBytes(e->name, length);
  if (!stored || length == 0 || std::strcmp(reinterpret_cast<const char*>(stored), name) != 0) return 1;
  UnplaceSymbol(number);
  *e = SymbolEntry{value, 0, chain, e->name, e->hashLink, 0, static_cast<int16_t>(kAttributeNew)};
  PlaceDefinedSymbol(number, value);
  return 0;
}

int DeleteSymbol(const char* name) {
  uint32_t found = LookupSymbol(name, kLookupExact);
  if (found == 0) return 1;
  uint32_t number = found - 1;
  ForgetLinkSymbols();
  UnplaceSymbol(number);
  SymbolEntry* e = SymbolRecord(number);
  e->chain = kDeletedValue;
  uint32_t length = 0;
  if (const uint8_t* bytes = StoredTextBytes(e->name, length); bytes && length) {
    const_cast<uint8_t*>(bytes)[0] = 0;
  }
  return 0;
}

void SortSymbolsIfDirty() {
  if (Modules.Open) FinishModules();
  if (Store.SortState == kAppended) {
    CombSortIndex();
  } else if (!(Store.SortState == kJustReset && Store.SymbolCount)) {
    Store.SortState = kSorted;
    return;
  }
  Store.SortState = kSorted;
  Store.RangeLow = ValueAt(0);
  uint32_t live = LiveEnd(Store.SymbolCount);
  Store.RangeHigh = live ? ValueAt(live - 1) : kDeletedValue;
}

}  // namespace program
