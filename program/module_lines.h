#pragma once
// Source files (modules) and their line tables: built by the debug-information readers
// while they load, then searched by address and by file and line.
#include <cstdint>

#include "program/symbol_store.h"

namespace program {

constexpr uint32_t kLinesPerPage = 256;
constexpr uint16_t kMaxLinePages = 400;
constexpr uint32_t kModulesPerPage = 19;
constexpr uint32_t kMaxLineNumber = 0x7FFF;  // line numbers are kept in 15 bits
constexpr uint32_t kFileNameSize = 1024;

struct LineEntry {
  uint32_t line;         // a 16-bit line number; bit 15 is a flag readers mask off
  uint32_t address;
  int32_t sameLineLink;  // index of the next entry of this line, -1 at the last, 0 = not built
  uint32_t unused;
};
static_assert(sizeof(LineEntry) * kLinesPerPage == kLinePageBytes);

struct ModuleEntry {
  uint32_t lineCount;
  uint32_t low, high;  // lowest and highest line-entry address
  uint16_t pad;
  uint32_t lastAddress;  // of the last entry added; 0xFFFFFFFF before the first
  uint32_t lastLine;     // of the last entry added; 0xFFFFFFFF before the first
  uint32_t maxLine;
  int16_t unsorted;      // 1: an entry came with an address below the previous one
  uint32_t length;       // high - low
  TextHandle name;       // file name, upper case
  // The code view's remembered place in this file (1, 5, 0, then 5, 0 at creation).
  uint32_t viewState;
  int16_t viewWord1, viewWord2;
  int16_t indexEntries;  // max line / 20: words of the source-line offset index
  TextHandle lineIndex;  // the zeroed offset index, 0 until FinishModules
  int16_t viewWord3, viewWord4;
  uint16_t linePageCount;
  LineEntry* linePages[kMaxLinePages];
};

struct ModuleWords {
  ModuleEntry** Pages = nullptr;  // page table, ModulePageLimit entries
  uint16_t PageCount = 0;
  uint16_t Count = 0;
  uint16_t Current = 0;
  uint16_t Open = 0;  // a module is being built
  // Building copies of the current module's counters.
  uint32_t LineCount = 0, Low = 0, High = 0, LastAddress = 0, LastLine = 0, MaxLine = 0;
  int16_t Unsorted = 0;
  uint16_t LinePageCount = 0;
  // The program file's drive letter for module names with directories (0: none); set by
  // the object readers.
  char ProgramDrive = 0;
  // Search results.
  uint16_t FoundByExtension = 0;
  int32_t ResultLine = -1;  // line of the last exact or nearest match, -1 when none
  char FileName[kFileNameSize] = {};
  int32_t NearestModule = -1;   // module and entry of the closest following line start
  uint32_t NearestPosition = 0;
  uint32_t SameLinePosition = 0;  // position + 1 of the entry SourceLineToAddress found
  int32_t SameLineNext = 0;       // next entry of the same line, 0 when none
};
extern ModuleWords Modules;

// Empties the module store (part of the symbol store's reset).
void ResetModuleStore();
// Source-file names are kept with their directories (and found by their base names).
bool KeepSourceDirectories();

// Building, for the readers.
int BeginModule(const char* fileName, const char* directory);  // 0, or 1 at a limit
int AddLineEntry(uint32_t line, uint32_t address);              // 0, or 1 at a limit
void EndModule();
// Gives every module its line index and sorts unsorted line tables; a full text store is
// the command error "debug-information area full".
void FinishModules();
void SortLineTable();

// Accessors. ModuleRecord is null for a number outside the table; LineRecord addresses the
// current module's entries.
ModuleEntry* ModuleRecord(uint32_t number);
LineEntry* LineRecord(uint32_t index);
uint32_t* LineIndexEntry(uint32_t n);

// Queries.
const char* BaseName(const char* path);
ModuleEntry* FindModuleByName(const char* name, uint32_t first);
// FindModuleByName, and the stored name copied back into the buffer (kFileNameSize bytes).
ModuleEntry* LookupModuleName(char* name, uint32_t first);
// The line found (the smallest line >= the one asked for) with its address, or -1.
int32_t SourceLineToAddress(const char* fileName, uint32_t line, uint32_t& address);
// The file name of the line that starts exactly at the address, or null.
const char* AddressToSourceLine(uint32_t address, int32_t& line);
// File and line of the entry at or before the address, or null.
const char* AddressToNearestSourceLine(uint32_t address, int32_t& line);

}  // namespace program
