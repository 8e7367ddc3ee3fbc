// The emulator features' and the extra register groups' option callbacks (see option_hooks.h).
#include "engine/option_hooks.h"

#include "engine/coroutine.h"
#include "engine/interpreter.h"
#include "host/messages.h"

namespace engine {
namespace {

using enum host::MessageId;

// The five emulator feature callbacks share this answer; of their arguments only the operation
// counts. The command operation reports an error just while Co.EngineEntered is set, and the
// result does not show it.
int EmulatorFeatureOption(int operation) {
  if (operation == kOptionCommand && Co.EngineEntered) ReportError(kMsgCommandError);
  return 1;
}

}  // namespace

int AccessBreakOption(int, int, int operation, int) { return EmulatorFeatureOption(operation); }
int TraceAddressOption(int, int, int operation, int) { return EmulatorFeatureOption(operation); }
int TraceModeOption(int, int, int operation, int) { return EmulatorFeatureOption(operation); }
int CpuEnvironmentOption(int, int, int operation, int) { return EmulatorFeatureOption(operation); }
int EmulationRomOption(int, int, int operation, int) { return EmulatorFeatureOption(operation); }

// Unlike the emulator features, the register groups ignore the command operation too, so it passes
// without a message.
int AuxRegisterOption(int, int, int, int) { return 1; }
int FpuRegisterOption(int, int, int, int) { return 1; }
void UpdateSingleFloatView() {}

}  // namespace engine
