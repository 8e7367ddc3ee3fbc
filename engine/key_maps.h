#pragma once
// The maps from keys to entries of the key handler table, and the table's entries.
#include <cstdint>

namespace engine {

constexpr int kKeyIndexCount = 21;     // key index 0 to 20
constexpr int kCtrlLetterCount = 27;   // Ctrl-A = 1 ... Ctrl-Z = 26
constexpr int kKeyHandlerCount = 72;

struct FunctionKeyMapWords {
  uint8_t Ctrl[kKeyIndexCount];
  uint8_t Shift[kKeyIndexCount];
  uint8_t Plain[kKeyIndexCount];
  uint8_t CtrlLetter[kCtrlLetterCount];
  uint8_t Digit[10];
};
extern FunctionKeyMapWords FunctionKeyMap;

// The entry of Ctrl-letter c (1 to 26); with -TQUMA Ctrl-X and Ctrl-E scroll the code view.
int CtrlLetterEntry(int c);

using KeyHandler = uint16_t (*)();
extern const KeyHandler KeyHandlerTable[kKeyHandlerCount];
// Runs entry n (out of range: nothing) and returns its value.
uint16_t RunKeyHandler(int n);

}  // namespace engine
