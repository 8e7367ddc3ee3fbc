// The ELF symbol table: global and weak symbols into the symbol store, and the link from a
// symbol to the debug information that describes it.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/engine_words.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/symbol_name_index.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"

namespace program {

namespace {

constexpr uint32_t kSymbolBytes = 16;
constexpr uint32_t kSymbolsPerRead = 128;
enum : uint8_t { kBindGlobal = 1, kBindWeak = 2 };

}  // namespace

int ReadElfSymbols() {
  const ElfSectionMap& m = Elf.Sections;
  if (!m.hasStrtab || !m.hasSymtab) return kLoadOk;
  SectionBytes strings;
  if (!LoaderReadRange(kHandleDebug, m.strtab, strings)) return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  if (!RangeInFile(m.symtabOffset, m.symtabCount * kSymbolBytes)) return kLoadFormatError;

  const bool xc = engine::Eng.ObjectKind == kObjectXC;
  const bool dwarf2 = (m.flags & kHasDwarf2) != 0;
  // Object kind 1 with DWARF 2: the functions and variables the debug reader added already.
  std::unordered_set<uint32_t> covered;
  if (xc && dwarf2) {
    for (uint32_t n = 0; n < Store.SymbolCount; ++n) covered.insert(SymbolRecord(n)->value);
  }

  uint8_t block[kSymbolsPerRead * kSymbolBytes];
  LoaderSeek(kHandleHeaders, m.symtabOffset);
  for (uint32_t done = 0; done < m.symtabCount;) {
    const uint32_t n = std::min(m.symtabCount - done, kSymbolsPerRead);
    if (LoaderRead(kHandleHeaders, block, n * kSymbolBytes) != static_cast<long>(n * kSymbolBytes))
      return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
    // The name of the symbol of the block, or null for one that is not global or weak.
    auto nameAt = [&](uint32_t i) -> const char* {
      const uint8_t* sym = block + i * kSymbolBytes;
      const uint8_t binding = sym[12] >> 4;
      if (binding != kBindGlobal && binding != kBindWeak) return nullptr;
      const uint32_t nameOffset = GetU32(sym);
      if (nameOffset < strings.size() && std::memchr(strings.data() + nameOffset, 0, strings.size() - nameOffset))
        return reinterpret_cast<const char*>(strings.data() + nameOffset);
      return "";
    };
    // Each symbol is appended to a hash chain whose last record lies anywhere in the store:
    // that record is asked for some symbols ahead.
    constexpr uint32_t kAhead = 8;
    for (uint32_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        if (const char* ahead = nameAt(i + kAhead)) PrefetchSymbolChainEnd(ahead);
      }
      const char* name = nameAt(i);
      if (!name) continue;
      const uint32_t value = GetU32(block + i * kSymbolBytes + 4);
      if (xc) {
        if (name[0] == '.' && name[1] == '.') continue;
        if (dwarf2) {
          if (covered.count(value)) continue;
          if (name[0] == '_') ++name;
        }
      }
      if (AddSymbol(name, value, 0) != 0) return kLoadAreaFull;
    }
    done += n;
  }
  SortSymbolsIfDirty();
  return kLoadOk;
}

int LinkSymbolToDebug(uint32_t chain, uint32_t value, const char* name, bool function) {
  if (name && *name) {
    if (uint32_t n = function ? FindLinkFunction(name, value) : FindLinkSymbol(name)) {
      SymbolRecord(n - 1)->chain = chain;
      return 1;
    }
  }
  // By address: the sorted index holds every symbol read from the symbol table.
  if (Store.SortState != kSorted || Store.SymbolCount == 0) return 0;
  uint32_t position = FindSymbolByAddress(value);
  if (position == 0) return 0;
  SymbolEntry* e = SortedSymbolRecord(position - 1);
  if (!e || e->value != value) return 0;
  e->chain = chain;
  return 1;
}

}  // namespace program
