#include "engine/key_maps.h"

#include "engine/command_calls.h"
#include "engine/engine_words.h"

namespace engine {

// Key index: 0 none, PgDn, PgUp, Ins, Del, Up, Left, Right, Down, Home, End, F1 ... F10.
FunctionKeyMapWords FunctionKeyMap = {
    // Ctrl
    {0, 0, 0, 71, 2, 35, 36, 37, 58, 30, 34, 59, 21, 31, 32, 60, 11, 27, 26, 22, 33},
    // Shift
    {0, 68, 69, 70, 2, 3, 7, 6, 4, 30, 34, 63, 64, 9, 8, 5, 67, 65, 66, 48, 47},
    // Plain
    {0, 17, 16, 1, 2, 18, 23, 24, 25, 29, 34, 38, 13, 40, 41, 42, 11, 43, 44, 45, 46},
    // Ctrl-A ... Ctrl-Z
    {0, 10, 21, 17, 24, 18, 19, 22, 0, 11, 12, 0, 20, 0, 0, 13, 14, 15, 16, 23, 0, 65, 26, 27, 25, 0, 28},
    // Ctrl+0 ... Ctrl+9
    {50, 51, 52, 53, 39, 54, 55, 56, 57, 0},
};

int CtrlLetterEntry(int c) {
  if (c < 1 || c >= kCtrlLetterCount) return 0;
  if (Eng.TquMaKeys && c == 'X' - 64) return 61;
  if (Eng.TquMaKeys && c == 'E' - 64) return 62;
  return FunctionKeyMap.CtrlLetter[c];
}

uint16_t RunKeyHandler(int n) {
  if (n < 0 || n >= kKeyHandlerCount) return 0;
  return CommandCalls.RunKeyEntry(n);
}

}  // namespace engine
