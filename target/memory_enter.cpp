// E, EB, EW, ED, ES and EL: value lists written to target memory, and the interactive loop
// that shows one unit at a time and takes a new value, a step, or an address.
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "host/messages.h"
#include "program/float_text.h"
#include "target/address_range.h"
#include "engine/console_printf.h"
#include "target/command_handlers.h"
#include "target/memory_commands.h"
#include "target/target_memory.h"
#include "program/program_hooks.h"

namespace target {

namespace {

using enum host::MessageId;

// A unit's bytes shown as characters, the most significant first.
void CharactersOf(uint32_t value, int bytes, char* out) {
  // The shift starts at the top byte, so 0x4142 with two bytes gives "AB". Zero and other
  // unprintable bytes become '.', which also keeps the string from ending early; A0 to DF pass
  // because Shift-JIS keeps its half-width katakana there.
  for (int i = 0; i < bytes; ++i) {
    const uint8_t c = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    out[i] = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF) ? static_cast<char>(c) : '.';
  }
  out[bytes] = 0;
}

const char* HeaderOf(char unit) {
  switch (unit) {
    case 'W': return " asc   oct    dec  hex   data";
    case 'D': return "  asc      oct         dec       hex       data";
    case 'S': return "       float            data";
    case 'L': return "             float                data";
    default: return "asc oct  dec hex data";
  }
}

void PutCurrentValue(uint32_t address, char unit) {
  // A unit that would reach past FFFFFFFF has no value: its last bytes would come from 0.
  if (!RangeFitsAddressSpace(address, static_cast<uint64_t>(UnitBytes(unit)))) {
    engine::PutString("????");
    return;
  }
  char chars[5];
  switch (unit) {
    case 'W': {
      const uint32_t v = ReadTargetWord(address);
      CharactersOf(v, 2, chars);
      engine::ConsolePrintf("'%2s' %06lo %6ld %04lx", chars, v, v, v);
      break;
    }
    case 'D': {
      const uint32_t v = ReadTargetDword(address);
      CharactersOf(v, 4, chars);
      engine::ConsolePrintf("'%4s' %011lo %11ld %08lx", chars, v, v, v);
      break;
    }
    case 'S':
    case 'L': {
      uint32_t words[2] = {};
      if (unit == 'L')
        program::ReadTargetDouble(address, words);
      else
        words[0] = ReadTargetDword(address);
      char text[program::kFloatTextSize];
      program::FormatFloat(words, text, unit == 'L' ? 15 : 6);
      engine::PutString(text);
      break;
    }
    default: {
      const uint32_t v = ReadTargetByte(address);
      CharactersOf(v, 1, chars);
      // The decimal column of a byte is signed: FF shows as 377, -1 and ff.
      engine::ConsolePrintf("'%1s' %03lo %4ld %02lx", chars, v, static_cast<int8_t>(v), v);
      break;
    }
  }
}

// True when the word stands alone, blanks aside. "-1" is therefore not the "-" step but goes on to
// the value list, and ".5" does not end the loop.
bool LineIs(const char* text, const char* word) {
  const char* p = engine::SkipBlanksFrom(const_cast<char*>(text));
  const size_t n = std::strlen(word);
  if (std::strncmp(p, word, n) != 0) return false;
  return *engine::SkipBlanksFrom(const_cast<char*>(p + n)) == 0;
}

// The interactive form: one unit a line until ".".
void EnterMemory(uint32_t address, char unit) {
  using engine::Eng;
  const uint32_t size = static_cast<uint32_t>(UnitBytes(unit));
  engine::ConsolePrintf("\naddress  %s", HeaderOf(unit));
  for (;;) {
    // Saved on each pass, so that a later E without an address resumes at the unit shown last.
    MemoryCommands.EnterAddress = address;
    engine::ConsolePrintf("\n%08lx ", address);
    PutCurrentValue(address, unit);
    engine::PutString("  ");
    engine::CommandLine line = engine::ReadCommandLine();
    // A failed read in PutCurrentValue may have left the flag set, and ParseValueList refuses to
    // start while it is set.
    Eng.ErrorFlag = 0;
    engine::SkipBlanks(line);
    char*& p = line.pos;
    if (*p == 0) {
      address += size;
    } else if (LineIs(p, ".")) {
      return;
    } else if (LineIs(p, "-")) {
      // Unsigned arithmetic wraps: stepping back one dword from 0 shows FFFFFFFC, and an empty
      // line there returns to 0.
      address -= size;
    } else if (*p == '/') {
      ++p;
      const uint32_t to = static_cast<uint32_t>(engine::ParseAddress(line));
      engine::SkipBlanks(line);
      if (Eng.ErrorFlag || *p) {
        engine::ReportError(kMsgBadAddress);
      } else if (!IsMappedAddress(to)) {
        ReportMapError();
      } else {
        address = to;
      }
    } else {
      // The result is the address after the last stored value: three words entered at 1000 bring
      // up 1006. A refused list shows the same unit again.
      address = StoreValueList(line, address);
    }
  }
}

}  // namespace

