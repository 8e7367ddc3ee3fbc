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

struct FileSyncWords {
  bool syncOnReplace = true;
};
extern FileSyncWords FileSync;

}  // namespace host
