#pragma once
// The settings table of the emulator features (access breaks, real-time trace, CPU
// environment, emulation ROM), which this board does not have: kept only so that a target
// re-initialisation resets it as the feature dialogs expect.
#include <cstdint>

namespace target {

struct EmulatorSettingEntry {
  uint8_t Data[50] = {};
  uint16_t LastFields[2] = {};
};
static_assert(sizeof(EmulatorSettingEntry) == 54);

constexpr int kEmulatorSettingEntries = 5;

struct EmulatorSettingWords {
  EmulatorSettingEntry Entries[kEmulatorSettingEntries];
  uint16_t EntryCount = 0;
};
extern EmulatorSettingWords EmulatorSettings;

// Called by ReinitTarget: no run kind, an empty table whose fifth entry ends with 1, 1, and
// the single-float view updated.
void ResetEmulatorSettings();

}  // namespace target
