#pragma once
// Points where the engine plugs into the monitor link. All are null until it does.

// Called again and again while the link waits (connect pauses, a step waiting for its stop),
// so the engine can yield to the front end.
extern void (*LinkIdleHook)();

// Run control's stop-request word; the stop poll leaves a running target alone while it
// holds 0xFF.
extern int (*LinkStopRequestHook)();
