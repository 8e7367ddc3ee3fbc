// Neutral bodies of the calls into parts that are not here yet (see program_hooks.h).
#include "program/program_hooks.h"

#include "program/source_files.h"
#include "program/type_records.h"

namespace program {

namespace {
struct HookWords {
  uint32_t savedBreakText = 0;
};
HookWords Hooks;
}  // namespace

void TakeSourceLineCache() {}
void ResetSourceFiles() { ClearSourceFiles(); }
uint32_t SavedBreakTextHandle() { return Hooks.savedBreakText; }
void SetSavedBreakTextHandle(uint32_t handle) { Hooks.savedBreakText = handle; }
uint32_t ParameterTypeSize(uint32_t type) { return TypeSize(type); }

ViewCallTable ViewCalls;
IoDefCallTable IoDefCalls;
host::Hook<bool(uint32_t address, ActiveFrame& frame)> FindActiveFrameHook{"FindActiveFrameHook"};

}  // namespace program
