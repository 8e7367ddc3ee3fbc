#pragma once
// The memory and port commands D, E, F, S, M, C, H, PI and PO; the dump-line formatter that
// the console, the memory window and memory watches share; and the value lists that E, the
// line assembler's data lines and the memory window's edits store.
#include <cstddef>
#include <cstdint>

#include "engine/command_line.h"

namespace target {

// Radix indices, added to the unit index (0 byte, 1 word, 2 double word) to give the index of
// a dump format.
enum : uint16_t { kRadixHex = 0, kRadixDecimal = 3, kRadixOctal = 6 };

// DumpLineKind: a console line, a watch-window line, a memory-window line, and a memory-window
// line with marker m (kDumpMarked + m).
enum : int { kDumpConsole = 0, kDumpWatch = 1, kDumpMemoryWindow = 2, kDumpMarked = 0x80 };

constexpr int kMaxDumpUnits = 32;   // units of a line, characters excepted
constexpr int kMaxDumpChars = 128;  // characters of a DA line
constexpr int kMaxListValues = 16;  // values of a value list

// How a dump is laid out. Unit: 'B', 'W', 'D', 'S', 'L' or 'A' (characters).
struct DumpSettings {
  uint32_t Address = 0;  // the dump state: the next address; the watch copy: the start
  uint16_t Radix = kRadixHex;
  uint16_t Format = 0;   // unit index + radix
  uint16_t Count = 16;   // units per line
  char Unit = 'B';
};

struct MemoryCommandWords {
  DumpSettings Dump;        // kept from one D to the next
  DumpSettings WatchDump;   // what the W command's memory form parsed last
  bool DumpListed = false;  // the last listing was a dump: Down at the console's end goes on
  uint32_t EnterAddress = 0;
  uint8_t PendingLead = 0;  // a Shift-JIS lead byte the character column holds back
};
extern MemoryCommandWords MemoryCommands;

// The memory window's layout (the window owns it; FormatMemoryWindowLine fills it in).
struct MemoryWindowLayout {
  uint32_t Start = 0;
  uint16_t Radix = kRadixHex;
  uint16_t Format = 0;
  uint16_t Count = 0;          // units per line; 0 takes the unit's default
  uint16_t UnitSize = 1;
  uint16_t UnitIndex = 0;      // into "BWDSLTA"
  uint16_t ColumnWidth = 2;
  uint16_t LayoutRequest = 1;  // 1 recompute; 2 recompute and format nothing; 0 use it
};

void ResetMemoryCommands();

// D's arguments at the parse pointer: mode 0 dumps (and keeps the dump state), mode 1 is the
// W command's memory form and only fills MemoryCommands.WatchDump. Errors end the command
// with message 0.
void ParseDumpArgs(engine::CommandLine& line, int mode);

// One dump line at address in the kind's form; returns the address after the line, or
// address - 1 after the map error of a console command (the caller stops).
uint32_t FormatDumpLine(uint32_t address, int radix, int format, int count, int kind, char unit);

// One byte of the character column: printable bytes and half-width kana as they are, a
// Shift-JIS pair together, everything else as '.'.
void PutDisplayChar(uint8_t byte);
// Ends a character column: a lead byte still held back shows as '.'.
void EndDisplayChars();

// Row row of the memory window into out (at most size bytes with the NUL); recomputes the
// layout first when it asks for it. Runs under a restart context of its own.
void FormatMemoryWindowLine(char* out, size_t size, int row, MemoryWindowLayout& layout, int marker);

// Parses a value list at the parse pointer and writes it by the unit letter of EngineFlags;
// returns the address after the last value written. A parse error reports message 1 and a
// list that would pass FFFFFFFF message 0, both writing nothing; a verify difference reports
// message 8 and skips the rest, as does a write the link lost (its text has been shown).
// failure, when given, receives 0, message 1 or 8, kStorePastAddressSpace (message 0 was
// reported) or kStoreLinkFailed.
constexpr int kStoreLinkFailed = -1;
constexpr int kStorePastAddressSpace = -2;
uint32_t StoreValueList(engine::CommandLine& line, uint32_t address, int* failure = nullptr);

// An 8-byte value written as two 32-bit words, the lower address first, each verified
// (ErrorFlag).
void WriteTargetDouble(uint32_t address, const uint32_t words[2]);

// Down at the console's live end: whether the last dump can go on, and its next line.
bool DumpCanContinue();
void PrintNextDumpLine();

// ---- Shared by the command files -------------------------------------------------------------

// The command table knows words such as DW by their whole name and leaves the parse pointer
// after the unit letter; this puts it back after the command's own letters so that
// ParseUnitSuffix sees the letter.
void RewindToUnitSuffix(engine::CommandLine& line, int letters);
// True while a console command runs in the engine (map errors are then reported).
bool ConsoleCommandRunning();
// The unmapped-address report of a console command: a new line and message 108.
void ReportMapError();
// Bytes of a unit letter.
int UnitBytes(char unit);
// Parses a value list for the unit into values (two words for each L value); false on a
// parse error. *count receives the number of values.
bool ParseValueList(engine::CommandLine& line, char unit, uint32_t* values, int* count);

}  // namespace target
