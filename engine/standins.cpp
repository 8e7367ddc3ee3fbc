// Stand-ins for target control and the program model (see standins.h).
#include "engine/standins.h"

#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/messages.h"

namespace engine {

host::Hook<bool(uint32_t address, uint8_t* out)> ReadTargetByteHook{"ReadTargetByteHook"};

host::Hook<bool()> HistorySuppressedHook{"HistorySuppressedHook"};
bool TraceHistorySuppressed() { return HistorySuppressedHook(); }

}  // namespace engine
