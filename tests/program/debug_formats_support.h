#pragma once
// Shared by the tests of the COFF, DWARF 1 and vendor readers: loading through the COFF
// reader as the load command does, the store's scope list and type records in a form tests
// compare, and the reference tools' views (objdump -t of a COFF file, addr2line).
#include <regex>

#include "program/coff_reader.h"
#include "tests/fixtures/debug_fixtures.h"
#include "tests/program/loader_support.h"

namespace debugtest {

using namespace loadertest;

class DebugFormatTest : public LoaderTest {
 protected:
  // Loads through the reader the load command calls for every tool chain but the vendor one
  // (which hands ELF files on).
  int Load(const std::vector<uint8_t>& bytes, uint16_t kind = program::kObjectDefault, const std::string& name = "p.out") {
    WriteBytes(dir_.File(name), bytes);
    engine::Eng.ObjectKind = kind;
    return program::ReadCoffFile(dir_.File(name).c_str(), program::kReadSymbols);
  }
};

struct Scope {
  int kind;
  uint32_t value, length, type;
  std::string name;
  bool operator==(const Scope&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Scope& s) {
  return o << "{" << s.kind << " " << std::hex << s.value << " " << s.length << " " << s.type << std::dec << " " << s.name << "}";
}

inline std::vector<Scope> Scopes() {
  std::vector<Scope> out;
  for (uint32_t i = 0; i < program::Scopes.Count; ++i) {
    const program::ScopeEntry& e = *program::ScopeRecord(i);
    char name[256] = {};
    if (e.kind != program::kScopeBlock && e.kind != program::kScopeEnd) program::FetchText(e.name, name, sizeof name);
    out.push_back({e.kind, static_cast<uint32_t>(e.value), e.length, e.kind >= program::kScopeStatic && e.kind != program::kScopeEnd ? e.type : 0, name});
  }
  return out;
}

inline uint32_t ScopeType(const std::string& name) {
  for (const Scope& s : Scopes())
    if (s.name == name) return s.type;
  return 0xFFFFFFFF;
}

inline uint32_t SymbolChain(const std::string& name) {
  const uint32_t n = program::LookupSymbol(name.c_str(), program::kLookupExact);
  return n ? program::SymbolRecord(n - 1)->chain : 0xFFFFFFFF;
}

// name -> (width, position, offset) of bit-fields, (0, 0, offset) otherwise.
inline std::map<std::string, std::tuple<int, int, uint32_t>> Members(uint32_t type) {
  std::map<std::string, std::tuple<int, int, uint32_t>> out;
  program::AggregateRecord r;
  if (!program::ReadAggregateRecord(type, r)) return out;
  program::MemberInfo m;
  while (program::NextMember(r.members, m)) out[std::string(m.name.View())] = {m.bitWidth, m.bitPosition, m.offset};
  return out;
}

// Modules by name with their (address, line) entries.
inline std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>> ModuleLines() {
  std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>> out;
  program::SortSymbolsIfDirty();
  for (uint32_t m = 0; m < program::Modules.Count; ++m) {
    program::ModuleEntry* e = program::ModuleRecord(m);
    char name[256];
    program::FetchText(e->name, name, sizeof name);
    auto& rows = out[name];
    for (uint32_t i = 0; i < e->lineCount; ++i) {
      const program::LineEntry& l = e->linePages[i / program::kLinesPerPage][i % program::kLinesPerPage];
      rows.push_back({l.address, l.line & 0x7FFF});
    }
  }
  return out;
}

// ---- objdump -t of a COFF file -------------------------------------------------------------

struct ObjdumpSymbol {
  uint32_t index;
  int section;
  uint32_t type, storageClass, auxCount, value;
  std::string name;
  std::vector<std::string> aux;
  std::vector<std::pair<uint32_t, uint32_t>> lines;  // (relative line, address) of a function
};

inline std::vector<ObjdumpSymbol> ObjdumpSymbols(const std::string& path) {
  std::istringstream in(loadertest::Run("objdump -t " + path + " 2>&1"));
  std::vector<ObjdumpSymbol> out;
  std::regex symbol(R"(^\[\s*(\d+)\]\(sec\s+(-?\d+)\)\(fl 0x[0-9a-f]+\)\(ty\s+([0-9a-f]+)\)\(scl\s+(\d+)\) \(nx (\d+)\) 0x([0-9a-f]+) (.*)$)");
  std::regex line(R"(^\s*(\d+) : ([0-9a-f]+)$)");
  std::string row;
  while (std::getline(in, row)) {
    std::smatch m;
    if (std::regex_match(row, m, symbol)) {
      out.push_back({static_cast<uint32_t>(std::stoul(m[1])), std::stoi(m[2]), static_cast<uint32_t>(std::stoul(m[3], nullptr, 16)),
                     static_cast<uint32_t>(std::stoul(m[4])), static_cast<uint32_t>(std::stoul(m[5])),
                     static_cast<uint32_t>(std::stoul(m[6], nullptr, 16)), m[7].str(), {}, {}});
    } else if (!out.empty() && row.rfind("AUX ", 0) == 0) {
      out.back().aux.push_back(row.substr(4));
    } else if (!out.empty() && std::regex_match(row, m, line)) {
      out.back().lines.push_back({static_cast<uint32_t>(std::stoul(m[1])), static_cast<uint32_t>(std::stoul(m[2], nullptr, 16))});
    }
  }
  return out;
}

// objdump's external symbols (storage class 2): (value, name).
inline std::set<std::pair<uint32_t, std::string>> ObjdumpExternals(const std::vector<ObjdumpSymbol>& symbols) {
  std::set<std::pair<uint32_t, std::string>> out;
  for (const ObjdumpSymbol& s : symbols)
    if (s.storageClass == 2) out.insert({s.value, s.name});
  return out;
}

// objdump's line entries made absolute: a function's first entry is the line of its .bf at
// the function's address, every later one .bf line + relative line - 1.
inline std::vector<std::pair<uint32_t, uint32_t>> ObjdumpLines(const std::vector<ObjdumpSymbol>& symbols) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  std::regex lnno(R"(lnno (\d+))");
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (symbols[i].lines.empty() && !(i + 1 < symbols.size() && symbols[i + 1].name == ".bf")) continue;
    if (i + 1 >= symbols.size() || symbols[i + 1].name != ".bf" || symbols[i + 1].aux.empty()) continue;
    std::smatch m;
    if (!std::regex_search(symbols[i + 1].aux[0], m, lnno)) continue;
    const uint32_t bf = static_cast<uint32_t>(std::stoul(m[1]));
    out.push_back({symbols[i].value, bf});
    for (const auto& [relative, address] : symbols[i].lines) out.push_back({address, bf + relative - 1});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// addr2line's base name and line at an address ("?" and 0 when it knows none).
inline std::pair<std::string, uint32_t> Addr2line(const std::string& path, uint32_t address) {
  char hex[32];
  // It answers ??:? for the first address of a run: ask a throwaway address first.
  std::snprintf(hex, sizeof hex, "0x0 0x%x", address);
  std::istringstream out(loadertest::Run("addr2line -e " + path + " " + hex));
  std::string first, answer;
  std::getline(out, first);
  std::getline(out, answer);
  const size_t colon = answer.rfind(':');
  if (colon == std::string::npos || answer.compare(colon + 1, std::string::npos, "?") == 0) return {"?", 0};
  std::string file = answer.substr(0, colon);
  const size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  return {file, static_cast<uint32_t>(std::stoul(answer.substr(colon + 1)))};
}

}  // namespace debugtest
