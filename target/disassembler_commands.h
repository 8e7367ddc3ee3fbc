#pragma once
// The listing commands U, UX, V, UPUSH, UPOP and UEND, and the stack of code addresses that
// UPUSH, UPOP and UEND keep.
#include <cstdint>

#include "host/hook.h"
#include "host/messages.h"
#include "target/disassembler_text.h"

namespace target {

constexpr int kCodeAddressStackSize = 8;

struct CodeAddressStackState {
  uint32_t Address[kCodeAddressStackSize] = {};  // oldest first
  int Count = 0;
};
extern CodeAddressStackState CodeAddressStack;

// Code view modes.
constexpr int kViewNothing = 0;
constexpr int kViewDisassembly = 1;
constexpr int kViewSource = 2;

// Where the listing commands reach the code view, run control, the memory map, the symbols
// and the sources. Until one is wired up it answers as described ("not built").
struct ListingHookTable {
  // The code view's mode (kView*). Not built: nothing shown.
  host::Hook<int()> CodeViewMode{"CodeViewMode", [] { return kViewNothing; }};
  // The address of the code view's first row. Not built: the listing address.
  host::Hook<uint32_t()> CodeViewAddress{"CodeViewAddress", [] { return Listing.CodeAddress; }};
  // Shows disassembly from the address in the code view (disassembly mode, redraw). Not
  // built: only the listing address moves.
  host::Hook<void(uint32_t address)> ShowDisassemblyAt{"ShowDisassemblyAt"};
  // The program counter; false when it is not known. Not built: 0.
  host::Hook<bool(uint32_t* pc)> ReadProgramCounter{"ReadProgramCounter"};
  // False (and the memory error word set) when the address lies outside the memory map.
  // Not built: every address is mapped.
  host::Hook<bool(uint32_t address)> IsMappedAddress{"IsMappedAddress", [](uint32_t) { return true; }};
  // The name of the symbol that starts exactly at the address, or null. Not built: none.
  host::Hook<const char*(uint32_t address)> SymbolNameAt{"SymbolNameAt"};
  // True when a source line belongs to the address. Not built: none does.
  host::Hook<bool(uint32_t address)> HasSourceLineAt{"HasSourceLineAt"};
  // Prints the source line that belongs to the address, without a line end.
  host::Hook<void(uint32_t address)> PrintSourceLineAt{"PrintSourceLineAt"};
  // V with a location: parses it at *text and shows that file and line in source mode.
  // Returns 0, or the message number of the failure (1, 12 or 45). Not built: message 1.
  host::Hook<int(char** text)> ShowSourceLocation{"ShowSourceLocation", [](char**) { return int{host::kMsgBadData}; }};
  // V without a location in disassembly mode: switches to source at the program counter's
  // place; false when the program counter has no source. Not built: false.
  host::Hook<bool()> SwitchToSourceAtPc{"SwitchToSourceAtPc"};
  // V without a location in source mode: shows the current module at its current line.
  host::Hook<void()> ReshowCurrentSource{"ReshowCurrentSource"};
};
extern ListingHookTable ListingHooks;

// UPUSH: pushes the address, dropping the oldest when the stack is full.
void PushCodeAddress(uint32_t address);

}  // namespace target
