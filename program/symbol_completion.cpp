// The symbols the line editor's symbol list offers, in address order.
#include "engine/command_history.h"
#include "program/listing.h"
#include "program/symbol_store.h"

namespace engine {

bool SymbolNameAt(uint32_t index, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (index >= program::Store.SymbolCount) return false;
  const program::SymbolEntry* s = program::SortedSymbolRecord(index);
  if (s && s->value != program::kDeletedValue) program::FetchText(s->name, out, static_cast<uint32_t>(size));
  return true;
}

bool SymbolNameMatches(const char* pattern, const char* name) {
  return name[0] != 0 && program::MatchWildcard(pattern, name) != 0;
}

}  // namespace engine
