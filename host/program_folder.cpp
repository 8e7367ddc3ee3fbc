#include "host/program_folder.h"

#include <filesystem>
#include <system_error>

#include "host/codepage.h"

namespace host {

namespace {

// argv0 up to and including its last separator, stepping over the second byte of a CP932
// double-byte character.
std::string FolderOfName(const char* argv0) {
  const std::string p = argv0 ? argv0 : "";
  size_t cut = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/' || c == ':') cut = i + 1;
  }
  return p.substr(0, cut);
}

}  // namespace

std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec || !exe.has_parent_path()) return "";
  return exe.parent_path().string();
}

std::string ProgramFolder(const char* argv0) {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return FolderOfName(argv0);
  return folder == "/" ? folder : folder + "/";
}

}  // namespace host
