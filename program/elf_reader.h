#pragma once
// The ELF reader: writes a 32-bit little-endian executable's program bytes into target
// memory (by sections, or by program headers), sets the start PC, reads the global symbols
// and hands the debug sections to the debug-information readers. It also owns the loader's
// file access, which every object reader shares: four handles on one file, reads that drive
// the load progress, and whole sections read into host memory with their ranges checked
// against the file.
//
// A truncated or inconsistent file ends the load with the format error (2); nothing is ever
// read outside the file or outside a section.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "program/download_range.h"

namespace program {

// The tool chain the program comes from (the -X option).
enum : uint16_t { kObjectXC = 1, kObjectVendor = 3, kObjectGcc = 4, kObjectCW = 5, kObjectDefault = 16 };

// Reader results; the load command reports message 42 + code, except for a download range
// that was refused (LoaderFile.Refused*), reported with the address message or the map error.
enum : int {
  kLoadOk = 0,
  kLoadNoDebug = 1,
  kLoadFormatError = 2,
  kLoadAreaFull = 3,
  kLoadNoFile = -7,
  kLoadRangeRefused = -100,
};

// ReadElfFile flags.
constexpr uint32_t kReadSymbols = 0x0001;
constexpr uint32_t kHandlesOpen = 0x8000;  // the four handles are open already

constexpr int kLoaderHandles = 4;
enum : int { kHandleHeaders = 0, kHandleDebug = 1, kHandleContents = 2, kHandleSpare = 3 };
constexpr uint32_t kDownloadPiece = 512;
constexpr int kMaxSegments = 64;

// Bytes of a section read whole: while the loader has the file open, a view into its mapping
// of the file; else (a file that cannot be mapped) the section's bytes read into memory.
class SectionBytes {
 public:
  const uint8_t* data() const { return view_ ? view_ : copy_.data(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    view_ = nullptr;
    size_ = 0;
    copy_.clear();
  }
  void shrink_to_fit() { copy_.shrink_to_fit(); }
  void View(const uint8_t* bytes, size_t n) {
    clear();
    view_ = bytes;
    size_ = n;
  }
  // Room for n bytes of its own, to be read into.
  uint8_t* Resize(size_t n) {
    clear();
    copy_.resize(n);
    size_ = n;
    return copy_.data();
  }

 private:
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> copy_;
};

// Where one section lies in the file (size 0: absent).
struct FileRange {
  uint32_t offset = 0;
  uint32_t size = 0;
};

struct ElfSectionMap {
  FileRange debug;       // ".debug", ".vdebug" or ".debug_info"
  FileRange line;        // ".line", ".vline" or ".debug_line"
  FileRange abbrev, loc, srcinfo, sfnames;
  uint32_t symtabOffset = 0, symtabCount = 0;
  bool hasSymtab = false;
  FileRange strtab, vdbstrtab;
  bool hasStrtab = false, hasVdbstrtab = false;
  uint16_t flags = 0;    // bit 0 ".debug_line"; bit 1 ".debug_info", ".debug_abbrev" or ".debug_loc";
                         // bit 2 ".vdebug" (the vendor's debug section)
};
enum : uint16_t { kHasDebugLine = 1, kHasDwarf2 = 2, kHasVendorDebug = 4 };

struct SegmentMapEntry {
  uint32_t vaddr, paddr, memsz;
};

struct LoaderFileWords {
  // The readers' handles: one open file, each handle with a read position of its own.
  intptr_t Handles[kLoaderHandles] = {-1, -1, -1, -1};
  uint64_t Positions[kLoaderHandles] = {};
  // Files of this size and larger are mapped; a smaller one costs less to copy than to map.
  uint64_t MapFromBytes = 0x40000;
  uint64_t FileSize = 0;
  uint64_t BytesRead = 0;
  bool Cancelled = false;  // the user cancelled in the progress display: reads do nothing
  // The download range that refused the file (kLoadRangeRefused).
  RangeVerdict Refusal = RangeVerdict::Writable;
  uint32_t RefusedStart = 0;
  uint64_t RefusedLength = 0;
};
extern LoaderFileWords LoaderFile;

struct ElfReaderWords {
  // Header.
  uint32_t PhOff = 0, ShOff = 0;
  uint16_t PhNum = 0, ShEntSize = 0, ShNum = 0, ShStrNdx = 0;
  ElfSectionMap Sections;
  SegmentMapEntry SegmentMap[kMaxSegments] = {};
  int SegmentCount = 0;
  uint32_t EntryAddress = 0xFFFFFFFF;
  bool DebugPassed = false;  // a ".debug" or ".vdebug" section came before (object kind 4)
  // Object kind 4: the values of __xfer, __erdata, __data and __edata.
  uint32_t Xfer = 0, Erdata = 0, Data = 0, Edata = 0;
  uint32_t ProgramCounter = 0xFFFFFFFF;  // what the load set the PC to (0xFFFFFFFF: nothing)
};
extern ElfReaderWords Elf;

// Loads the program file: flags kReadSymbols and kHandlesOpen. A LoadError code.
int ReadElfFile(const char* name, uint32_t flags);
// The load address of a virtual address through the segment map.
uint32_t VirtualToLoadAddress(uint32_t address);
// Sets the chain of the symbol of that name, else of a symbol at exactly that address;
// non-zero when one was linked. A reader that links functions in the order of their
// addresses says so (function), which lets the name be found faster.
int LinkSymbolToDebug(uint32_t chain, uint32_t value, const char* name, bool function = false);

// ---- Loader file access ------------------------------------------------------------------

// Opens the four handles; kLoadNoFile when the file cannot be opened.
int LoaderOpen(const char* name);
void LoaderClose();
void LoaderSeek(int handle, uint32_t offset, uint32_t extra = 0);
// Reads up to length bytes; nothing once the load is cancelled. Reads on the debug and
// contents handles count towards the progress display.
long LoaderRead(int handle, void* buffer, uint32_t length);
// A whole range of the file into out: false when it lies outside the file or a read comes
// up short.
bool LoaderReadRange(int handle, const FileRange& range, std::vector<uint8_t>& out);
// A section: a view of the loader's mapping of the file, valid until LoaderClose.
bool LoaderReadRange(int handle, const FileRange& range, SectionBytes& out);
// The file shrank while the loader had it mapped: what was read of it is not to be trusted.
bool LoaderFileShrank();
bool RangeInFile(uint32_t offset, uint32_t size);
// A download of size bytes of the file at offset to address, checked before any download
// of the file starts: kLoadFormatError when it lies outside the file, kLoadRangeRefused
// (the range kept in LoaderFile) when it passes FFFFFFFF or leaves the memory map.
int CheckDownload(uint32_t offset, uint32_t size, uint32_t address);
// The 64 KB load buffer, taken once for the life of the process.
uint32_t AcquireLoadBuffer();
uint8_t* LoadBuffer();
void ReleaseLoadBuffer();

// ---- Steps of ReadElfFile, for the tests -------------------------------------------------

int ReadElfHeader();
int LoadElfSegments();
int ReadSegmentMap();
int ScanElfSections(bool download);
int ReadElfSymbols();
// 0, -1 when there is no common type file, 2 or 3.
int ReadCommonTypeTable(const char* programName);

}  // namespace program
