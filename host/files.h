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

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(std::string_view name, std::string& contents);
// Writes a file through a temporary file and a rename, so a failed write keeps the old one.
bool WriteFileReplacing(std::string_view name, std::string_view contents);

}  // namespace host
