/*
 * Wraps the system's file calls behind integer handles and program-style names, which pass through
 * the path helpers before reaching the system. Failures come back as -1, false or an empty string.
 * ReplacingFile writes a temporary file beside the target and renames it over the target in
 * Commit, so the old contents stay in place until the new ones are complete. Its order is Open,
 * Write as often as needed, then Commit; anything else ends in Abandon.
 */
#include "host/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/paths.h"

namespace host {

FileSyncWords FileSync;

namespace {

// A handle must never be 0: move a descriptor that came back as 0 elsewhere.
intptr_t KeepNonZero(int fd) {
  // A failed open's -1 passes through unchanged. The copy starts at 3 to stay clear of the
  // standard streams, and the calls below refuse handle 0.
  if (fd != 0) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return moved < 0 ? -1 : moved;
}

}  // namespace

intptr_t OpenFile(std::string_view name, OpenMode mode) {
  int flags;
  switch (mode) {
    case OpenMode::Read: flags = O_RDONLY; break;
    case OpenMode::Write: flags = O_WRONLY; break;
    case OpenMode::ReadWrite: flags = O_RDWR; break;
    default: return -1;
  }
  // The name as spelt first: only a name that does not open goes through the look for another
  // letter case.
  std::string path;
  if (!SystemSpelling(name, path) || path.empty()) return -1;
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    // Opened again only under another spelling: the same name would fail as it just did.
    const int failure = errno;
    std::string other = ResolvePath(name);
    if (other.empty() || other == path) {
      // The lookup may have changed errno, so the first open's reason is put back.
      errno = failure;
      return -1;
    }
    fd = open(other.c_str(), flags | O_CLOEXEC);
  }
  if (fd < 0) return -1;
  // A folder opens for reading but is no file: it counts as missing.
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    errno = ENOENT;
    return -1;
  }
  return KeepNonZero(fd);
}

intptr_t CreateFile(std::string_view name) {
  // Resolved before opening, so an existing file spelt in another letter case is truncated instead
  // of gaining a twin.
  std::string path = ResolvePath(name);
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  return KeepNonZero(fd);
}

int CloseFile(intptr_t handle) {
  // The upper bound matters because of the cast: 0x100000003 would narrow to descriptor 3.
  if (handle <= 0 || handle > INT_MAX) return -1;
  return close(static_cast<int>(handle)) == 0 ? 0 : -1;
}

int DeleteFile(std::string_view name) {
  std::string path = ResolvePath(name);
  if (path.empty()) return -1;
  return unlink(path.c_str()) == 0 ? 0 : -1;
}

