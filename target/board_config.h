#pragma once
// The board configuration file VXODEBUG.CFG: the memory map, the initial PC and stack
// pointer, the base of the peripheral I/O block; the INIT sequence and the INIT, RESET and
// MAP commands.
#include <cstdint>

#include "host/hook.h"

namespace target {

constexpr int kMemoryMapRanges = 20;
constexpr int kMemoryMapWords = 2 * kMemoryMapRanges;

// An initial value and whether the file gave it.
struct ConfigValue {
  uint32_t value = 0;
  bool given = false;
};

struct BoardConfigWords {
  // Pairs {low, high}, both inclusive. A pair {0, 0} after the last range ends the list;
  // before the file is read the map is the one range {0, 0xFFFFFFFF} with a count of 0.
  uint32_t MemoryMap[kMemoryMapWords] = {0, 0xFFFFFFFF};
  int MapWordCount = 0;  // words used by MAP lines (2 a range)
  ConfigValue InitPc, InitSp, BasePio;
  uint16_t BoardId = 0;
  // What the last INIT sequence put into the PC and the stack pointer r3.
  uint32_t StartPc = 0, StartSp = 0;
  bool ReadingAtStartup = false;
  bool MapFull = false;  // the last MAP line was refused because kMemoryMapRanges were there
  bool HoldsNoSettings = false;  // the file last read had no key line
};
extern BoardConfigWords BoardConfig;

// Where the INIT sequence and the INIT command reach parts of the debugger built elsewhere.
// A hook not installed does nothing.
struct InitHookTable {
  // Register table: a register value of the engine by its index (0-31 general, 32 PC).
  host::Hook<void(int index, uint32_t value)> SetRegister{"SetRegister"};
  // Code view: redraws the code view at the address.
  host::Hook<void(uint32_t address)> ShowCodeAt{"ShowCodeAt"};
  // Host files of target system calls.
  host::Hook<void()> CloseAllHostFiles{"CloseAllHostFiles"};
  // What the INIT command forgets: the breakpoints, the system-call entry, the watch
  // entries, and the evaluator's mode.
  host::Hook<void()> ClearBreakPoints{"ClearBreakPoints"};
  host::Hook<void()> ForgetSystemCallEntry{"ForgetSystemCallEntry"};
  host::Hook<void()> DeleteAllWatches{"DeleteAllWatches"};
  host::Hook<void()> ResetEvaluatorMode{"ResetEvaluatorMode"};
  // Ends the program after the configuration failed at start-up; std::exit follows.
  host::Hook<void(int code)> EndProgram{"EndProgram"};
};
extern InitHookTable InitHooks;

extern const char* const kBoardConfigFileName;  // "VXODEBUG.CFG"

// Key indexes of the file, in the order they are tried.
enum ConfigKey : int { kKeyMap, kKeyInitPc, kKeyInitSp, kKeyBasePio, kKeyFlashMem, kConfigKeyCount };

// Message numbers of ShowConfigError; kConfigTooManyRanges is a bad line that is bad only
// because the map is full.
enum ConfigMessageId : int { kConfigBadLine = 0, kConfigMissing = 1, kConfigBadBoardId = 18, kConfigTooManyRanges = 19 };

// The map back to the one range 0 to 0xFFFFFFFF, and no initial values.
void ResetBoardConfig();
// Reads the file: flag 0 at start-up (any failure ends the program), 1 otherwise. After a
// bad line ErrorFlag is left set. A file with no key line (empty, or only comments) is
// accepted with the defaults, and the console says that it holds no settings (at start-up,
// once the console is there: HoldsNoSettings tells).
void ReadTargetConfig(int flag);
// One key line: the value text after the key. Sets ErrorFlag when the line is bad.
void ParseConfigLine(int key, char* valueText);
// Prints on the console that the file holds no settings (the defaults apply).
void ShowNoSettingsNote();
// Shows message n of the configuration file, followed by added (the bad line) when given.
void ShowConfigError(ConfigMessageId n, const char* added = nullptr);

}  // namespace target
