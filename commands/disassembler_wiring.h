#pragma once
namespace target {

// Plugs the disassembler and the listing commands into the memory layer, the register copy,
// the symbol store, the sources and the code view (part of InstallCommandHooks).
void InstallDisassemblerHooks();

}  // namespace target
