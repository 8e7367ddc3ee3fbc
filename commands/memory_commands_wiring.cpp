// Memory watches are dump lines of their own settings; the memory window's data lists reach
// StoreValueList through the engine gate.
#include "commands/memory_commands_wiring.h"

#include <cstring>

#include "engine/coroutine.h"
#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "program/watch_list.h"
#include "target/memory_commands.h"

namespace target {

namespace {

constexpr char kUnitLetters[] = "BWDSLTA";

// W's memory form. The watch list passes the text after W with its blanks skipped; a unit
// letter only counts directly after the W ("WB 1000"), not after a blank ("W D000").
bool ParseMemoryWatch(engine::CommandLine& line, program::WatchEntry& entry) {
  char*& p = line.pos;
  const char* text = line.text;
  if (p > text && p <= text + std::strlen(text) && static_cast<unsigned char>(p[-1]) <= ' ') --p;
  if (!engine::GuardedCall([&] { ParseDumpArgs(line, 1); })) return false;
  const DumpSettings& w = MemoryCommands.WatchDump;
  entry.Start = w.Address;
  entry.End = 0;
  entry.Units = static_cast<int16_t>(w.Count);
  entry.RadixOrType = w.Radix;
  entry.UnitLetter = static_cast<uint16_t>(w.Unit);
  entry.Format = w.Format;
  return true;
}

void PrintMemoryWatchLine(const program::WatchEntry& entry) {
  FormatDumpLine(entry.Start, static_cast<int>(entry.RadixOrType), static_cast<int>(entry.Format), entry.Units, kDumpWatch,
                 static_cast<char>(entry.UnitLetter));
}

// Gate operation 5: the data list on the line from the address in parameter 1, with the radix
// in parameter 2 (10 or 16) and the unit of the memory window whose MemoryWindowLayout
// parameter 3 points at; the bytes written go to parameter 4.
void StoreValuesFromWindow(engine::CommandLine& line) {
  engine::EngineRequestBlock& request = engine::Hs.EngineRequest;
  const uint32_t address = static_cast<uint32_t>(request.Param[0]);
  if (request.Param[1] == 10 || request.Param[1] == 16) engine::Eng.Radix = static_cast<uint16_t>(request.Param[1]);
  const auto* layout = reinterpret_cast<const MemoryWindowLayout*>(request.Param[2]);
  char unit = layout && layout->UnitIndex < sizeof kUnitLetters - 1 ? kUnitLetters[layout->UnitIndex] : 'B';
  if (unit == 'T' || unit == 'A') unit = 'B';
  const uint16_t savedUnit = engine::EngineFlags.UnitLetter;
  engine::EngineFlags.UnitLetter = static_cast<uint16_t>(unit);
  const uint32_t next = StoreValueList(line, address);
  engine::EngineFlags.UnitLetter = savedUnit;
  request.Param[3] = static_cast<intptr_t>(next - address);
}

}  // namespace

void InstallMemoryCommandHooks() {
  program::WatchHooks.ParseMemoryWatch = ParseMemoryWatch;
  program::WatchHooks.PrintMemoryWatchLine = PrintMemoryWatchLine;
  engine::EngineGateHooks.StoreValues = StoreValuesFromWindow;
}

}  // namespace target
