#pragma once
// An index of symbol names for the loader's symbol links: the symbol that LookupSymbol's
// exact mode finds for a name (the lowest-numbered one whose name matches under the case
// word), found by one hash probe instead of a walk along the name's hash chain. It serves
// one load: ReadElfFile forgets it at its start and end, so do a store reset and a deleted
// symbol, and it takes in the symbols added since it last looked.
#include <cstddef>
#include <cstdint>

namespace program {

// Symbol number + 1 of the symbol of exactly that name (LookupSymbol (name, kLookupExact)),
// or 0.
uint32_t FindLinkSymbol(const char* name);
// The same answer, for a function at that address: a loader that links its functions in the
// order of their addresses mostly finds them next to each other in the sorted symbols.
uint32_t FindLinkFunction(const char* name, uint32_t address);
// Whether FindLinkFunction has lately found every function next to the one before: the
// index's slots then need not be asked for ahead.
bool LinkFunctionsInOrder();
void ForgetLinkSymbols();
// Asks for the index slot of a name that FindLinkSymbol is about to be given (the first
// length bytes), so that the lookup need not wait for memory. Changes nothing.
void PrefetchLinkSymbol(const char* name, size_t length);
// The second step, once the slot has had time to arrive: asks for the stored name and the
// record of the symbol the slot holds for that name. Changes nothing.
void PrefetchLinkedSymbol(const char* name, size_t length);

}  // namespace program
