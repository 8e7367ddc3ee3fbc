/*
 * Turns live keys, playback and queued text into one key value for the caller. KeyIn takes queued
 * text first and otherwise calls ReadKeyEvent; characters then go through CharacterKey and codes
 * without a character through MappedKey, and either may run a key handler whose return value
 * becomes the key. The current key travels between the functions in Hs.KeyModifiers, Hs.KeyCode
 * and Hs.KeyChar. The key maps apply at wait depth 1 in a non-zero key mode, and GetKey raises
 * that depth around KeyIn, so a key wait nested inside a handler gets its characters unmapped.
 */
#include "engine/key_input.h"

#include <cstring>

#include "engine/command_calls.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "engine/key_maps.h"
#include "engine/line_editor.h"
#include "engine/option_command.h"
#include "engine/output_file.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "engine/text_screen.h"


namespace engine {

KeyInputWords KeyInput;
uint16_t KeyCommandActive = 0;

namespace {

const char kInitMacroLine[] = "<init.mcr\r";

bool IsFunctionKey(int code) { return KeyCodeToIndex(code) >= 11; }

void QueueInitMacro() {
  // Set before the file is tried, so a missing init.mcr is not looked for again at the next key.
  KeyInput.InitMacroChecked = 1;
  intptr_t handle = SysOpenFile("init.mcr", 0);
  if (handle <= 0) return;
  SysCloseFile(handle);
  QueueCommandText(kInitMacroLine, 1);
}

// The next character of the pending input text, or 0 when the text has ended.
int NextPendingChar() {
  const char* p = Hs.PendingKeyInput;
  while (*p == '\n') ++p;
  if (*p == 0) {
    Hs.PendingKeyInput = nullptr;
    KeyInput.PendingTextResume = nullptr;
    return 0;
  }
  // A text that starts drops a Ctrl-Q prefix left before it; within the text a character
  // advances the prefix as a key does, so a queued Ctrl-Q reaches the character after it.
  if (Hs.PendingKeyInput != KeyInput.PendingTextResume) KeyInput.CtrlQPrefix = 0;
  else if (KeyInput.CtrlQPrefix) KeyInput.CtrlQPrefix = static_cast<uint16_t>((KeyInput.CtrlQPrefix + 1) % 4);
  int ch = static_cast<uint8_t>(*p++);
  while (*p == '\n') ++p;
  Hs.PendingKeyInput = p;
  KeyInput.PendingTextResume = p;
  if (ch == '\r' && *p) ReadKeyEvent();  // lets the front end run between queued lines
  // Set after ReadKeyEvent, which works on the same words. Codes 1 to 26 count as Ctrl-letters: a
  // queued Enter, 13, gets kModCtrl too, but its map entry is 0, so CharacterKey still returns 13.
  Hs.KeyModifiers = (ch >= 1 && ch <= 26) ? kModCtrl : 0;
  Hs.KeyCode = 0;
  Hs.KeyChar = static_cast<uint8_t>(ch);
  return ch;
}

void UpdateStatusLegend() {
  uint8_t mods = Hs.KeyModifiers & (kModShift | kModCtrl);
  uint16_t legend = mods == (kModShift | kModCtrl) ? 0x8000 : mods == kModShift ? 20 : mods == kModCtrl ? 10 : 0;
  if (legend == KeyInput.StatusLegend) return;
  KeyInput.StatusLegend = legend;
  PostStatusLegend();
}

// A key code without a character, in key mode 1 at key-wait depth 1.
int MappedKey() {
  uint8_t mods = Hs.KeyModifiers & (kModShift | kModCtrl);
  int index = KeyCodeToIndex(Hs.KeyCode);
  // F1 to F10 start at index 11, so Shift+Ctrl+F1 takes text 0. With no text set the key does
  // nothing.
  if (mods == (kModShift | kModCtrl) && IsFunctionKey(Hs.KeyCode)) {
    const char* text = KeyInput.FunctionKeyTexts[index - 11];
    if (text && *text) QueueCommandText(text, 1);
    return 0;
  }
  // Shift+Ctrl with a cursor key falls to the Ctrl map, as the Shift map needs Shift without Ctrl.
  int entry = mods == kModShift ? FunctionKeyMap.Shift[index]
              : mods & kModCtrl ? FunctionKeyMap.Ctrl[index]
                                : FunctionKeyMap.Plain[index];
  return RunKeyHandler(entry);
}

// A character (typed or queued).
int CharacterKey(int ch) {
  // A bare Esc becomes a break request while bit 0 of the run state is set. An Esc from a handler
  // carries a letter in EditCode and must reach the line editor instead.
  if (ch == 27 && LineEdit.EditCode == 0 && (TargetCalls.TargetRunState() & 1)) {
    TargetCalls.RequestRunBreak(1);
    Out.BreakRequest = 1;
    return 0;
  }
  if (KeyInput.KeyMode == 0 || KeyInput.KeyWaitDepth != 1 || !(Hs.KeyModifiers & kModCtrl)) return ch;
  if (ch >= 1 && ch <= 26) {
    int entry = CtrlLetterEntry(ch);
    // Entry 0 means the letter has no handler, and the character goes to the caller.
    return entry ? RunKeyHandler(entry) : ch;
  }
  if (ch >= '0' && ch <= '9') return RunKeyHandler(FunctionKeyMap.Digit[ch - '0']);
  return ch;
}

}  // namespace

// Three code ranges fold onto F1 to F10: 98, 130 and 146 all give 11. Code 174 gives 9, as 62
// does, and an unknown code gives 0.
int KeyCodeToIndex(int code) {
  if (code >= 54 && code <= 63) return code - 53;
  if (code >= 98 && code <= 107) return code - 98 + 11;
  if (code >= 130 && code <= 139) return code - 130 + 11;
  if (code >= 146 && code <= 155) return code - 146 + 11;
  if (code == 174) return 9;
  return 0;
}

int ReadKeyEvent() {
  if (PlaybackActive()) return PlaybackKeyEvent();
  if (!YieldForInput(kEngineWaiting)) {
    TargetCalls.ReportPendingAccessError();
    TargetCalls.PollRunWhileWaiting();
    return 0;
  }
  if (!Hs.EventWaiting) RecordKey(Hs.KeyModifiers, Hs.KeyCode, Hs.KeyChar);
  return 1;
}

void LeaveScreenMode() {
  uint16_t column = Scr.CursorColumn, row = Scr.CursorRow;
  KeyInput.StatusNoticeShown = 0;
  SetTextCursor(column, row);
}

int KeyIn() {
  if (KeyInput.WindowsCreated && !KeyInput.InitMacroChecked) QueueInitMacro();
  if (Hs.PendingKeyInput) {
    int ch = NextPendingChar();
    if (ch) return CharacterKey(ch);
  }
  if (!ReadKeyEvent()) {
    if (KeyInput.KeyMode == 1) UpdateStatusLegend();
    return 0;
  }
  if (KeyInput.StatusNoticeShown && !(KeyInput.StatusNoticeShown == 2 && (TargetCalls.TargetRunState() & 1))) LeaveScreenMode();
  // Cleared before a handler runs, so that a letter found later belongs to this key.
  LineEdit.EditCode = 0;
  if (KeyInput.CtrlQPrefix) KeyInput.CtrlQPrefix = static_cast<uint16_t>((KeyInput.CtrlQPrefix + 1) % 4);
  if (Hs.EventWaiting) {
    // The quit event is honoured in every key mode and wait depth; other events only where
    // a command line is read.
    if (Hs.EngineInput.Key == kEventQuit || (KeyInput.KeyWaitDepth == 1 && KeyInput.KeyMode == 1)) {
      CommandCalls.DispatchConsoleEvent();
    } else {
      // An event that is not served here is dropped, or it would still be waiting at the next
      // read.
      Hs.EngineInput.Key = 0;
      Hs.EventWaiting = 0;
    }
    return 0;
  }
  if (Hs.KeyChar == 0) {
    if (Hs.KeyCode == 0 || KeyInput.KeyWaitDepth != 1 || KeyInput.KeyMode == 0) return 0;
    return MappedKey();
  }
  return CharacterKey(Hs.KeyChar);
}

int GetKey() {
  FlushOutputFile();  // what was written shows before the wait
  ++KeyInput.KeyWaitDepth;
  ResetPollTimer();
  int key = KeyIn();
  --KeyInput.KeyWaitDepth;
  return key;
}

int PollKey() {
  if (Hs.EventWaiting && Hs.EngineInput.Key == kEventQuit) CommandCalls.DispatchConsoleEvent();
  if (PlaybackActive()) return PlaybackPoll();
  int got = PollInputThrottled();
  if (Hs.EventWaiting && Hs.EngineInput.Key == kEventQuit) CommandCalls.DispatchConsoleEvent();
  return got ? Hs.KeyChar : 0;
}

int ReadNavigationKey(int* out) {
  for (;;) {
    if (!ReadKeyEvent()) continue;
    if (Hs.EventWaiting) {
      if (Hs.EngineInput.Key == kEventQuit) CommandCalls.DispatchConsoleEvent();
      Hs.EngineInput.Key = 0;
      Hs.EventWaiting = 0;
      continue;
    }
    if (Hs.KeyChar == 0) {
      // A code without an index gives 0 as well, but leaves *out as it was.
      if (Hs.KeyCode) return KeyCodeToIndex(Hs.KeyCode);
      continue;
    }
    switch (Hs.KeyChar) {
      case 3: return 1;     // Ctrl-C: PgDn
      case 0x12: return 2;  // Ctrl-R: PgUp
      case 5: return 5;     // Ctrl-E: Up
      case 0x18: return 8;  // Ctrl-X: Down
      case 0x13: return 6;  // Ctrl-S: Left
      case 4: return 7;     // Ctrl-D: Right
      default:
        if (out) *out = Hs.KeyChar;
        return 0;
    }
  }
}

}  // namespace engine
