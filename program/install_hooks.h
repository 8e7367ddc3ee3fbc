#pragma once
// The program model's start-up: the hooks it answers for other parts, and its own hooks for
// the start-up check.
#include "host/hook.h"

namespace program {

// Installs every hook the program model answers. Called once at start-up.
void InstallProgramHooks();
// Adds the program model's own hooks that nothing installed.
void CheckProgramHooks(host::UnsetHooks& unset);

}  // namespace program
