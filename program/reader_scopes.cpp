#include "program/reader_scopes.h"

#include "program/elf_reader.h"
#include "program/scopes.h"
#include "program/dwarf2.h"

namespace program {

int AddNamedScope(int16_t kind, uint32_t value, uint32_t type, uint32_t length, const std::string& name) {
  TextHandle handle = name.empty() ? 0 : StoreName(name.c_str());
  if (!name.empty() && !handle) return kLoadAreaFull;
  ScopeEntry s{};
  s.kind = kind;
  s.value = static_cast<int32_t>(value);
  s.type = type;
  s.length = length;
  s.name = handle;
  return AddScopeEntry(s) ? kLoadAreaFull : kLoadOk;
}

int AddBlockScope(uint32_t low, uint32_t length, bool& chainOpen) {
  ScopeEntry s{};
  s.kind = kScopeBlock;
  s.value = static_cast<int32_t>(low);
  s.length = length;
  s.name = kBlockScopeName;
  if (AddScopeEntry(s)) return kLoadAreaFull;
  chainOpen = true;
  return kLoadOk;
}

int CloseBlockScopes(bool& chainOpen) {
  if (!chainOpen) return kLoadOk;
  chainOpen = false;
  return AddNamedScope(kScopeEnd, 0, 0, 0, {});
}

int StoreTypeVector(uint32_t number, const std::vector<uint8_t>& record) {
  return StoreTypeRecord(number, record.data(), static_cast<uint32_t>(record.size()));
}

}  // namespace program
