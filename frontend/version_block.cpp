/*
 * Finds the version section in an ELF file on disk, keeps its bytes in an OVVer and looks up
 * values in them by key. The constructor does all the file reading, so a failure there shows up
 * later only as queries that return 0. ReadVersionBlock runs the three queries once, fills the
 * shared Version and passes two of the texts on.
 */
#include "frontend/version_block.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "target/vxe_interface.h"

namespace frontend {

VersionTexts Version;

namespace {

constexpr size_t kMaxBlock = 4096;

bool ReadAt(std::ifstream& f, uint64_t offset, void* to, size_t size, uint64_t fileSize) {
  // Written as a subtraction because offset + size could wrap around. In a file of 100 bytes, 20
  // bytes at offset 90 are refused, since only 10 remain.
  if (offset > fileSize || size > fileSize - offset) return false;
  f.seekg(static_cast<std::streamoff>(offset));
  return static_cast<bool>(f.read(static_cast<char*>(to), static_cast<std::streamsize>(size)));
}

// The contents of section `name` of a 64-bit little-endian ELF file, bounded by kMaxBlock.
bool ReadSection(const char* path, const char* name, std::string& out) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  // The file was opened at its end, so this position is its size.
  const auto end = f.tellg();
  if (end <= 0) return false;
  const uint64_t fileSize = static_cast<uint64_t>(end);
  Elf64_Ehdr eh;
  if (!ReadAt(f, 0, &eh, sizeof eh, fileSize)) return false;
  // The headers are read straight into Elf64_Shdr, so class, byte order and entry size must match.
  // The index test also refuses a file with no sections.
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum)
    return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(f, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr), fileSize)) return false;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_type == SHT_NOBITS || names.sh_size > (1u << 20)) return false;
  std::string table(names.sh_size, '\0');
  if (!ReadAt(f, names.sh_offset, table.data(), table.size(), fileSize)) return false;
  // The NUL is compared too, so a longer section name with the same beginning does not match.
  const size_t nameLength = std::strlen(name) + 1;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= table.size() || table.size() - s.sh_name < nameLength) continue;
    if (std::memcmp(table.data() + s.sh_name, name, nameLength) != 0) continue;
    // The first section of that name decides; if it is empty or too large, no later one is tried.
    if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > kMaxBlock) return false;
    out.assign(s.sh_size, '\0');
    return ReadAt(f, s.sh_offset, out.data(), out.size(), fileSize);
  }
  return false;
}

}  // namespace

OVVer::OVVer() : OVVer("/proc/self/exe") {}

OVVer::OVVer(const char* path) { present_ = path && ReadSection(path, kVersionSection, block_); }

int OVVer::Query(const char* key, std::string& out) const {
  out.clear();
  if (!present_) return 0;
  // Pairs of NUL-ended texts; a text that runs off the end ends the block.
  size_t p = 0;
  while (p < block_.size()) {
    const size_t keyEnd = block_.find('\0', p);
    if (keyEnd == std::string::npos) break;
    const size_t valueEnd = block_.find('\0', keyEnd + 1);
    if (valueEnd == std::string::npos) break;
    // Only keys are compared, so a value that equals a key name is passed over. For "FileVersion"
    // at 0 with the value "1.2", keyEnd is 11, valueEnd 15 and the next pair starts at 16.
    if (block_.compare(p, keyEnd - p, key) == 0) {
      out = block_.substr(keyEnd + 1, valueEnd - keyEnd - 1);
      return 1;
    }
    p = valueEnd + 1;
  }
  return 0;
}

int OVVer::GetProductName(std::string& out) const {
  if (!Query("ProductName", out)) return 0;
  out.erase(std::remove(out.begin(), out.end(), '"'), out.end());
  return 1;
}

int OVVer::GetFileVersion(std::string& out) const { return Query("FileVersion", out); }

int OVVer::GetLegalCopyright(std::string& out) const { return Query("LegalCopyright", out); }

// A missing key leaves its text empty, and the link then gets an empty string.
void ReadVersionBlock() {
  OVVer ver;
  ver.GetProductName(Version.ProductName);
  ver.GetFileVersion(Version.FileVersion);
  ver.GetLegalCopyright(Version.LegalCopyright);
  VxeSetProductInfo(Version.ProductName.c_str(), Version.FileVersion.c_str());
}

}  // namespace frontend
