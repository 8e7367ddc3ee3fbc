// Every test program starts in a fresh directory of its own, removed when it ends: files the
// engine writes into its current directory (the state file, the memo file) never reach
// another test running beside it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateDirectory {
  std::string path;
  PrivateDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vxo-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path = pattern;
    if (chdir(path.c_str()) != 0) path.clear();
  }
  ~PrivateDirectory() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

PrivateDirectory privateDirectory;

}  // namespace
