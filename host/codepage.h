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

}  // namespace host
