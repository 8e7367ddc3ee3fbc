// The empty hooks called at fixed points of commands (see engine_hooks.h).
#include "engine/engine_hooks.h"

namespace engine {

void FileCommandHook(int) {}
void StepReportHook() {}
void BeforeRegisterAccessHook() {}
void AfterRegisterAccessHook() {}
void AfterTargetWriteHook() {}

}  // namespace engine
