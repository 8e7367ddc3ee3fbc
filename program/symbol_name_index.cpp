// The loader's index of symbol names: open addressing over symbol numbers, keyed by the name
// with letters folded as the lookups fold them.
#include "program/symbol_name_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "program/symbol_queries.h"
#include "program/symbol_store.h"

namespace program {

namespace {

// A slot holds the folded name's key and the stored name beside the symbol, so that a probe
// compares names only when the keys agree, without reading the symbol's record.
struct Slot {
  uint32_t key = 0;
  uint32_t symbol = 0;  // number + 1; 0 empty
  const char* name = nullptr;
};

// The slots' memory: taken from the system in large pages when it can be, so that a probe
// into a table larger than the caches does not also miss the address translation, and kept
// from one load to the next, so that a load does not fault its table in page by page again.
class SlotTable {
 public:
  SlotTable() = default;
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;
  ~SlotTable() { Release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Slot& operator[](size_t i) { return slots_[i]; }
  const Slot* data() const { return slots_; }
  // Every slot empty, size of them (a power of two); false (the table empty) when the
  // memory could not be had.
  bool Clear(size_t size) {
    if (size * sizeof(Slot) > bytes_) {
      Release();
      const size_t bytes = std::max<size_t>(RoundUp(size * sizeof(Slot)), kLargePageBytes);
      void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (at == MAP_FAILED) {
        size_ = 0;
        return false;
      }
      if (bytes >= kLargePageBytes) madvise(at, bytes, MADV_HUGEPAGE);
      slots_ = static_cast<Slot*>(at);
      bytes_ = bytes;
    } else if (size_ > 0) {
      std::memset(static_cast<void*>(slots_), 0, size_ * sizeof(Slot));
    }
    size_ = size;
    return true;
  }
  // Forgets the slots; the memory stays for the next load.
  void Forget() {
    if (size_ > 0) std::memset(static_cast<void*>(slots_), 0, size_ * sizeof(Slot));
    size_ = 0;
  }

 private:
  static constexpr size_t kLargePageBytes = size_t{2} << 20;
  static size_t RoundUp(size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }
  void Release() {
    if (slots_) munmap(slots_, bytes_);
    slots_ = nullptr;
    bytes_ = size_ = 0;
  }
  Slot* slots_ = nullptr;
  size_t bytes_ = 0;  // mapped; every byte past size_ slots is zero
  size_t size_ = 0;
};

struct LinkSymbolWords {
  SlotTable slots;        // a power of two in size
  uint32_t covered = 0;   // symbols [0, covered) are in
  uint16_t caseWord = 0;  // the case word the index was built under
};
LinkSymbolWords LinkSymbols;

bool FoldsCase() { return SymbolQuery.CaseWord != 1; }

uint8_t Fold(char c, bool fold) {
  const auto b = static_cast<uint8_t>(c);
  return fold && b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b | 0x20) : b;
}

uint32_t NameKey(const char* name, bool fold) {
  uint32_t h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ Fold(*p, fold)) * 16777619u;
  return h;
}

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (!SameSymbolChar(*a, *b)) return false;
  return *a == 0 && *b == 0;
}

// The stored name of symbol number, or null when it has none (as LookupSymbol reads it).
const char* NameOf(uint32_t number) {
  const SymbolEntry* e = SymbolRecord(number);
  if (!e) return nullptr;
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(e->name, length);
  if (!bytes || length == 0 || bytes[length - 1] != 0) return nullptr;
  return reinterpret_cast<const char*>(bytes);
}

// The slot that holds the name (of the given key), or the empty slot where it would go.
Slot& SlotFor(const char* name, uint32_t key) {
  const uint32_t mask = static_cast<uint32_t>(LinkSymbols.slots.size()) - 1;
  for (uint32_t i = key & mask;; i = (i + 1) & mask) {
    Slot& slot = LinkSymbols.slots[i];
    if (slot.symbol == 0) {
      slot.key = key;
      return slot;
    }
    if (slot.key == key && SameName(slot.name, name)) return slot;
  }
}

Slot& SlotFor(const char* name) { return SlotFor(name, NameKey(name, FoldsCase())); }

void Insert(uint32_t number, const char* name, uint32_t key) {
  Slot& slot = SlotFor(name, key);
  if (slot.symbol != 0) return;  // a lower number has the name already
  slot.symbol = number + 1;
  slot.name = name;
}

