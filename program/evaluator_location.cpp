// Source locations in expressions: ".function", ".function+n", ".line" and ".file:line",
// and the address of the code a location names.
#include <cstdio>
#include <cstring>

#include "program/evaluator_internal.h"
#include "program/symbol_queries.h"

namespace program {

namespace {

bool EndsLocationName(char c) { return c == 0 || std::strchr("+-*&|!^<>=()[],% \t", c) != nullptr; }

bool ReadDecimal(const char*& p, uint32_t& value) {
  value = 0;
  const char* start = p;
  while (*p >= '0' && *p <= '9' && p - start < 9) value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  return p != start;
}

void SetLocationFile(const char* name) { std::snprintf(Evaluator.LocationFile, sizeof Evaluator.LocationFile, "%s", name ? name : ""); }

// "+n" or "-n" after a function's name.
bool ApplyLineOffset(const char*& p, int32_t& line) {
  if (*p != '+' && *p != '-') return true;
  const bool minus = *p++ == '-';
  uint32_t n = 0;
  if (!ReadDecimal(p, n)) return false;
  line += minus ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
  return line >= 0;
}

}  // namespace

int ParseLocation(const char*& pos, int32_t& line) {
  const char* p = pos;
  if (*p == ':') return 1;
  uint32_t number = 0;
  if (*p >= '0' && *p <= '9') {
    // A line of the module that holds the PC.
    if (!ReadDecimal(p, number)) return 1;
    int32_t pcLine = 0;
    const char* file = AddressToNearestSourceLine(eval::CurrentPc(), pcLine);
    if (file) SetLocationFile(file);
    if (!Evaluator.LocationFile[0]) return 1;
    line = static_cast<int32_t>(number);
    pos = p;
    return 0;
  }
  const char* end = p;
  while (!EndsLocationName(*end)) ++end;
  // "file:line": the last ':' of the run with digits after it.
  for (const char* colon = end; colon-- > p;) {
    if (*colon != ':') continue;
    const char* digits = colon + 1;
    if (!ReadDecimal(digits, number) || digits != end) break;
    char file[kFileNameSize];
    std::snprintf(file, sizeof file, "%.*s", static_cast<int>(colon - p), p);
    if (!file[0]) return 1;
    SetLocationFile(file);
    line = static_cast<int32_t>(number);
    pos = end;
    return 0;
  }
  // A function's name (none: the PC).
  char name[256];
  if (end - p >= static_cast<ptrdiff_t>(sizeof name)) return 1;
  std::snprintf(name, sizeof name, "%.*s", static_cast<int>(end - p), p);
  uint32_t address = eval::CurrentPc();
  if (name[0] && !GetSymbolValue(name, address)) return 1;
  int32_t found = 0;
  const char* file = AddressToSourceLine(address, found);
  if (!file) return 1;
  SetLocationFile(file);
  line = found;
  if (!ApplyLineOffset(end, line)) return 1;
  pos = end;
  return 0;
}

int LocationAddress(const char*& pos, uint32_t& address) {
  int32_t line = 0;
  if (ParseLocation(pos, line) != 0) return 1;
  if (line == 0) line = 1;
  return SourceLineToAddress(Evaluator.LocationFile, static_cast<uint32_t>(line), address) < 0 ? 1 : 0;
}

}  // namespace program
