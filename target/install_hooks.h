#pragma once
// Target control's start-up: the hooks it answers for other parts, and its own hooks for the
// start-up check (the link library's: CheckLinkHooks in link_hooks.h).
#include "host/hook.h"

namespace target {

// Installs every hook target control answers. Called once at start-up.
void InstallTargetHooks();
// Adds target control's own hooks that nothing installed.
void CheckTargetHooks(host::UnsetHooks& unset);

}  // namespace target
