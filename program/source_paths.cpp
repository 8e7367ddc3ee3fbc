// Finding source files: the environment, the source path list, the work directory and the
// records of files found (or known missing) by earlier searches.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/codepage.h"
#include "host/files.h"
#include "program/module_lines.h"
#include "program/source_files.h"

namespace program {

SourceFileWords SourceFiles;

namespace {

int Upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool SameNameIgnoringCase(const char* a, const char* b) { return host::SameNameIgnoringCase(a, b); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A name that names its place from the root: a drive, or a leading separator.
bool HasRoot(const char* name) { return (name[0] && name[1] == ':') || IsSeparator(name[0]); }

// The separator to put after a directory: '/' for a path of this system, else '\'.
char SeparatorFor(const char* directory) { return directory[0] == '/' ? '/' : '\\'; }

void CopyBounded(char* out, size_t size, const char* text) {
  if (size == 0) return;
  size_t n = strnlen(text, size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// directory + name into out; false when it does not fit.
bool JoinPath(char* out, const char* directory, const char* name) {
  int n = std::snprintf(out, kSourcePathSize, "%s%s", directory, name);
  return n >= 0 && static_cast<size_t>(n) < kSourcePathSize;
}

intptr_t TryOpen(const char* path) {
  intptr_t handle = engine::SysOpenFile(path, 0);
  return handle > 0 ? handle : -1;
}

}  // namespace

const char* GetEnvValue(const char* name) {
  if (SameNameIgnoringCase(name, "OVSRC") && engine::Eng.SourceDirs && engine::Eng.SourceDirs[0]) {
    return engine::Eng.SourceDirs;
  }
  const char* const* env = engine::GetEnvironmentBlock();
  size_t length = std::strlen(name);
  for (; env && *env; ++env) {
    const char* entry = *env;
    size_t i = 0;
    while (i < length && entry[i] && Upper(static_cast<unsigned char>(entry[i])) == Upper(static_cast<unsigned char>(name[i]))) ++i;
    if (i != length || entry[i] != '=') continue;
    const char* value = entry + i + 1;
    while (*value && static_cast<unsigned char>(*value) <= 32) ++value;
    return value;
  }
  return nullptr;
}

void SetSourcePathFromEnv(const char* name) {
  const char* value = GetEnvValue(name);
  SourceFiles.SourcePath = value ? value : "";
  SourceFiles.SourcePathPos = 0;
}

char* NextSourcePathDir(char* buffer) {
  const std::string& list = SourceFiles.SourcePath;
  size_t& pos = SourceFiles.SourcePathPos;
  for (;;) {
    while (pos < list.size() && (list[pos] == ';' || list[pos] == '\r' || list[pos] == '\n')) ++pos;
    if (pos >= list.size()) return nullptr;
    size_t start = pos;
    while (pos < list.size() && list[pos] != ';' && list[pos] != '\r' && list[pos] != '\n') ++pos;
    size_t length = pos - start;
    if (length > kWorkDirectorySize) continue;  // longer than a directory can be: skipped
    std::memcpy(buffer, list.data() + start, length);
    char last = buffer[length - 1];
    if (last != ':' && !IsSeparator(last)) buffer[length++] = SeparatorFor(buffer);
    buffer[length] = 0;
    return buffer + length;
  }
}

int QualifyFileName(char* name, size_t size) {
  const char* work = SourceFiles.WorkDirectory;
  bool absolute = (name[0] != '.' && name[0] && name[1] == ':') || IsSeparator(name[0]);
  if (!work[0] || absolute) return 0;
  size_t workLength = std::strlen(work);
  bool needSeparator = !IsSeparator(work[workLength - 1]);
  size_t nameLength = std::strlen(name);
  size_t total = workLength + (needSeparator ? 1 : 0) + nameLength;
  if (total + 1 > size) return 0;
  std::memmove(name + total - nameLength, name, nameLength + 1);
  std::memcpy(name, work, workLength);
  if (needSeparator) name[workLength] = SeparatorFor(work);
  return 1;
}

void SetWorkDirectory(const char* directory) {
  char saved[kWorkDirectorySize];
  if (engine::SysGetCurrentDirectory(saved) == 0 && engine::SysSetCurrentDirectory(directory) == 0) {
    // The folder's full name, then straight back, whether or not the name could be taken:
    // nothing in between prints (where a stop could end the command) or returns early, so the
    // files the user names later are not looked for or written in this folder.
    const std::string absolute = host::GetCurrentDirectory();
    host::SetCurrentDirectory(saved);
    if (!absolute.empty() && absolute.size() < kWorkDirectorySize) {
      CopyBounded(SourceFiles.WorkDirectory, sizeof SourceFiles.WorkDirectory, absolute.c_str());
      return;
    }
  }
  CopyBounded(SourceFiles.WorkDirectory, sizeof SourceFiles.WorkDirectory, directory);
}

intptr_t OpenSourceFile(const char* name) {
  CloseSourceFiles();
  SourceFileWords& s = SourceFiles;

  // Files found before, from the rotor on; the free record, else the least used one, will
  // take this name.
  int chosen = -1;
  for (int k = 0; k < kOpenFileRecords; ++k) {
    int i = (s.Rotor + k) % kOpenFileRecords;
    OpenFileRecord& r = s.OpenFiles[i];
    if (r.Name[0] && SameNameIgnoringCase(r.Name, name)) {
      if (r.NotFound) return -1;
      intptr_t handle = TryOpen(r.Path);
      if (handle > 0) {
        ++r.UseCount;
        return handle;
      }
      r.Name[0] = 0;
    }
    if (chosen < 0 || (s.OpenFiles[chosen].Name[0] && (!r.Name[0] || r.UseCount < s.OpenFiles[chosen].UseCount))) {
      chosen = i;
    }
  }
  s.Rotor = static_cast<uint16_t>((s.Rotor + 1) % kOpenFileRecords);

  // Beside the program, or where the name says.
  char path[kSourcePathSize];
  if (s.LoadDirectory[0] && !HasRoot(name)) {
    char directory[kWorkDirectorySize + 1];
    CopyBounded(directory, sizeof directory, s.LoadDirectory);
    size_t n = std::strlen(directory);
    if (!IsSeparator(directory[n - 1]) && directory[n - 1] != ':') {
      directory[n] = SeparatorFor(directory);
      directory[n + 1] = 0;
    }
    if (JoinPath(path, directory, name)) {
      if (intptr_t handle = TryOpen(path); handle > 0) return handle;
    }
  } else if (intptr_t handle = TryOpen(name); handle > 0) {
    return handle;
  }

  // The source path list.
  const char* searched = KeepSourceDirectories() ? BaseName(name) : name;
  OpenFileRecord& record = s.OpenFiles[chosen];
  CopyBounded(record.Name, sizeof record.Name, name);
  SetSourcePathFromEnv("OVSRC");
  char directory[kSourcePathSize];
  while (NextSourcePathDir(directory)) {
    if (!JoinPath(path, directory, searched)) continue;
    if (intptr_t handle = TryOpen(path); handle > 0) {
      CopyBounded(record.Path, sizeof record.Path, path);
      record.UseCount = 1;
      record.NotFound = 0;
      return handle;
    }
  }
  CopyBounded(record.Path, sizeof record.Path, name);
  record.UseCount = 0;
  record.NotFound = 1;
  return -1;
}

}  // namespace program
