#pragma once
// The debugger's libraries started as at start-up, connected to the simulated board in this
// process (fuzz_peer.cpp), in the private working folder, for the targets whose readers need
// the target.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace fuzz {

// The symbol store keeps its area's blocks from one input to the next, clearing only the bytes
// handed out, instead of a fresh 1 MB calloc per block at every reset. A block given back stays
// poisoned for AddressSanitizer until it is taken again, and it is taken again only after two
// others: a pointer kept across a reset still lands in poisoned memory.
void KeepAreaBlocks();

// Once per process: the hooks installed, the symbol store allocated, the link connected.
void StartWithBoard();

// The input written to the working folder as fileName and loaded as a program file by each
// tool-chain kind given in turn into an empty symbol store, program and symbols alike: the
// board takes the segments. The engine runs with no code window on the screen (a code view of
// no rows), so the redraw after a load disassembles nothing. The input reached the readers when
// a load stored a symbol or a type.
void LoadObject(const uint8_t* data, size_t size, std::initializer_list<uint16_t> kinds, const char* fileName);

}  // namespace fuzz