// Reads a comma-separated list up to the end of the line or a '/', which stays unread for the
// caller. The array needs two words per value for unit L and one otherwise. The count is
// meaningful only when the result is true.
bool ParseValueList(engine::CommandLine& line, char unit, uint32_t* values, int* count) {
  using engine::Eng;
  char*& p = line.pos;
  *count = 0;
  if (Eng.ErrorFlag) return false;
  engine::SkipBlanks(line);
  // A quoted string must be the whole list: 'AB' gives 41 and 42, while an empty string, an
  // unclosed one or text after the closing quote is refused.
  if (unit == 'B' && *p == '\'') {
    ++p;
    int n = 0;
    for (; *p && *p != '\''; ++p) {
      if (n == kMaxListValues) return false;
      values[n++] = static_cast<uint8_t>(*p);
    }
    if (*p != '\'' || n == 0) return false;
    ++p;
    engine::SkipBlanks(line);
    *count = n;
    return *p == 0;
  }
  for (int n = 0;; ++n) {
    if (n == kMaxListValues) return false;
    engine::SkipBlanks(line);
    if (unit == 'S' || unit == 'L') {
      double value = 0;
      engine::ParseFloat(line, &value);
      if (Eng.ErrorFlag) return false;
      if (unit == 'S') {
        const float narrow = static_cast<float>(value);
        std::memcpy(&values[n], &narrow, sizeof narrow);
      } else {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // The low half goes first, in the order WriteTargetDouble stores it: 1.0 becomes 00000000,
        // 3FF00000.
        values[2 * n] = static_cast<uint32_t>(bits);
        values[2 * n + 1] = static_cast<uint32_t>(bits >> 32);
      }
    } else {
      const char* before = p;
      values[n] = static_cast<uint32_t>(engine::ParseValue(line));
      // An unmoved position means that no value was there, as in "1,,2".
      if (Eng.ErrorFlag || p == before) return false;
    }
    engine::SkipBlanks(line);
    if (*p == 0 || *p == '/') {
      *count = n + 1;
      return true;
    }
    if (*p != ',') return false;
    ++p;
  }
}

// Nothing is written until the whole list has parsed and is known to fit below the end of the
// address space. After that, writing stops at the first failure: earlier values stay in memory,
// and the result is the address of the value that failed. The optional failure code is 0 on
// success.
uint32_t StoreValueList(engine::CommandLine& line, uint32_t address, int* failure) {
  using engine::Eng;
  const char unit = static_cast<char>(engine::EngineFlags.UnitLetter);
  uint32_t values[2 * kMaxListValues];
  int count = 0;
  if (failure) *failure = 0;
  if (!ParseValueList(line, unit, values, &count)) {
    Eng.ErrorFlag = 0;
    line.Fail(kMsgBadData);
    if (failure) *failure = kMsgBadData;
    return address;
  }
  Eng.ErrorFlag = 0;
  const uint32_t unitBytes = static_cast<uint32_t>(UnitBytes(unit));
  if (!RangeFitsAddressSpace(address, static_cast<uint64_t>(count) * unitBytes)) {
    line.Fail(kMsgBadAddress);
    if (failure) *failure = kStorePastAddressSpace;
    return address;
  }
  for (int i = 0; i < count; ++i) {
    // Cleared for each value, so that a lost link seen below belongs to this write and not to an
    // earlier one.
    TargetMemory.AccessErrorKind = 0;
    switch (unit) {
      case 'W': WriteTargetWordVerified(address, values[i]); break;
      case 'D':
      case 'S': WriteTargetDwordVerified(address, values[i]); break;
      case 'L': WriteTargetDouble(address, values + 2 * i); break;
      default: WriteTargetByteVerified(address, values[i]); break;
    }
    if (Eng.ErrorFlag) {
      // A write the link lost has been answered with the link's text; the value was not
      // read back, so there is no difference to report.
      const bool linkFailed = TargetMemory.AccessErrorKind == kAccessTargetFailed;
      if (!linkFailed) line.Fail(kMsgVerifyError);
      if (failure) *failure = linkFailed ? kStoreLinkFailed : kMsgVerifyError;
      break;
    }
    address += unitBytes;
  }
  if (engine::Macro.Depth == 0) program::ViewCalls.RequestViewRefresh();
  return address;
}

void WriteTargetDouble(uint32_t address, const uint32_t words[2]) {
  WriteTargetDwordVerified(address, words[0]);
  // The high half is not attempted once the low half has failed, so the flag still describes the
  // first failure.
  if (engine::Eng.ErrorFlag == 0) WriteTargetDwordVerified(address + 4, words[1]);
}

using namespace engine;

void CmdEnter(CommandLine& line) {
  // The suffix is parsed before anything else because StoreValueList takes the unit from
  // EngineFlags, not from an argument.
  RewindToUnitSuffix(line, 1);
  ParseUnitSuffix(line);
  const char unit = static_cast<char>(EngineFlags.UnitLetter);
  SkipBlanks(line);
  char*& p = line.pos;
  uint32_t address = MemoryCommands.EnterAddress;
  if (*p != ',' && *p != 0) {
    address = static_cast<uint32_t>(ParseAddress(line));
    if (Eng.ErrorFlag) CommandError(kMsgBadAddress);
    SkipBlanks(line);
  }
  if (ConsoleCommandRunning() && !IsMappedAddress(address)) {
    ReportMapError();
    return;
  }
  MemoryCommands.EnterAddress = address;
  if (*p == ',') {
    ++p;
    // Two words stored at 1000 leave 1004 here, where the next E without an address goes on.
    MemoryCommands.EnterAddress = StoreValueList(line, address);
    return;
  }
  if (*p) CommandError(kMsgBadAddress);
  EnterMemory(address, unit);
}

}  // namespace target
