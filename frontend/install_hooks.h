#pragma once
// The front end's start-up: the hooks it answers for other parts, and its own hooks for the
// start-up check.
#include "host/hook.h"

namespace frontend {

// Installs every hook the front end answers. Called once at start-up.
void InstallFrontendHooks();
// Adds the front end's own hooks that nothing installed.
void CheckFrontendHooks(host::UnsetHooks& unset);

}  // namespace frontend
