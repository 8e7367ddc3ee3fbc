#pragma once
// Contents of the monitor ROM: the identification block and the exception vectors.
#include <cstdint>

#include "board/memory.h"

namespace board {

// The three NUL-terminated strings of the 128-byte identification block.
inline constexpr const char* kRomIdName = "V831 simulated board";
inline constexpr const char* kRomIdVersion = "vxoboard monitor 1.00";
inline constexpr const char* kRomIdNote = "simulated";

// Writes the identification block at id_address and, when the vector area is mapped, a
// return-from-exception at each exception vector, so that a target continued after an
// exception stop goes back to the restore PC.
void BuildMonitorRom(Memory& memory, uint32_t id_address);

}  // namespace board
