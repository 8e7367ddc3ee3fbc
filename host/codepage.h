#pragma once
// Text inside the program is CP932 bytes; sources and the outside world use UTF-8.
#include <string>
#include <string_view>

namespace host {

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Conversions; a byte sequence that does not convert becomes '?'.
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

// Conversions for names, where a '?' would name another file: false (out unspecified) when
// any byte sequence does not convert.
bool Utf8ToCp932Exact(std::string_view utf8, std::string& out);
bool Cp932ToUtf8Exact(std::string_view cp932, std::string& out);

// Names compared and upper-cased as the file system the program was written for does: the
// single-byte letters a to z fold, a double-byte character is one character whose second
// byte (often a letter's code) is never touched.
void UpperCaseName(char* name);
bool SameNameIgnoringCase(std::string_view a, std::string_view b);
// The same order as a byte compare of the upper-cased names: <0, 0 or >0.
int CompareNamesIgnoringCase(const char* a, const char* b);

// A name read from an outside file (debug information) as the program spells it: a name
// that is well-formed UTF-8 with characters beyond ASCII, all of which CP932 has, is
// converted; any other name is taken as CP932 and returned as it is. (Multi-byte UTF-8 is
// almost never also a CP932 spelling: CP932's common lead bytes 0x81-0x9F cannot start a
// UTF-8 character. The reverse is common, so UTF-8 is tried first.)
std::string NameAsCp932(std::string_view name);

}  // namespace host
