#pragma once
// Plugs the code view into run control, the register table, the board's INIT, the breakpoint
// table, the load command and the listing commands.
namespace engine {
void InstallCodeViewHooks();
}  // namespace engine
