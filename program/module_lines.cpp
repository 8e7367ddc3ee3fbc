// Modules (source files) and their line tables: building while a reader loads, the line
// index and sort at the end of a load, and the searches by name, line and address.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/module_lines.h"
#include "program/program_hooks.h"

using enum host::MessageId;

namespace program {

ModuleWords Modules;

namespace {

// Stands for "no address", "no line" and "no entry" alike; stored lines stop at 0x7FFF, so it
// cannot equal a real line.
constexpr uint32_t kNone = 0xFFFFFFFF;

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

LineEntry& EntryOf(ModuleEntry& m, uint32_t i) { return m.linePages[i / kLinesPerPage][i % kLinesPerPage]; }

uint32_t Line16(const LineEntry& e) { return e.line & 0xFFFF; }

// The current module's building state, from or into its record.
void LoadBuildingState(const ModuleEntry& m) {
  // AddLineEntry counts in these copies, so they must be reloaded whenever building moves to
  // another module; EndModule writes them back to the record.
  Modules.LineCount = m.lineCount;
  Modules.Low = m.low;
  Modules.High = m.high;
  Modules.LastAddress = m.lastAddress;
  Modules.LastLine = m.lastLine;
  Modules.MaxLine = m.maxLine;
  Modules.Unsorted = m.unsorted;
  Modules.LinePageCount = m.linePageCount;
}

// Keeps at most 1023 bytes plus the terminator and drops the rest; the length is carried on in
// used, so calls can be chained.
void AppendText(char* out, size_t& used, const char* text) {
  while (*text && used + 1 < kFileNameSize) out[used++] = *text++;
  out[used] = 0;
}

// The module name BeginModule enters: the file's base name, or with directories kept the
// directory, a separator and the file name, upper case.
// Names in the debug information may be UTF-8: they are kept in CP932 like all text.
void BuildModuleName(const char* fileNameAsRead, const char* directoryAsRead, char* out) {
  const std::string fileText = host::NameAsCp932(fileNameAsRead);
  const std::string directoryText = directoryAsRead ? host::NameAsCp932(directoryAsRead) : std::string();
  const char* fileName = fileText.c_str();
  const char* directory = directoryAsRead ? directoryText.c_str() : nullptr;
  size_t used = 0;
  out[0] = 0;
  if (KeepSourceDirectories() && directory && *directory) {
    bool hasDrive = directory[0] && directory[1] == ':';
    // With ProgramDrive 'C', directory "\src" and file "main.c" the result is "C:\SRC\MAIN.C"; a
    // directory with its own drive keeps that one.
    if (!hasDrive && Modules.ProgramDrive) {
      char drive[3] = {Modules.ProgramDrive, ':', 0};
      AppendText(out, used, drive);
    }
    AppendText(out, used, directory);
    if (used > 0 && out[used - 1] != '\\' && out[used - 1] != '/') AppendText(out, used, "\\");
    AppendText(out, used, fileName);
    // Changing single bytes is enough here because CP932 trail bytes start at 0x40, above '/'
    // (0x2F).
    for (size_t i = 0; i < used; ++i)
      if (out[i] == '/') out[i] = '\\';
  } else {
    AppendText(out, used, BaseName(fileName));
  }
  host::UpperCaseName(out);
}

bool SameExtension(const char* stored, const char* ext) { return host::SameNameIgnoringCase(stored, ext); }

// Last entry of a module whose address <= address, as index + 1 (0 when none).
uint32_t LastEntryAtOrBefore(ModuleEntry& m, uint32_t address) {
  // Binary search for the first entry above the address, which needs the table sorted by address.
  // For entries at 0x10, 0x20 and 0x30 and address 0x25 it ends at 2, so the entry wanted is index
  // 1.
  uint32_t lo = 0, hi = m.lineCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (EntryOf(m, mid).address <= address)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The search behind AddressToSourceLine and AddressToNearestSourceLine: true for an exact
// line start; line and file name are those of the entry at or before the address.
bool SearchAddress(uint32_t address, int32_t& line, bool& found) {
  Modules.NearestModule = -1;
  found = false;
  uint32_t bestDistance = kNone;
  for (uint32_t number = 0; number < Modules.Count; ++number) {
    ModuleEntry* m = ModuleRecord(number);
    // The unsigned subtraction tests both ends at once: with low 0x1000 and length 0x40, address
    // 0x0FFF gives 0xFFFFFFFF and is skipped, while 0x1040 still counts as inside.
    if (!m || m->lineCount == 0 || address - m->low > m->length) continue;
    uint32_t at = LastEntryAtOrBefore(*m, address);
    if (at == 0) continue;
    LineEntry& e = EntryOf(*m, at - 1);
    line = static_cast<int32_t>(Line16(e));
    found = true;
    Modules.ResultLine = line;
    FetchText(m->name, Modules.FileName, kFileNameSize);
    // An exact start ends the search; otherwise the remaining modules are still tried, and a later
    // one that covers the address replaces the line and file name.
    if (e.address == address) return true;
    if (at < m->lineCount) {
      uint32_t distance = EntryOf(*m, at).address - address;
      if (distance < bestDistance) {
        bestDistance = distance;
        Modules.NearestModule = static_cast<int32_t>(number);
        Modules.NearestPosition = at;
      }
    }
  }
  return false;
}

}  // namespace

bool KeepSourceDirectories() { return engine::Eng.BaseNameFlag != 0; }

void ResetModuleStore() {
  // The pages are only forgotten here, not freed; with PageCount at 0, BeginModule allocates again
  // for the next module.
  Modules.Count = 0;
  Modules.Current = 0;
  Modules.PageCount = 0;
  Modules.Open = 0;
  Modules.FoundByExtension = 0;
  Modules.ResultLine = -1;
  Modules.NearestModule = -1;
}

ModuleEntry* ModuleRecord(uint32_t number) {
  if (number >= Modules.Count) return nullptr;
  return &Modules.Pages[number / kModulesPerPage][number % kModulesPerPage];
}

LineEntry* LineRecord(uint32_t index) {
  ModuleEntry* m = ModuleRecord(Modules.Current);
  // The limit is the pages allocated, not lineCount: with 300 entries on two pages, index 400
  // still gives a record, so the caller must keep to lineCount itself.
  if (!m || index / kLinesPerPage >= m->linePageCount) return nullptr;
  return &EntryOf(*m, index);
}

uint32_t* LineIndexEntry(uint32_t n) {
  ModuleEntry* m = ModuleRecord(Modules.Current);
  // One entry is allowed even when indexEntries is 0, because FinishModules reserves 4 bytes in
  // that case.
  if (!m || n >= static_cast<uint32_t>(m->indexEntries < 1 ? 1 : m->indexEntries)) return nullptr;
  // The index is reserved space without a prefix: it starts at the handle's offset.
  if (m->lineIndex == 0 || m->lineIndex >= kPackedHandle) return nullptr;
  uint32_t page = m->lineIndex >> 16, offset = m->lineIndex & 0xFFFF;
  if (page >= Store.TextPageCount || offset + (n + 1) * 4 > kPageBytes) return nullptr;
  return reinterpret_cast<uint32_t*>(Store.TextPages[page] + offset) + n;
}

int BeginModule(const char* fileName, const char* directory) {
  char name[kFileNameSize];
  BuildModuleName(fileName, directory, name);
  // Only a match of the full name reopens a module, whose entries then go on from its saved
  // counters; a match lacking the extension, such as "MAIN" for "MAIN.C", starts a new module.
  if (ModuleEntry* m = FindModuleByName(name, 0); m && !Modules.FoundByExtension) {
    LoadBuildingState(*m);
    Modules.Open = 1;
    return 0;
  }
  if (Modules.Count / kModulesPerPage >= Modules.PageCount) {
    if (Modules.PageCount >= Store.ModulePageLimit) return 1;
    auto* page = static_cast<ModuleEntry*>(AllocDebugArea(kModulesPerPage * sizeof(ModuleEntry)));
    if (!page) return 1;
    Modules.Pages[Modules.PageCount++] = page;
  }
  // Count is raised only after the name has been stored, so a failure here leaves no half-made
  // module in the table.
  TextHandle handle = StoreName(name);
  if (handle == 0) return 1;
  if (Modules.Count == 0) ViewCalls.TakeCodeViewFile(name);
  ModuleEntry& m = Modules.Pages[Modules.Count / kModulesPerPage][Modules.Count % kModulesPerPage];
  std::memset(&m, 0, sizeof m);
  m.lastAddress = m.lastLine = m.low = m.high = kNone;
  m.name = handle;
  m.viewState = 1;
  m.viewWord1 = 5;
  m.viewWord3 = 5;
  Modules.Current = Modules.Count++;
  LoadBuildingState(m);
  Modules.Open = 1;
  return 0;
}

int AddLineEntry(uint32_t line, uint32_t address) {
  const uint32_t current = Modules.Current;
  if (current >= Modules.Count) return 1;
  ModuleEntry* m = &Modules.Pages[current / kModulesPerPage][current % kModulesPerPage];
  // Lines are kept, sorted and reported in 15 bits.
  if (line > kMaxLineNumber) line = kMaxLineNumber;
  if (line == Modules.LastLine) return 0;
  if (Modules.LineCount / kLinesPerPage >= Modules.LinePageCount) {
    if (Modules.LinePageCount >= kMaxLinePages) return 1;
    auto* page = static_cast<LineEntry*>(AllocLinePage());
    if (!page) return 1;
    m->linePages[Modules.LinePageCount++] = page;
    // The record's page count is raised at once and not left to EndModule, since LineRecord checks
    // the record and not the building copy.
    m->linePageCount = Modules.LinePageCount;
  }
  bool first = Modules.LastAddress == kNone && Modules.LineCount == 0;
  if (first) {
    Modules.Low = Modules.High = address;
    m->low = address;
  }
  // Two lines in a row at one address share one entry, and the later line wins.
  if (!first && address == Modules.LastAddress && Modules.LineCount > 0) {
    EntryOf(*m, Modules.LineCount - 1).line = line;
    Modules.LastLine = line;
    return 0;
  }
  EntryOf(*m, Modules.LineCount) = LineEntry{line, address, 0, 0};
  if (!first && address < Modules.LastAddress) Modules.Unsorted = 1;
  Modules.LastAddress = address;
  Modules.LastLine = line;
  if (address < Modules.Low) Modules.Low = address;
  if (address > Modules.High) Modules.High = address;
  if (line > Modules.MaxLine) Modules.MaxLine = line;
  ++Modules.LineCount;
  return 0;
}

void EndModule() {
  ModuleEntry* m = ModuleRecord(Modules.Current);
  if (!m) return;
  m->low = Modules.Low;
  m->high = Modules.High;
  m->length = Modules.High - Modules.Low;
  m->lastAddress = Modules.LastAddress;
  m->lastLine = Modules.LastLine;
  m->maxLine = Modules.MaxLine;
  m->unsorted = Modules.Unsorted;
  m->lineCount = Modules.LineCount;
  m->linePageCount = Modules.LinePageCount;
  // A highest line of 250 gives 12 entries; the limit of 0x7FFF gives 1638, which fits int16_t.
  m->indexEntries = static_cast<int16_t>(Modules.MaxLine / 20);
}

void FinishModules() {
  for (uint32_t number = 0; number < Modules.Count; ++number) {
    ModuleEntry* m = ModuleRecord(number);
    // SortLineTable works on the current module, so this must be set before the call; the last
    // module stays current after the loop.
    Modules.Current = static_cast<uint16_t>(number);
    Modules.LineCount = m->lineCount;
    bool unsorted = m->unsorted != 0;
    m->unsorted = 0;
    if (m->lineIndex == 0) {
      uint32_t bytes = m->indexEntries > 0 ? static_cast<uint32_t>(m->indexEntries) * 4 : 4;
      TextHandle handle = StoreText(bytes, nullptr);
      if (handle == 0) {
        Modules.Open = 0;
        engine::CommandError(kMsgDebugAreaFull);
      }
      std::memset(Store.TextPages[handle >> 16] + (handle & 0xFFFF), 0, bytes);
      m->lineIndex = handle;
    }
    if (unsorted) SortLineTable();
  }
  Modules.Open = 0;
}

void SortLineTable() {
  ModuleEntry* m = ModuleRecord(Modules.Current);
  if (!m) return;
  uint32_t n = m->lineCount;
  if (n < 2) return;
  uint32_t gap = n;
  bool swapped;
  do {
    // Comb sort: the gap shrinks by a factor of 1.3 each pass, from 100 to 76 for example. A full
    // table has 102,400 entries, and 10000 times that is 1,024,000,000, which still fits 32 bits.
    gap = gap * 10000 / 13000;
    if (gap == 0) gap = 1;
    if (gap == 9 || gap == 11) gap = 11;
    swapped = false;
    for (uint32_t i = 0; i + gap < n; ++i) {
      LineEntry& a = EntryOf(*m, i);
      LineEntry& b = EntryOf(*m, i + gap);
      // Entries with equal addresses are not swapped, or the passes at gap 1 would never come to
      // an end.
      if (b.address < a.address) {
        std::swap(a, b);
        swapped = true;
      }
    }
  } while (swapped || gap > 1);
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    // The second byte of a CP932 character can be 0x5C, the code of '\\', and must not count as a
    // separator. Testing p[1] keeps the loop from stepping over the terminator.
    if (IsLeadByte(static_cast<uint8_t>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '/' || *p == ':' || *p == '\\') base = p + 1;
  }
  return base;
}

ModuleEntry* FindModuleByName(const char* name, uint32_t first) {
  if (Modules.PageCount == 0) return nullptr;
  // With directories kept, a name without a drive is compared with the base name of each stored
  // path; a name with a drive has to match the whole path.
  bool reduce = KeepSourceDirectories() && !(name[0] && name[1] == ':');
  int32_t candidate = -1;
  bool candidateHasDefault = false;
  char stored[kFileNameSize];
  for (uint32_t number = first; number < Modules.Count; ++number) {
    ModuleEntry* m = ModuleRecord(number);
    FetchText(m->name, stored, sizeof stored);
    const char* s = reduce ? BaseName(stored) : stored;
    const char* q = name;
    while (*s && *q) {
      uint8_t c = static_cast<uint8_t>(*q);
      if (IsLeadByte(c) && q[1]) {
        if (s[0] != q[0] || s[1] != q[1]) break;
        s += 2;
        q += 2;
        continue;
      }
      if (static_cast<uint8_t>(*s) != static_cast<uint8_t>(std::toupper(c))) break;
      ++s;
      ++q;
    }
    if (*s == 0 && *q == 0) {
      Modules.Current = static_cast<uint16_t>(number);
      Modules.FoundByExtension = 0;
      return m;
    }
    if (*q == 0 && *s == '.') {
      bool isDefault = SameExtension(s, engine::Eng.SourceExt);
      // The first module that fits but for its extension is kept, and gives way only to the first
      // one with SourceExt. The loop goes on because a full match further down still wins over
      // both.
      if (candidate < 0 || (isDefault && !candidateHasDefault)) {
        candidate = static_cast<int32_t>(number);
        candidateHasDefault = isDefault;
      }
    }
  }
  if (candidate < 0) return nullptr;
  Modules.Current = static_cast<uint16_t>(candidate);
  Modules.FoundByExtension = 1;
  return ModuleRecord(static_cast<uint32_t>(candidate));
}

ModuleEntry* LookupModuleName(char* name, uint32_t first) {
  ModuleEntry* m = FindModuleByName(name, first);
  if (m) FetchText(m->name, name, kFileNameSize);
  return m;
}

int32_t SourceLineToAddress(const char* fileName, uint32_t line, uint32_t& address) {
  ModuleEntry* m = FindModuleByName(fileName, 0);
  if (!m) return -1;
  line &= 0xFFFF;
  uint32_t best = kNone, bestLine = kNone;
  for (uint32_t i = 0; i < m->lineCount; ++i) {
    uint32_t l = Line16(EntryOf(*m, i));
    // Among entries of the same line the first in the table is kept, since a later one is not
    // smaller.
    if (l >= line && l < bestLine) {
      best = i;
      bestLine = l;
      if (l == line) break;
    }
  }
  if (best == kNone) return -1;
  LineEntry& found = EntryOf(*m, best);
  address = found.address;
  if (found.sameLineLink == 0) {
    // Link every later entry of this line from the one before it, once.
    LineEntry* previous = &found;
    for (uint32_t i = best + 1; i < m->lineCount; ++i) {
      LineEntry& e = EntryOf(*m, i);
      if (Line16(e) != bestLine) continue;
      previous->sameLineLink = static_cast<int32_t>(i);
      previous = &e;
    }
    previous->sameLineLink = -1;
  }
  Modules.SameLinePosition = best + 1;
  Modules.SameLineNext = found.sameLineLink > 0 ? found.sameLineLink : 0;
  return static_cast<int32_t>(bestLine);
}

const char* AddressToSourceLine(uint32_t address, int32_t& line) {
  bool found;
  // When the answer is null, line and Modules.FileName may still have been changed by an entry
  // before the address.
  if (SearchAddress(address, line, found)) return Modules.FileName;
  return nullptr;
}

const char* AddressToNearestSourceLine(uint32_t address, int32_t& line) {
  bool found;
  SearchAddress(address, line, found);
  if (!found) {
    Modules.ResultLine = -1;
    return nullptr;
  }
  // Bit 15 is dropped from the caller's line only; Modules.ResultLine keeps the value as
  // SearchAddress read it.
  line &= 0x7FFF;
  return Modules.FileName;
}

}  // namespace program
