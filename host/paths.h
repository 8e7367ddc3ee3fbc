#pragma once
// File names as the program's users write them: '\' or '/' between parts, an optional
// drive letter, and any letter case. ResolvePath turns one into a path this system opens.
#include <string>
#include <string_view>

namespace host {

// Separators become '/', a leading drive letter ("C:") is dropped, and each part that
// does not exist as spelt is replaced by a case-insensitive match in its folder when
// there is exactly one such entry (the first in directory order otherwise).
std::string ResolvePath(std::string_view name);

// The folder part of a path, up to and including the last separator ("" when none).
std::string DirectoryOf(std::string_view path);

bool FileExists(std::string_view name);

}  // namespace host
