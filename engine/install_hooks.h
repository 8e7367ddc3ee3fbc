#pragma once
// The engine's start-up: the hooks it answers for other parts, and its own hooks for the
// start-up check.
#include "host/hook.h"

namespace engine {

// Installs every hook the engine answers. Called once at start-up, before the engine runs.
void InstallEngineHooks();
// Adds the engine's own hooks that nothing installed.
void CheckEngineHooks(host::UnsetHooks& unset);

}  // namespace engine
