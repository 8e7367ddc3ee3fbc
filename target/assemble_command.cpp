// A [address]: assembles one line at a time into target memory. Lines may also define labels
// and symbols, move the location (ORG, "/"), store data words (DW, DD) or hold comments.
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/macro_table.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/symbol_store.h"
#include "target/address_range.h"
#include "engine/console_printf.h"
#include "target/command_handlers.h"
#include "target/line_assembler.h"
#include "target/memory_commands.h"
#include "target/target_memory.h"
#include "target/view_hooks.h"

namespace target {

namespace {

using enum host::MessageId;

bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }

void TrimTrailingBlanks(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) text[--n] = 0;
}

// Cuts the comment off the line: "--", "#", ";", "*" or "//" at the start or after a blank.
void DropComment(char* line) {
  for (char* p = line; *p; ++p) {
    if (host::IsLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
      ++p;
      continue;
    }
    if (p != line && !IsBlank(p[-1])) continue;
    if (std::strncmp(p, "--", 2) == 0 || *p == '#' || *p == ';' || *p == '*' || std::strncmp(p, "//", 2) == 0) {
      *p = 0;
      break;
    }
  }
  TrimTrailingBlanks(line);
}

// The first word of text if it is keyword (any case), followed by a blank or the end: the
// text after it, else null.
char* AfterKeyword(char* text, const char* keyword) {
  const size_t n = std::strlen(keyword);
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i]) return nullptr;
  }
  if (text[n] && !IsBlank(text[n])) return nullptr;
  return text + n;
}

// An address for ORG: even, and mapped while a console command runs. False (reported)
// when it is not.
bool GoodLocation(uint32_t address, bool parsed) {
  if (!parsed || (address & 1)) {
    engine::ReportError(kMsgBadAddress);
    return false;
  }
  if (ConsoleCommandRunning() && !IsMappedAddress(address)) {
    ReportMapError();
    return false;
  }
  return true;
}

// Parses an address from text to its end.
bool ParseWholeAddress(char* text, uint32_t* address) {
  engine::CommandLine line(text);
  engine::Eng.ErrorFlag = 0;
  *address = static_cast<uint32_t>(engine::ParseAddress(line));
  engine::SkipBlanks(line);
  const bool ok = engine::Eng.ErrorFlag == 0 && *line.pos == 0 && line.pos != text;
  engine::Eng.ErrorFlag = 0;
  return ok;
}

// Defines name (blanks around it removed) with value; false when the store is full.
bool Define(char* name, uint32_t value) {
  TrimTrailingBlanks(name);
  program::DeleteSymbol(name);
  return program::DefineSymbol(name, value) == 0;
}

bool IsSingleWord(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (IsBlank(*p)) return false;
  }
  return true;
}

void RefreshView() {
  if (engine::Macro.Depth == 0) ViewHooks.RefreshCodeView();
}

void EchoWritten(uint32_t location, int halfwords) {
  engine::ConsolePrintf("\r%08lx ", location);
  for (int i = 0; i < halfwords; ++i) engine::ConsolePrintf("%04x", ReadTargetWord(location + 2u * static_cast<uint32_t>(i)));
}

enum class LineResult { Next, Again, End };

// DW or DD and a value list at the location.
LineResult StoreData(char* list, char unit, uint32_t& location) {
  const uint16_t savedUnit = engine::EngineFlags.UnitLetter;
  engine::EngineFlags.UnitLetter = static_cast<uint16_t>(unit);
  engine::CommandLine line(list);
  engine::Eng.ErrorFlag = 0;
  int failure = 0;
  const uint32_t next = StoreValueList(line, location, &failure);
  engine::EngineFlags.UnitLetter = savedUnit;
  engine::Eng.ErrorFlag = 0;
  if (failure == kMsgBadData) return LineResult::Again;
  if (failure != 0) return LineResult::End;
  EchoWritten(location, unit == 'D' ? 2 : 1);
  location = next;
  return LineResult::Next;
}

