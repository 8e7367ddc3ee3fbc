// D, DA, DB, DW, DD, DS and DL: the dump arguments, the dump line in its console, watch and
// memory-window forms, the character column, and the continuation of the last dump.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/float_text.h"
#include "program/symbol_queries.h"
#include "engine/console_printf.h"
#include "target/command_handlers.h"
#include "target/little_endian.h"
#include "target/memory_commands.h"
#include "target/target_client.h"
#include "target/target_memory.h"
#include "target/trace_access.h"

namespace target {

MemoryCommandWords MemoryCommands;

namespace {

using enum host::MessageId;

// The three tables share one index, unit index plus radix: words in decimal give 1 + 3 = 4, so
// "%6ld ", 4 units a line and 6 columns. The widths leave out the blank that ends each format.
const char* const kDumpFormats[9] = {"%02lx ", "%04lx ", "%08lx ", "%4ld ", "%6ld ", "%11ld ", "%03lo ", "%06lo ", "%011lo "};
const uint16_t kDefaultCounts[9] = {16, 8, 4, 8, 4, 4, 8, 4, 4};
const uint16_t kColumnWidths[9] = {2, 4, 8, 4, 6, 11, 3, 6, 11};
constexpr char kUnitLetters[] = "BWDSLTA";

int UnitIndex(char unit) { return unit == 'W' ? 1 : unit == 'D' ? 2 : 0; }

bool IsTrailByte(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

bool IsShownAsIs(uint8_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF); }

// The address column of each kind.
void PutAddressColumn(uint32_t address, int kind, bool newline) {
  if (kind == kDumpConsole && newline) engine::PutChar('\n');
  // Marked and unmarked memory-window lines both take 11 columns before the data. Markers 0 to 15
  // show as one hex digit, so kind 8A hex gives 'A'; larger ones show as '*'.
  if (kind >= kDumpMarked) {
    const int marker = kind - kDumpMarked;
    engine::ConsolePrintf("%08lx+%c", address, marker < 16 ? "0123456789ABCDEF"[marker] : '*');
  } else {
    engine::ConsolePrintf("%08lx ", address);
    if (kind == kDumpMemoryWindow) engine::PutChar(' ');
  }
  engine::PutChar(' ');
}

// Reads the line's bytes with one block request; false when they could not all be read.
bool ReadLineBytes(uint8_t* bytes, uint32_t address, uint32_t length) {
  // The sum is taken in 64 bits so that it cannot wrap: 16 bytes at FFFFFFF0 end exactly at the
  // limit and pass, 17 do not. length must not be 0, or the last address tested below would lie
  // before the first.
  if (static_cast<uint64_t>(address) + length > 0x100000000ull) return false;
  if (!IsMappedAddress(address) || !IsMappedAddress(address + length - 1)) return false;
  const bool running = TargetIsRunning() && !TargetMemory.ReadsWhileRunning;
  // A window line of a running target that the link cannot read shows "????", not bytes it
  // did not read; a command pauses the target for the read.
  if (running && !engine::Co.EngineEntered) return false;
  // Cleared so that an error left from earlier is not taken for a failure of this read.
  const uint16_t savedError = engine::Eng.ErrorFlag;
  engine::Eng.ErrorFlag = 0;
  const bool failed = !ReadTargetBlock(bytes, address, static_cast<uint16_t>(length)) || engine::Eng.ErrorFlag != 0;
  // A console dump keeps the link error for the command; a window line leaves the word alone.
  if (!failed || !ConsoleCommandRunning()) engine::Eng.ErrorFlag = savedError;
  return !failed;
}

// shown units of a line of count: the line at the top of the address space holds only the
// units below it, in the columns of a whole line.
void PutUnits(const uint8_t* bytes, int radix, int format, int count, int shown, int kind, char unit) {
  if (unit == 'S' || unit == 'L') {
    // The lower address holds the low word. For S only four bytes were read, so the second word is
    // set to 0 instead of loaded.
    uint32_t words[2] = {LoadLittleEndian(bytes, 4), unit == 'L' ? LoadLittleEndian(bytes + 4, 4) : 0};
    if (kind != kDumpWatch) {
      for (int i = 0; i < UnitBytes(unit); ++i) engine::ConsolePrintf("%02x ", bytes[i]);
      engine::PutString("    ");
    }
    char text[program::kFloatTextSize];
    program::FormatFloat(words, text, unit == 'L' ? 15 : 6);
    if (text[0] != '-') engine::PutChar(' ');
    engine::PutString(text);
    return;
  }
  const int size = UnitBytes(unit);
  for (int i = 0; i < shown; ++i) {
    const uint8_t* at = bytes + i * size;
    if (unit == 'A') {
      PutDisplayChar(*at);
    } else {
      const uint32_t value = LoadLittleEndian(at, size);
      if (radix == kRadixDecimal) {
        // LoadLittleEndian fills with zeros, so the value is narrowed to its own size to get the
        // sign back: the word bytes FE FF load as FFFE and print as -2.
        const long signedValue = size == 1 ? static_cast<int8_t>(value) : size == 2 ? static_cast<int16_t>(value) : static_cast<int32_t>(value);
        engine::ConsolePrintf(kDumpFormats[format], signedValue);
      } else {
        engine::ConsolePrintf(kDumpFormats[format], value);
      }
    }
    // The gap goes by the full count, not by shown, so a short line keeps its columns: with 16
    // units it follows the eighth, and it is dropped when no unit comes after it.
    if (count % 2 == 0 && i == count / 2 - 1 && i + 1 < shown) engine::PutChar(' ');
  }
  if (unit == 'A') EndDisplayChars();
}

uint32_t DumpLine(uint32_t address, int radix, int format, int count, int kind, char unit, bool newline) {
  if (ConsoleCommandRunning() && !IsMappedAddress(address)) {
    ReportMapError();
    return address - 1;
  }
  if (format < 0 || format > 8) format = UnitIndex(unit) + radix;
  const uint32_t size = static_cast<uint32_t>(UnitBytes(unit));
  if (unit == 'S' || unit == 'L') count = 1;
  // The units of the line that end at or below FFFFFFFF.
  const uint64_t room = 0x100000000ull - address;
  // With D units at FFFFFFFA six bytes are left, so one unit is shown; at FFFFFFFD three are left
  // and none fits, which a console dump rejects below.
  const int shown = static_cast<int>(std::min<uint64_t>(count < 0 ? 0 : count, room / size));
  if (shown == 0 && count > 0 && kind == kDumpConsole && ConsoleCommandRunning()) engine::CommandError(kMsgBadAddress);
  const uint32_t length = static_cast<uint32_t>(shown) * size;
  PutAddressColumn(address, kind, newline);
  uint8_t bytes[kMaxDumpChars];
  // 128 bytes hold the largest line ParseDumpArgs accepts, 32 units of 4 bytes or 128 characters.
  // A line that cannot be read still returns the address after it, so the caller can move on.
  if (length == 0 || length > sizeof bytes || !ReadLineBytes(bytes, address, length)) {
    engine::PutString("????");
    return address + length;
  }
  PutUnits(bytes, radix, format, count, shown, kind, unit);
  if (kind != kDumpWatch && unit != 'A' && unit != 'S' && unit != 'L') {
    engine::PutChar(' ');
    for (uint32_t i = 0; i < length; ++i) PutDisplayChar(bytes[i]);
    EndDisplayChars();
  } else if (kind == kDumpWatch) {
    if (const char* symbol = program::AddressToSymbol(address, false)) {
      engine::PutChar(' ');
      engine::PutString(symbol);
    }
  }
  return address + length;
}

void DumpRange(uint32_t start, bool hasEnd, uint32_t end, int lines) {
  DumpSettings& s = MemoryCommands.Dump;
  TargetMemory.AccessErrorKind = 0;
  uint32_t address = start;
  for (int line = 0;; ++line) {
    // end is inclusive and lines stay whole: from 1000 to 1010 hex with 16 bytes a line, the lines
    // at 1000 and 1010 are shown, the second running to 101F.
    if (hasEnd ? address < start || address > end : line >= lines) break;
    if (line > 0 && engine::CheckBreakKey()) break;
    // A dump ends quietly where the bytes left below FFFFFFFF hold no whole unit.
    if (line > 0 && 0x100000000ull - address < static_cast<uint64_t>(UnitBytes(s.Unit))) break;
    const uint32_t next = DumpLine(address, s.Radix, s.Format, s.Count, kDumpConsole, s.Unit, true);
    if (next == address - 1) break;  // the map error stops the dump where it happened
    const bool failed = TargetMemory.AccessErrorKind != 0 || engine::Eng.ErrorFlag != 0;
    // A line ending at FFFFFFFF returns 0 and one with no units returns its own address; going on
    // would restart or repeat the dump.
    const bool wrapped = next <= address;
    address = next;
    if (failed || wrapped) break;
  }
  s.Address = address;
  MemoryCommands.DumpListed = true;
  Trace.ViewListed = false;
}

}  // namespace

void ResetMemoryCommands() { MemoryCommands = MemoryCommandWords{}; }

int UnitBytes(char unit) {
  switch (unit) {
    case 'W': return 2;
    case 'D':
    case 'S': return 4;
    case 'L': return 8;
    default: return 1;
  }
}

bool ConsoleCommandRunning() { return engine::Interp.CommandPhase != 0 && engine::Co.EngineEntered != 0; }

void ReportMapError() {
  engine::PutChar('\n');
  engine::ReportError(kMsgMapError);
}

// The pointer is only moved back, and only from within this line's text, so one already at the
// suffix stays put. For DW with letters 1 it goes from after the W to the W.
void RewindToUnitSuffix(engine::CommandLine& line, int letters) {
  char* base = line.text + letters;
  char*& p = line.pos;
  if (p > base && p <= line.text + std::strlen(line.text)) p = base;
}

// A lead byte waits in PendingLead for the next call: 82 A0 hex comes out as a pair, while 82 20
// gives '.' and then a blank, since the second byte is judged anew. Each column must end with
// EndDisplayChars, or the held byte would spill into the next one.
void PutDisplayChar(uint8_t byte) {
  uint8_t& lead = MemoryCommands.PendingLead;
  if (lead) {
    const uint8_t held = lead;
    lead = 0;
    if (IsTrailByte(byte)) {
      engine::PutChar(held);
      engine::PutChar(byte);
      return;
    }
    engine::PutChar('.');
  }
  if (host::IsLeadByte(byte)) {
    lead = byte;
    return;
  }
  engine::PutChar(IsShownAsIs(byte) ? byte : '.');
}

void EndDisplayChars() {
  if (!MemoryCommands.PendingLead) return;
  MemoryCommands.PendingLead = 0;
  engine::PutChar('.');
}

// Reads unit, start, end, count and radix in that order; the watch form needs the start and takes
// no end. In DW 1000,,8,/O the doubled comma leaves out the end, 8 is the count and /O gives
// format 1 + 6 = 7. The dump settings are stored only after the whole text has been accepted, so a
// rejected command leaves the earlier ones as they were.
void ParseDumpArgs(engine::CommandLine& line, int mode) {
  using engine::Eng;
  const bool watch = mode == 1;
  char*& p = line.pos;
  char unit = 'B';
  if (std::toupper(static_cast<unsigned char>(*p)) == 'A') {
    unit = 'A';
    ++p;
  } else {
    engine::ParseUnitSuffix(line);
    unit = static_cast<char>(engine::EngineFlags.UnitLetter);
  }
  engine::SkipBlanks(line);
  DumpSettings& state = MemoryCommands.Dump;
  uint32_t start = state.Address;
  if (*p != ',' && *p != 0) {
    start = static_cast<uint32_t>(engine::ParseAddress(line));
    if (Eng.ErrorFlag) engine::CommandError(kMsgBadAddress);
  } else if (watch) {
    engine::CommandError(kMsgBadAddress);
  }
  bool hasEnd = false;
  uint32_t end = 0;
  if (!watch && p[0] == ',') {
    // Only the first of two commas is taken; the second is left to start the count.
    if (p[1] == ',') {
      ++p;
    } else if (p[1] != '/') {
      ++p;
      end = static_cast<uint32_t>(engine::ParseAddress(line));
      if (Eng.ErrorFlag || end < start) engine::CommandError(kMsgBadAddress);
      hasEnd = true;
    }
  }
  int count = -1;  // not given
  if (p[0] == ',' && p[1] != '/') {
    ++p;
    if (*p != ',' && *p != 0) {
      count = static_cast<int32_t>(engine::ParseValue(line));
      if (Eng.ErrorFlag || count <= 0 || count > (unit == 'A' ? kMaxDumpChars : kMaxDumpUnits))
        engine::CommandError(kMsgBadAddress);
    }
  }
  // D keeps the radix of the dump before when none is given; the watch form starts from
  // hexadecimal.
  uint16_t radix = watch ? static_cast<uint16_t>(kRadixHex) : state.Radix;
  if (p[0] == ',' && p[1] == '/') {
    switch (std::toupper(static_cast<unsigned char>(p[2]))) {
      case 'O': radix = kRadixOctal; break;
      case 'D': radix = kRadixDecimal; break;
      case 'H': radix = kRadixHex; break;
      default: engine::CommandError(kMsgBadAddress);
    }
    p += 3;
  }
  engine::SkipBlanks(line);
  if (*p) engine::CommandError(kMsgBadAddress);

  const uint16_t format = static_cast<uint16_t>(UnitIndex(unit) + radix);
  // S and L ignore a count that was given, since a line holds one value.
  if (unit == 'S' || unit == 'L')
    count = 1;
  else if (count < 0)
    count = unit == 'A' ? 32 : watch ? 1 : kDefaultCounts[format];
  DumpSettings settings{start, radix, format, static_cast<uint16_t>(count), unit};
  if (watch) {
    MemoryCommands.WatchDump = settings;
    return;
  }
  state = settings;
  const int lines = engine::EngineFlags.ScreenMode == engine::kModeConsole ? 1 : 8;
  DumpRange(start, hasEnd, end, lines);
}

uint32_t FormatDumpLine(uint32_t address, int radix, int format, int count, int kind, char unit) {
  return DumpLine(address, radix, format, count, kind, unit, true);
}

bool DumpCanContinue() { return MemoryCommands.DumpListed; }

// The next line of the last dump, printed where the console's cursor stands (the caller has
// made room for it): the line feed that starts a console line is left out.
void PrintNextDumpLine() {
  DumpSettings& s = MemoryCommands.Dump;
  const uint32_t next = DumpLine(s.Address, s.Radix, s.Format, s.Count, kDumpConsole, s.Unit, false);
  // After a map error the address stays, so the next call tries the same line again.
  if (next != s.Address - 1) s.Address = next;
}

void FormatMemoryWindowLine(char* out, size_t size, int row, MemoryWindowLayout& layout, int marker) {
  if (!out || size == 0) return;
  // Every early return below leaves an empty string.
  out[0] = 0;
  if (engine::Hs.PendingMessage) return;
  if (layout.LayoutRequest) {
    const uint16_t request = layout.LayoutRequest;
    layout.LayoutRequest = 0;
    const char unit = layout.UnitIndex < sizeof kUnitLetters - 1 ? kUnitLetters[layout.UnitIndex] : 'B';
    switch (unit) {
      case 'A':
        layout.UnitSize = 1;
        if (layout.Count == 0) layout.Count = 32;
        layout.ColumnWidth = 1;
        break;
      case 'S':
      case 'L':
        layout.UnitSize = static_cast<uint16_t>(UnitBytes(unit));
        layout.Count = 1;
        layout.ColumnWidth = unit == 'S' ? 13 : 23;
        break;
      default: {
        // A radix other than decimal or octal counts as hexadecimal. Words in octal give 1 + 6 =
        // 7, so 4 units a line and a width of 6; a count above 32 is replaced by the default too.
        const int format = UnitIndex(unit) + (layout.Radix == kRadixDecimal || layout.Radix == kRadixOctal ? layout.Radix : 0);
        layout.Format = static_cast<uint16_t>(format);
        layout.UnitSize = static_cast<uint16_t>(UnitBytes(unit));
        if (layout.Count == 0 || layout.Count > kMaxDumpUnits) layout.Count = kDefaultCounts[format];
        layout.ColumnWidth = kColumnWidths[format];
        break;
      }
    }
    if (request == 2) return;
  }
  const char unit = layout.UnitIndex < sizeof kUnitLetters - 1 ? kUnitLetters[layout.UnitIndex] : 'B';
  if (unit == 'T') return;  // the T unit has no formatter
  // Row 3 of a window at 1000 hex with 4 double words a row starts at 1000 + 3 * 10 hex, which is
  // 1030.
  const uint32_t address = layout.Start + static_cast<uint32_t>(row) * layout.Count * layout.UnitSize;
  const int kind = marker >= 0 ? kDumpMarked + marker : kDumpMemoryWindow;
  // The whole line is captured; the window's buffer may be narrower.
  char line[engine::kConsoleColumnsMax + 2] = {};
  // Console output is turned into line for one DumpLine call; the former capture settings are put
  // back afterwards so that a capture already under way can go on.
  char* savedText = engine::Out.CaptureText;
  const uint16_t savedCount = engine::Out.CaptureCount, savedSize = engine::Out.CaptureSize;
  engine::Out.CaptureText = line;
  engine::Out.CaptureCount = 0;
  engine::Out.CaptureSize = sizeof line;
  engine::GuardedCall([&] { DumpLine(address, layout.Radix, layout.Format, layout.Count, kind, unit, false); });
  engine::Out.CaptureText = savedText;
  engine::Out.CaptureCount = savedCount;
  engine::Out.CaptureSize = savedSize;
  std::strncpy(out, line, size - 1);
  // strncpy adds no NUL when the line fills the buffer.
  out[size - 1] = 0;
}

using namespace engine;

void CmdDump(CommandLine& line) {
  RewindToUnitSuffix(line, 1);
  ParseDumpArgs(line, 0);
}

}  // namespace target
