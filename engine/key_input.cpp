#include "engine/key_input.h"

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/standins.h"

namespace engine {

KeyInputWords KeyInput;
uint16_t KeyCommandActive = 0;

int KeyCodeToIndex(int code) {
  if (code >= 54 && code <= 63) return code - 53;
  if (code >= 98 && code <= 107) return code - 98 + 11;
  if (code >= 130 && code <= 139) return code - 130 + 11;
  if (code >= 146 && code <= 155) return code - 146 + 11;
  if (code == 174) return 9;
  return 0;
}

int ReadKeyEvent() { return YieldForInput(kStatusWaiting); }

void DispatchConsoleEvent() {
  uint16_t event = Hs.EngineInput.Key;
  Hs.EngineInput.Key = 0;
  Hs.EventWaiting = 0;
  if (event == kEventQuit) {
    SaveStateFile();
    EngineExit();
  }
}

int KeyIn() {
  if (Hs.PendingKeyInput) {
    const char* p = Hs.PendingKeyInput;
    while (*p == '\n') ++p;
    if (*p == 0) {
      Hs.PendingKeyInput = nullptr;
    } else {
      int ch = static_cast<uint8_t>(*p++);
      Hs.PendingKeyInput = p;
      if (ch == '\r' && *p) ReadKeyEvent();  // let the front end run between queued lines
      Hs.KeyModifiers = (ch >= 1 && ch <= 26) ? kModCtrl : 0;
      return ch;
    }
  }
  if (!ReadKeyEvent()) return 0;
  if (KeyInput.CtrlQPrefix) KeyInput.CtrlQPrefix = static_cast<uint16_t>((KeyInput.CtrlQPrefix + 1) % 4);
  if (Hs.EventWaiting) {
    if (KeyInput.KeyWaitDepth == 1 || Hs.EngineInput.Key == kEventQuit) DispatchConsoleEvent();
    return 0;
  }
  if (Hs.KeyChar == 0) return 0;  // key handlers arrive with the key tables
  if (Hs.KeyChar == 27 && (StandinRunState() & 1)) {
    Out.BreakRequest = 1;
    return 0;
  }
  return Hs.KeyChar;
}

int GetKey() {
  ++KeyInput.KeyWaitDepth;
  ResetPollTimer();
  int key = KeyIn();
  --KeyInput.KeyWaitDepth;
  return key;
}

int PollKey() {
  if (!PollInputThrottled()) return 0;
  if (Hs.EventWaiting && Hs.EngineInput.Key == kEventQuit) DispatchConsoleEvent();
  return Hs.KeyChar;
}

}  // namespace engine
