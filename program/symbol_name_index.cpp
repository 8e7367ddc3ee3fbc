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
  // Bit n: symbol n is the one its name's slot holds (no lower number has its name).
  std::vector<uint64_t> firstOfName;
};
LinkSymbolWords LinkSymbols;

// Functions are mostly linked in the order of their addresses (some compilers give them
// backwards), which is the order of the sorted symbols: FindLinkFunction looks first at the
// places next to the symbol it found last, where reading a symbol's record and name costs
// less than a probe of a large index.
constexpr uint32_t kGuesses = 3;             // places looked at each way from the last one found
constexpr uint32_t kInOrderStreak = 8;       // found in order that many times in a row: in order
constexpr uint32_t kFailuresBeforeRest = 4;  // missed that many times in a row: placed seldom
constexpr uint32_t kRestLookups = 32;        // then once in so many lookups
constexpr uint32_t kRecordsAhead = 3;        // records asked for so many places ahead
struct AddressOrderWords {
  uint32_t last = 0;  // the sorted position of the symbol found last
  int32_t step = 1;   // the way the positions went then: 1 up, -1 down
  bool placed = false;
  uint32_t streak = 0, failures = 0, rested = 0;
};
AddressOrderWords AddressOrder;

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
  LinkSymbols.firstOfName[number / 64] |= uint64_t{1} << (number % 64);
}

bool FirstOfName(uint32_t number) {
  return number < LinkSymbols.covered && (LinkSymbols.firstOfName[number / 64] >> (number % 64) & 1);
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
  LinkSymbols.firstOfName.resize((to + 63) / 64);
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
  LinkSymbols.firstOfName.clear();
  AddressOrder = AddressOrderWords{};
}

namespace {

// The index made to hold every symbol under the current case word; false when there was no
// memory for it (the index forgotten).
bool IndexCurrent() {
  if (LinkSymbols.covered > Store.SymbolCount || LinkSymbols.caseWord != SymbolQuery.CaseWord) ForgetLinkSymbols();
  if (LinkSymbols.covered < Store.SymbolCount) {
    LinkSymbols.caseWord = SymbolQuery.CaseWord;
    if (!Grow(Store.SymbolCount)) {
      ForgetLinkSymbols();
      return false;
    }
    InsertRange(LinkSymbols.covered, Store.SymbolCount);
    LinkSymbols.covered = Store.SymbolCount;
  }
  return true;
}

// The symbol at sorted position p when it is the one FindLinkSymbol gives for the name and it
// has the address: number + 1, else 0.
uint32_t MatchAt(uint32_t p, const char* name, uint32_t address) {
  const uint32_t number = SortedIndexEntry(p);
  const SymbolEntry* e = SymbolRecord(number);
  if (!e || e->value != address || !FirstOfName(number)) return 0;
  const char* stored = NameOf(number);
  return stored && SameName(stored, name) ? number + 1 : 0;
}

// Asks for what the coming guesses read, some functions ahead: a record, and the name of
// the record asked for at the guess before.
void PrefetchGuesses() {
  const AddressOrderWords& o = AddressOrder;
  const uint32_t name = o.last + static_cast<uint32_t>(o.step) * (kRecordsAhead - 1);
  const uint32_t record = name + static_cast<uint32_t>(o.step);
  if (record < Store.SymbolCount) __builtin_prefetch(SymbolRecord(SortedIndexEntry(record)));
  if (const SymbolEntry* e = name < Store.SymbolCount ? SymbolRecord(SortedIndexEntry(name)) : nullptr)
    PrefetchStoredText(e->name);
}

// The places next to the last one found, the way the order went first; number + 1 of the
// symbol found there, else 0.
uint32_t Guess(const char* name, uint32_t address) {
  AddressOrderWords& o = AddressOrder;
  for (const int32_t step : {o.step, -o.step}) {
    uint32_t p = o.last;
    for (uint32_t n = 0; n < kGuesses; ++n) {
      p += static_cast<uint32_t>(step);
      if (p >= Store.SymbolCount) break;
      if (const uint32_t found = MatchAt(p, name, address)) {
        o.last = p;
        o.step = step;
        return found;
      }
    }
  }
  return 0;
}

// The cursor put at the sorted position of symbol number + 1 found for the address, when it
// has that address; otherwise left without a place.
void PlaceCursor(uint32_t found, uint32_t address) {
  const SymbolEntry* e = found ? SymbolRecord(found - 1) : nullptr;
  const uint32_t p = e && e->value == address ? SortedPositionOf(found - 1) : 0;
  AddressOrder.placed = e && e->value == address && SortedIndexEntry(p) == found - 1;
  if (AddressOrder.placed) AddressOrder.last = p;
}

}  // namespace

uint32_t FindLinkSymbol(const char* name) {
  if (!name || !*name || Store.SymbolCount == 0 || !Store.BucketPage) return 0;
  // Without memory for the index, the names' hash chains answer.
  if (!IndexCurrent()) return LookupSymbol(name, kLookupExact);
  return SlotFor(name).symbol;
}

uint32_t FindLinkFunction(const char* name, uint32_t address) {
  if (!name || !*name || Store.SymbolCount == 0 || !Store.BucketPage) return 0;
  if (!IndexCurrent()) return LookupSymbol(name, kLookupExact);
  AddressOrderWords& o = AddressOrder;
  const bool sorted = Store.SortState == kSorted;
  if (sorted && o.placed) {
    if (const uint32_t found = Guess(name, address)) {
      o.failures = 0;
      if (o.streak < kInOrderStreak) ++o.streak;
      PrefetchGuesses();
      return found;
    }
  }
  o.streak = 0;
  const uint32_t found = SlotFor(name).symbol;
  // A program whose functions keep leaving the order is looked at again now and then only, as
  // placing the cursor costs a search.
  if (o.failures < kFailuresBeforeRest) ++o.failures;
  if (sorted && (o.failures < kFailuresBeforeRest || ++o.rested % kRestLookups == 0)) {
    PlaceCursor(found, address);
  } else {
    o.placed = false;
  }
  return found;
}

bool LinkFunctionsInOrder() { return AddressOrder.streak >= kInOrderStreak; }

}  // namespace program
