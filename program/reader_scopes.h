#pragma once
// Scope entries and type records as the debug-information readers add them: named entries,
// block entries that open a chain, and the end entry that closes it.
#include <cstdint>
#include <string>
#include <vector>

#include "program/symbol_store.h"

namespace program {

// The name every block entry carries.
constexpr TextHandle kBlockScopeName = 1;

// A scope entry; an empty name stores no text. kLoadOk, or kLoadAreaFull.
int AddNamedScope(int16_t kind, uint32_t value, uint32_t type, uint32_t length, const std::string& name);
// A block entry covering [low, low + length); chainOpen is set until CloseBlockScopes.
int AddBlockScope(uint32_t low, uint32_t length, bool& chainOpen);
// The end entry after a chain of blocks, when one is open.
int CloseBlockScopes(bool& chainOpen);
// A type record built in a vector.
int StoreTypeVector(uint32_t number, const std::vector<uint8_t>& record);

}  // namespace program
