#pragma once
// File names as the program's users write them: CP932 text, '\' or '/' between parts, an
// optional drive letter, and any letter case. ResolvePath turns one into a path this system
// opens (UTF-8).
#include <dirent.h>

#include <string>
#include <string_view>

namespace host {

// The last name that failed to convert between CP932 and UTF-8. Each call that takes or
// gives a name clears it first; a name that does not convert fails that call.
struct NameErrorWords {
  std::string badName;  // CP932; a character without a CP932 form is shown as '?'
};
extern NameErrorWords NameErrors;

// The name in UTF-8; separators become '/', a leading drive letter ("C:") is dropped, and
// each part that does not exist as spelt is replaced by a case-insensitive match in its
// folder when there is exactly one such entry (the first in directory order otherwise).
// Empty when the name is empty or does not convert (NameErrors.badName then holds it).
std::string ResolvePath(std::string_view name);

// The name in UTF-8 with '/' separators and without its drive letter, the letter case as
// given; false when it does not convert (NameErrors.badName then holds it).
bool SystemSpelling(std::string_view name, std::string& path);

// A name read from the system (UTF-8) as the program spells it (CP932); false when it does
// not convert (NameErrors.badName then holds it).
bool NameFromSystem(std::string_view utf8, std::string& cp932);

// Two UTF-8 names equal but for the case of the letters a to z.
bool SameUtf8NameIgnoringCase(const char* a, const char* b);

// Reads the open folder (a descriptor) for an entry equal to part but for letter case (found
// receives its name) and closes it; false when there is none or folder is negative.
bool FindEntryIgnoringCase(int folder, const std::string& part, std::string& found);

// The folder part of a path, up to and including the last separator ("" when none).
std::string DirectoryOf(std::string_view path);

// True when the name is a file (not a folder).
bool FileExists(std::string_view name);

}  // namespace host
