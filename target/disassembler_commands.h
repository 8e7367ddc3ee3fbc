#pragma once
// The listing commands U, UX, V, UPUSH, UPOP and UEND, and the stack of code addresses that
// UPUSH, UPOP and UEND keep.
#include <cstdint>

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
// and the sources. Each is null until it is wired up; a null hook acts as described.
struct ListingHookTable {
  // The code view's mode (kView*). Null: nothing shown.
  int (*CodeViewMode)() = nullptr;
  // The address of the code view's first row. Null: the listing address.
  uint32_t (*CodeViewAddress)() = nullptr;
  // Shows disassembly from the address in the code view (disassembly mode, redraw). Null:
  // only the listing address moves.
  void (*ShowDisassemblyAt)(uint32_t address) = nullptr;
  // The program counter; false when it is not known. Null: 0.
  bool (*ReadProgramCounter)(uint32_t* pc) = nullptr;
  // False (and the memory error word set) when the address lies outside the memory map.
  // Null: every address is mapped.
  bool (*IsMappedAddress)(uint32_t address) = nullptr;
  // The name of the symbol that starts exactly at the address, or null. Null: none.
  const char* (*SymbolNameAt)(uint32_t address) = nullptr;
  // True when a source line belongs to the address. Null: none does.
  bool (*HasSourceLineAt)(uint32_t address) = nullptr;
  // Prints the source line that belongs to the address, without a line end.
  void (*PrintSourceLineAt)(uint32_t address) = nullptr;
  // V with a location: parses it at *text and shows that file and line in source mode.
  // Returns 0, or the message number of the failure (1, 12 or 45). Null: message 1.
  int (*ShowSourceLocation)(char** text) = nullptr;
  // V without a location in disassembly mode: switches to source at the program counter's
  // place; false when the program counter has no source. Null: false.
  bool (*SwitchToSourceAtPc)() = nullptr;
  // V without a location in source mode: shows the current module at its current line.
  void (*ReshowCurrentSource)() = nullptr;
};
extern ListingHookTable ListingHooks;

// UPUSH: pushes the address, dropping the oldest when the stack is full.
void PushCodeAddress(uint32_t address);
