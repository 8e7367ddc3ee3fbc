#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/dialogs.h"
#include "host/files.h"

namespace fuzz {
namespace {

struct WorkFolderWords {
  std::string path;
  int home = -1;  // the folder the process started in
};
WorkFolderWords WorkFolder;

void RemoveWorkFolder() {
  if (WorkFolder.path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(WorkFolder.path, ignored);
}

}  // namespace

const std::string& EnterWorkFolder() {
  if (WorkFolder.home < 0) WorkFolder.home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!WorkFolder.path.empty()) {
    if (chdir(WorkFolder.path.c_str()) != 0) std::abort();
    return WorkFolder.path;
  }
  // In memory where the system has a memory file system: the readers open their files by name.
  const char* tmp = std::getenv("TMPDIR");
  if (!tmp || !*tmp) tmp = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(tmp) + "/vxo-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();
  }
  WorkFolder.path = pattern;
  std::atexit(RemoveWorkFolder);
  FenceWritesTo(WorkFolder.path);
  // The temporary files the readers make (the I/O preprocessor's output) go inside too.
  setenv("TMPDIR", WorkFolder.path.c_str(), 1);
  if (chdir(WorkFolder.path.c_str()) != 0) {
    std::perror(WorkFolder.path.c_str());
    std::abort();
  }
  return WorkFolder.path;
}

std::string WriteWorkFile(const char* name, const uint8_t* data, size_t size) {
  std::string path = EnterWorkFolder() + "/" + name;
  // Plain calls, not a stdio stream: no buffer allocated and freed for every input.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::abort();
  }
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(path.c_str());
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

void ClearWorkFolder(std::initializer_list<const char*> keep) {
  if (WorkFolder.path.empty()) return;
  // The folder's entries read into a buffer kept for the process, rather than opendir's
  // allocation at every input.
  static char entries[8192];
  const int fd = open(WorkFolder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    long got;
    while ((got = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." ||
            std::any_of(keep.begin(), keep.end(), [&](const char* kept) { return name == kept; }))
          continue;
        // A folder a reader made (rare) goes the long way.
        if (unlinkat(fd, entry->d_name, 0) != 0) {
          std::error_code ignored;
          std::filesystem::remove_all(WorkFolder.path + "/" + entry->d_name, ignored);
        }
      }
    }
    close(fd);
  }
  // Back where the fuzzer reads its inputs by their relative names.
  if (WorkFolder.home >= 0 && fchdir(WorkFolder.home) != 0) std::abort();
}

namespace {
unsigned long ReachedRuns = 0;
}  // namespace

void NoteReached() { ++ReachedRuns; }
unsigned long ReachedCount() { return ReachedRuns; }

void QuietHost() {
  host::SetMessageBoxHandler([](const host::BoxRequest& box) {
    switch (box.buttons) {
      case host::BoxButtons::Ok: return host::BoxAnswer::Ok;
      case host::BoxButtons::OkCancel: return box.defaultButton == 1 ? host::BoxAnswer::Cancel : host::BoxAnswer::Ok;
      case host::BoxButtons::YesNo: return box.defaultButton == 1 ? host::BoxAnswer::No : host::BoxAnswer::Yes;
      case host::BoxButtons::YesNoCancel:
        return box.defaultButton == 2   ? host::BoxAnswer::Cancel
               : box.defaultButton == 1 ? host::BoxAnswer::No
                                        : host::BoxAnswer::Yes;
    }
    return host::BoxAnswer::Ok;
  });
  host::SetBeepHandler([] {});
  host::FileSync.syncOnReplace = false;
}

}  // namespace fuzz

// libFuzzer brings the C++ library in ahead of the shared sanitizer run-time, which the
// run-time's start-up check would refuse; nothing in the C++ library replaces what the
// run-time intercepts.
// Freed memory rests in a quarantine of 64 MB instead of 256 MB before it is handed out again:
// still many inputs' worth, so a use after free within an input is caught as before, while the
// allocations of each input land in memory the process touched recently instead of walking a
// quarter of a gigabyte, which cost a third of each input's time.
// A target whose inputs each allocate a few megabytes at most sets FuzzSmallQuarantine
// (fuzz_support.h): 8 MB still holds every block an input frees until long after the input
// ends, while the first minute of a run no longer faults in tens of megabytes of new pages, a
// fifth of those targets' time. Called before the sanitizer's shadow memory exists: the read of
// the flag must not be checked.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options() {
  return &FuzzSmallQuarantine && FuzzSmallQuarantine ? "verify_asan_link_order=0:quarantine_size_mb=8"
                                                     : "verify_asan_link_order=0:quarantine_size_mb=64";
}
