// ReadCoffFile: the hand-over of ELF files, the file and section headers with every range
// they give checked against the file, the download of the sections, and the start PC.
#include "program/coff_reader.h"

#include <cstring>

#include "program/dwarf2.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "program/target_access.h"
#include "program/type_records.h"

namespace program {

CoffReaderWords Coff;

namespace {

constexpr uint16_t kMaxSections = 256;
constexpr uint16_t kMinOptionalBytes = 28, kMaxOptionalBytes = 4095;
constexpr uint32_t kLowLoadLimit = 0x100000;  // below it a section loads at its virtual address
// PE's optional header: the magic of its 32-bit form and the size up to its system fields.
constexpr uint16_t kPeOptionalMagic = 0x10B;
constexpr uint16_t kPeOptionalMinBytes = 96;

bool ReadExact(int handle, uint32_t offset, void* out, uint32_t length) {
  LoaderSeek(handle, offset);
  return LoaderRead(handle, out, length) == static_cast<long>(length);
}

// The line ranges: one per section with line numbers; a single range reaches up to the
// symbol table when that lies behind it (its entry count may have outgrown 16 bits).
int CollectLineRanges() {
  Coff.LineRanges.clear();
  for (const CoffSectionHeader& s : Coff.Sections) {
    if (s.lineCount == 0) continue;
    const uint32_t size = static_cast<uint32_t>(s.lineCount) * kCoffLineBytes;
    if (!RangeInFile(s.lineOffset, size)) return kLoadFormatError;
    if (Coff.LineRanges.size() >= static_cast<size_t>(kMaxCoffLineRanges)) return kLoadFormatError;
    Coff.LineRanges.push_back({s.lineOffset, size});
  }
  const CoffFileHeader& h = Coff.Header;
  if (Coff.LineRanges.size() == 1 && h.symbolCount > 0 && h.symbolOffset > Coff.LineRanges[0].offset)
    Coff.LineRanges[0].size = h.symbolOffset - Coff.LineRanges[0].offset;
  Coff.LineBytes.assign(Coff.LineRanges.size(), {});
  return kLoadOk;
}

// The symbol table and the string table after it, both read whole.
int ReadSymbolTables() {
  const CoffFileHeader& h = Coff.Header;
  Coff.Symbols.clear();
  Coff.Strings.clear();
  if (h.symbolCount == 0) return kLoadOk;
  const uint64_t tableBytes = static_cast<uint64_t>(h.symbolCount) * kCoffSymbolBytes;
  const uint64_t stringsAt = h.symbolOffset + tableBytes;
  if (stringsAt > LoaderFile.FileSize) return kLoadFormatError;
  if (!LoaderReadRange(kHandleHeaders, {h.symbolOffset, static_cast<uint32_t>(tableBytes)}, Coff.Symbols))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  const uint64_t after = LoaderFile.FileSize - stringsAt;
  if (after == 0) return kLoadOk;  // no string table: every name is inline
  if (after < 4) return kLoadFormatError;
  uint8_t sizeWord[4];
  if (!ReadExact(kHandleDebug, static_cast<uint32_t>(stringsAt), sizeWord, 4))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  const uint32_t size = GetU32(sizeWord);
  if (size < 4) return kLoadOk;  // an empty table
  if (size > after) return kLoadFormatError;
  if (!LoaderReadRange(kHandleDebug, {static_cast<uint32_t>(stringsAt), size}, Coff.Strings))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  return kLoadOk;
}

// PE keeps no physical address in a section header (the field holds a size there): its
// sections load at their virtual address wherever it lies.
uint32_t DownloadAddress(const CoffSectionHeader& s) {
  return s.vaddr < kLowLoadLimit || Coff.SectionRelativeSymbols ? s.vaddr : s.paddr;
}

bool IsDownloaded(const CoffSectionHeader& s) {
  return s.dataOffset != 0 && s.size != 0 && !(s.flags & (kStypDsect | kStypNoLoad | kStypInfo));
}

int DownloadSection(const CoffSectionHeader& s) {
  const uint32_t address = DownloadAddress(s);
  uint8_t piece[kCoffDownloadPiece];
  LoaderSeek(kHandleContents, s.dataOffset);
  for (uint32_t done = 0; done < s.size;) {
    const uint32_t n = s.size - done < kCoffDownloadPiece ? s.size - done : kCoffDownloadPiece;
    const long got = LoaderRead(kHandleContents, piece, n);
    if (LoaderFile.Cancelled) return kLoadOk;
    if (got != static_cast<long>(n)) return kLoadFormatError;
    TargetAccess.WriteBlock(piece, address + done, static_cast<uint16_t>(n));
    done += n;
  }
  return kLoadOk;
}

void SetStartProgramCounter() {
  uint32_t value = 0;
  if (!GetProgramSymbolValue("__start", value)) return;
  Coff.ProgramCounter = value;
  LoadHooks.SetProgramCounter(value);
}

}  // namespace

int ReadCoffHeader() {
  uint8_t h[kCoffFileHeaderBytes];
  if (!ReadExact(kHandleHeaders, 0, h, sizeof h)) return kLoadFormatError;
  CoffFileHeader& f = Coff.Header;
  f.magic = GetU16(h);
  f.sectionCount = GetU16(h + 2);
  f.timeStamp = GetU32(h + 4);
  f.symbolOffset = GetU32(h + 8);
  f.symbolCount = GetU32(h + 12);
  f.optionalBytes = GetU16(h + 16);
  f.flags = GetU16(h + 18);
  if (f.sectionCount >= kMaxSections) return kLoadFormatError;
  if (f.optionalBytes < kMinOptionalBytes || f.optionalBytes > kMaxOptionalBytes) return kLoadFormatError;

  // Of the optional header only its magic is read, to tell PE's from the 28-byte one; the
  // section headers follow it.
  Coff.SectionRelativeSymbols = false;
  if (f.optionalBytes >= kPeOptionalMinBytes) {
    uint8_t magic[2];
    if (!ReadExact(kHandleHeaders, kCoffFileHeaderBytes, magic, sizeof magic)) return kLoadFormatError;
    Coff.SectionRelativeSymbols = GetU16(magic) == kPeOptionalMagic;
  }
  std::vector<uint8_t> table;
  const FileRange headers{kCoffFileHeaderBytes + f.optionalBytes, f.sectionCount * kCoffSectionBytes};
  if (!LoaderReadRange(kHandleHeaders, headers, table)) return kLoadFormatError;
  Coff.Sections.clear();
  for (uint32_t i = 0; i < f.sectionCount; ++i) {
    const uint8_t* p = table.data() + i * kCoffSectionBytes;
    CoffSectionHeader s;
    std::memcpy(s.name, p, 8);
    s.paddr = GetU32(p + 8);
    s.vaddr = GetU32(p + 12);
    s.size = GetU32(p + 16);
    s.dataOffset = GetU32(p + 20);
    s.lineOffset = GetU32(p + 28);
    s.lineCount = GetU16(p + 34);
    s.flags = GetU32(p + 36);
    if (s.dataOffset != 0 && s.size != 0 && !RangeInFile(s.dataOffset, s.size)) return kLoadFormatError;
    Coff.Sections.push_back(s);
  }
  if (f.symbolCount > 0 &&
      static_cast<uint64_t>(f.symbolOffset) + static_cast<uint64_t>(f.symbolCount) * kCoffSymbolBytes > LoaderFile.FileSize)
    return kLoadFormatError;
  return CollectLineRanges();
}

int ReadCoffSections() {
  if (Load.LoadFlags == kLoadSymbolsOnly) return kLoadOk;
  // Every section is checked before the first byte is written.
  for (const CoffSectionHeader& s : Coff.Sections) {
    if (!IsDownloaded(s)) continue;
    if (int r = CheckDownload(s.dataOffset, s.size, DownloadAddress(s)); r != kLoadOk) return r;
  }
  for (const CoffSectionHeader& s : Coff.Sections) {
    if (!IsDownloaded(s)) continue;
    if (int r = DownloadSection(s); r != 0) return r;
    if (LoaderFile.Cancelled) break;
  }
  return kLoadOk;
}

bool CoffSymbolAt(uint32_t index, CoffSymbol& s) {
  const uint64_t count = Coff.Symbols.size() / kCoffSymbolBytes;
  if (index >= count) return false;
  const uint8_t* p = Coff.Symbols.data() + static_cast<size_t>(index) * kCoffSymbolBytes;
  s = {};
  s.index = index;
  s.raw = p;
  s.value = GetU32(p + 8);
  s.section = static_cast<int16_t>(GetU16(p + 12));
  s.type = GetU16(p + 14);
  s.storageClass = p[16];
  s.auxCount = p[17];
  if (index + 1ull + s.auxCount > count) return false;
  if (Coff.SectionRelativeSymbols && s.section >= 1 && static_cast<size_t>(s.section) <= Coff.Sections.size())
    s.value += Coff.Sections[static_cast<size_t>(s.section) - 1].vaddr;
  if (s.auxCount) s.aux = p + kCoffSymbolBytes;
  return true;
}

bool CoffRawName(const uint8_t* field, std::string& name, size_t inlineBytes) {
  if (GetU32(field) != 0) {
    const void* nul = std::memchr(field, 0, inlineBytes);
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field) : inlineBytes;
    name.assign(reinterpret_cast<const char*>(field), n);
    return true;
  }
  const uint32_t offset = GetU32(field + 4);
  const std::vector<uint8_t>& s = Coff.Strings;
  if (offset < 4 || offset >= s.size()) return false;
  const void* nul = std::memchr(s.data() + offset, 0, s.size() - offset);
  if (!nul) return false;
  name.assign(reinterpret_cast<const char*>(s.data() + offset));
  return true;
}

