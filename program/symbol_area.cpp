// The store's area of 1 MB blocks, its pages, and the allocation, reset and reload of the
// whole store.
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/standins.h"
#include "engine/state_file.h"
#include "program/area_prefill.h"
#include "program/module_lines.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/symbol_name_index.h"
#include "program/symbol_store.h"
#include "program/watch_list.h"
#include "program/window_lines.h"

namespace program {

SymbolStoreWords Store;
AreaBlockSourceWords AreaBlockSource;

namespace {

// No store can hold more pages than the area has; a limit past that is never reached.
constexpr uint32_t kAreaPages = kMaxBlocks * (kBlockBytes / kPageBytes);
// Text pages stay below the packed handles.
constexpr uint32_t kTextPageCap = kPackedHandle >> 16;

uint32_t Limit(uint64_t pages, uint32_t cap = kAreaPages) {
  return pages < cap ? static_cast<uint32_t>(pages) : cap;
}

template <typename T>
T* NewTable(T* old, uint32_t entries) {
  if (old) engine::FreeMem(old);
  return static_cast<T*>(engine::AllocMem(entries * sizeof(T)));
}

// The area's address range, taken once: block i lies i MB from its start. Its memory is
// asked for in large pages, two blocks at a time, each pair mapped and cleared by the kernel in
// the call that takes it (or ahead of it by the prefill helpers while a file is read), so the
// reader's first writes into a block do not each stop for a page fault. A reset keeps the
// memory: the next store clears the pairs it reuses in place, which costs less than giving
// them back and having the system find and clear pages again (the area holds at most what its
// size allows, as when it was taken whole).
constexpr size_t kPairBytes = kAreaPairBytes;
static_assert(kPairBytes == 2 * size_t{kBlockBytes});
struct AreaRangeWords {
  uint8_t* start = nullptr;
  bool failed = false;
  uint32_t prefilledPairs = 0;  // pairs the helpers may have cleared since the last reset
  uint32_t residentPairs = 0;   // the pairs from the first that hold memory of an earlier store
};
AreaRangeWords AreaRange;

uint8_t* AreaStart() {
  if (AreaRange.start || AreaRange.failed) return AreaRange.start;
  const size_t bytes = size_t{kMaxBlocks} * kBlockBytes + kPairBytes;
  void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) {
    AreaRange.failed = true;
    return nullptr;
  }
  // From a boundary of a large page.
  const uintptr_t aligned = (reinterpret_cast<uintptr_t>(at) + kPairBytes - 1) & ~(kPairBytes - 1);
  AreaRange.start = reinterpret_cast<uint8_t*>(aligned);
  madvise(AreaRange.start, size_t{kMaxBlocks} * kBlockBytes, MADV_HUGEPAGE);
  return AreaRange.start;
}

// A zeroed block, the next one of the area.
uint8_t* NewBlock() {
  if (AreaBlockSource.take) return static_cast<uint8_t*>(AreaBlockSource.take());
  uint8_t* start = AreaStart();
  if (!start) return nullptr;
  uint8_t* block = start + size_t{Store.BlockCount} * kBlockBytes;
  // A kernel that cannot populate in advance maps the pages as they are written; one that has
  // no memory for them makes the area full.
  if (Store.BlockCount % 2 == 0) {
    const uint32_t pair = Store.BlockCount / 2u;
    if (!OpenPrefilledPair(pair) && !ClearAreaPair(start, pair, AreaRange.residentPairs) && errno == ENOMEM) return nullptr;
  }
  return block;
}

void FreeBlocks() {
  EndAreaPrefill();
  if (AreaBlockSource.give) {
    for (uint16_t i = 0; i < Store.BlockCount; ++i)
      AreaBlockSource.give(Store.Blocks[i], i + 1 == Store.BlockCount ? Store.BlockUsed : kBlockBytes);
  } else {
    // The pairs handed out, and those the helpers cleared beyond them, stay for the next store.
    AreaRange.residentPairs = std::max({AreaRange.residentPairs, (Store.BlockCount + 1) / 2u, AreaRange.prefilledPairs});
    AreaRange.prefilledPairs = 0;
  }
  for (uint16_t i = 0; i < Store.BlockCount; ++i) Store.Blocks[i] = nullptr;
  Store.BlockCount = 0;
  Store.BlockUsed = kBlockBytes;
}

}  // namespace

void BeginAreaPrefill(uint64_t expectedBytes) {
  if (AreaBlockSource.take || !AreaStart()) return;
  const uint32_t first = (Store.BlockCount + 1) / 2u;
  const uint64_t blocks = std::min<uint64_t>({Store.BlockCount + (expectedBytes + kBlockBytes - 1) / kBlockBytes,
                                              Store.StoreUnitCount + 1ull, kMaxBlocks});
  StartAreaPrefill(AreaRange.start, first, static_cast<uint32_t>((blocks + 1) / 2), AreaRange.residentPairs);
}

void EndAreaPrefill() {
  AreaRange.prefilledPairs = std::max(AreaRange.prefilledPairs, StopAreaPrefill());
}

