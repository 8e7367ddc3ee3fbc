// The preprocessor's symbols: definitions, look-up from the newest, and the rewriting of an
// undetermined condition with the values of the names it uses.
#include <cstdio>
#include <cstring>

#include "iodef/preprocessor.h"

namespace iodef {

namespace {

// Control characters count as blanks, and so do bytes from 0x80 up, which are negative as signed
// char.
bool IsBlank(char c) { return c != 0 && static_cast<signed char>(c) <= 0x20; }

bool IsSeparator(char c) { return c == 0 || std::strchr("+-*/&|!^<>=:().[],% \t", c) != nullptr; }

// Both limits are checked before anything is stored, so a refusal leaves the tables as they were.
// A name defined again gets a second entry; PpLookup finds the newer one.
bool AddSymbol(const char* name, size_t length, int32_t value) {
  if (Pp.SymbolCount >= kPpMaxSymbols || Pp.NameUsed + length + 1 > kPpNameAreaSize) return false;
  std::memcpy(Pp.NameArea + Pp.NameUsed, name, length);
  Pp.NameArea[Pp.NameUsed + length] = 0;
  Pp.Symbols[Pp.SymbolCount++] = PpSymbol{Pp.NameUsed, value};
  Pp.NameUsed = static_cast<uint16_t>(Pp.NameUsed + length + 1);
  return true;
}

}  // namespace

// The value is computed now, not at each use: after A 1 and B A+1, a later A 5 leaves B at 2. A
// comment ends the value text, and a name without a value gets 0.
bool PpDefine(const char* text) {
  const char* name = text;
  while (IsBlank(*name)) ++name;
  const char* end = name;
  while (*end && !IsBlank(*end)) ++end;
  if (end == name) return true;  // no name: nothing is defined
  const char* value = *end ? end + 1 : end;
  while (IsBlank(*value)) ++value;
  char valueText[kPpLineSize];
  size_t n = 0;
  while (value[n] && !(value[n] == '/' && (value[n + 1] == '*' || value[n + 1] == '/')) && n + 1 < sizeof valueText) {
    valueText[n] = value[n];
    ++n;
  }
  valueText[n] = 0;
  const uint32_t v = n == 0 ? 0 : PpEvaluate(valueText);  // a failed evaluation keeps its partial value
  return AddSymbol(name, static_cast<size_t>(end - name), static_cast<int32_t>(v));
}

int32_t PpLookup(const char* name, size_t length, bool* defined) {
  for (uint16_t i = Pp.SymbolCount; i-- > 0;) {
    const char* stored = Pp.NameArea + Pp.Symbols[i].name;
    // The NUL test rejects longer stored names: looking up AB must not match ABC.
    if (std::strncmp(stored, name, length) == 0 && stored[length] == 0) {
      if (defined) *defined = true;
      return Pp.Symbols[i].value;
    }
  }
  if (defined) *defined = false;
  return 0;
}

// The new line is built in a separate buffer because a value can be longer than its name, as when
// A becomes 65535, and would overwrite text not yet read. What no longer fits in kPpLineSize - 1
// bytes is cut off.
void PpReplaceNames(char* expression) {
  char out[kPpLineSize];
  const size_t limit = sizeof out - 1;
  size_t n = static_cast<size_t>(expression - Pp.LineBuffer);
  std::memcpy(out, Pp.LineBuffer, n);
  auto put = [&](const char* text, size_t length) {
    const size_t room = limit - n;
    if (length > room) length = room;
    std::memcpy(out + n, text, length);
    n += length;
  };
  const char* p = expression;
  while (*p) {
    if (p[0] == '/' && (p[1] == '*' || p[1] == '/')) {
      put(p, std::strlen(p));
      break;
    }
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      const char* start = p;
      while (!IsSeparator(*p)) ++p;
      bool defined = false;
      const int32_t value = PpLookup(start, static_cast<size_t>(p - start), &defined);
      if (defined) {
        char digits[8];
        // The mask keeps the number to five digits, which fit in digits: -1 is written as 65535.
        const int length = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value) & 0xFFFFu);
        put(digits, static_cast<size_t>(length));
      } else {
        put(start, static_cast<size_t>(p - start));
      }
      continue;
    }
    put(p, 1);
    ++p;
  }
  out[n] = 0;
  std::memcpy(Pp.LineBuffer, out, n + 1);
}

}  // namespace iodef
