#pragma once
// The scope list the debug-information readers build (units, blocks, variables), address
// ranges with their chains, and the searches for the scope and the variables at an address.
#include <cstdint>

#include "program/symbol_store.h"

namespace program {

enum ScopeKind : int16_t {
  kScopeUnit = 1, kScopeBlock = 2, kScopeStatic = 3, kScopeFrame = 4, kScopeRegister = 5,
  kScopeOtherVariable = 6, kScopeEnd = 255,
};
// Storage kinds for FindScopeVariable; other values are register numbers.
constexpr int kStorageStatic = 129;
constexpr int kStorageFrame = 128;
constexpr uint32_t kScopesPerPage = 1260;
constexpr uint32_t kChainRange = 0xFFFFFFFF;  // a range start that makes the length a chain

#pragma pack(push, 1)
struct ScopeEntry {
  int16_t kind;
  int32_t value;          // address, range start, frame offset or register number
  uint32_t type;          // TypeNumber
  uint32_t length;        // range length; the chain's handle when value is kChainRange
  uint32_t link;          // units: number + 1 of the next unit; blocks: index of the next block
  TextHandle name;        // 0 for none; "%%S" takes the name from the type record
  uint32_t baseRegister;  // frame variables from DWARF: register number + 1, 0 = frame base
};
#pragma pack(pop)
static_assert(sizeof(ScopeEntry) == 26);

struct ProgramRangeWords {
  uint32_t start = 0;   // kChainRange: length is a range chain's handle
  uint32_t length = 0;
};
extern ProgramRangeWords ProgramRange;

struct ScopeWords {
  ScopeEntry** Pages = nullptr;  // page table, ScopePageLimit entries
  uint16_t PageCount = 0;
  uint16_t PageUsed = kPageBytes;
  uint32_t Count = 0;
  uint32_t LastUnit = 0;   // number + 1 of the last unit, 0 = none
  uint32_t LastBlock = 0;  // number + 1 of the last block of the unit, 0 = none
  // Search results.
  uint32_t RangeStart = 0, RangeLength = 0;  // range of the last matching entry
  uint32_t OutermostBlock = 0;               // index + 1 of the first block hit
  uint32_t SearchAddress = 0;                // the address that block was searched for
  // FindLocalVariable at a function's first instruction: where the parameter it found sits
  // by the calling convention (kind kScopeRegister or kScopeFrame, 0 = use the entry's own).
  int16_t EntryKind = 0;
  int32_t EntryValue = 0;
  uint32_t FrameBase = 0;  // frame pointer of the activation FindLocalVariable searched
};
extern ScopeWords Scopes;

void ResetScopeStore();

int AddScopeEntry(const ScopeEntry& entry);  // 0, or 1 when the pages are exhausted
ScopeEntry* ScopeRecord(uint32_t index);     // null outside the list

uint32_t FindScopeEntry(uint32_t start, int kind, uint32_t address);
uint32_t FindScopeAt(uint32_t address);
uint32_t EnclosingScope(uint32_t block);
uint32_t FindScopeVariable(uint32_t address, uint32_t value, int storage);
// Name and offset of the variable a storage location holds, in the shared symbol-text
// buffer; the bare name for a register variable; null when none.
const char* LocalSymbolText(uint32_t address, uint32_t value, int storage);
uint32_t FindLocalVariable(const char* name, uint32_t address);
uint32_t FindStaticByName(const char* name, uint32_t address);
uint32_t FindNearestStatic(uint32_t address, uint32_t value);
// Index + 1 of the static function entry of the unit holding the address that lies nearest
// at or below it, or 0.
uint32_t FindNearestStaticFunction(uint32_t address);
// 1 with the address of the named variable visible at the scope address (not for register
// variables); 0 otherwise.
int LocateVariable(const char* name, uint32_t& address, uint32_t scopeAddress);
// Replaces the placeholder name "%%S" by the name the type record refers to.
void ResolveTagName(char* name, uint32_t size, uint32_t type);
// The entry's displayed name (placeholder resolved) into buffer.
void ScopeEntryName(const ScopeEntry& entry, char* buffer, uint32_t size);

int AddressInRange(uint32_t address, uint32_t start, uint32_t length);
// Widens a range by [low, high); 0, or 3 when a chain node cannot be stored.
int AddRange(uint32_t& start, uint32_t& length, uint32_t low, uint32_t high);

}  // namespace program
