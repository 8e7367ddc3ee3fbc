// Keeps the writes of the code under test inside the working folder while an input runs. A
// macro file is the user's own commands: `>\NAME` or `>..\NAME` writes wherever the user
// running the fuzzer may, as it should for a user, and a fuzzer makes such names by the
// thousand. Every target links with open, mkostemp, unlink and rename wrapped (--wrap) and
// with its input call wrapped too, so the fence stands only while an input runs: the fuzzer's
// own files (corpus, findings) and the harness's set-up pass straight through. A write
// refused fails as a name the user may not write does (EACCES).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/fuzz/fuzz_support.h"

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_mkostemp(char* pattern, int flags);
extern "C" int __real_unlink(const char* path);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {
namespace {

struct FenceWords {
  std::string folder;  // the working folder's full name, without a trailing '/'
  bool standing = false;
};
FenceWords Fence;

bool Writes(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0 ||
         (flags & O_TMPFILE) == O_TMPFILE;
}

// A name, taken from the current folder when relative, lies beneath the fenced folder.
bool WriteFenceAllows(const char* path) {
  if (Fence.folder.empty() || !path || !*path) return false;
  std::string full;
  if (path[0] != '/') {
    char here[4096];
    if (!getcwd(here, sizeof here)) return false;
    full = here;
    full += '/';
  }
  full += path;
  // By the name's text: the working folder holds no link that leads out of it (the harnesses
  // make none that leads anywhere, and no command makes links).
  const std::string normal = std::filesystem::path(full).lexically_normal().string();
  return normal.size() > Fence.folder.size() + 1 && normal.compare(0, Fence.folder.size(), Fence.folder) == 0 &&
         normal[Fence.folder.size()] == '/';
}

bool Refused(const char* path) {
  if (!Fence.standing || WriteFenceAllows(path)) return false;
  errno = EACCES;
  return true;
}

}  // namespace

void FenceWritesTo(const std::string& folder) {
  char* full = realpath(folder.c_str(), nullptr);
  Fence.folder = full ? full : folder;
  std::free(full);
  while (Fence.folder.size() > 1 && Fence.folder.back() == '/') Fence.folder.pop_back();
}

}  // namespace fuzz

extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned));
    va_end(args);
  }
  if (fuzz::Writes(flags) && fuzz::Refused(path)) return -1;
  return __real_open(path, flags, mode);
}

extern "C" int __wrap_mkostemp(char* pattern, int flags) {
  return fuzz::Refused(pattern) ? -1 : __real_mkostemp(pattern, flags);
}

extern "C" int __wrap_unlink(const char* path) { return fuzz::Refused(path) ? -1 : __real_unlink(path); }

extern "C" int __wrap_rename(const char* from, const char* to) {
  return fuzz::Refused(from) || fuzz::Refused(to) ? -1 : __real_rename(from, to);
}

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fence.standing = true;
  const int result = __real_LLVMFuzzerTestOneInput(data, size);
  fuzz::Fence.standing = false;
  return result;
}
