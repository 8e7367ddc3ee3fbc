// DWARF 1 line tables: one table of ".line" into a module, and the GCC tool chain's source
// info, which hands the lines of a unit's table to the files of ".debug_sfnames".
#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "program/dwarf1.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"

namespace program {

namespace {

// A table is a 4-byte length that counts this header too, a 4-byte base address, and then rows.
// Each row holds a line number at byte 0 and an address relative to the base at byte 6; bytes 4
// and 5 are not read.
constexpr uint32_t kTableHeaderBytes = 8;
constexpr uint32_t kLineRowBytes = 10;
// Of a unit's 20 bytes only the first two words are used: the table's offset in ".line" and the
// base of its names. Pairs of line offset and name offset follow, up to a pair whose name offset
// is kUnitEnd.
constexpr uint32_t kUnitInfoBytes = 20, kInfoEntryBytes = 8;
constexpr uint32_t kUnitEnd = 0xFFFFFFFF;

// A drive letter counts only with a separator after it, so a true result guarantees that the name
// contains a slash or backslash to cut at.
bool IsAbsolute(const std::string& name) {
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
         (name.size() > 2 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'));
}

void SourceState() {
  LoadHooks.SetCodeViewSource();
}

// Rows [first, first + count) of ".line" from the offset on; false when the store is full.
// A line of 0 ends the table.
bool AddRows(const std::vector<uint8_t>& line, uint32_t first, uint32_t count, uint32_t base) {
  // Nothing is bounds-checked here; both callers first make sure that first + count * 10 stays
  // within the section.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* row = line.data() + first + i * kLineRowBytes;
    const uint32_t number = GetU32(row);
    if (number == 0) break;
    if (AddLineEntry(number, base + GetU32(row + 6)) != 0) return false;
  }
  return true;
}

}  // namespace

int ReadDwarf1LineTable(uint32_t offset, const char* name) {
  const std::vector<uint8_t>& line = Dwarf1.Line;
  // The offset is compared first, so that the subtraction cannot wrap.
  if (offset > line.size() || line.size() - offset < kTableHeaderBytes) return kLoadFormatError;
  const uint32_t length = GetU32(line.data() + offset);
  const uint32_t base = GetU32(line.data() + offset + 4);
  if (length < kTableHeaderBytes || length > line.size() - offset) return kLoadFormatError;
  // A partial row at the end is dropped: a length of 35 gives 27 / 10 = 2 rows.
  const uint32_t rows = (length - kTableHeaderBytes) / kLineRowBytes;
  const bool cw = engine::Eng.ObjectKind == kObjectCW;
  if (cw) {
    // A table is read once; a function table at base address 0 describes no code here.
    if (base == 0 || !Dwarf1.TablesRead.insert(offset).second) return kLoadOk;
    // Consecutive tables with the same name share one module. It is still open on return, so
    // whoever reads the last table must end it.
    if (!Dwarf1.ModuleOpen || Dwarf1.ModuleName != name) {
      if (Dwarf1.ModuleOpen) EndModule();
      // Cleared before BeginModule, so that a failure there does not leave a closed module marked
      // as open.
      Dwarf1.ModuleOpen = false;
      if (BeginModule(name, nullptr) != 0) return kLoadAreaFull;
      Dwarf1.ModuleOpen = true;
      Dwarf1.ModuleName = name;
    }
  } else if (BeginModule(name, nullptr) != 0) {
    return kLoadAreaFull;
  }
  SourceState();
  const bool ok = AddRows(line, offset + kTableHeaderBytes, rows, base);
  if (!cw) EndModule();
  return ok ? kLoadOk : kLoadAreaFull;
}

void ReadSourceInfo() {
  const ElfSectionMap& m = Elf.Sections;
  std::vector<uint8_t> info, names, line;
  if (!LoaderReadRange(kHandleDebug, m.srcinfo, info) || !LoaderReadRange(kHandleDebug, m.sfnames, names) ||
      !LoaderReadRange(kHandleDebug, m.line, line))
    return;
  const uint32_t size = static_cast<uint32_t>(info.size());
  uint32_t at = 0;
  // Each advance of at follows a check of the bytes left, so at never passes size and the unsigned
  // difference cannot wrap.
  while (size - at >= kUnitInfoBytes + kInfoEntryBytes) {
    const uint32_t table = GetU32(info.data() + at);
    const uint32_t unitNames = GetU32(info.data() + at + 4);
    at += kUnitInfoBytes;
    if (table > line.size() || line.size() - table < kTableHeaderBytes) return;
    const uint32_t base = GetU32(line.data() + table + 4);
    // A file's rows run from its own line offset to that of the next pair, so the loop reads one
    // pair ahead and the end pair closes the last file. Offsets 8 and 48 give 40 / 10 = 4 rows.
    uint32_t lineOffset = GetU32(info.data() + at), nameOffset = GetU32(info.data() + at + 4);
    at += kInfoEntryBytes;
    while (nameOffset != kUnitEnd) {
      if (size - at < kInfoEntryBytes) return;
      const uint32_t nextLine = GetU32(info.data() + at), nextName = GetU32(info.data() + at + 4);
      at += kInfoEntryBytes;
      if (nextLine < lineOffset) return;  // entries that go backwards
      // The file's name, ended inside ".debug_sfnames".
      const uint64_t nameAt = static_cast<uint64_t>(unitNames) + nameOffset;
      if (nameAt >= names.size() || !std::memchr(names.data() + nameAt, 0, names.size() - nameAt)) return;
      std::string file = reinterpret_cast<const char*>(names.data() + nameAt);
      std::string directory;
      if (KeepSourceDirectories()) {
        if (IsAbsolute(file)) {
          const size_t cut = file.find_last_of("/\\");
          directory = file.substr(0, cut + 1);
          file = file.substr(cut + 1);
        } else {
          // The key lies just past the table's header: a table at 0x100 takes the directory stored
          // under 0x108. The last match wins.
          for (const auto& [key, dir] : Dwarf.CompDirs)
            if (key == table + kTableHeaderBytes) directory = dir;
        }
      }
      const uint32_t count = (nextLine - lineOffset) / kLineRowBytes;
      // Line offsets count from the table's start, header included. The 64-bit sum keeps a large
      // offset from wrapping past the check below.
      const uint64_t first = static_cast<uint64_t>(table) + lineOffset;
      if (first + static_cast<uint64_t>(count) * kLineRowBytes > line.size()) return;
      if (BeginModule(file.c_str(), directory.empty() ? nullptr : directory.c_str()) != 0) return;
      SourceState();
      const bool ok = AddRows(line, static_cast<uint32_t>(first), count, base);
      // The module is ended before the result is tested, so a full store does not leave it open.
      EndModule();
      if (!ok) return;
      lineOffset = nextLine;
      nameOffset = nextName;
    }
  }
}

}  // namespace program