void* AllocDebugArea(uint32_t n) {
  if (n > kBlockBytes) return nullptr;
  if (Store.BlockUsed + n > kBlockBytes) {
    if (Store.BlockCount > Store.StoreUnitCount || Store.BlockCount >= kMaxBlocks) return nullptr;
    // A block the system refuses is an answer (the area is full), not the end.
    uint8_t* block = NewBlock();
    if (!block) return nullptr;
    Store.Blocks[Store.BlockCount++] = block;
    Store.BlockUsed = 0;
  }
  void* result = Store.Blocks[Store.BlockCount - 1] + Store.BlockUsed;
  Store.BlockUsed += n;
  return result;
}

void* AllocStorePage() { return AllocDebugArea(kPageBytes); }
void* AllocLinePage() { return AllocDebugArea(kLinePageBytes); }
// Blocks come zeroed and no byte of them is handed out twice, so a new page is zero already.
void* AllocZeroedPage() { return AllocStorePage(); }

void AllocSymbolTables() {
  uint32_t a = engine::Eng.DebugAreaSize < 4 ? 4 : engine::Eng.DebugAreaSize;
  Store.StoreUnitCount = a;
  Store.SymbolPageLimit = Limit(2ull * a);
  Store.IndexPageLimit = Limit(2ull * a * 4 / 24 + 1);
  Store.ModulePageLimit = Limit(4ull * a);
  Store.TypePageLimit = Limit(2ull * a);
  Store.ScopePageLimit = Limit(2ull * a);
  Store.TextPageLimit = Limit(10ull * a, kTextPageCap);
  Store.LoaderMapPageLimit = Limit(10ull * a);

  Store.SymbolPages = NewTable(Store.SymbolPages, Store.SymbolPageLimit);
  Store.IndexPages = NewTable(Store.IndexPages, Store.IndexPageLimit);
  Store.TextPages = NewTable(Store.TextPages, Store.TextPageLimit);
  Store.TypePages = NewTable(Store.TypePages, Store.TypePageLimit);
  Store.LoaderMapPages = NewTable(Store.LoaderMapPages, Store.LoaderMapPageLimit);
  Modules.Pages = NewTable(Modules.Pages, Store.ModulePageLimit);
  Scopes.Pages = NewTable(Scopes.Pages, Store.ScopePageLimit);
  ResetSymbolTables();
}

void ResetSymbolTables() {
  ProgramRange.start = 0;
  FreeBlocks();
  Store.RangeHigh = 0;
  Store.RangeLow = 0xFFFFFFFF;
  ViewCalls.ClearCodeViewFile();

  Store.SymbolPageUsed = kPageBytes;
  Store.SymbolPageCount = 0;
  Store.SymbolCount = 0;
  Store.IndexPageCount = 0;
  Store.BucketPage = nullptr;
  ForgetLinkSymbols();

  ResetModuleStore();

  Store.TypePageCount = 0;
  Store.TypeCount = 0;
  Store.TypePageOffset = 0;
  Store.LoaderMapPageCount = 0;

  ResetScopeStore();

  Store.TextPageUsed = kPageBytes;
  Store.TextPageCount = 0;

  Store.EngineTextHandle = StoreText(4096, nullptr);
  TakeSourceLineCache();
  Store.HistoryRingHandle = StoreText(1400, nullptr);

  ResetSourceFiles();
  ViewCalls.ResetJumpHistory();

  Store.SortState = kJustReset;
  Store.NoUnderscoreNames = 0;
  // Whatever named texts and types of the old store goes with it.
  ForgetWatches();
  ResetWindowLines();
  engine::ForgetStoreTexts();
}

void ReloadSymbolTables() {
  // The saved breakpoint text lives in the store: carry it over the reset.
  char* saved = nullptr;
  uint32_t savedLength = 0;
  uint32_t length = 0;
  if (const uint8_t* bytes = StoredTextBytes(SavedBreakTextHandle(), length); bytes && length) {
    saved = static_cast<char*>(engine::AllocMem(length));
    std::memcpy(saved, bytes, length);
    savedLength = length;
  }
  // The history, key texts and defines live in the store: they cross the reset in memory,
  // and the state file is written as well.
  engine::StateImage state;
  engine::CaptureState(state);
  engine::SaveStateFile();
  IoDefCalls.SaveTables();
  ResetSymbolTables();
  IoDefCalls.RestoreTables();
  engine::RestoreState(state);
  if (saved) {
    SetSavedBreakTextHandle(StoreLongText(savedLength, saved));
    engine::FreeMem(saved);
  } else {
    SetSavedBreakTextHandle(0);
  }
}

uint32_t* AddLoaderMapPage() {
  if (Store.LoaderMapPageCount >= Store.LoaderMapPageLimit) return nullptr;
  auto* page = static_cast<uint32_t*>(AllocZeroedPage());
  if (page) Store.LoaderMapPages[Store.LoaderMapPageCount++] = page;
  return page;
}

}  // namespace program