long ReadFile(intptr_t handle, void* buffer, size_t count) {
  if (handle <= 0 || handle > INT_MAX) return -1;
  ssize_t got;
  do {
    // One read may return fewer bytes than asked for; 0 means the end of the file.
    got = read(static_cast<int>(handle), buffer, count);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<long>(got);
}

long ReadFileAt(intptr_t handle, void* buffer, size_t count, uint64_t offset) {
  if (handle <= 0 || handle > INT_MAX || offset > static_cast<uint64_t>(INT64_MAX)) return -1;
  ssize_t got;
  do {
    // pread leaves the file position alone, so this can be mixed with ReadFile and SeekFile.
    got = pread(static_cast<int>(handle), buffer, count, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<long>(got);
}

long WriteFile(intptr_t handle, const void* buffer, size_t count) {
  if (handle <= 0 || handle > INT_MAX) return -1;
  const char* p = static_cast<const char*>(buffer);
  size_t left = count;
  // Short writes are continued, so the result is the full count or -1. After -1, part of the data
  // may already be in the file.
  while (left > 0) {
    ssize_t put = write(static_cast<int>(handle), p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    p += put;
    left -= static_cast<size_t>(put);
  }
  return static_cast<long>(count);
}

long SeekFile(intptr_t handle, long distance, int origin) {
  if (handle <= 0 || handle > INT_MAX) return -1;
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t pos = lseek(static_cast<int>(handle), distance, whence);
  return pos < 0 ? -1 : static_cast<long>(pos);
}

int SetCurrentDirectory(std::string_view path) {
  std::string resolved = ResolvePath(path);
  if (resolved.empty()) return -1;
  return chdir(resolved.c_str()) == 0 ? 0 : -1;
}

std::string GetCurrentDirectory() {
  // Cleared first, so a bad name left by an earlier call is not taken for this one's.
  NameErrors.badName.clear();
  char buf[4096];
  std::string name;
  if (!getcwd(buf, sizeof buf) || !NameFromSystem(buf, name)) return std::string();
  return name;
}

intptr_t CreateUniqueFile(std::string_view pattern, std::string& path) {
  path.clear();
  // Only the folder is matched to what exists; the name is made new.
  const std::string folder = DirectoryOf(pattern);
  std::string name = folder.empty() ? std::string() : ResolvePath(folder);
  if (!folder.empty() && name.empty()) return -1;  // a folder name that does not convert
  if (!name.empty() && name.back() != '/') name += '/';
  name += pattern.substr(folder.size());
  // mkostemp requires these six letters at the end and overwrites them in place, which is why path
  // is copied from name afterwards.
  if (name.size() < 6 || name.compare(name.size() - 6, 6, "XXXXXX") != 0) return -1;
  int fd = mkostemp(name.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return -1;
  path = name;
  intptr_t handle = KeepNonZero(fd);
  if (handle < 0) {
    // The file exists by now although no handle could be kept, so it is removed again.
    unlink(path.c_str());
    path.clear();
  }
  return handle;
}

// Takes the system's spelling, as CreateUniqueFile returns it, with no search for another letter
// case.
int DeleteExactFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : -1; }

bool ReadWholeFile(std::string_view name, std::string& contents) {
  intptr_t h = OpenFile(name, OpenMode::Read);
  if (h < 0) return false;
  // Contents are left alone when the open fails, but hold a partial text after a read error.
  contents.clear();
  char buf[65536];
  for (;;) {
    long got = ReadFile(h, buf, sizeof buf);
    if (got < 0) {
      CloseFile(h);
      return false;
    }
    if (got == 0) break;
    contents.append(buf, static_cast<size_t>(got));
  }
  CloseFile(h);
  return true;
}

bool IsReadOnlyFile(std::string_view name) {
  std::string path = ResolvePath(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // The mode bits are checked as well because access grants root writing even to a 0444 file.
  return ::access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool WriteFileReplacing(std::string_view name, std::string_view contents) {
  ReplacingFile file;
  // A failed step skips the rest, and the destructor then removes the temporary file.
  return file.Open(name) && file.Write(contents) && file.Commit();
}

ReplacingFile::~ReplacingFile() { Abandon(); }

bool ReplacingFile::Open(std::string_view name) {
  Abandon();
  failed_ = false;
  error_ = 0;
  path_ = ResolvePath(name);
  if (path_.empty()) {
    error_ = ENOENT;
    return false;
  }
  // The new file takes the old one's permission bits; a new name gets the usual ones
  // (0666 less the umask), as a plain create would.
  struct stat old;
  const bool replacing = ::stat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // Kept in the target's folder because rename cannot cross file systems. For a.txt in process
    // 812 the first try is a.txt.~812.0; O_EXCL makes a taken name fail, and the next number is
    // tried.
    temp_ = path_ + ".~" + std::to_string(getpid()) + "." + std::to_string(attempt);
    fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    temp_.clear();
    return false;
  }
  // Set separately because the umask would trim a mode given to open.
  if (replacing) (void)fchmod(fd_, old.st_mode & 07777);
  return true;
}

bool ReplacingFile::Write(const void* data, size_t count) {
  // A failure sticks: later writes are refused and Commit will not put an incomplete file in
  // place.
  if (fd_ < 0 || failed_) return false;
  const char* p = static_cast<const char*>(data);
  while (count > 0) {
    ssize_t put = ::write(fd_, p, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      failed_ = true;
      // A write of 0 bytes sets no errno, so a full disk is reported.
      error_ = put < 0 ? errno : ENOSPC;
      return false;
    }
    p += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

void ReplacingFile::StartWriteBack() {
  // Only a hint: where the system cannot, Commit's sync does all of it.
  if (fd_ >= 0 && !failed_ && FileSync.syncOnReplace) (void)sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  // Synced before the rename, so that the final name does not reach the disk ahead of the data.
  if (ok && FileSync.syncOnReplace && fsync(fd_) != 0) ok = false;
  if (close(fd_) != 0) ok = false;
  // Marks the descriptor as closed even if close failed, so Abandon does not close a number that
  // may have been reused.
  fd_ = -1;
  if (ok && rename(temp_.c_str(), path_.c_str()) != 0) ok = false;
  if (!ok) {
    // Write's own error takes precedence, and errno is read before unlink can change it.
    if (error_ == 0) error_ = errno;
    failed_ = true;
    unlink(temp_.c_str());
  }
  temp_.clear();
  return ok;
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  // Open and Commit leave temp_ empty when nothing remains to remove, so repeated calls do no
  // harm.
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace host
