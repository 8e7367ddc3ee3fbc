#pragma once
// Plugs the code view into run control, the register table, the board's INIT, the breakpoint
// table and the load command (part of InstallEngineHooks).
namespace engine {
void InstallCodeViewHooks();
}  // namespace engine
