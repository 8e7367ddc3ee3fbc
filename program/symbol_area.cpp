// The store's area of 1 MB blocks, its pages, and the allocation, reset and reload of the
// whole store.
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/standins.h"
#include "engine/state_file.h"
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

void FreeBlocks() {
  for (uint16_t i = 0; i < Store.BlockCount; ++i) {
    if (AreaBlockSource.give)
      AreaBlockSource.give(Store.Blocks[i], i + 1 == Store.BlockCount ? Store.BlockUsed : kBlockBytes);
    else
      engine::FreeMem(Store.Blocks[i]);
    Store.Blocks[i] = nullptr;
  }
  Store.BlockCount = 0;
  Store.BlockUsed = kBlockBytes;
}

// Blocks made ready ahead of a load on a helper thread: zeroed, with every page written once,
// so that the reader's first writes into a new block do not each wait for the kernel to map
// and clear a page. Only the memory's history differs: a block is all zero either way.
constexpr size_t kBlocksAhead = 2;
constexpr size_t kTouchStride = 4096;

struct BlockSupplyWords {
  std::mutex lock;
  std::condition_variable wake;
  std::vector<void*> ready;
  bool stop = false;
  int users = 0;  // loads under way that asked for the supply
  std::thread worker;
};
BlockSupplyWords Supply;

void SupplyBlocks() {
  std::unique_lock<std::mutex> hold(Supply.lock);
  while (!Supply.stop) {
    if (Supply.ready.size() >= kBlocksAhead) {
      Supply.wake.wait(hold);
      continue;
    }
    hold.unlock();
    auto* block = static_cast<volatile uint8_t*>(std::calloc(kBlockBytes, 1));
    for (size_t i = 0; block && i < kBlockBytes; i += kTouchStride) block[i] = 0;
    hold.lock();
    if (!block) break;  // memory is short: the reader takes its blocks itself
    Supply.ready.push_back(const_cast<uint8_t*>(block));
  }
}

// A zeroed block: a ready one when the helper made one, else straight from calloc.
uint8_t* NewBlock() {
  if (AreaBlockSource.take) return static_cast<uint8_t*>(AreaBlockSource.take());
  {
    std::lock_guard<std::mutex> hold(Supply.lock);
    if (!Supply.ready.empty()) {
      void* block = Supply.ready.back();
      Supply.ready.pop_back();
      Supply.wake.notify_one();
      return static_cast<uint8_t*>(block);
    }
  }
  return static_cast<uint8_t*>(std::calloc(kBlockBytes, 1));
}

}  // namespace

void BeginAreaSupply() {
  if (AreaBlockSource.take) return;
  std::lock_guard<std::mutex> hold(Supply.lock);
  if (Supply.users++ > 0) return;
  Supply.stop = false;
  try {
    Supply.worker = std::thread(SupplyBlocks);
  } catch (const std::system_error&) {
    // No thread: the reader takes every block itself.
  }
}

void EndAreaSupply() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> hold(Supply.lock);
    if (Supply.users == 0 || --Supply.users > 0) return;
    Supply.stop = true;
    worker = std::move(Supply.worker);
  }
  Supply.wake.notify_one();
  if (worker.joinable()) worker.join();
  std::lock_guard<std::mutex> hold(Supply.lock);
  for (void* block : Supply.ready) std::free(block);
  Supply.ready.clear();
}

void* AllocDebugArea(uint32_t n) {
  if (n > kBlockBytes) return nullptr;
  if (Store.BlockUsed + n > kBlockBytes) {
    if (Store.BlockCount > Store.StoreUnitCount || Store.BlockCount >= kMaxBlocks) return nullptr;
    // Blocks come straight from the C heap: a full area is an answer, not the end.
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
// Blocks come zeroed from calloc and no byte of them is handed out twice, so a new page is
// zero already; not writing it leaves the pages nobody touches unmapped.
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
  ClearCodeViewFile();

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
  ResetJumpHistory();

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
  IoDefSaveTables();
  ResetSymbolTables();
  IoDefRestoreTables();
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
