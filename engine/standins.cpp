// Stand-ins for target control and the program model (see standins.h).
#include "engine/standins.h"

#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"

namespace engine {

void LoadStateFile() {}
void SaveStateFile() {}
void EndOutputCapture() {}
void PostStatusLegend() {}
void CaptureLineChar(int) {}

host::Hook<bool(uint32_t address, uint8_t* out)> ReadTargetByteHook{"ReadTargetByteHook"};

bool SymbolNameAt(uint32_t, char*, size_t) { return false; }
bool SymbolNameMatches(const char* pattern, const char* name) {
  return std::strncmp(pattern, name, std::strlen(pattern)) == 0;
}
int ModuleCount() { return 0; }

int AccessBreakOption(int, int, int, int) { return 0; }
int TraceModeOption(int, int, int, int) { return 0; }
int TraceAddressOption(int, int, int, int) { return 0; }
int EmulationRomOption(int, int, int, int) { return 0; }
int CpuEnvironmentOption(int, int, int, int) { return 0; }
bool TraceHistorySuppressed() { return false; }

}  // namespace engine
