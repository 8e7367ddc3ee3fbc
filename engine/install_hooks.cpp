#include "engine/install_hooks.h"

#include "engine/code_view.h"
#include "engine/code_view_wiring.h"
#include "engine/engine_gate.h"
#include "engine/standins.h"

namespace engine {

void InstallEngineHooks() { InstallCodeViewHooks(); }

void CheckEngineHooks(host::UnsetHooks& unset) {
  unset.AddTable("CodeViewHooks", CodeViewHooks, CodeViewHooks.StopDisplayWord);
  unset.AddHook(ReadTargetByteHook);
  unset.AddHook(HistorySuppressedHook);
  unset.AddTable("EngineGateHooks", EngineGateHooks, EngineGateHooks.StoreValues);
}

}  // namespace engine
