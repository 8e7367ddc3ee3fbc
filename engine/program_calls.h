#pragma once
// The calls the engine core makes into the program model: the symbol and text store, the
// evaluator's numbers, source files and the listing. The program model fills the table from
// its install function.
#include <cstddef>
#include <cstdint>

#include "host/hook.h"

namespace engine {

struct ProgramCallTable {
  // Symbols.
  host::Hook<void()> AllocSymbolTables{"AllocSymbolTables"};
  host::Hook<int(const char*, uint32_t)> DefineSymbol{"DefineSymbol", [](const char*, uint32_t) { return -1; }};
  host::Hook<int(const char*, uint32_t)> RedefineSymbol{"RedefineSymbol", [](const char*, uint32_t) { return -1; }};
  host::Hook<int(const char*)> DeleteSymbol{"DeleteSymbol", [](const char*) { return -1; }};
  host::Hook<void()> SortSymbolsIfDirty{"SortSymbolsIfDirty"};
  host::Hook<bool(uint32_t, char*, size_t)> SymbolNameAt{"SymbolNameAt"};
  host::Hook<bool(const char*, const char*)> SymbolNameMatches{"SymbolNameMatches"};
  // The option word "symbol names match with case distinguished".
  host::Hook<uint16_t()> SymbolCaseWord{"SymbolCaseWord"};
  host::Hook<void(uint16_t)> SetSymbolCaseWord{"SetSymbolCaseWord"};
  // The text store (handles as the store gives them; 0: none).
  host::Hook<uint32_t(uint32_t, const void*)> StoreText{"StoreText"};
  host::Hook<uint32_t(const char*)> StoreName{"StoreName"};
  host::Hook<const uint8_t*(uint32_t, uint32_t&)> StoredTextBytes{"StoredTextBytes"};
  host::Hook<uint32_t(uint32_t, char*, uint32_t)> FetchText{"FetchText"};
  // The handles of the DEFINE texts and their count.
  host::Hook<uint32_t*(size_t&)> DefineTexts{"DefineTexts", [](size_t& count) -> uint32_t* {
                                                 count = 0;
                                                 return nullptr;
                                               }};
  // The evaluator's number of a text (end: where it stopped).
  host::Hook<intptr_t(const char*, const char**)> EvalNumber{"EvalNumber"};
  host::Hook<void()> ClearInspectState{"ClearInspectState"};
  // Source files and the listing.
  host::Hook<void()> CloseSourceFiles{"CloseSourceFiles"};
  host::Hook<int(char*, size_t)> QualifyFileName{"QualifyFileName"};
  host::Hook<void()> StartListing{"StartListing"};
  host::Hook<int()> NextListingLine{"NextListingLine"};
};
extern ProgramCallTable ProgramCalls;

}  // namespace engine
