#pragma once
// The symbol store: the program model's debug-information area. One area of 1 MB blocks,
// carved into pages that are never returned one by one, holds the symbols with their name
// hash and address-sorted index, the texts (names, type records, saved texts), the type
// slots, the loader map and the page tables of modules, lines and scopes (module_lines.h,
// scopes.h). Everything is emptied at once by ResetSymbolTables.
//
// Records are addressed by number or TextHandle, never by a pointer kept across a reset.
#include <cstddef>
#include <cstdint>

namespace program {

// ---- Sizes -------------------------------------------------------------------------------

constexpr uint32_t kBlockBytes = 0x100000;      // one area block
constexpr uint16_t kMaxBlocks = 200;
constexpr uint32_t kPageBytes = 0x8000;         // store page
constexpr uint32_t kLinePageBytes = 4096;       // line-table page
constexpr uint32_t kSymbolsPerPage = 1365;
constexpr uint32_t kSymbolPageFull = 32744;     // a page with more bytes used takes no record
constexpr uint32_t kIndexWordsPerPage = 8192;
constexpr uint32_t kBucketMask = 0x1FFF;
constexpr uint32_t kTypeSlotsPerPage = 8192;
constexpr uint32_t kFirstTypeRecord = 512;      // type numbers from here name a record
constexpr uint32_t kMaxTextLength = 0x7FFD;     // longest text a page can hold after its prefix
constexpr uint32_t kPackedHandle = 0x10000000;  // handles from here hold a short name
constexpr uint16_t kAttributeNew = 204;
constexpr uint32_t kDeletedValue = 0xFFFFFFFF;

// SortState values.
enum : uint16_t { kSorted = 0, kAppended = 1, kJustReset = 256 };

// A TextHandle: (page << 16) | offset of the text's length prefix, a packed short name
// (kPackedHandle and above), or 0 for no text.
using TextHandle = uint32_t;

// 24 bytes, 1365 to a page; the two halfwords sit last so every word is aligned.
struct SymbolEntry {
  uint32_t value;          // address or value; kDeletedValue for a deleted symbol
  uint32_t sampleCounter;  // bit 31: already reported
  uint32_t chain;          // link into the debug data, given by the loader
  TextHandle name;         // NUL-terminated name
  uint32_t hashLink;       // number + 1 of the next symbol of the bucket, 0 at the end
  int16_t unused;
  int16_t attribute;       // kAttributeNew at creation
};
static_assert(sizeof(SymbolEntry) == 24);

// Where the area's blocks come from and where they go at a reset: zeroed from the system and
// back to it, unless a harness that resets the store for every input keeps its blocks. give gets
// how many leading bytes of the block may have been handed out; take must return a block of
// kBlockBytes that is all zero.
struct AreaBlockSourceWords {
  void* (*take)() = nullptr;
  void (*give)(void* block, uint32_t used) = nullptr;
};
extern AreaBlockSourceWords AreaBlockSource;

struct SymbolStoreWords {
  uint32_t StoreUnitCount = 4;  // a: every limit is a multiple of it

  // Area.
  uint8_t* Blocks[kMaxBlocks] = {};
  uint16_t BlockCount = 0;
  uint32_t BlockUsed = kBlockBytes;  // bytes used in the newest block

  // Page limits (computed by AllocSymbolTables).
  uint32_t SymbolPageLimit = 0, IndexPageLimit = 0, ModulePageLimit = 0, TypePageLimit = 0;
  uint32_t ScopePageLimit = 0, TextPageLimit = 0, LoaderMapPageLimit = 0;

  // Symbols, sorted index and hash buckets.
  SymbolEntry** SymbolPages = nullptr;
  uint16_t SymbolPageCount = 0;
  uint16_t SymbolPageUsed = kPageBytes;
  uint32_t SymbolCount = 0;
  uint32_t** IndexPages = nullptr;
  uint16_t IndexPageCount = 0;
  uint32_t* BucketPage = nullptr;
  uint32_t RangeLow = 0xFFFFFFFF, RangeHigh = 0;  // SymbolRange
  uint16_t SortState = kJustReset;
  uint16_t NoUnderscoreNames = 0;  // the program's C names carry no leading '_'

  // Texts.
  uint8_t** TextPages = nullptr;
  uint16_t TextPageCount = 0;
  uint16_t TextPageUsed = kPageBytes;  // offset in the newest text page

  // Type slots: each a TextHandle of a type record (0 = empty).
  uint32_t** TypePages = nullptr;
  uint16_t TypePageCount = 0;
  uint32_t TypeCount = 0;        // slots in use
  uint16_t TypePageOffset = 0;   // byte offset of the next free slot; kPageBytes = page full

  // Loader map pages, filled by an object reader during one load.
  uint32_t** LoaderMapPages = nullptr;
  uint16_t LoaderMapPageCount = 0;

