// The common type file "__elfcom.elf" of the GCC tool chain: an image of the store's type
// slots and text pages that the program's own types follow. Its header is checked against
// the store before anything in the store changes.
#include <cstring>
#include <string>

#include "engine/host_services.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/source_files.h"
#include "program/symbol_store.h"

namespace program {

namespace {

constexpr uint32_t kCommonHeaderBytes = 256;
constexpr uint16_t kKeptTextPages = 2;  // the running store's own first text pages

std::string CommonTypeFileName(const char* programName) {
  std::string dir;
  if (const char* env = GetEnvValue("GCC_ELF_TBL")) {
    dir = env;
    if (!dir.empty() && dir.back() != '/' && dir.back() != ':' && dir.back() != '\\') dir += '\\';
  } else if (programName) {
    const char* base = programName;
    for (const char* p = programName; *p; ++p)
      if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    dir.assign(programName, static_cast<size_t>(base - programName));
  }
  return dir + "__elfcom.elf";
}

struct FileCloser {
  intptr_t h;
  ~FileCloser() { engine::SysCloseFile(h); }
};

}  // namespace

int ReadCommonTypeTable(const char* programName) {
  intptr_t h = engine::SysOpenFile(CommonTypeFileName(programName).c_str(), 0);
  if (h < 0) return -1;
  FileCloser closer{h};
  uint8_t header[kCommonHeaderBytes];
  if (engine::SysReadFile(h, header, sizeof header) != static_cast<long>(sizeof header)) return kLoadFormatError;
  const uint16_t typeUsed = GetU16(header), typePages = GetU16(header + 2), slotsPerPage = GetU16(header + 4);
  const uint32_t typeCount = GetU32(header + 6);
  const uint16_t textUsed = GetU16(header + 10), textPages = GetU16(header + 12);

  // The header must describe pages the store can hold, and the store must not hold types or
  // texts of its own beyond the two pages that stay.
  long fileSize = engine::SysSeekFile(h, 0, 2);
  engine::SysSeekFile(h, kCommonHeaderBytes, 0);
  const uint64_t expected = kCommonHeaderBytes + uint64_t{kPageBytes} * (typePages + (textPages > 2 ? textPages - 2 : 0));
  if (slotsPerPage != kTypeSlotsPerPage || typePages > Store.TypePageLimit || textPages < kKeptTextPages ||
      textPages > Store.TextPageLimit || typeUsed > kPageBytes || textUsed > kPageBytes ||
      typeCount > uint64_t{typePages} * kTypeSlotsPerPage || (typePages == 0) != (typeCount == 0) ||
      Store.TypeCount != 0 || Store.TypePageCount != 0 || Store.TextPageCount > kKeptTextPages ||
      fileSize < 0 || static_cast<uint64_t>(fileSize) != expected)
    return kLoadFormatError;

  for (uint16_t i = 0; i < typePages; ++i) {
    void* page = AllocStorePage();
    if (!page) return kLoadAreaFull;
    if (engine::SysReadFile(h, page, kPageBytes) != static_cast<long>(kPageBytes)) return kLoadFormatError;
    Store.TypePages[Store.TypePageCount++] = static_cast<uint32_t*>(page);
  }
  while (Store.TextPageCount < kKeptTextPages) {
    void* page = AllocZeroedPage();
    if (!page) return kLoadAreaFull;
    Store.TextPages[Store.TextPageCount++] = static_cast<uint8_t*>(page);
  }
  for (uint16_t i = kKeptTextPages; i < textPages; ++i) {
    void* page = AllocStorePage();
    if (!page) return kLoadAreaFull;
    if (engine::SysReadFile(h, page, kPageBytes) != static_cast<long>(kPageBytes)) return kLoadFormatError;
    Store.TextPages[Store.TextPageCount++] = static_cast<uint8_t*>(page);
  }
  Store.TypeCount = typeCount;
  Store.TypePageOffset = typeUsed;
  // With no pages of its own the file's count cannot shrink what the store has used.
  Store.TextPageUsed = textPages > kKeptTextPages || textUsed > Store.TextPageUsed ? textUsed : Store.TextPageUsed;
  Dwarf.CommonFirst = kFirstTypeRecord;
  Dwarf.CommonLast = kFirstTypeRecord + typeCount - 1;
  return kLoadOk;
}

}  // namespace program
