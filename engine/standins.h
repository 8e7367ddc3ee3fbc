#pragma once
// Stand-ins for services of target control and the program model that the engine calls
// before those are built. Each is minimal and is replaced by the real one when it exists.
#include <cstddef>
#include <cstdint>

#include "engine/code_view.h"
#include "host/hook.h"
#include "target/run_control_engine.h"
#include "target/target_client_engine.h"

namespace engine {

// State file, source files, output capture.
void LoadStateFile();
void SaveStateFile();
void CloseSourceFiles();
void EndOutputCapture();
void PostStatusLegend();
// Line-list output of the trace and back-trace windows.
void CaptureLineChar(int ch);

// Target memory read used by PRINTF's "&s": false when the byte cannot be read (no target yet).
extern host::Hook<bool(uint32_t address, uint8_t* out)> ReadTargetByteHook;

// Symbols in address order for the line editor's symbol list: false past the last one.
bool SymbolNameAt(uint32_t index, char* out, size_t size);
bool SymbolNameMatches(const char* pattern, const char* name);
// Number of source modules loaded.
int ModuleCount();

// Option hooks of the front end's option dialogs (operation 3 runs the option as a command).
int AccessBreakOption(int a, int b, int operation, int d);
int TraceModeOption(int a, int b, int operation, int d);
int TraceAddressOption(int a, int b, int operation, int d);
int EmulationRomOption(int a, int b, int operation, int d);
int CpuEnvironmentOption(int a, int b, int operation, int d);
// True when the front end has suppressed the trace history window.
bool TraceHistorySuppressed();

}  // namespace engine
