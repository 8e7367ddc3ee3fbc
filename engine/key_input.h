#pragma once
// Key input: the engine's side of the keys the front end hands over, the key maps that lead
// cursor and function keys to their handlers, the pending input text and the status legend.
#include <cstdint>

namespace engine {

// Key codes.
enum : uint16_t {
  kKeyPgDn = 54, kKeyPgUp = 55, kKeyIns = 56, kKeyDel = 57, kKeyUp = 58, kKeyLeft = 59,
  kKeyRight = 60, kKeyDown = 61, kKeyHome = 62, kKeyEnd = 63, kKeyF1 = 98, kKeyF10 = 107,
  kEventQuit = 0xFFFF,
};
enum : uint8_t { kModShift = 1, kModAlt = 8, kModCtrl = 16 };

struct KeyInputWords {
  uint16_t KeyMode = 0;       // 0 raw, 1 command line
  uint16_t KeyWaitDepth = 0;
  uint16_t CtrlQPrefix = 0;
  // Where the pending text goes on after the character last taken from it: a pending pointer
  // anywhere else is a text that starts.
  const char* PendingTextResume = nullptr;
  uint16_t StatusNoticeShown = 0;
  uint16_t StatusLegend = 0;
  uint16_t InitMacroChecked = 0;
  uint16_t WindowsCreated = 0;  // set by the front end once its windows exist
  char* FunctionKeyTexts[10] = {};  // Shift+Ctrl+F1 ... F10
};
extern KeyInputWords KeyInput;
extern uint16_t KeyCommandActive;

int GetKey();
int KeyIn();
int PollKey();
int ReadKeyEvent();
int KeyCodeToIndex(int code);
// Waits for a key: a key code or a WordStar control character gives its key index; any other
// character is stored in *out and 0 is returned.
int ReadNavigationKey(int* out);
void LeaveScreenMode();

}  // namespace engine