  // Texts reserved at every reset.
  TextHandle EngineTextHandle = 0;   // 4096 bytes nobody reads
  TextHandle HistoryRingHandle = 0;  // the line editor's 1400-byte history ring
};
extern SymbolStoreWords Store;

// ---- Area and pages ----------------------------------------------------------------------

// Computes the limits from the engine's debug-area size, allocates the page tables and
// resets the store. Called once at start-up; a second call replaces the tables.
void AllocSymbolTables();
// Frees every block and empties every store.
void ResetSymbolTables();
// A reset that keeps the engine's own texts (history, key texts, saved breakpoints).
void ReloadSymbolTables();

// While a reader stores about expectedBytes more: the area's memory is made ready ahead of it
// on a helper thread (area_prefill.h). EndAreaPrefill stops the helper; a reset does too.
void BeginAreaPrefill(uint64_t expectedBytes);
void EndAreaPrefill();

// n bytes from the newest block, opening a block when needed; null when the area is full.
void* AllocDebugArea(uint32_t n);
void* AllocStorePage();   // 32 KB
void* AllocLinePage();    // 4 KB
void* AllocZeroedPage();  // 32 KB of zeros
inline void* PagePointer(void* page) { return page; }

// ---- Texts -------------------------------------------------------------------------------

// Stores a text with its length prefix; with data null only reserves length bytes (no
// prefix). 0 when the text pages are exhausted or the text cannot fit one page.
TextHandle StoreText(uint32_t length, const void* data);
// Packs a short printable name into the handle, or stores name and NUL. 0 when full.
TextHandle StoreName(const char* name);
// Extends a stored text (2-byte prefix only) by length bytes; handle 0 stores a new text.
TextHandle ReplaceText(TextHandle handle, uint32_t length, const void* data);
// Stores a text of up to kMaxTextLength bytes in pieces through ReplaceText; 0 when full.
TextHandle StoreLongText(uint32_t length, const void* data);
// Address of the text's length prefix. A handle outside the stored texts (or a packed one)
// gives an empty text.
const uint8_t* HandleToPointer(TextHandle handle);
// Reads the prefix at p; returns the first text byte.
const uint8_t* ReadLengthPrefix(const uint8_t* p, uint32_t& length);
// Length and first byte of a stored text (nullptr, 0 for a handle that names none).
const uint8_t* StoredTextBytes(TextHandle handle, uint32_t& length);
// Asks for a stored text's first bytes without reading them. Changes nothing.
void PrefetchStoredText(TextHandle handle);
// Copies a text into buffer (at most size bytes): a packed name decoded with its NUL, or
// the stored bytes. Returns the bytes written. A cut text keeps a NUL in its last byte.
uint32_t FetchText(TextHandle handle, char* buffer, uint32_t size);
// The stored bytes of a stored text only (packed handles give 0).
uint32_t FetchStoredText(TextHandle handle, char* buffer, uint32_t size);

// ---- Symbols -----------------------------------------------------------------------------

uint16_t SymbolNameHash(const char* name);
// Appends a symbol and links it into its bucket; 0, or 1 when a limit is reached.
int AddSymbol(const char* name, uint32_t value, uint32_t chain);
// Asks for the record of the last symbol on the hash chain AddSymbol (name) appends to.
// Changes nothing.
void PrefetchSymbolChainEnd(const char* name);
// AddSymbol and insertion at its place in the sorted index; 0 or 1.
int DefineSymbol(const char* name, uint32_t value, uint32_t chain = 0);
// Gives the symbol of exactly that name (byte for byte) a new value and chain in its own
// record: it keeps its number and name, and moves to its place in the sorted index. The same
// as deleting it and defining it anew, without a new record. 0, or 1 when there is none.
int RedefineSymbol(const char* name, uint32_t value, uint32_t chain = 0);
// Deletes the symbol of exactly that name; 0, or 1 when there is none.
int DeleteSymbol(const char* name);
// Finishes an open module, sorts the index when symbols were appended, and recomputes the
// SymbolRange. Runs after each load and before each command.
void SortSymbolsIfDirty();

SymbolEntry* SymbolRecord(uint32_t n);
SymbolEntry* SortedSymbolRecord(uint32_t position);
uint32_t SortedIndexEntry(uint32_t position);
uint32_t& HashBucket(uint32_t h);
// 0 inside [low, high], 1 below, 2 above.
int SymbolRangeTest(uint32_t address);
// With remove: takes the word at position out; otherwise inserts number there. Only the
// positions of existing symbols move.
void ShiftSortedIndex(bool remove, uint32_t position, uint32_t number);

// ---- Type slots --------------------------------------------------------------------------

// The slot of a record number (>= 512), or null when the number lies outside the table.
uint32_t* TypeSlot(uint32_t type);
// The record handle of a type number; 0 for basic numbers, empty slots and numbers outside.
TextHandle TypeRecordHandle(uint32_t type);
// Adds a slot page; 0, or 1 when the limit is reached or no page is left.
int GrowTypeTable();

// ---- Loader map --------------------------------------------------------------------------

// Adds a zero-filled loader-map page and returns it; null at the limit or when full.
uint32_t* AddLoaderMapPage();

}  // namespace program
