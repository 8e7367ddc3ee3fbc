#pragma once
// The command layer's start-up: the calls of the engine core it answers (the command and key
// handler tables, the code view, console events), and its own hooks for the start-up check.
#include "host/hook.h"

namespace engine {

// Installs every hook the command layer answers. Called once at start-up, after target
// control's and the program model's.
void InstallCommandHooks();
// Adds the command layer's own hooks that nothing installed.
void CheckCommandHooks(host::UnsetHooks& unset);

}  // namespace engine
