#pragma once
// The version block: product name, file version and copyright notice that the build writes into
// the debugger's program file (the ELF section kVersionSection, pairs of NUL-ended key and value
// texts). OVVer reads it; the start-up passes the first two to the monitor link's log header.
#include <string>

namespace frontend {

inline constexpr const char* kVersionSection = ".vxo.version";

class OVVer {
 public:
  // The running program's file.
  OVVer();
  // Another program file (a copy of the debugger, for instance).
  explicit OVVer(const char* path);
  ~OVVer() = default;

  // 1 and the value, or 0 (out left empty) when the file has no block or the block no such key.
  int GetProductName(std::string& out) const;  // without double quotes
  int GetFileVersion(std::string& out) const;
  int GetLegalCopyright(std::string& out) const;

 private:
  int Query(const char* key, std::string& out) const;
  bool present_ = false;
  std::string block_;
};

// The version texts read at start-up (empty when the program file has no block).
struct VersionTexts {
  std::string ProductName, FileVersion, LegalCopyright;
};
extern VersionTexts Version;

// The start-up's read of the block: fills Version and gives the link its log header.
void ReadVersionBlock();

}  // namespace frontend