// Symbols [from, to) put in, in order of number. The slots land anywhere in a table larger
// than the caches, so each symbol's slot is fetched some symbols ahead of its insertion.
void InsertRange(uint32_t from, uint32_t to) {
  constexpr uint32_t kAhead = 16;
  struct Pending {
    const char* name;
    uint32_t key;
  };
  Pending ahead[kAhead];
  const bool fold = FoldsCase();
  const uint32_t mask = static_cast<uint32_t>(LinkSymbols.slots.size()) - 1;
  auto prepare = [&](uint32_t number) {
    Pending& p = ahead[number % kAhead];
    p.name = NameOf(number);
    if (!p.name || !*p.name) {
      p.name = nullptr;
      return;
    }
    p.key = NameKey(p.name, fold);
    __builtin_prefetch(&LinkSymbols.slots[p.key & mask], 1);
  };
  for (uint32_t n = from; n < to && n < from + kAhead; ++n) prepare(n);
  for (uint32_t n = from; n < to; ++n) {
    const Pending p = ahead[n % kAhead];
    if (n + kAhead < to) prepare(n + kAhead);
    if (p.name) Insert(n, p.name, p.key);
  }
}

// Room for symbols at half the table or less; false when the memory could not be had.
bool Grow(uint32_t symbols) {
  size_t size = LinkSymbols.slots.size();
  if (size >= 2ull * symbols + 16) return true;
  while (size < 2ull * symbols + 16) size = size ? size * 2 : 1024;
  std::vector<Slot> old(LinkSymbols.slots.data(), LinkSymbols.slots.data() + LinkSymbols.slots.size());
  if (!LinkSymbols.slots.Clear(size)) return false;
  // The names in the table differ from each other: each goes to the first empty slot of its
  // probe.
  const uint32_t mask = static_cast<uint32_t>(size) - 1;
  for (const Slot& slot : old) {
    if (!slot.symbol) continue;
    uint32_t i = slot.key & mask;
    while (LinkSymbols.slots[i].symbol) i = (i + 1) & mask;
    LinkSymbols.slots[i] = slot;
  }
  return true;
}

}  // namespace

namespace {

// Where a lookup of the name (its first length bytes) starts: its key and first slot; false
// when the index does not serve lookups now.
bool FirstProbe(const char* name, size_t length, uint32_t& key, uint32_t& slot) {
  if (LinkSymbols.slots.empty() || LinkSymbols.covered != Store.SymbolCount || LinkSymbols.caseWord != SymbolQuery.CaseWord)
    return false;
  const bool fold = FoldsCase();
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length && name[i]; ++i) h = (h ^ Fold(name[i], fold)) * 16777619u;
  key = h;
  slot = h & (static_cast<uint32_t>(LinkSymbols.slots.size()) - 1);
  return true;
}

}  // namespace

void PrefetchLinkSymbol(const char* name, size_t length) {
  uint32_t key = 0, slot = 0;
  if (FirstProbe(name, length, key, slot)) __builtin_prefetch(&LinkSymbols.slots[slot]);
}

void PrefetchLinkedSymbol(const char* name, size_t length) {
  uint32_t key = 0, i = 0;
  if (!FirstProbe(name, length, key, i)) return;
  // The first slot of the name's key is taken for its match (names seldom share a key); a
  // wrong guess costs only the fetch.
  const uint32_t mask = static_cast<uint32_t>(LinkSymbols.slots.size()) - 1;
  for (uint32_t probes = 0; probes < 8; ++probes, i = (i + 1) & mask) {
    const Slot& slot = LinkSymbols.slots[i];
    if (slot.symbol == 0) return;
    if (slot.key != key) continue;
    __builtin_prefetch(slot.name);
    if (SymbolEntry* e = SymbolRecord(slot.symbol - 1)) __builtin_prefetch(e, 1);
    return;
  }
}

void ForgetLinkSymbols() {
  LinkSymbols.slots.Forget();
  LinkSymbols.covered = 0;
  LinkSymbols.caseWord = 0;
}

uint32_t FindLinkSymbol(const char* name) {
  if (!name || !*name || Store.SymbolCount == 0 || !Store.BucketPage) return 0;
  if (LinkSymbols.covered > Store.SymbolCount || LinkSymbols.caseWord != SymbolQuery.CaseWord) ForgetLinkSymbols();
  if (LinkSymbols.covered < Store.SymbolCount) {
    LinkSymbols.caseWord = SymbolQuery.CaseWord;
    // Without memory for the index, the names' hash chains answer.
    if (!Grow(Store.SymbolCount)) {
      ForgetLinkSymbols();
      return LookupSymbol(name, kLookupExact);
    }
    InsertRange(LinkSymbols.covered, Store.SymbolCount);
    LinkSymbols.covered = Store.SymbolCount;
  }
  return SlotFor(name).symbol;
}

}  // namespace program
