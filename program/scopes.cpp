// The scope list: units, blocks and variables as the readers append them, with the links
// that let searches jump from unit to unit and block to block, and address range chains.
#include <cstdio>
#include <cstring>

#include "program/module_lines.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/type_records.h"

namespace program {

ProgramRangeWords ProgramRange;
ScopeWords Scopes;

namespace {

constexpr uint32_t kNodeBytes = 12;
constexpr uint32_t kNameSize = 256;

bool IsVariable(int16_t kind) { return kind >= kScopeStatic && kind <= kScopeOtherVariable; }

// The 12 bytes of a range chain node, or null when the handle names none.
uint8_t* NodeBytes(TextHandle handle) {
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(handle, length);
  return bytes && length >= kNodeBytes ? const_cast<uint8_t*>(bytes) : nullptr;
}

uint32_t GetWord(const uint8_t* p, int i) {
  uint32_t v;
  std::memcpy(&v, p + 4 * i, 4);
  return v;
}

void SetWord(uint8_t* p, int i, uint32_t v) { std::memcpy(p + 4 * i, &v, 4); }

TextHandle StoreNode(uint32_t low, uint32_t high) {
  uint32_t words[3] = {low, high, 0};
  return StoreText(kNodeBytes, words);
}

bool NameEquals(const ScopeEntry& e, const char* name) {
  char text[kNameSize];
  ScopeEntryName(e, text, sizeof text);
  return std::strcmp(text, name) == 0;
}

// Calls f(index) for each variable entry of a block: those after the block entry up to
// the next block, unit or end entry. Stops early when f returns true.
template <typename F>
void ForBlockVariables(uint32_t blockIndex, F f) {
  for (uint32_t j = blockIndex + 1; j < Scopes.Count; ++j) {
    ScopeEntry* e = ScopeRecord(j);
    if (!IsVariable(e->kind)) return;
    if (f(j, *e)) return;
  }
}

// Calls f(index) for each static entry of the unit holding the address, blocks skipped.
template <typename F>
void ForUnitStatics(uint32_t address, F f) {
  uint32_t unit = FindScopeEntry(0, kScopeUnit, address);
  if (!unit) return;
  for (uint32_t i = unit; i < Scopes.Count;) {
    ScopeEntry* e = ScopeRecord(i);
    if (e->kind == kScopeUnit) return;
    if (e->kind == kScopeBlock) {
      if (e->link <= i) return;
      i = e->link;
      continue;
    }
    if (e->kind == kScopeStatic && f(i, *e)) return;
    ++i;
  }
}

}  // namespace

void ResetScopeStore() {
  Scopes.PageUsed = kPageBytes;
  Scopes.Count = 0;
  Scopes.PageCount = 0;
  Scopes.LastUnit = 0;
  Scopes.LastBlock = 0;
  Scopes.OutermostBlock = 0;
}

ScopeEntry* ScopeRecord(uint32_t index) {
  if (index >= Scopes.Count) return nullptr;
  return &Scopes.Pages[index / kScopesPerPage][index % kScopesPerPage];
}

int AddScopeEntry(const ScopeEntry& entry) {
  if (Scopes.PageUsed + sizeof(ScopeEntry) > kPageBytes) {
    if (Scopes.PageCount >= Store.ScopePageLimit) return 1;
    auto* page = static_cast<ScopeEntry*>(AllocStorePage());
    if (!page) return 1;
    Scopes.Pages[Scopes.PageCount++] = page;
    Scopes.PageUsed = 0;
  }
  uint32_t index = Scopes.Count;
  // The page's entries lie one after another from its start: the next one sits at PageUsed.
  std::memcpy(reinterpret_cast<uint8_t*>(Scopes.Pages[Scopes.PageCount - 1]) + Scopes.PageUsed, &entry, sizeof entry);
  Scopes.Count = index + 1;
  Scopes.PageUsed = static_cast<uint16_t>(Scopes.PageUsed + sizeof(ScopeEntry));
  if (entry.kind == kScopeUnit) {
    if (Scopes.LastUnit) ScopeRecord(Scopes.LastUnit - 1)->link = Scopes.Count;
    Scopes.LastUnit = Scopes.Count;
    Scopes.LastBlock = 0;
  } else if (entry.kind == kScopeBlock) {
    if (Scopes.LastBlock) ScopeRecord(Scopes.LastBlock - 1)->link = index;
    Scopes.LastBlock = Scopes.Count;
  }
  return 0;
}

uint32_t FindScopeEntry(uint32_t start, int kind, uint32_t address) {
  uint32_t result = 0;
  if (kind == kScopeBlock) Scopes.OutermostBlock = 0;
  for (uint32_t i = start; i < Scopes.Count;) {
    ScopeEntry* e = ScopeRecord(i);
    if (e->kind != kind) {
      if (kind == kScopeBlock && e->kind != kScopeUnit) {
        ++i;
        continue;
      }
      break;
    }
    if (AddressInRange(address, static_cast<uint32_t>(e->value), e->length)) {
      Scopes.RangeStart = static_cast<uint32_t>(e->value);
      Scopes.RangeLength = e->length;
      result = i + 1;
      if (kind == kScopeBlock && Scopes.OutermostBlock == 0) {
        Scopes.OutermostBlock = i + 1;
        Scopes.SearchAddress = address;
      }
    }
    uint32_t next = kind == kScopeUnit ? e->link - 1 : e->link;
    if (e->link == 0 || next <= i) break;  // links lead forward only
    i = next;
  }
  return result;
}

uint32_t FindScopeAt(uint32_t address) {
  if (!AddressInRange(address, ProgramRange.start, ProgramRange.length)) return 0;
  uint32_t unit = FindScopeEntry(0, kScopeUnit, address);
  if (!unit) return 0;
  uint32_t i = unit;
  while (i < Scopes.Count && ScopeRecord(i)->kind == kScopeStatic) ++i;
  return FindScopeEntry(i, kScopeBlock, address);
}

uint32_t EnclosingScope(uint32_t block) {
  uint32_t outer = Scopes.OutermostBlock;
  if (!outer || !block) return 0;
  for (uint32_t target = block; target != outer;) {
    // The predecessor is the block whose link names the target.
    uint32_t p = outer - 1;
    ScopeEntry* e = ScopeRecord(p);
    while (e && e->link != target - 1) {
      if (e->link <= p) return 0;
      p = e->link;
      e = ScopeRecord(p);
    }
    if (!e) return 0;
    if (AddressInRange(Scopes.SearchAddress, static_cast<uint32_t>(e->value), e->length)) return p + 1;
    target = p + 1;
  }
  return 0;
}

uint32_t FindScopeVariable(uint32_t address, uint32_t value, int storage) {
  for (uint32_t b = FindScopeAt(address); b; b = EnclosingScope(b)) {
    uint32_t result = 0, best = 0;
    int64_t bestDistance = 0x10000;
    ForBlockVariables(b - 1, [&](uint32_t j, const ScopeEntry& e) {
      if (storage != kStorageStatic && storage != kStorageFrame) {
        if (e.kind == kScopeRegister && e.value == storage) result = j + 1;
        return result != 0;
      }
      int16_t wanted = storage == kStorageStatic ? kScopeStatic : kScopeFrame;
      if (e.kind != wanted) return false;
      if (static_cast<uint32_t>(e.value) == value) {
        result = j + 1;
        return true;
      }
      int64_t distance = wanted == kScopeStatic
                             ? static_cast<int64_t>(value) - static_cast<uint32_t>(e.value)
                             : static_cast<int64_t>(static_cast<int32_t>(value)) - e.value;
      if (distance > 0 && distance < bestDistance) {
        bestDistance = distance;
        best = j + 1;
      }
      return false;
    });
    if (result) return result;
    if (best) return best;
  }
  return 0;
}

const char* LocalSymbolText(uint32_t address, uint32_t value, int storage) {
  uint32_t found = FindScopeVariable(address, value, storage);
  if (!found) return nullptr;
  ScopeEntry* e = ScopeRecord(found - 1);
  char* out = SymbolQuery.SymbolText;
  ScopeEntryName(*e, out, kSymbolTextSize);
  if (e->kind != kScopeRegister) AppendOffsetText(out, kSymbolTextSize, static_cast<int32_t>(value - static_cast<uint32_t>(e->value)));
  return out;
}

uint32_t FindLocalVariable(const char* name, uint32_t address) {
  ActiveFrame frame;
  // The back-trace prints into the shared text buffers: keep them.
  char savedSymbolText[kSymbolTextSize];
  char savedFileName[kFileNameSize];
  std::memcpy(savedSymbolText, SymbolQuery.SymbolText, sizeof savedSymbolText);
  std::memcpy(savedFileName, Modules.FileName, sizeof savedFileName);
  bool found = FindActiveFrameHook(address, frame);
  std::memcpy(SymbolQuery.SymbolText, savedSymbolText, sizeof savedSymbolText);
  std::memcpy(Modules.FileName, savedFileName, sizeof savedFileName);
  if (!found || frame.innermostBlock == 0) return 0;
  Scopes.FrameBase = frame.frameBase;

  if (frame.atEntry) {
    // The recorded places are not valid yet: parameters sit where the calling convention
    // puts them.
    uint32_t result = 0, seen = 0, registers = 0;
    int32_t stack = frame.firstStackOffset;
    ForBlockVariables(frame.innermostBlock - 1, [&](uint32_t j, const ScopeEntry& e) {
      if (seen++ >= frame.parameterCount) return true;
      uint32_t size = ParameterTypeSize(e.type);
      if (size > 4) {
        Scopes.EntryKind = kScopeFrame;
        Scopes.EntryValue = stack;
        stack += static_cast<int32_t>(size);
      } else if (registers < 4) {
        Scopes.EntryKind = kScopeRegister;
        Scopes.EntryValue = static_cast<int32_t>(6 + registers++);
      } else {
        Scopes.EntryKind = kScopeFrame;
        Scopes.EntryValue = stack;
        stack += 4;
      }
      if (NameEquals(e, name)) result = j;
      return result != 0;
    });
    return result;
  }

  Scopes.EntryKind = 0;
  for (uint32_t b = frame.innermostBlock; b; b = EnclosingScope(b)) {
    uint32_t result = 0;
    ForBlockVariables(b - 1, [&](uint32_t j, const ScopeEntry& e) {
      if (NameEquals(e, name)) result = j;
      return false;
    });
    if (result) return result;
  }
  return 0;
}

uint32_t FindStaticByName(const char* name, uint32_t address) {
  uint32_t result = 0;
  ForUnitStatics(address, [&](uint32_t i, const ScopeEntry& e) {
    if (NameEquals(e, name)) result = i;
    return result != 0;
  });
  return result;
}

uint32_t FindNearestStatic(uint32_t address, uint32_t value) {
  uint32_t result = 0, bestValue = 0;
  ForUnitStatics(address, [&](uint32_t i, const ScopeEntry& e) {
    uint32_t v = static_cast<uint32_t>(e.value);
    if (v <= value && (result == 0 || v > bestValue)) {
      result = i;
      bestValue = v;
    }
    return false;
  });
  return result;
}

uint32_t FindNearestStaticFunction(uint32_t address) {
  uint32_t result = 0, bestValue = 0;
  ForUnitStatics(address, [&](uint32_t i, const ScopeEntry& e) {
    const uint32_t v = static_cast<uint32_t>(e.value);
    if (v <= address && (result == 0 || v > bestValue) && TypeRecordTag(e.type) == kTagFunction) {
      result = i + 1;
      bestValue = v;
    }
    return false;
  });
  return result;
}

int LocateVariable(const char* name, uint32_t& address, uint32_t scopeAddress) {
  if (uint32_t i = FindLocalVariable(name, scopeAddress)) {
    ScopeEntry* e = ScopeRecord(i);
    int16_t kind = Scopes.EntryKind ? Scopes.EntryKind : e->kind;
    int32_t value = Scopes.EntryKind ? Scopes.EntryValue : e->value;
    if (kind == kScopeStatic) {
      address = static_cast<uint32_t>(value);
      return 1;
    }
    if (kind == kScopeFrame) {
      address = Scopes.FrameBase + static_cast<uint32_t>(value);
      return 1;
    }
    return 0;
  }
  if (uint32_t i = FindStaticByName(name, scopeAddress)) {
    address = static_cast<uint32_t>(ScopeRecord(i)->value);
    return 1;
  }
  return 0;
}

void ResolveTagName(char* name, uint32_t size, uint32_t type) {
  if (std::strcmp(name, "%%S") != 0) return;
  uint32_t length = 0;
  const uint8_t* record = StoredTextBytes(TypeRecordHandle(type), length);
  if (!record || length < 10 || record[0] != 0x83 || record[5] != 0xA0) return;
  FetchText(GetWord(record + 6, 0), name, size);
}

void ScopeEntryName(const ScopeEntry& entry, char* buffer, uint32_t size) {
  buffer[0] = 0;
  if (entry.name) FetchText(entry.name, buffer, size);
  ResolveTagName(buffer, size, entry.type);
}

int AddressInRange(uint32_t address, uint32_t start, uint32_t length) {
  if (start != kChainRange) return address - start < length ? 1 : 0;
  for (TextHandle node = length; node;) {
    const uint8_t* p = NodeBytes(node);
    if (!p) return 0;
    if (GetWord(p, 0) <= address && address < GetWord(p, 1)) return 1;
    node = GetWord(p, 2);
  }
  return 0;
}

int AddRange(uint32_t& start, uint32_t& length, uint32_t low, uint32_t high) {
  if (low >= high) return 0;
  if (start != kChainRange) {
    if (length == 0) {
      start = low;
      length = high - low;
      return 0;
    }
    if (low == start + length) {
      length += high - low;
      return 0;
    }
    if (high == start) {
      start = low;
      length += high - low;
      return 0;
    }
    // Two pieces: the range becomes a chain of both.
    TextHandle first = StoreNode(start, start + length);
    TextHandle second = first ? StoreNode(low, high) : 0;
    if (!second) return 3;
    SetWord(NodeBytes(first), 2, second);
    start = kChainRange;
    length = first;
    return 0;
  }
  uint8_t* last = nullptr;
  for (TextHandle node = length; node;) {
    uint8_t* p = NodeBytes(node);
    if (!p) break;
    if (GetWord(p, 1) == low) {
      SetWord(p, 1, high);
      return 0;
    }
    last = p;
    node = GetWord(p, 2);
  }
  for (TextHandle node = length; node;) {
    uint8_t* p = NodeBytes(node);
    if (!p) break;
    if (GetWord(p, 0) == high) {
      SetWord(p, 0, low);
      return 0;
    }
    node = GetWord(p, 2);
  }
  TextHandle added = StoreNode(low, high);
  if (!added || !last) return 3;
  SetWord(last, 2, added);
  return 0;
}

}  // namespace program
