// Breakpoints as text: the symbol form of an address, the console list, the breakpoint
// window's lines, the save text of BS and BL, and the address forms that text holds.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/listing.h"
#include "program/module_lines.h"
#include "program/program_hooks.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/breakpoints.h"
#include "target/command_handlers.h"
#include "target/target_client.h"

namespace target {

namespace {

using enum host::MessageId;
// Turns breakpoint records into text and text back into breakpoints. Addresses become symbol or
// source-line forms, which the console list, the window lines and the save text share. Saving
// writes one command-like line for each record into the program's text store; loading feeds those
// lines through CmdBreakPoint, so the same parsing and target checks apply as for a typed command.
// The address parser accepts the name and hexadecimal forms written here and hands the others to
// the engine's parser. The records, the saved-text handle and ErrorFlag are shared state, so the
// order of steps in a load matters.
constexpr size_t kSymbolFormWidth = 15;

// A symbol text without its highlight bytes and, when the program's C names carry one,
// without the leading '_'.
std::string CleanSymbolName(const char* text) {
  std::string name;
  // One 0xFF is dropped at the front only, while 0xFE is dropped wherever it stands. Just one
  // underscore goes: "__main" becomes "_main".
  if (static_cast<uint8_t>(*text) == 0xFF) ++text;
  for (; *text; ++text) {
    if (static_cast<uint8_t>(*text) != 0xFE) name += *text;
  }
  if (!program::Store.NoUnderscoreNames && !name.empty() && name[0] == '_') name.erase(0, 1);
  return name;
}

// The nearest symbol at or below the address: its cleaned name and value.
bool ReferenceSymbol(uint32_t address, std::string& name, uint32_t& value) {
  // The position counts from 1, so 0 can mean that nothing was found and the record index is one
  // less.
  const uint32_t position = program::FindSymbolByAddress(address);
  if (position == 0) return false;
  const program::SymbolEntry* e = program::SortedSymbolRecord(position - 1);
  if (e == nullptr) return false;
  char text[program::kSymbolTextSize];
  program::FetchText(e->name, text, sizeof text);
  text[sizeof text - 1] = 0;
  name = CleanSymbolName(text);
  value = e->value;
  return true;
}

std::string ExactSymbol(uint32_t address) {
  const char* text = program::AddressToSymbol(address, false);
  return text ? CleanSymbolName(text) : std::string();
}

void CopyOut(char* out, size_t size, const std::string& text) {
  if (size == 0) return;
  // Text that is too long is cut to size - 1 bytes, which leaves room for the terminator.
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDelimiter(char c) { return c == 0 || c == ',' || c == ' ' || c == '\t'; }

// Hexadecimal digits at p (after "0x"); false when there are none or too many.
bool ReadHex(const char*& p, uint32_t& value) {
  uint32_t v = 0;
  int digits = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
    const int c = std::toupper(static_cast<unsigned char>(*p));
    v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  }
  value = v;
  return digits > 0 && digits <= 8;
}

bool HexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

// The name is tried as written first, then with '_' in front, which finds again a symbol whose
// underscore CleanSymbolName took away.
bool LookUpName(const std::string& name, uint32_t& value) {
  if (program::GetProgramSymbolValue(name.c_str(), value)) return true;
  return program::GetSymbolValue(("_" + name).c_str(), value) != 0;
}

// The request needs a running engine, but the code view is redrawn in either case.
void RefreshAfterLoad() {
  if (engine::Co.EngineEntered) engine::PostRequest(engine::kReqRefreshBreaks, 1);
  BreakPointHooks.RedrawCodeView();
}

}  // namespace

// Reads "0x" numbers, names and name+0x offsets directly, and leaves line.pos at the delimiter.
// The scan works on q, so line.pos has not moved past the blanks when a form is not accepted, and
// ParseAddress then reads the whole text from its beginning.
uint32_t ParseBreakAddress(engine::CommandLine& line) {
  engine::SkipBlanks(line);
  char*& p = line.pos;
  const char* q = p;
  uint32_t value = 0;
  if (HexPrefix(q)) {
    q += 2;
    if (ReadHex(q, value) && IsDelimiter(*q)) {
      p = const_cast<char*>(q);
      return value;
    }
  } else if (IsIdentifierStart(*q)) {
    const char* start = q;
    while (IsIdentifierChar(*q)) ++q;
    const std::string name(start, q);
    if ((IsDelimiter(*q) || *q == '+') && LookUpName(name, value)) {
      uint32_t offset = 0;
      if (*q == '+' && HexPrefix(q + 1)) {
        // Skips "+0x". For "main+0x10,1" with main at 0x1000 the result is 0x1010 and the comma
        // stays for the caller. In "main+4" q stays on '+', so the text goes to ParseAddress.
        const char* r = q + 3;
        if (ReadHex(r, offset) && IsDelimiter(*r)) q = r;
      }
      if (IsDelimiter(*q)) {
        p = const_cast<char*>(q);
        return value + offset;
      }
    }
  }
  return static_cast<uint32_t>(engine::ParseAddress(line));
}

// Mode 0 gives a column of fixed width for lists. The other modes give the most specific form
// found, and mode 2 adds the address in parentheses unless the form is the bare address already.
void FormatAddressSymbol(char* out, size_t size, uint32_t address, int mode) {
  if (size == 0) return;
  char text[program::kFileNameSize + 64];
  std::string exact = ExactSymbol(address);
  if (mode == 0) {
    std::string form = exact;
    if (form.empty()) {
      int32_t line = 0;
      if (const char* file = program::AddressToSourceLine(address, line)) {
        engine::FormatToBuffer(text, "%s:%d", file, line);
        form = text;
      }
    }
    // This both pads and cuts to 15 characters, so the columns after it stay aligned; an address
    // with neither symbol nor source line gives 15 blanks.
    form.resize(kSymbolFormWidth, ' ');
    CopyOut(out, size, form);
    return;
  }
  std::string form;
  bool plainAddress = false;
  if (!exact.empty()) {
    form = exact;
  } else {
    std::string reference;
    uint32_t referenceValue = 0;
    const bool hasReference = ReferenceSymbol(address, reference, referenceValue);
    int32_t line = 0;
    const char* fileText = program::AddressToSourceLine(address, line);
    // Copied before AddressToSourceLine is called again below, so the name does not depend on what
    // that call does with its result.
    const std::string file = fileText ? fileText : "";
    int32_t referenceLine = 0;
    if (fileText && hasReference && program::AddressToSourceLine(referenceValue, referenceLine)) {
      engine::FormatToBuffer(text, ".%s+%d", reference.c_str(), line - referenceLine);
    } else if (fileText) {
      engine::FormatToBuffer(text, ".%s:%d", file.c_str(), line);
    } else if (hasReference) {
      // Here the offset is in bytes: 0x1010 with the symbol at 0x1000 gives "main+0x10".
      engine::FormatToBuffer(text, "%s+0x%lx", reference.c_str(), address - referenceValue);
    } else {
      engine::FormatToBuffer(text, "0x%lx", address);
      plainAddress = true;
    }
    form = text;
  }
  if (mode == 2 && !plainAddress) {
    engine::FormatToBuffer(text, " (%lx)", address);
    form += text;
  }
  CopyOut(out, size, form);
}

int GetBreakPointLineCount() { return BreakPoints.Count + 1; }

int FormatBreakPointLine(char* out, size_t size, int line) {
  if (size == 0) return 0;
  out[0] = 0;
  if (line == 0) return engine::FormatToBuffer(out, size, " NO E/D Address                   Pass  Command");
  // A line outside the table gives an empty text and length 0.
  if (line < 0 || line > BreakPoints.Count) return 0;
  const BreakPointRecord& r = BreakPoints.Records[line - 1];
  char symbol[kSymbolFormWidth + 1];
  FormatAddressSymbol(symbol, sizeof symbol, r.address, 0);
  char command[engine::kLineSize] = {};
  if (r.command != 0) program::FetchText(r.command, command, sizeof command);
  command[sizeof command - 1] = 0;
  return engine::FormatToBuffer(out, size, " %2d  %c  %08lX %s %5u :%s", line, (r.state & 1) ? 'E' : 'D', r.address,
                                symbol, r.passCount, command);
}

void PrintBreakPointList() {
  engine::PutString("\nNO E/D Address\t      Pass\t\t    Command");
  program::StartListing();
  for (int i = 0; i < BreakPoints.Count; ++i) {
    // A true result ends the list early.
    if (program::NextListingLine()) return;
    const BreakPointRecord& r = BreakPoints.Records[i];
    engine::ConsolePrintf("%2d  %c  ", i + 1, r.state != kBreakDisabled ? 'E' : 'D');
    int32_t line = 0;
    // Without a known source line the address is printed even when source positions are asked for.
    const char* file = BreakPoints.ListSourcePositions ? program::AddressToSourceLine(r.address, line) : nullptr;
    if (file) {
      char position[program::kFileNameSize + 16];
      engine::FormatToBuffer(position, "%s:%d", file, line);
      engine::ConsolePrintf("%-13s ", position);
    } else {
      engine::ConsolePrintf("%08lx      ", r.address);
    }
    engine::ConsolePrintf("%5u ", r.passCount);
    char command[engine::kLineSize] = {};
    if (r.command != 0) program::FetchText(r.command, command, sizeof command);
    command[sizeof command - 1] = 0;
    const std::string symbol = ExactSymbol(r.address);
    engine::ConsolePrintf("%-15s : %s", symbol.c_str(), command);
  }
}

// With quiet set, neither an empty table nor a full text store is reported; StoreBreakPointText
// calls it this way.
void SaveBreakPoints(int quiet) {
  if (BreakPoints.Count == 0) {
    if (!quiet) engine::ReportError(kMsgCommandError);
    return;
  }
  if (!quiet) engine::PutString("\nSave Break Point");
  std::string text;
  for (int i = 0; i < BreakPoints.Count && i < kBreakPointLimit; ++i) {
    const BreakPointRecord& r = BreakPoints.Records[i];
    char symbol[program::kFileNameSize + 64];
    // Mode 1 leaves out the address in parentheses, which would stand between the address and the
    // comma that CmdBreakPoint expects.
    FormatAddressSymbol(symbol, sizeof symbol, r.address, 1);
    char command[engine::kLineSize] = {};
    if (r.command != 0) program::FetchText(r.command, command, sizeof command);
    command[sizeof command - 1] = 0;
    // 0x44 is 'D' and the low state bit turns it into 'E'. An enabled breakpoint at main with pass
    // count 1 and no command becomes "E main,1".
    std::string line(1, static_cast<char>(0x44 | (r.state & 1)));
    line += ' ';
    line += symbol;
    char pass[16];
    engine::FormatToBuffer(pass, ",%u", r.passCount);
    line += pass;
    if (command[0]) line += std::string(",") + command;
    line += "\r\n";
    // The loop ends at the first line that does not fit, so shorter lines after it are left out
    // too and no line is saved in part.
    if (text.size() + line.size() > kBreakTextLimit) break;  // what does not fit is not saved
    text += line;
  }
  const program::TextHandle handle = program::StoreLongText(static_cast<uint32_t>(text.size()), text.data());
  if (handle == 0 && !quiet) engine::ReportError(kMsgDebugAreaFull);
  // A handle of 0 is stored as well, so after a failed save the earlier text is no longer the
  // saved one.
  program::SetSavedBreakTextHandle(handle);
}

// Adds to the present table instead of clearing it first; a saved line for an address already
// listed replaces that record through InsertBreakPoint.
void LoadBreakPoints() {
  uint32_t length = 0;
  const uint8_t* bytes = program::StoredTextBytes(program::SavedBreakTextHandle(), length);
  if (bytes == nullptr || length == 0) {
    engine::ReportError(kMsgCommandError);
    return;
  }
  // A copy: running the lines stores their command texts.
  const std::string text(reinterpret_cast<const char*>(bytes), length);
  // Keeps CmdBreakPoint from refreshing the window for each line; one refresh follows at the end.
  BreakPoints.SuppressRefresh = true;
  size_t start = 0;
  while (start < text.size()) {
    // The explicit length 3 makes the zero byte one of the separators. The empty entry between CR
    // and LF is skipped by the size test below.
    size_t end = text.find_first_of(std::string("\r\n\0", 3), start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 2) continue;
    char rest[engine::kLineSize];
    // Drops the state letter, leaving what would follow BP on the command line.
    CopyOut(rest, sizeof rest, entry.substr(1));
    const char* after = rest;
    while (*after == ' ' || *after == '\t') ++after;
    if (*after == 0) continue;  // nothing to set: not a list request
    engine::Eng.ErrorFlag = 0;
    // Lets the code below tell whether this very line inserted a record, since an earlier line's
    // index would otherwise remain.
    BreakPoints.LastInserted = -1;
    engine::CommandLine line(rest);
    CmdBreakPoint(line);
    const int index = BreakPoints.LastInserted;
    // CmdBreakPoint inserts breakpoints as set, so a 'D' line is first tried on the target and
    // then disabled and removed there. The record keeps its pass count and command.
    if (!engine::Eng.ErrorFlag && (entry[0] == 'D' || entry[0] == 'd') && index >= 0 && index < BreakPoints.Count) {
      BreakPoints.Records[index].state = kBreakDisabled;
      ClearBreakAt(BreakPoints.Records[index].address);
    }
  }
  BreakPoints.SuppressRefresh = false;
  // Errors of single lines do not outlast the load; the list printed below shows what was set.
  engine::Eng.ErrorFlag = 0;
  RefreshAfterLoad();
  PrintBreakPointList();
}

const char* StoreBreakPointText(const char* text) {
  if (text != nullptr) {
    if (*text) {
      const size_t n = std::min<size_t>(std::strlen(text), program::kMaxTextLength);
      program::SetSavedBreakTextHandle(program::StoreLongText(static_cast<uint32_t>(n), text));
    }
    return nullptr;
  }
  if (BreakPoints.Count == 0) return nullptr;
  // Saving first makes the stored text match the table, and it replaces any text stored before.
  SaveBreakPoints(1);
  uint32_t length = 0;
  const uint8_t* bytes = program::StoredTextBytes(program::SavedBreakTextHandle(), length);
  if (bytes == nullptr) return nullptr;
  // Bounds the copy, so the terminator is written at index kBreakTextLimit at the latest.
  length = std::min<uint32_t>(length, kBreakTextLimit);
  std::memcpy(BreakPoints.SavedText, bytes, length);
  BreakPoints.SavedText[length] = 0;
  return BreakPoints.SavedText;
}

}  // namespace target
