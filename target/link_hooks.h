#pragma once
// Points where the engine plugs into the monitor link. Until it does they do nothing.
#include "host/hook.h"

// Called again and again while the link waits (connect pauses, a step waiting for its stop),
// so the engine can yield to the front end.
extern host::Hook<void()> LinkIdleHook;

// Run control's stop-request word; the stop poll leaves a running target alone while it
// holds 0xFF.
extern host::Hook<int()> LinkStopRequestHook;

// Adds the link library's hooks (these and the disassembler's) that nothing installed.
void CheckLinkHooks(host::UnsetHooks& unset);
