// ReadElfFile: the ELF header, the download by program headers or by sections, the segment
// map of the GCC tool chain, and the order in which symbols and debug information are read.
#include "program/elf_reader.h"

#include <cstring>

#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/dwarf1.h"
#include "program/dwarf2.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/source_files.h"
#include "program/symbol_name_index.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "program/target_access.h"
#include "program/type_records.h"
#include "program/vendor_debug.h"

namespace program {

ElfReaderWords Elf;

namespace {

constexpr uint32_t kElfHeaderBytes = 52;
constexpr uint32_t kProgramHeaderBytes = 32;
constexpr uint32_t kSectionHeaderBytes = 40;
constexpr uint32_t kSectionAllocated = 2;
enum : uint32_t { kProgBits = 1, kSymTab = 2, kStrTab = 3, kVendorProgBits = 0x70000005, kVendorDebug = 0x7000001E };

uint16_t ObjectKind() { return engine::Eng.ObjectKind; }

// Writes size bytes of the file at offset to the target at address in 512-byte pieces. A
// short read is a format error: stale bytes never reach the target.
int DownloadBytes(uint32_t offset, uint32_t size, uint32_t address) {
  if (int r = CheckDownload(offset, size, address); r != kLoadOk) return r;
  uint8_t piece[kDownloadPiece];
  LoaderSeek(kHandleContents, offset);
  for (uint32_t done = 0; done < size;) {
    uint32_t n = size - done < kDownloadPiece ? size - done : kDownloadPiece;
    long got = LoaderRead(kHandleContents, piece, n);
    if (LoaderFile.Cancelled) return kLoadOk;
    if (got != static_cast<long>(n)) return kLoadFormatError;
    TargetAccess.WriteBlock(piece, address + done, static_cast<uint16_t>(n));
    done += n;
  }
  return kLoadOk;
}

bool ReadHeaderTable(uint32_t offset, uint32_t count, uint32_t entryBytes, std::vector<uint8_t>& out) {
  FileRange range{offset, count * entryBytes};
  return LoaderReadRange(kHandleHeaders, range, out);
}

// Section names: the string table of section e_shstrndx, read whole; an offset outside it
// names nothing.
struct NameTable {
  std::vector<uint8_t> bytes;
  const char* Name(uint32_t offset) const {
    if (offset >= bytes.size()) return "";
    const void* nul = std::memchr(bytes.data() + offset, 0, bytes.size() - offset);
    return nul ? reinterpret_cast<const char*>(bytes.data() + offset) : "";
  }
};

// The DWARF and line sections by name; false for any other name.
bool TakeDebugSection(const char* name, const FileRange& range, bool includeDwarf1) {
  ElfSectionMap& m = Elf.Sections;
  if (includeDwarf1) {
    if (!std::strcmp(name, ".vline") || !std::strcmp(name, ".line")) {
      m.line = range;
      return true;
    }
    if (!std::strcmp(name, ".vdebug") || !std::strcmp(name, ".debug")) {
      m.debug = range;
      if (name[1] == 'v') m.flags |= kHasVendorDebug;
      Elf.DebugPassed = true;
      return true;
    }
  }
  if (!std::strcmp(name, ".debug_srcinfo")) {
    m.srcinfo = range;
  } else if (!std::strcmp(name, ".debug_sfnames")) {
    m.sfnames = range;
  } else if (!std::strcmp(name, ".debug_line")) {
    m.flags |= kHasDebugLine;
    m.line = range;
  } else if (!std::strcmp(name, ".debug_info")) {
    m.flags |= kHasDwarf2;
    m.debug = range;
  } else if (!std::strcmp(name, ".debug_abbrev")) {
    m.flags |= kHasDwarf2;
    m.abbrev = range;
  } else if (!std::strcmp(name, ".debug_loc")) {
    m.flags |= kHasDwarf2;
    m.loc = range;
  } else {
    return false;
  }
  return true;
}

// Where a section at addr goes in target memory.
uint32_t DownloadTarget(uint32_t addr) {
  if (ObjectKind() != kObjectGcc) return addr;
  if (Elf.SegmentCount > 0) return VirtualToLoadAddress(addr);
  if (Elf.Xfer != 0 && Elf.Data <= addr && addr < Elf.Edata) return addr - Elf.Data + Elf.Erdata;
  return addr;
}

// A section's bytes and where they go in target memory.
struct SectionDownload {
  FileRange range;
  uint32_t address;
};

// Takes a loadable section: the entry and the program range from ".text", and its download
// unless it comes after the debug information of object kind 4.
void PlanSectionDownload(const char* name, uint32_t addr, const FileRange& range, std::vector<SectionDownload>& plan) {
  if (!std::strcmp(name, ".text")) {
    if (Elf.EntryAddress == 0xFFFFFFFF) Elf.EntryAddress = addr;
    if (ProgramRange.start == 0) {
      ProgramRange.start = addr;
      ProgramRange.length = addr + range.size;  // the end until the load command makes it a length
    }
  }
  if (ObjectKind() == kObjectGcc && Elf.DebugPassed) return;
  plan.push_back({range, DownloadTarget(addr)});
}

// The start PC: the entry (the first ".text"), replaced by the first start symbol found.
void SetStartProgramCounter() {
  bool known = false;
  uint32_t pc = 0;
  if (Elf.EntryAddress != 0xFFFFFFFF) {
    pc = VirtualToLoadAddress(Elf.EntryAddress);
    known = true;
  }
  for (const char* name : {"___start", "__start", "_start"}) {
    uint32_t value = 0;
    if (GetProgramSymbolValue(name, value)) {
      pc = VirtualToLoadAddress(value);
      known = true;
      if (Load.LoadFlags == kLoadProgramOnly && Modules.Count > 0) LoadHooks.SetCodeViewSource();
      break;
    }
  }
  if (!known) return;
  Elf.ProgramCounter = pc;
  LoadHooks.SetProgramCounter(pc);
}

bool ReadDwarfSections() {
  const ElfSectionMap& m = Elf.Sections;
  return LoaderReadRange(kHandleDebug, m.debug, Dwarf.Info) && LoaderReadRange(kHandleDebug, m.abbrev, Dwarf.Abbrev) &&
         LoaderReadRange(kHandleDebug, m.loc, Dwarf.Loc) && LoaderReadRange(kHandleDebug, m.line, Dwarf.Line);
}

// The store's memory made ready ahead of the readers while they run: a program's store takes
// about 1.3 bytes for each byte of its file, and less when the file is mostly code; what the
// helper leaves undone the reader asks for itself.
struct AreaPrefillScope {
  explicit AreaPrefillScope(uint64_t fileBytes) { BeginAreaPrefill(fileBytes + fileBytes / 4); }
  ~AreaPrefillScope() { EndAreaPrefill(); }
};

int ReadSymbolsAndDebug(const char* name) {
  const AreaPrefillScope prefill(LoaderFile.FileSize);
  const uint16_t kind = ObjectKind();
  if (kind == kObjectGcc) {
    int r = ReadCommonTypeTable(name);
    if (r != 0 && r != -1) return r;
  }
  Store.NoUnderscoreNames = kind == kObjectGcc ? 1 : 0;
  const bool dwarf2 = (Elf.Sections.flags & kHasDwarf2) != 0;
  if (!(kind == kObjectXC && dwarf2)) {
    if (int r = ReadElfSymbols(); r != 0) return r;
  }
  if (kind == kObjectGcc) {
    if (!GetProgramSymbolValue("__xfer", Elf.Xfer)) Elf.Xfer = 0;
    GetProgramSymbolValue("__erdata", Elf.Erdata);
    GetProgramSymbolValue("__data", Elf.Data);
    GetProgramSymbolValue("__edata", Elf.Edata);
    if (int r = ScanElfSections(true); r != 0) return r;
  }
  if (LoaderFile.Cancelled) return kLoadOk;
  if (kind == kObjectVendor) {
    Types.DebugFormat = kFormatVendor;
    if (int r = ReadVendorDebugInfo(); r != 0) return r;
    if (int r = ReadVendorLines(); r != 0) return r;
  } else if (dwarf2) {
    if (!ReadDwarfSections()) return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
    if (int r = ReadDwarf2(); r != 0) return r;
    if (kind == kObjectXC) {
      if (int r = ReadElfSymbols(); r != 0) return r;
      SortSymbolsIfDirty();
    }
  } else {
    if (int r = ReadDwarf1(); r != 0) return r;
  }
  if (Elf.Sections.flags & kHasDebugLine) {
    if (Dwarf.Line.empty() && !LoaderReadRange(kHandleDebug, Elf.Sections.line, Dwarf.Line))
      return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
    ReadDwarf2Lines();
    if (kind == kObjectXC) Store.NoUnderscoreNames = 1;
  }
  if (kind == kObjectGcc && Elf.Sections.srcinfo.size && Elf.Sections.sfnames.size) ReadSourceInfo();
  // The vendor's debug sections are read only under its tool chain's option: say so rather
  // than load a program whose debug information silently stays unread.
  if (kind != kObjectVendor && (Elf.Sections.flags & kHasVendorDebug)) engine::PrintMessageId(host::kMsgDebugInfoNotRead);
  return kLoadOk;
}

}  // namespace

uint32_t VirtualToLoadAddress(uint32_t address) {
  for (int i = 0; i < Elf.SegmentCount; ++i) {
    const SegmentMapEntry& e = Elf.SegmentMap[i];
    if (e.vaddr <= address && address - e.vaddr < e.memsz) return address - e.vaddr + e.paddr;
  }
  return address;
}

int ReadElfHeader() {
  uint8_t h[kElfHeaderBytes];
  LoaderSeek(kHandleHeaders, 0);
  if (LoaderRead(kHandleHeaders, h, sizeof h) != static_cast<long>(sizeof h)) return kLoadFormatError;
  if (h[1] != 'E' || h[2] != 'L' || h[3] != 'F') return kLoadFormatError;
  Elf.PhOff = GetU32(h + 28);
  Elf.ShOff = GetU32(h + 32);
  Elf.PhNum = GetU16(h + 44);
  Elf.ShEntSize = GetU16(h + 46);
  Elf.ShNum = GetU16(h + 48);
  Elf.ShStrNdx = GetU16(h + 50);
  return kLoadOk;
}

int LoadElfSegments() {
  if (Elf.PhOff == 0) return kLoadOk;
  std::vector<uint8_t> table;
  if (!ReadHeaderTable(Elf.PhOff, Elf.PhNum, kProgramHeaderBytes, table)) return kLoadFormatError;
  // A segment outside the file, past the top of the space or outside the memory map refuses
  // the file before anything is written.
  for (uint32_t i = 0; i < Elf.PhNum; ++i) {
    const uint8_t* ph = table.data() + i * kProgramHeaderBytes;
    if (int r = CheckDownload(GetU32(ph + 4), GetU32(ph + 16), GetU32(ph + 8)); r != kLoadOk) return r;
  }
  for (uint32_t i = 0; i < Elf.PhNum && !LoaderFile.Cancelled; ++i) {
    const uint8_t* ph = table.data() + i * kProgramHeaderBytes;
    if (int r = DownloadBytes(GetU32(ph + 4), GetU32(ph + 16), GetU32(ph + 8)); r != 0) return r;
  }
  return kLoadOk;
}

int ReadSegmentMap() {
  Elf.SegmentCount = 0;
  if (Elf.PhOff == 0) return kLoadOk;
  std::vector<uint8_t> table;
  if (!ReadHeaderTable(Elf.PhOff, Elf.PhNum, kProgramHeaderBytes, table)) return kLoadFormatError;
  for (uint32_t i = 0; i < Elf.PhNum && Elf.SegmentCount < kMaxSegments; ++i) {
    const uint8_t* ph = table.data() + i * kProgramHeaderBytes;
    uint32_t vaddr = GetU32(ph + 8), paddr = GetU32(ph + 12);
    if (vaddr != paddr) Elf.SegmentMap[Elf.SegmentCount++] = {vaddr, paddr, GetU32(ph + 20)};
  }
  return kLoadOk;
}

int ScanElfSections(bool download) {
  if (Elf.ShOff == 0) return kLoadOk;
  Elf.DebugPassed = false;
  std::vector<uint8_t> table;
  if (!ReadHeaderTable(Elf.ShOff, Elf.ShNum, kSectionHeaderBytes, table)) return kLoadFormatError;
  if (Elf.ShStrNdx >= Elf.ShNum) return kLoadFormatError;
  NameTable names;
  const uint8_t* strHeader = table.data() + Elf.ShStrNdx * kSectionHeaderBytes;
  if (!LoaderReadRange(kHandleDebug, {GetU32(strHeader + 16), GetU32(strHeader + 20)}, names.bytes))
    return kLoadFormatError;

  const bool write = download && Load.LoadFlags != kLoadSymbolsOnly;
  std::vector<SectionDownload> plan;
  for (uint32_t i = 0; i < Elf.ShNum; ++i) {
    const uint8_t* sh = table.data() + i * kSectionHeaderBytes;
    const uint32_t type = GetU32(sh + 4), flags = GetU32(sh + 8), addr = GetU32(sh + 12);
    const FileRange range{GetU32(sh + 16), GetU32(sh + 20)};
    const char* name = names.Name(GetU32(sh));
    switch (type) {
      case kProgBits:
      case kVendorProgBits:
        if (TakeDebugSection(name, range, true)) break;
        if (write && (flags & kSectionAllocated)) PlanSectionDownload(name, addr, range, plan);
        break;
      case kSymTab:
        Elf.Sections.symtabOffset = range.offset;
        Elf.Sections.symtabCount = range.size / 16;
        Elf.Sections.hasSymtab = true;
        break;
      case kStrTab:
        if (!std::strcmp(name, ".strtab")) {
          Elf.Sections.strtab = range;
          Elf.Sections.hasStrtab = true;
        } else if (!std::strcmp(name, ".vdbstrtab")) {
          Elf.Sections.vdbstrtab = range;
          Elf.Sections.hasVdbstrtab = true;
        }
        break;
      case kVendorDebug:
        TakeDebugSection(name, range, false);
        break;
      default:
        break;
    }
  }
  // Every section is checked (the file, the top of the space, the memory map) before the
  // first byte is written.
  for (const SectionDownload& d : plan) {
    if (int r = CheckDownload(d.range.offset, d.range.size, d.address); r != kLoadOk) return r;
  }
  for (const SectionDownload& d : plan) {
    if (LoaderFile.Cancelled) break;
    if (int r = DownloadBytes(d.range.offset, d.range.size, d.address); r != kLoadOk) return r;
  }
  return kLoadOk;
}

int ReadElfFile(const char* name, uint32_t flags) {
  Types.DebugFormat = kFormatDwarf;
  if (!(flags & kHandlesOpen) && LoaderOpen(name) != kLoadOk) return kLoadNoFile;
  AcquireLoadBuffer();

  Elf.Sections = ElfSectionMap{};
  Elf.EntryAddress = 0xFFFFFFFF;
  Elf.ProgramCounter = 0xFFFFFFFF;
  Elf.SegmentCount = 0;
  Elf.DebugPassed = false;
  CloseSourceFiles();
  ResetDwarfReader();
  ForgetLinkSymbols();

  const uint16_t kind = ObjectKind();
  const bool symbols = (flags & kReadSymbols) != 0;
  int code = ReadElfHeader();
  // A symbols-only load writes nothing to the target, whatever the tool chain.
  if (code == kLoadOk && kind == kObjectCW && Load.LoadFlags != kLoadSymbolsOnly) code = LoadElfSegments();
  Modules.ProgramDrive = name && name[0] && name[1] == ':' ? name[0] : 0;
  if (code == kLoadOk && kind == kObjectGcc) code = ReadSegmentMap();
  if (code == kLoadOk) code = ScanElfSections(!(kind == kObjectGcc && symbols));
  if (code == kLoadOk && symbols) code = ReadSymbolsAndDebug(name);
  if (LoaderFile.Cancelled) code = kLoadOk;
  if (code == kLoadOk && !LoaderFile.Cancelled && Load.LoadFlags != kLoadSymbolsOnly) SetStartProgramCounter();
  if (code == kLoadOk) FinishTypeTable();

  if (code == kLoadOk && LoaderFileShrank()) code = kLoadFormatError;

  ReleaseLoadBuffer();
  // The sections are views of the file's mapping, which closing the file ends.
  ResetDwarfReader();
  LoaderClose();
  ForgetLinkSymbols();
  return code;
}

}  // namespace program
