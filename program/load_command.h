#pragma once
// The load of a program file, under the load commands L, LA, LP and LS (commands/): run the
// object reader by the load flags, and afterwards reset breakpoints, watches and the
// system-call breakpoint, find main, record the program directory and redraw the code view.
// A failed or cancelled load leaves empty tables.
#include <cstdint>

#include "host/hook.h"

namespace program {

// LoadFlags, from the last letter of the command word.
enum : uint16_t { kLoadAll = 0, kLoadProgramOnly = 1, kLoadSymbolsOnly = 4, kLoadAdd = 8 };
enum class ProgressMode : uint8_t { Console, Dialog };

constexpr int kLastLoadFileSize = 256;

struct LoadWords {
  uint16_t LoadFlags = kLoadAll;
  char LastLoadFile[kLastLoadFileSize] = {};
  bool LoadOnStart = false;      // the command line named the program: no question
  bool StartFileTaken = false;   // the command line's program has been taken over
  uint16_t LoadResult = 0;       // 1 after a reported reader failure
  bool Cancelled = false;        // the user cancelled the load in the progress display
  ProgressMode Progress = ProgressMode::Console;
  bool ProgressShown = false;    // the progress display is open and not yet closed
  uint32_t MainSymbol = 0;       // symbol number + 1 of main (or _main), 0 = none
};
extern LoadWords Load;

// The ELF reader (elf_reader.h).
int ReadElfFile(const char* name, uint32_t flags);

// Where the load reaches parts of the debugger that are built elsewhere. A hook not installed
// does nothing (and answers 0 / false).
struct LoadHookTable {
  // Load progress: open with the file name, percentages (1 = the user cancelled), close with
  // the error flag.
  host::Hook<void(const char* name)> ProgressOpen{"ProgressOpen"};
  host::Hook<int(int percent)> ProgressPercent{"ProgressPercent"};
  host::Hook<void(int error)> ProgressClose{"ProgressClose"};
  // Registers: the PC after a load.
  host::Hook<void(uint32_t value)> SetProgramCounter{"SetProgramCounter"};
  host::Hook<uint32_t()> ReadProgramCounter{"ReadProgramCounter"};
  // Breakpoints: keep them as text (BL brings them back), then clear them all ("BC*");
  // the system-call breakpoint off; every watch entry deleted.
  host::Hook<void()> SaveBreakPoints{"SaveBreakPoints"};
  host::Hook<void()> ClearBreakPoints{"ClearBreakPoints"};
  host::Hook<void()> SystemCallOff{"SystemCallOff"};
  host::Hook<void()> DeleteWatches{"DeleteWatches"};
  // Tool interface: told of a program-only load.
  host::Hook<void()> NotifyToolLoad{"NotifyToolLoad"};
  // Code view: whether it shows source; switch it to source; show the code at an address
  // (mode word cleared); show a file at a line; forget its lock.
  host::Hook<bool()> CodeViewInSource{"CodeViewInSource"};
  host::Hook<void()> SetCodeViewSource{"SetCodeViewSource"};
  host::Hook<void(uint32_t address)> ShowCodeAt{"ShowCodeAt"};
  host::Hook<void(const char* file, uint32_t line)> ShowSourceFileLine{"ShowSourceFileLine"};
};
extern LoadHookTable LoadHooks;

// Reads the file by the load flags; format is 0 (the ELF and COFF family).
void LoadObjectFile(const char* name, int format);
// Ends the progress display once per load, with its end word on the progress line.
void CloseLoadProgress(int error);
// Percentages of the load; true when the user cancelled.
bool LoadProgressPercent(int percent);

}  // namespace program
