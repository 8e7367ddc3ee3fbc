#include "host/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>

#include "host/codepage.h"

namespace host {

NameErrorWords NameErrors;

// The names are UTF-8, where every byte of a character beyond ASCII is 0x80 or above: no
// such byte is folded (strcasecmp would fold them by the locale's tables).
bool SameUtf8NameIgnoringCase(const char* a, const char* b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (fold(*a) != fold(*b)) return false;
  return *a == *b;
}

bool FindEntryIgnoringCase(int folder, const std::string& part, std::string& found) {
  if (folder < 0) return false;
  // The entries read straight into a buffer on the stack: no directory stream to allocate.
  alignas(dirent64) char entries[4096];
  bool hit = false;
  long got;
  while (!hit && (got = syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (SameUtf8NameIgnoringCase(entry->d_name, part.c_str())) {
        found = entry->d_name;
        hit = true;
        break;
      }
    }
  }
  close(folder);
  return hit;
}

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Finds an entry of folder whose name equals part without regard to ASCII case.
bool FindCaseless(const std::string& folder, const std::string& part, std::string& found) {
  return FindEntryIgnoringCase(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), part,
                               found);
}

}  // namespace

bool SystemSpelling(std::string_view name, std::string& path) {
  NameErrors.badName.clear();
  path.clear();
  if (!Cp932ToUtf8Exact(name, path)) {
    NameErrors.badName.assign(name);
    path.clear();
    return false;
  }
  // In UTF-8 a '\\' byte is always the separator, never the second byte of a character.
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.erase(0, 2);
  return true;
}

std::string ResolvePath(std::string_view name) {
  std::string path;
  if (!SystemSpelling(name, path)) return std::string();
  if (path.empty() || Exists(path)) return path;

  // Walk the parts, correcting the case of each that does not exist as spelt. When the folder
  // exists as spelt, so does every part before the last one: the walk starts at the last part
  // (the name must have no empty part, which the walk would drop).
  std::string done;
  size_t pos = 0;
  if (path[0] == '/') {
    done = "/";
    pos = 1;
  }
  const size_t lastSlash = path.rfind('/');
  if (lastSlash != std::string::npos && lastSlash > 0 && lastSlash + 1 < path.size() &&
      path.find("//") == std::string::npos && Exists(path.substr(0, lastSlash))) {
    done = path.substr(0, lastSlash + 1);
    pos = lastSlash + 1;
  }
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      std::string candidate = done + part;
      // The whole name as spelt is known to be missing already.
      const bool knownMissing = slash == std::string::npos && candidate == path;
      if ((knownMissing || !Exists(candidate)) && part != "." && part != "..") {
        std::string found;
        if (FindCaseless(done, part, found)) candidate = done + found;
      }
      done = candidate;
    }
    if (slash == std::string::npos) break;
    if (!done.empty() && done.back() != '/') done += '/';
    pos = slash + 1;
  }
  return done;
}

std::string DirectoryOf(std::string_view path) {
  size_t cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return std::string();
  return std::string(path.substr(0, cut + 1));
}

bool NameFromSystem(std::string_view utf8, std::string& cp932) {
  NameErrors.badName.clear();
  if (Utf8ToCp932Exact(utf8, cp932)) return true;
  NameErrors.badName = Utf8ToCp932(utf8);
  return false;
}

bool FileExists(std::string_view name) {
  const std::string path = ResolvePath(name);
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace host
