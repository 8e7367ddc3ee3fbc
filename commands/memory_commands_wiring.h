#pragma once
namespace target {

// The memory commands' answers to other parts: the watch list's memory watches and the engine
// gate's data lists.

// Installs the watch list's and the gate's hooks that the memory commands answer.
void InstallMemoryCommandHooks();

}  // namespace target
