#pragma once
// Host file services. Handles are small positive numbers (never 0); every failure is -1.
// Names are CP932, as everywhere inside the program (see paths.h); a folder opened for
// reading counts as missing.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

enum class OpenMode { Read = 0, Write = 1, ReadWrite = 2 };

intptr_t OpenFile(std::string_view name, OpenMode mode);
intptr_t CreateFile(std::string_view name);  // create or truncate, read and write
int CloseFile(intptr_t handle);
int DeleteFile(std::string_view name);
long ReadFile(intptr_t handle, void* buffer, size_t count);
// Reads from the given offset, leaving the file's own position where it was.
long ReadFileAt(intptr_t handle, void* buffer, size_t count, uint64_t offset);
long WriteFile(intptr_t handle, const void* buffer, size_t count);
long SeekFile(intptr_t handle, long distance, int origin);  // origin 0 start, 1 current, 2 end
int SetCurrentDirectory(std::string_view path);
// In CP932; empty when it cannot be read or does not convert.
std::string GetCurrentDirectory();

// Creates a new file for reading and writing, readable by the user alone, named by pattern
// (CP932) with its trailing "XXXXXX" replaced so that no file of that name existed; path
// receives the name made, as the system spells it. -1 when it cannot be created.
intptr_t CreateUniqueFile(std::string_view pattern, std::string& path);
// Deletes the file of exactly this path as the system spells it (no case-insensitive match).
int DeleteExactFile(const std::string& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string& contents);
// True when the file exists and is marked read-only (no write bit) or cannot be written by this
// process: a replacing write must leave it alone, as the rename would not.
bool IsReadOnlyFile(std::string_view name);
// Writes a file through a temporary file and a rename, so a failed write keeps the old one.
// The new file reaches the disk before the rename, unless a test has switched syncs off.
bool WriteFileReplacing(std::string_view name, std::string_view contents);

// A file written in place of another, a piece at a time: the bytes go to a new file in the
// same folder, and Commit renames it over the name only when every byte was written and has
// reached the disk. Until then, and after any failure, the old file stays as it was; a file
// never committed is removed when the object ends (or by Abandon).
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the temporary file beside name; false when the folder cannot be written (errno
  // tells why). An open file is abandoned first.
  bool Open(std::string_view name);
  // False when a byte could not be written; every later Write and the Commit fail too.
  bool Write(const void* data, size_t count);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Starts moving what was written so far to the disk without waiting for it, so that the
  // sync at Commit has only the rest to wait for. Nothing is promised until Commit.
  void StartWriteBack();
  // Syncs, closes and renames over the name; false (and the old file kept) on any failure.
  bool Commit();
  // Closes and removes the temporary file; the old file is untouched.
  void Abandon();
  bool IsOpen() const { return fd_ >= 0; }
  bool Failed() const { return failed_; }
  // The errno of the first failure (0 when none).
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  std::string path_, temp_;
};

struct FileSyncWords {
  bool syncOnReplace = true;
};
extern FileSyncWords FileSync;

}  // namespace host
