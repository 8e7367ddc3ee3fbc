/*
 * Drives the ELF reader and turns what it stored into values that tests can compare. LoaderTest
 * resets the global loader state, then LoadFile runs the reader, which fills the process-wide
 * store that StoreLines, StoreSymbols and RecordBytes read back. ReadelfLines and ReadelfGlobals
 * reduce readelf's text to the same pair shapes, so the two sides compare with plain equality. For
 * hand-made input, Abbrevs and Unit collect bytes, ElfWith wraps their Done results in an image,
 * and WriteBytes puts it in a ScratchDir. Read the store before the next SetUp, which starts it
 * afresh.
 */
#pragma once
// Shared by the loader tests: a fresh store and loader state, a scratch folder, small ELF
// files with hand-made DWARF 2, and the reference tools' views of a file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_words.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "program/type_records.h"
#include "tests/fixtures/elf_writer.h"

namespace loadertest {

inline std::string FixturePath(const std::string& name) { return std::string(VXO_FIXTURE_DIR) + "/" + name; }

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the command's standard output only. The exit status is dropped, so a command that fails
// to start looks like one that printed nothing.
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// (address, line) pairs as the store keeps them: line 0 and end rows dropped, a row that
// repeats the line before it dropped, a row at the address before it replacing its line.
inline std::vector<std::pair<uint32_t, uint32_t>> ReadelfLines(const std::string& path) {
  std::istringstream in(Run("readelf --debug-dump=decodedline " + path));
  std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>> byFile;
  // Mirrors the last kept row of each file, so a row is never compared with one from another file.
  std::map<std::string, std::pair<uint32_t, uint32_t>> last;  // file -> (address, line)
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream r(row);
    std::string file, line, address;
    // Headings and blank lines lack a third field that starts with 0x, which is how they are told
    // from rows.
    if (!(r >> file >> line >> address) || address.rfind("0x", 0) != 0) continue;
    if (line.find_first_not_of("0123456789") != std::string::npos) continue;  // end of a sequence
    const uint32_t l = static_cast<uint32_t>(std::stoul(line)), a = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    if (l == 0) continue;
    auto& rows = byFile[file];
    auto it = last.find(file);
    // Skipping leaves last as it was, so a line keeps its first address: (0x10, 5), (0x14, 5),
    // (0x14, 6) gives (0x10, 5), (0x14, 6).
    if (it != last.end() && it->second.second == l) continue;
    if (it != last.end() && it->second.first == a && !rows.empty()) {
      // Rows (0x10, 5), (0x10, 6) become the single row (0x10, 6).
      rows.back().second = l;
    } else {
      rows.push_back({a, l});
    }
    last[file] = {a, l};
  }
  std::vector<std::pair<uint32_t, uint32_t>> all;
  for (auto& [file, rows] : byFile) all.insert(all.end(), rows.begin(), rows.end());
  // Grouping by file loses address order; StoreLines sorts the same way, so the vectors can be
  // compared directly.
  std::sort(all.begin(), all.end());
  return all;
}

// The global and weak symbols by readelf: (value, name).
inline std::set<std::pair<uint32_t, std::string>> ReadelfGlobals(const std::string& path) {
  std::istringstream in(Run("readelf -sW " + path));
  std::set<std::pair<uint32_t, std::string>> out;
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream r(row);
    std::string num, value, size, type, bind, vis, ndx, name;
    if (!(r >> num >> value >> size >> type >> bind >> vis >> ndx >> name)) continue;
    // The column heading also has eight fields; the test on bind drops it before stoul would meet
    // the word "Value".
    if (bind == "GLOBAL" || bind == "WEAK") out.insert({static_cast<uint32_t>(std::stoul(value, nullptr, 16)), name});
  }
  return out;
}