LineResult WriteInstruction(uint32_t& location) {
  uint16_t words[2 + kMaxExtraHalfwords];
  const int n = EncodedHalfwords(words);
  RequireRangeFitsAddressSpace(location, 2u * static_cast<uint32_t>(n));
  engine::Eng.ErrorFlag = 0;
  TargetMemory.AccessErrorKind = 0;
  bool failed = false;
  for (int i = 0; i < n && !failed; ++i) {
    WriteTargetWordVerified(location + 2u * static_cast<uint32_t>(i), words[i]);
    failed = engine::Eng.ErrorFlag != 0;
  }
  engine::AfterTargetWriteHook();
  // After a write the link lost, its text stands alone: nothing can be read back to echo.
  if (failed && TargetMemory.AccessErrorKind == kAccessTargetFailed) return LineResult::End;
  EchoWritten(location, n);
  engine::Eng.ErrorFlag = 0;
  if (failed) {
    engine::ReportError(kMsgVerifyError);
    return LineResult::End;
  }
  location += 2u * static_cast<uint32_t>(n);
  return LineResult::Next;
}

LineResult AssembleOneLine(char* line, uint32_t& location) {
  DropComment(line);
  char* text = line;
  while (IsBlank(*text)) ++text;
  if (*text == 0) return LineResult::Again;
  const size_t length = std::strlen(text);
  if (text[length - 1] == ':') {
    text[length - 1] = 0;
    TrimTrailingBlanks(text);
    if (!IsSingleWord(text)) {
      engine::PutString("\n?");
      return LineResult::Again;
    }
    if (!Define(text, location)) engine::CommandError(kMsgDebugAreaFull);
    return LineResult::Again;
  }
  if (char* equals = std::strchr(text, '=')) {
    *equals = 0;
    TrimTrailingBlanks(text);
    uint32_t value = 0;
    if (!IsSingleWord(text) || !ParseWholeAddress(equals + 1, &value)) {
      engine::PutString("\n?");
      return LineResult::Again;
    }
    if (!Define(text, value)) engine::CommandError(kMsgDebugAreaFull);
    return LineResult::Again;
  }
  char* origin = AfterKeyword(text, "ORG");
  if (!origin && *text == '/') origin = text + 1;
  if (origin) {
    uint32_t address = 0;
    const bool parsed = ParseWholeAddress(origin, &address);
    if (GoodLocation(address, parsed)) location = address;
    return LineResult::Again;
  }
  if (char* list = AfterKeyword(text, "DW")) return StoreData(list, 'W', location);
  if (char* list = AfterKeyword(text, "DD")) return StoreData(list, 'D', location);
  Encoder.Location = location;
  if (!AssembleLine(text)) {
    engine::PutString("\n?");
    return LineResult::Again;
  }
  return WriteInstruction(location);
}

}  // namespace

using namespace engine;

void CmdAssemble(CommandLine& line) {
  SkipBlanks(line);
  char*& p = line.pos;
  uint32_t location = ViewHooks.CodeViewFirstAddress();
  if (*p) {
    location = static_cast<uint32_t>(ParseAddress(line));
    SkipBlanks(line);
    if (Eng.ErrorFlag || *p || (location & 1)) CommandError(kMsgBadAddress);
    if (ConsoleCommandRunning() && !IsMappedAddress(location)) {
      ReportMapError();
      return;
    }
  } else if (location & 1) {
    CommandError(kMsgBadAddress);
  }
  for (;;) {
    RefreshView();
    engine::ConsolePrintf("\n%08lx \t\t\t", location);
    line = ReadCommandLine();
    char typedLine[kLineSize];
    std::strncpy(typedLine, line.text, sizeof typedLine - 1);
    typedLine[sizeof typedLine - 1] = 0;
    TrimTrailingBlanks(typedLine);
    const char* typed = typedLine;
    while (IsBlank(*typed)) ++typed;
    if (*typed == 0 || std::strcmp(typed, ".") == 0) break;
    if (AssembleOneLine(typedLine, location) == LineResult::End) break;
  }
  RefreshView();
}

}  // namespace target
