#pragma once
// Stand-ins for services of target control and the program model that the engine calls
// before those are built. Each is minimal and is replaced by the real one when it exists.
#include <cstddef>
#include <cstdint>

#include "engine/option_hooks.h"
#include "host/hook.h"

namespace engine {

// Source files (closed by the program model's source reader).
void CloseSourceFiles();

// Target memory read used by PRINTF's "&s": false when the byte cannot be read (no target yet).
extern host::Hook<bool(uint32_t address, uint8_t* out)> ReadTargetByteHook;


// True when the front end has suppressed the trace history window (the hook's answer; not
// built: false).
extern host::Hook<bool()> HistorySuppressedHook;
bool TraceHistorySuppressed();

}  // namespace engine
