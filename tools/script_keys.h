#pragma once
// Key names of engine-script's "#!key" lines.
#include <cstdint>
#include <string>

struct ScriptKey {
  uint16_t character = 0;
  uint16_t key = 0;
  uint16_t modifiers = 0;
};

// Parses a name such as "Esc", "F5", "Shift-Up" or "Ctrl-C"; false when it is unknown.
bool ParseScriptKey(const std::string& name, ScriptKey& out);
