// The key handler table: the operations that cursor, function, Ctrl-letter and Ctrl-digit keys
// run. Line-editing entries hand the line editor an Esc code; the others scroll the views or
// post requests to the front end. Entries that act on the code view's cursor, run the target
// or search do nothing until those parts exist.
#include "engine/code_view.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/key_maps.h"
#include "engine/line_editor.h"
#include "engine/standins.h"
#include "engine/macro_table.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "target/run_control.h"

using enum host::StatusLineId;

namespace engine {

namespace {

uint16_t EscCode(char code) {
  LineEdit.EditCode = static_cast<uint8_t>(code);
  return 27;
}

bool CodeCursorOn() { return CodeViewHasFocus(); }
bool CursorInSource() { return CodeCursorOn() && !CodeViewShowsDisassembly(); }
bool KeyHasChar() { return Hs.KeyChar != 0; }

bool RefuseWhileRunning() {
  if (!(TargetRunState() & 1)) return false;
  SetStatusCode(kStatusRefusedWhileRunning, 1);
  return true;
}

uint16_t Request(uint16_t code, intptr_t p1 = 0) {
  PostRequest(code, p1);
  return 0;
}

uint16_t BeepKey() {
  Beep();
  return 0;
}

uint16_t Nothing() { return 0; }

// Go and step from a key: keys polled during the run reach the run loop unmapped, and errors
// go to a box while the command runs.
enum RunKeyOp { kGo = 0, kTrace = 3, kStepOver = 4 };
uint16_t RunKeyCommand(RunKeyOp op) {
  if (RefuseWhileRunning()) return 0;
  KeyCommandActive = 1;
  KeyInput.KeyMode = 0;
  SetPendingBreakCommand(0);
  Interp.CommandText[0] = 0;
  Eng.ParsePointer = Interp.CommandText;
  switch (op) {
    case kGo: GoWithBreaks(0x80); break;
    case kTrace: StepLoop(1, false); break;
    case kStepOver: StepLoop(1, true); break;
  }
  KeyCommandActive = 0;
  KeyInput.KeyMode = 1;
  return 0;
}

// The source / disassembly switch needs a program with source modules on the console.
uint16_t SwitchView() {
  if (EngineFlags.ScreenMode != kModeConsole || ModuleCount() == 0) return BeepKey();
  return 0;
}

}  // namespace

const KeyHandler KeyHandlerTable[kKeyHandlerCount] = {
    Nothing,                                                        // 0
    [] { return EscCode('i'); },                                    // 1 Ins
    [] { return EscCode('d'); },                                    // 2 Del
    [] { return EscCode('u'); },                                    // 3 Shift+Up
    [] { return EscCode('n'); },                                    // 4 Shift+Down
    [] { return EscCode('f'); },                                    // 5 Shift+F5
    [] { return EscCode('r'); },                                    // 6 Shift+Right
    [] { return EscCode('l'); },                                    // 7 Shift+Left
    [] { return EscCode('a'); },                                    // 8 Shift+F4
    [] { return EscCode('c'); },                                    // 9 Shift+F3
    []() -> uint16_t {                                              // 10 Ctrl-A
      if (!CodeCursorOn()) return EscCode('a');
      return CodeViewShowsDisassembly() ? BeepKey() : 0;
    },
    []() -> uint16_t {                                              // 11 F6, Ctrl-I
      if (!CursorInSource()) SetStatusCode(kStatusCannotInspect, 1);
      return 0;
    },
    [] { return KeyInput.CtrlQPrefix ? Request(kReqReloadLayout) : uint16_t{0}; },  // 12 Ctrl-J
    [] { return Request(kReqCycleWindows, 0); },                    // 13 F2, Ctrl-O
    [] { return KeyInput.CtrlQPrefix ? Request(kReqPcPosition) : uint16_t{0}; },  // 14 Ctrl-P
    []() -> uint16_t {                                              // 15 Ctrl-Q
      KeyInput.CtrlQPrefix = 2;
      return 0;
    },
    []() -> uint16_t {                                              // 16 PgUp, Ctrl-R
      ViewPageUp(KeyInput.CtrlQPrefix);
      return 0;
    },
    [] { return static_cast<uint16_t>(ViewPageDown(KeyInput.CtrlQPrefix)); },  // 17 PgDn, Ctrl-C
    []() -> uint16_t {                                              // 18 Up, Ctrl-E
      ViewLineUp();
      return 0;
    },
    []() -> uint16_t {                                              // 19 Ctrl-F
      if (KeyInput.CtrlQPrefix || CodeCursorOn()) return 0;
      return EscCode('f');
    },
    []() -> uint16_t {                                              // 20 Ctrl-L
      if (KeyInput.CtrlQPrefix && CodeCursorOn()) return Request(kReqLineNumberDialog);
      return 0;
    },
    [] { return Request(kReqCycleWindows, 1); },                    // 21 Ctrl+F2, Ctrl-B
    []() -> uint16_t {                                              // 22 Ctrl+F9, Ctrl-G
      if (CodeCursorOn()) return 0;
      return KeyHasChar() ? EscCode('d') : BeepKey();
    },
    [] { return CursorInSource() ? uint16_t{0} : EscCode('l'); },   // 23 Left, Ctrl-S
    [] { return CursorInSource() ? uint16_t{0} : EscCode('r'); },   // 24 Right, Ctrl-D
    []() -> uint16_t {                                              // 25 Down, Ctrl-X
      ViewLineDown();
      return 0;
    },
    []() -> uint16_t {                                              // 26 Ctrl+F8, Ctrl-V
      if (CursorInSource()) return 0;
      if (!KeyHasChar()) return BeepKey();
      return RefuseWhileRunning() ? uint16_t{0} : EscCode('i');
    },
    []() -> uint16_t {                                              // 27 Ctrl+F7, Ctrl-W
      if (!KeyInput.CtrlQPrefix && CursorInSource()) return 0;
      if (!KeyHasChar()) return BeepKey();
      return KeyInput.CtrlQPrefix ? uint16_t{0} : EscCode('u');
    },
    Nothing,                                                        // 28 Ctrl-Z
    []() -> uint16_t {                                              // 29 Home
      ToggleCodeCursor();
      return 0;
    },
    Nothing,                                                        // 30 Shift+Home, Ctrl+Home
    SwitchView,                                                     // 31 Ctrl+F3
    Nothing,                                                        // 32 Ctrl+F4
    [] { return CursorInSource() ? uint16_t{0} : BeepKey(); },      // 33 Ctrl+F10
    []() -> uint16_t {                                              // 34 End
      if (RefuseWhileRunning()) return 0;
      return Request(kReqHelpTopic, Interp.CurrentCommandCode);
    },
    Nothing, Nothing, Nothing,                                      // 35-37 Ctrl+Up, Left, Right
    Nothing,                                                        // 38 F1
    Nothing,                                                        // 39 Ctrl+4
    SwitchView,                                                     // 40 F3
    Nothing,                                                        // 41 F4
    [] { return RunKeyCommand(kGo); },                              // 42 F5
    Nothing,                                                        // 43 F7
    [] { return RunKeyCommand(kTrace); },                           // 44 F8
    Nothing,                                                        // 45 F9
    [] { return RunKeyCommand(kStepOver); },                        // 46 F10
    [] { return Request(kReqExecModeDialog); },                     // 47 Shift+F10
    Nothing, Nothing, Nothing,                                      // 48-50
    Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing,  // 51-58
    [] { return Request(kReqMaximise); },                           // 59 Ctrl+F1
    Nothing,                                                        // 60 Ctrl+F5
    []() -> uint16_t {                                              // 61 Ctrl-X with -TQUMA
      if (!CodeCursorOn()) return EscCode('n');
      ViewLineDown();
      return 0;
    },
    []() -> uint16_t {                                              // 62 Ctrl-E with -TQUMA
      if (!CodeCursorOn()) return EscCode('u');
      ViewLineUp();
      return 0;
    },
    [] { return EscCode('1'); },                                    // 63 Shift+F1
    [] { return EscCode('h'); },                                    // 64 Shift+F2
    [] { return EscCode('C'); },                                    // 65 Shift+F7, Ctrl-U
    [] { return EscCode('A'); },                                    // 66 Shift+F8
    [] { return EscCode('H'); },                                    // 67 Shift+F6
    BeepKey,                                                        // 68 Shift+PgDn: no jump history
    BeepKey,                                                        // 69 Shift+PgUp
    [] { return Request(kReqPaste); },                              // 70 Shift+Ins
    [] { return Request(kReqPageCopy); },                           // 71 Ctrl+Ins
};

}  // namespace engine
