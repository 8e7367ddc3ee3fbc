#include "host/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace host {
namespace {

// The length of the UTF-8 character at p when it is whole and well formed, else 1.
size_t Utf8CharLength(const unsigned char* p, size_t left) {
  const size_t n = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] <= 0xDF ? 2 : 1;
  if (p[0] > 0xF4 || n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80) return 1;
  return n;
}

// One converter for each direction and thread, opened on first use and kept: opening one
// costs more than converting a name.
struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};
struct ConverterWords {
  Converter toCp932, toUtf8;
};
thread_local ConverterWords Converters;

// The direction's converter in its initial state; (iconv_t)-1 when the system has none.
iconv_t ConverterFor(bool toCp932) {
  Converter& c = toCp932 ? Converters.toCp932 : Converters.toUtf8;
  if (c.cd == reinterpret_cast<iconv_t>(-1)) c.cd = toCp932 ? iconv_open("CP932", "UTF-8") : iconv_open("UTF-8", "CP932");
  if (c.cd != reinterpret_cast<iconv_t>(-1)) iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  return c.cd;
}

// Converts in between CP932 and UTF-8; a sequence that does not convert becomes '?' unless
// exact is set, which makes the conversion fail (false) instead.
bool Convert(bool toCp932, std::string_view in, std::string& out, bool exact) {
  // Both code pages agree on 7-bit text, which most text is: no converter needed for it.
  bool sevenBit = true;
  for (const char c : in) sevenBit = sevenBit && static_cast<unsigned char>(c) < 0x80;
  if (sevenBit) {
    out.assign(in);
    return true;
  }
  const bool fromUtf8 = toCp932;
  iconv_t cd = ConverterFor(toCp932);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    out.assign(in);
    return !exact;
  }
  out.clear();
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // Invalid or cut-off sequence: emit '?' and skip it (a whole UTF-8 character, else one
    // byte).
    if (exact) return false;
    if (dstLeft == 0) {
      size_t used = static_cast<size_t>(dst - out.data());
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    *dst++ = '?';
    --dstLeft;
    const size_t skip = fromUtf8 ? Utf8CharLength(reinterpret_cast<unsigned char*>(src), srcLeft) : 1;
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(dst - out.data()));
  return true;
}

std::string Lenient(bool toCp932, std::string_view in) {
  std::string out;
  Convert(toCp932, in, out, false);
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) { return Lenient(true, utf8); }
std::string Cp932ToUtf8(std::string_view cp932) { return Lenient(false, cp932); }

namespace {

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void UpperCaseName(char* name) {
  for (char* p = name; *p; ++p) {
    if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    *p = UpperLetter(*p);
  }
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
  }
  return true;
}

int CompareNamesIgnoringCase(const char* a, const char* b) {
  bool trail = false;  // the bytes at a and b are the second bytes of a double-byte pair
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(trail ? *a : UpperLetter(*a));
    const unsigned char y = static_cast<unsigned char>(trail ? *b : UpperLetter(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
    trail = !trail && IsLeadByte(x);
  }
}

std::string NameAsCp932(std::string_view name) {
  bool ascii = true;
  for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string converted;
  if (!ascii && Utf8ToCp932Exact(name, converted)) return converted;
  return std::string(name);
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string& out) { return Convert(true, utf8, out, true); }
bool Cp932ToUtf8Exact(std::string_view cp932, std::string& out) { return Convert(false, cp932, out, true); }

}  // namespace host
