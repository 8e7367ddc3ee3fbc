#pragma once
// Clearing the store area's memory on helper threads while a program file is read: each pair
// of area blocks is cleared there (mapped by the kernel first, unless an earlier store left its
// memory), a little ahead of the reader, so that the reader opens blocks whose memory is ready
// instead of waiting for it.
#include <cstddef>
#include <cstdint>

namespace program {

// A pair of area blocks, the unit the area's memory is asked for in.
constexpr size_t kAreaPairBytes = 2 * size_t{0x100000};
// How many pairs the helpers may clear beyond the one the reader opened last: what a reader
// that stops early leaves cleared and unused, at most.
constexpr uint32_t kPrefillAheadPairs = 4;

// Clears the pair at start + pair * kAreaPairBytes: the kernel maps and clears what it does not
// hold yet, and the pairs below resident, which hold memory of an earlier store, are cleared in
// place. False when the kernel could not map it (no memory, or a kernel that cannot populate
// in advance); a reused pair is cleared all the same unless memory ran out.
bool ClearAreaPair(uint8_t* start, uint32_t pair, uint32_t resident);

// Starts the helpers on the pairs from first up to (not including) last, resident as for
// ClearAreaPair; they clear the first kPrefillAheadPairs at once. Nothing starts when
// first >= last or helpers already run.
void StartAreaPrefill(uint8_t* start, uint32_t first, uint32_t last, uint32_t resident);
// The reader opened the pair: the helpers may go kPrefillAheadPairs beyond it. True when a
// helper has cleared that pair already.
bool OpenPrefilledPair(uint32_t pair);
// Stops the helpers and waits for them. Returns the end of the pairs they took, cleared whole or
// in part (0 when none ran).
uint32_t StopAreaPrefill();

}  // namespace program
