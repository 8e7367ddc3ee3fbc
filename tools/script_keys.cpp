/*
 * Turns a key name into a character code or a key number, plus modifier bits. Prefixes are
 * stripped first, in any order, and the rest is tried as a table name, then as a function key,
 * then as a single character.
 */
#include "tools/script_keys.h"

#include <strings.h>

#include <cctype>

namespace {

struct NamedKey {
  const char* name;
  uint16_t character;
  uint16_t key;
};

const NamedKey kNamedKeys[] = {
    {"Esc", 27, 0},     {"Enter", 13, 0},   {"Up", 0, 58},    {"Down", 0, 61}, {"Left", 0, 59},
    {"Right", 0, 60},   {"PgUp", 0, 55},    {"PgDn", 0, 54},  {"Home", 0, 62}, {"End", 0, 63},
    {"Ins", 0, 56},     {"Del", 0, 57},     {"Tab", 9, 0},    {"Backspace", 8, 0},
};

}  // namespace

bool ParseScriptKey(const std::string& text, ScriptKey& out) {
  out = ScriptKey{};
  std::string name = text;
  for (;;) {
    if (strncasecmp(name.c_str(), "Shift-", 6) == 0) {
      out.modifiers |= 1;
      name.erase(0, 6);
    } else if (strncasecmp(name.c_str(), "Ctrl-", 5) == 0) {
      out.modifiers |= 16;
      name.erase(0, 5);
    } else if (strncasecmp(name.c_str(), "Alt-", 4) == 0) {
      out.modifiers |= 8;
      name.erase(0, 4);
    } else {
      break;
    }
  }
  for (const NamedKey& k : kNamedKeys) {
    if (strcasecmp(k.name, name.c_str()) == 0) {
      out.character = k.character;
      out.key = k.key;
      return true;
    }
  }
  // The minimum of two characters leaves a lone "F" to be read as a letter further down.
  if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3) {
    int n = std::atoi(name.c_str() + 1);
    if (n >= 1 && n <= 10) {
      // F1 gives 98 and F10 gives 107.
      out.key = static_cast<uint16_t>(98 + n - 1);
      return true;
    }
  }
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // Ctrl with a letter gives a control code in either case: for "Ctrl-c", 'C' - 'A' + 1 = 3.
    if ((out.modifiers & 16) && std::isalpha(c))
      out.character = static_cast<uint16_t>(std::toupper(c) - 'A' + 1);
    else
      out.character = c;
    return true;
  }
  return false;
}
