#pragma once
// Helpers the code view's source files share.
#include <cstdint>

namespace engine {

bool HasExactSymbol(uint32_t address);
bool HasSourceLine(uint32_t address);
// Prints the source line that starts at the address as the listing shows it ("FILE:0012:...").
void PrintSourceLineOf(uint32_t address);
// The first breakpoint record of the address is enabled.
bool EnabledBreakAt(uint32_t address);
// Sets the attribute of the row's cells from a column up to the column limit.
void SetRowAttribute(uint16_t row, uint16_t from, uint8_t attribute);
uint32_t ProgramCounterNow();
// Length in halfwords of the instruction at the address (1 when it cannot be read).
int InstructionHalfwords(uint32_t address);

struct BackResult {
  int kind;    // the kind byte to put before the new first row
  bool moved;  // false when nothing lies above the first row
};
BackResult BackInstructionsFrom(int n);

// Scrolls of disassembly are refused while the target runs (status report 5); true then.
bool RefuseWhileRunning();
// The listing address is inside the memory map (the memory error word is left alone).
bool IsMappedCode(uint32_t address);

}  // namespace engine
