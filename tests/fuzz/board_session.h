#pragma once
// The debugger's libraries started as at start-up, connected to the simulated board in this
// process (fuzz_peer.cpp), in the private working folder, for the targets whose readers need
// the target.
#include <cstddef>
#include <cstdint>

namespace fuzz {

// Once per process: the hooks installed, the symbol store allocated, the link connected.
void StartWithBoard();

// The input written to the working folder as fileName and loaded as a program file by the
// tool-chain kind given, program and symbols alike: the board takes the segments.
void LoadObject(const uint8_t* data, size_t size, uint16_t kind, const char* fileName);

}  // namespace fuzz
