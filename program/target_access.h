#pragma once
// The program model's way to the board: reads and writes of target memory, the engine's copy
// of the registers, the memory map and the program counter. Target control fills the table
// from its install function; until then each call answers as a board that is absent: reads
// give all ones, writes go nowhere, no range is mapped and every register reads 0.
#include <cstdint>

#include "host/hook.h"

namespace program {

// Registers by number: R0-R31, then the PC.
constexpr int kProgramCounterRegister = 32;

struct TargetAccessTable {
  // Target memory. Reads give all ones outside the map or when the link has failed.
  host::Hook<uint8_t(uint32_t)> ReadByte{"ReadByte", [](uint32_t) -> uint8_t { return 0xFF; }};
  host::Hook<uint16_t(uint32_t)> ReadWord{"ReadWord", [](uint32_t) -> uint16_t { return 0xFFFF; }};
  host::Hook<uint32_t(uint32_t)> ReadDword{"ReadDword", [](uint32_t) -> uint32_t { return 0xFFFFFFFF; }};
  host::Hook<void(uint32_t, uint32_t)> WriteByte{"WriteByte"};
  host::Hook<void(uint32_t, uint32_t)> WriteWord{"WriteWord"};
  host::Hook<void(uint32_t, uint32_t)> WriteDword{"WriteDword"};
  host::Hook<void(const void*, uint32_t, uint16_t)> WriteBlock{"WriteBlock"};
  // The kind of the last failed access (0 none, 3 outside the map, 4 on the link), which
  // formatting saves and puts back around a value it shows.
  host::Hook<uint16_t()> AccessErrorKind{"AccessErrorKind"};
  host::Hook<void(uint16_t)> SetAccessErrorKind{"SetAccessErrorKind"};
  // The memory map: a range that ends at or below FFFFFFFF, and one that lies in the map.
  host::Hook<bool(uint32_t, uint64_t)> RangeFitsAddressSpace{
      "RangeFitsAddressSpace", [](uint32_t start, uint64_t length) { return start + length <= 0x100000000ull; }};
  host::Hook<bool(uint32_t, uint64_t)> RangeIsMapped{"RangeIsMapped"};
  // Registers: the value of register n, a new value for it, the name of register n (null
  // past the last), and the register a two-letter alias names (-1 when none).
  host::Hook<uint32_t(int)> RegisterValue{"RegisterValue"};
  host::Hook<void(int, uint32_t)> SetRegisterValue{"SetRegisterValue"};
  host::Hook<const char*(int)> RegisterName{"RegisterName"};
  host::Hook<int(const char*)> RegisterAlias{"RegisterAlias", [](const char*) { return -1; }};
  // The program counter of the engine's register copy.
  host::Hook<uint32_t()> ProgramCounter{"ProgramCounter"};
};
extern TargetAccessTable TargetAccess;

}  // namespace program
