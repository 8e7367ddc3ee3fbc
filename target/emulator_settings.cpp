// The emulator features' settings table (see emulator_settings.h).
#include "target/emulator_settings.h"

#include "engine/option_hooks.h"
#include "target/run_control.h"

namespace target {

EmulatorSettingWords EmulatorSettings;

void ResetEmulatorSettings() {
  Run.RunKind = kKindIdle;
  EmulatorSettings = EmulatorSettingWords{};
  // The ones are stored after the whole structure has been reset, since the assignment above would
  // otherwise replace them with the default values.
  EmulatorSettingEntry& fifth = EmulatorSettings.Entries[kEmulatorSettingEntries - 1];
  fifth.LastFields[0] = 1;
  fifth.LastFields[1] = 1;
  engine::UpdateSingleFloatView();
}

}  // namespace target
