// Stand-ins for target control and the program model (see standins.h).
#include "engine/standins.h"

#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/messages.h"
#include "program/ins_window_items.h"

namespace engine {

host::Hook<bool(uint32_t address, uint8_t* out)> ReadTargetByteHook{"ReadTargetByteHook"};

int AccessBreakOption(int, int, int, int) { return 0; }
int TraceModeOption(int, int, int, int) { return 0; }
int TraceAddressOption(int, int, int, int) { return 0; }
int EmulationRomOption(int, int, int, int) { return 0; }
int CpuEnvironmentOption(int, int, int, int) { return 0; }
bool TraceHistorySuppressed() { return false; }
int IsTraceReadable() { return (TargetRunState() & 1) ? 0 : 1; }

}  // namespace engine