std::string CoffSymbolName(const std::string& raw, bool external) {
  if (!raw.empty() && raw[0] == '.') return {};
  if (!external && !raw.empty() && raw[0] == '_') return raw.substr(1);
  return raw;
}

int ReadCoffFile(const char* name, uint32_t flags) {
  if (LoaderOpen(name) != kLoadOk) return kLoadNoFile;
  uint8_t magic[4] = {};
  LoaderSeek(kHandleHeaders, 0);
  if (LoaderRead(kHandleHeaders, magic, 4) == 4 && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return ReadElfFile(name, flags | kHandlesOpen);

  Types.DebugFormat = kFormatCoff;
  CloseSourceFiles();
  Coff = CoffReaderWords{};
  AcquireLoadBuffer();
  int code = ReadCoffHeader();
  if (code == kLoadOk) code = ReadCoffSections();
  if (code == kLoadOk && (flags & kReadSymbols) && !LoaderFile.Cancelled) {
    code = ReadSymbolTables();
    if (code == kLoadOk && !LoaderFile.Cancelled) code = ReadCoffSymbols();
    SortSymbolsIfDirty();
  }
  if (LoaderFile.Cancelled) code = kLoadOk;
  if (code == kLoadOk && !LoaderFile.Cancelled && Load.LoadFlags != kLoadSymbolsOnly) SetStartProgramCounter();
  if (code == kLoadOk) FinishTypeTable();

  ReleaseLoadBuffer();
  LoaderClose();
  // The tables are kept only while the file is read.
  const uint32_t pc = Coff.ProgramCounter;
  const CoffFileHeader header = Coff.Header;
  Coff = CoffReaderWords{};
  Coff.ProgramCounter = pc;
  Coff.Header = header;
  return code;
}

}  // namespace program