// Every line entry of the store: (address, line), sorted.
inline std::vector<std::pair<uint32_t, uint32_t>> StoreLines() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  program::SortSymbolsIfDirty();
  for (uint32_t m = 0; m < program::Modules.Count; ++m) {
    program::ModuleEntry* e = program::ModuleRecord(m);
    for (uint32_t i = 0; i < e->lineCount; ++i) {
      // Entries lie in pages of kLinesPerPage, so the index splits into a page and a place within
      // it.
      program::LineEntry& l = e->linePages[i / program::kLinesPerPage][i % program::kLinesPerPage];
      // Only the low 15 bits count as the line number: a stored 0x8005 is reported as 5.
      out.push_back({l.address, l.line & 0x7FFF});
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Pairs have the (value, name) form of ReadelfGlobals. Records are numbered from 0 here, whereas
// LookupSymbol's result is one higher, with 0 for no match.
inline std::set<std::pair<uint32_t, std::string>> StoreSymbols() {
  std::set<std::pair<uint32_t, std::string>> out;
  for (uint32_t n = 0; n < program::Store.SymbolCount; ++n) {
    char name[256];
    program::FetchText(program::SymbolRecord(n)->name, name, sizeof name);
    out.insert({program::SymbolRecord(n)->value, name});
  }
  return out;
}

// Owns a uniquely named folder for its lifetime; the destructor deletes it with everything inside.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/loader-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A fresh store of the smallest size and loader words for each test; symbols only, so that
// nothing goes to a target unless a test asks for it.
class LoaderTest : public ::testing::Test {
 protected:
  // Tests also call this between the cases of a loop. It replaces Load and LoadHooks whole, so a
  // test's own flags or hooks must be set after it. DebugAreaSize has to follow the reset of Eng
  // and precede the allocation.
  void SetUp() override {
    engine::Eng = engine::EngineWords{};
    engine::Eng.DebugAreaSize = 4;
    program::AllocSymbolTables();
    program::Load = program::LoadWords{};
    program::Load.LoadFlags = program::kLoadSymbolsOnly;
    program::LoadHooks = program::LoadHookTable{};
    program::Elf = program::ElfReaderWords{};
    program::Types = program::TypeRecordWords{};
  }
  void TearDown() override { program::ResetSymbolTables(); }
  // Returns the reader's result, 0 for success. The kind is set on each call, so one left by an
  // earlier load does not carry over.
  int LoadFile(const std::string& path, uint16_t kind = program::kObjectDefault) {
    engine::Eng.ObjectKind = kind;
    return program::ReadElfFile(path.c_str(), program::kReadSymbols);
  }
  // Lives as long as the test object, so files written before a repeated SetUp are still there
  // afterwards.
  ScratchDir dir_;
};

// ---- Hand-made DWARF 2 ---------------------------------------------------------------------

// An abbreviation table: Add(code, tag, children, {attribute, form, ...}).
struct Abbrevs {
  std::vector<uint8_t> bytes;
  // specs is a flat list of attribute and form pairs, closed by two zero bytes. Add(1, 0x34,
  // false, {0x03, 0x08}) appends 01 34 00 03 08 00 00.
  Abbrevs& Add(uint32_t code, uint32_t tag, bool children, std::vector<uint32_t> specs) {
    fixtures::PutUleb(bytes, code);
    fixtures::PutUleb(bytes, tag);
    bytes.push_back(children ? 1 : 0);
    for (uint32_t s : specs) fixtures::PutUleb(bytes, s);
    bytes.push_back(0);
    bytes.push_back(0);
    return *this;
  }
  // Adds the zero code that ends the table to a copy, so more entries can still be added
  // afterwards.
  std::vector<uint8_t> Done() const {
    std::vector<uint8_t> b = bytes;
    b.push_back(0);
    return b;
  }
};

// One unit: its header and the entry bytes; the length is filled in by Done.
struct Unit {
  // Length (still zero), version 2, abbreviation offset 0 and address size 4. The zero offset
  // makes units joined in one section share a single abbreviation table.
  static constexpr uint8_t kHeader[11] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4};
  std::vector<uint8_t> bytes = std::vector<uint8_t>(std::begin(kHeader), std::end(kHeader));
  // Offset from the unit's start, header included, as FORM_ref4 expects; the first entry is at 11.
  // Take it just before writing the entry to be referred to.
  uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
  Unit& U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); return *this; }
  Unit& U16(uint32_t v) { fixtures::Put16(bytes, v); return *this; }
  Unit& U32(uint32_t v) { fixtures::Put32(bytes, v); return *this; }
  Unit& Uleb(uint32_t v) { fixtures::PutUleb(bytes, v); return *this; }
  Unit& Sleb(int32_t v) { fixtures::PutSleb(bytes, v); return *this; }
  Unit& Str(const std::string& s) { fixtures::PutString(bytes, s); return *this; }
  Unit& Raw(std::vector<uint8_t> v) { bytes.insert(bytes.end(), v.begin(), v.end()); return *this; }
  std::vector<uint8_t> Done() const {
    std::vector<uint8_t> b = bytes;
    // The length leaves out its own four bytes: a header plus one entry byte is 12 bytes, stored
    // as 08 00 00 00. No closing null entry is added; callers write it themselves.
    uint32_t length = static_cast<uint32_t>(b.size() - 4);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(length >> (8 * i));
    return b;
  }
};

inline std::vector<uint8_t> ElfWith(const std::vector<uint8_t>& info, const std::vector<uint8_t>& abbrev,
                                    std::vector<fixtures::ElfSymbol> symbols = {},
                                    std::vector<fixtures::ElfSection> more = {}) {
  fixtures::ElfImage image;
  // Flags 6 mark the section allocated and executable; it covers 0x1000 to 0x103F.
  image.sections.push_back({".text", 1, 6, 0x1000, std::vector<uint8_t>(0x40, 0), 0});
  if (!info.empty()) image.sections.push_back({".debug_info", 1, 0, 0, info, 0});
  if (!abbrev.empty()) image.sections.push_back({".debug_abbrev", 1, 0, 0, abbrev, 0});
  for (auto& s : more) image.sections.push_back(s);
  image.symbols = std::move(symbols);
  return fixtures::WriteElf(image);
}

// The stored bytes of a type record.
inline std::vector<uint8_t> RecordBytes(uint32_t type) {
  uint32_t length = 0;
  const uint8_t* p = program::StoredTextBytes(program::TypeRecordHandle(type), length);
  // A type number without stored bytes gives an empty vector, which tests use to recognise a
  // number that no entry filled.
  return p ? std::vector<uint8_t>(p, p + length) : std::vector<uint8_t>{};
}

// The bytes of a record that only refers to another type: 0x83, then the number with its low byte
// first. Ref(513) is 83 01 02 00 00.
inline std::vector<uint8_t> Ref(uint32_t type) {
  return {0x83, static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type >> 16),
          static_cast<uint8_t>(type >> 24)};
}

}  // namespace loadertest
