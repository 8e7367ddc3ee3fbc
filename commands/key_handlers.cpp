// The key handler table: the operations that cursor, function, Ctrl-letter and Ctrl-digit keys
// run. Line-editing entries hand the line editor an Esc code; with the code cursor on the same
// keys work on the code view; the others post requests to the front end or run the target.
#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/key_maps.h"
#include "engine/line_editor.h"
#include "engine/macro_table.h"
#include "engine/standins.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "target/run_control.h"

using namespace target;

using enum host::StatusLineId;

namespace engine {

namespace {

// The values are passed to RunKeyCommand as numbers, so they must match what it expects.
enum RunKeyOp { kGo = 0, kToCaller = 1, kToCursor = 2, kTrace = 3, kStepOver = 4 };
constexpr uint16_t kDisassemblyColumnModes[] = {0, 9, 21};

// Returns the Esc character (27) and leaves the letter that selects the edit in LineEdit.EditCode.
// Handlers that have done their work themselves return 0 instead.
uint16_t EscCode(char code) {
  LineEdit.EditCode = static_cast<uint8_t>(code);
  return 27;
}

bool CodeCursorOn() { return CodeViewHasFocus(); }
// With the code cursor off, this and CursorInDisassembly are both false, so "not in source" does
// not mean "in disassembly".
bool CursorInSource() { return CodeCursorOn() && !CodeViewShowsDisassembly(); }
bool CursorInDisassembly() { return CodeCursorOn() && CodeViewShowsDisassembly(); }
// Some entries are shared by a function key and a Ctrl-letter. There a press that carries a
// character may edit the line, while one without it beeps.
bool KeyHasChar() { return Hs.KeyChar != 0; }

// True means refused, with the status line already set, so a caller has to stop.
// RequireTargetStopped is used the other way round: there false means stop.
bool RefuseWhileRunning() {
  if (!(TargetRunState() & 1)) return false;
  SetStatusCode(kStatusRefusedWhileRunning, 1);
  return true;
}

// Returns 0 so that an entry can post a request and finish in one expression, with nothing passed
// to the line editor.
uint16_t Request(uint16_t code, intptr_t p1 = 0) {
  PostRequest(code, p1);
  return 0;
}

uint16_t BeepKey() {
  Beep();
  return 0;
}

uint16_t Nothing() { return 0; }

// A move of the code view by a line keeps the source cursor's column visible.
uint16_t LineUp() {
  // The view moves whether or not the code cursor is on; the column needs attention only when
  // there is a cursor. The context object is held for the rest of its block, around the call.
  ViewLineUp();
  if (CodeCursorOn()) {
    CodeViewContext context;
    KeepSourceColumnVisible();
  }
  return 0;
}

uint16_t LineDown() {
  ViewLineDown();
  if (CodeCursorOn()) {
    CodeViewContext context;
    KeepSourceColumnVisible();
  }
  return 0;
}

// Runs a source-cursor move in the code view's context.
template <typename F>
uint16_t InSource(F move) {
  // The context is set up before the move and lasts until the return, so the move runs entirely
  // inside it.
  CodeViewContext context;
  move();
  return 0;
}

// The source / disassembly switch needs a program with source modules on the console.
uint16_t SwitchView(int keepPosition) {
  // The screen and module test comes first, so a switch that is impossible anyway beeps and does
  // not report a running target.
  if (EngineFlags.ScreenMode != kModeConsole || ModuleCount() == 0) return BeepKey();
  // Only the way from source to disassembly is refused while the target runs; the way back stays
  // open.
  if (CodeView.PreferredMode == kViewModeSource && RefuseWhileRunning()) return 0;
  const bool toSource = CodeView.PreferredMode != kViewModeSource;
  // Disassembly is stored here as 0, whereas SwitchViewMode gets kViewModeDisassembly. Code that
  // reads PreferredMode should compare it with kViewModeSource, as this function does.
  CodeView.PreferredMode = toSource ? kViewModeSource : 0;
  CodeViewContext context;
  SwitchViewMode(toSource ? kViewModeSource : kViewModeDisassembly, keepPosition);
  return 0;
}

// Steps through 0, 9, 21 and back to 0: mode 21 is found at index 2, and (2 + 1) % 3 = 0. A mode
// not in the list leaves i at 3 and continues with 9, as mode 0 would.
uint16_t CycleDisassemblyColumns() {
  uint16_t& mode = CodeView.DisasmColumnMode;
  int i = 0;
  while (i < 3 && kDisassemblyColumnModes[i] != mode) ++i;
  mode = kDisassemblyColumnModes[(i + 1) % 3];
  RefreshCodeView();
  return 0;
}

// A word taken from the code view is queued as typed input.
uint16_t QueueWord() {
  char word[kSelectedWordSize] = {};
  // Tests for the source cursor and takes everything else as disassembly, so the caller must have
  // made sure that the code cursor is on.
  const int taken = CursorInSource() ? SelectWordAtCursor(word, sizeof word, 1) : WordAtDisassemblyCursor(word, sizeof word);
  if (taken) QueueCommandText(word, 1);
  return 0;
}

// Direction 1 belongs to Shift+PgDn and 0 to Shift+PgUp. A step that cannot be made beeps.
uint16_t StepHistory(int direction) {
  CodeViewContext context;
  return StepJumpHistory(direction) ? uint16_t{0} : BeepKey();
}

}  // namespace

// A handler's position is its number, which the key maps use, so an entry must not be moved or
// removed; an unused number keeps its place with Nothing. The lambdas capture nothing, as they
// must to convert to plain function pointers. Those with several statements name uint16_t because
// a bare return 0 would make them return int.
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
      // The same key edits the command line when the code cursor is off, moves by a word in
      // source, and has no meaning in disassembly.
      if (!CodeCursorOn()) return EscCode('a');
      if (CodeViewShowsDisassembly()) return BeepKey();
      return InSource([] { SourceWordMove(-1); });
    },
    []() -> uint16_t {                                              // 11 F6, Ctrl-I
      if (!CursorInSource()) {
        SetStatusCode(kStatusCannotInspect, 1);
        return 0;
      }
      if (!RefuseWhileRunning()) InspectWordAtCursor(0);
      return 0;
    },
    [] { return KeyInput.CtrlQPrefix ? Request(kReqReloadLayout) : uint16_t{0}; },  // 12 Ctrl-J
    [] { return Request(kReqCycleWindows, 0); },                    // 13 F2, Ctrl-O
    [] { return KeyInput.CtrlQPrefix ? Request(kReqPcPosition) : uint16_t{0}; },  // 14 Ctrl-P
    []() -> uint16_t {                                              // 15 Ctrl-Q
      // Marks the next key as the second of a Ctrl-Q pair. The other entries test it for nonzero
      // or pass it on, and none of them clears it.
      KeyInput.CtrlQPrefix = 2;
      return 0;
    },
    []() -> uint16_t {                                              // 16 PgUp, Ctrl-R
      ViewPageUp(KeyInput.CtrlQPrefix);
      return 0;
    },
    [] { return static_cast<uint16_t>(ViewPageDown(KeyInput.CtrlQPrefix)); },  // 17 PgDn, Ctrl-C
    LineUp,                                                         // 18 Up, Ctrl-E
    []() -> uint16_t {                                              // 19 Ctrl-F
      // The prefix is tested first, so Ctrl-Q Ctrl-F searches wherever the cursor is. Without it
      // the key changes columns in disassembly, moves a word in source, and otherwise goes to the
      // line editor.
      if (KeyInput.CtrlQPrefix) {
        FindInView(0);
        return 0;
      }
      if (CursorInDisassembly()) return CycleDisassemblyColumns();
      if (CursorInSource()) return InSource([] { SourceWordMove(1); });
      return EscCode('f');
    },
    []() -> uint16_t {                                              // 20 Ctrl-L
      // Applies with and without the prefix, but only in disassembly; in source neither form needs
      // a stopped target.
      if (CursorInDisassembly() && !RequireTargetStopped()) return 0;
      if (KeyInput.CtrlQPrefix) return CodeCursorOn() ? Request(kReqLineNumberDialog) : uint16_t{0};
      FindInView(1);
      return 0;
    },
    [] { return Request(kReqCycleWindows, 1); },                    // 21 Ctrl+F2, Ctrl-B
    []() -> uint16_t {                                              // 22 Ctrl+F9, Ctrl-G
      // With the code cursor on, both keys fetch a word. With it off, only a press with a
      // character deletes in the command line.
      if (CodeCursorOn()) return QueueWord();
      return KeyHasChar() ? EscCode('d') : BeepKey();
    },
    []() -> uint16_t {                                              // 23 Left, Ctrl-S
      if (!CursorInSource()) return EscCode('l');
      // Read before the move and captured by value, so the lambda works with the prefix as it was
      // when the key arrived.
      const bool home = KeyInput.CtrlQPrefix != 0;
      return InSource([home] { home ? SourceLineHome() : SourceCharLeft(); });
    },
    []() -> uint16_t {                                              // 24 Right, Ctrl-D
      if (!CursorInSource()) return EscCode('r');
      const bool end = KeyInput.CtrlQPrefix != 0;
      return InSource([end] { end ? SourceLineEnd() : SourceCharRight(); });
    },
    LineDown,                                                       // 25 Down, Ctrl-X
    []() -> uint16_t {                                              // 26 Ctrl+F8, Ctrl-V
      // Shares the inspection with entry 11 but passes 1 where that one passes 0. Outside source
      // it falls back to an insert in the command line, which is also refused while the target
      // runs.
      if (CursorInSource()) {
        if (!RefuseWhileRunning()) InspectWordAtCursor(1);
        return 0;
      }
      if (!KeyHasChar()) return BeepKey();
      return RefuseWhileRunning() ? uint16_t{0} : EscCode('i');
    },
    []() -> uint16_t {                                              // 27 Ctrl+F7, Ctrl-W
      // With the prefix the key adds no watch even in source. It then ends below with 0, or with a
      // beep if the press carried no character.
      if (!KeyInput.CtrlQPrefix && CursorInSource()) {
        if (!RefuseWhileRunning()) AddWatchAtCursor();
        return 0;
      }
      if (!KeyHasChar()) return BeepKey();
      return KeyInput.CtrlQPrefix ? uint16_t{0} : EscCode('u');
    },
    Nothing,                                                        // 28 Ctrl-Z
    []() -> uint16_t {                                              // 29 Home
      ToggleCodeCursor();
      return 0;
    },
    []() -> uint16_t {                                              // 30 Shift+Home, Ctrl+Home
      NextModuleSource();
      return 0;
    },
    [] { return SwitchView(1); },                                   // 31 Ctrl+F3
    []() -> uint16_t {                                              // 32 Ctrl+F4
      FindInView(1);
      return 0;
    },
    []() -> uint16_t {                                              // 33 Ctrl+F10
      if (!CursorInSource()) return BeepKey();
      // The word goes through the shared message buffer, and the copy request is posted only if a
      // word was found.
      if (SelectWordAtCursor(Hs.MessageBuffer, sizeof Hs.MessageBuffer, 1)) Request(kReqCopyMessage);
      return 0;
    },
    []() -> uint16_t {                                              // 34 End
      if (RefuseWhileRunning()) return 0;
      // The current command's code travels with the request, so the help topic can follow the
      // command being typed.
      return Request(kReqHelpTopic, Interp.CurrentCommandCode);
    },
    Nothing, Nothing, Nothing,                                      // 35-37 Ctrl+Up, Left, Right
    []() -> uint16_t {                                              // 38 F1
      ChooseModule();
      return 0;
    },
    Nothing,                                                        // 39 Ctrl+4
    [] { return SwitchView(0); },                                   // 40 F3
    []() -> uint16_t {                                              // 41 F4
      FindInView(0);
      return 0;
    },
    [] { return RunKeyCommand(kGo); },                              // 42 F5
    [] { return RunKeyCommand(kToCursor); },                        // 43 F7
    [] { return RunKeyCommand(kTrace); },                           // 44 F8
    []() -> uint16_t {                                              // 45 F9
      if (RefuseWhileRunning()) return 0;
      // The cursor and the end of the ring are noted before the toggle. Comparing both also
      // catches output that leaves the cursor where it was.
      const uint16_t row = Scr.CursorRow, column = Scr.CursorColumn;
      const uint32_t ringEnd = Ring.End;
      ToggleBreakAtCursor();
      // A refusal's message ends with a new prompt, so that the typing goes on below it.
      if (Ring.End != ringEnd || Scr.CursorRow != row || Scr.CursorColumn != column) ResumeLineAfterOutput();
      return 0;
    },
    [] { return RunKeyCommand(kStepOver); },                        // 46 F10
    [] { return Request(kReqExecModeDialog); },                     // 47 Shift+F10
    Nothing, Nothing,                                               // 48-49
    []() -> uint16_t {                                              // 50 Ctrl+0
      // Has no check for a running target, so the flag can be set during a run.
      Run.StepStop = 1;
      return 0;
    },
    Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing, Nothing,  // 51-58
    [] { return Request(kReqMaximise); },                           // 59 Ctrl+F1
    [] { return RunKeyCommand(kToCaller); },                        // 60 Ctrl+F5
    [] { return CodeCursorOn() ? LineDown() : EscCode('n'); },      // 61 Ctrl-X with -TQUMA
    [] { return CodeCursorOn() ? LineUp() : EscCode('u'); },        // 62 Ctrl-E with -TQUMA
    [] { return EscCode('1'); },                                    // 63 Shift+F1
    [] { return EscCode('h'); },                                    // 64 Shift+F2
    [] { return EscCode('C'); },                                    // 65 Shift+F7, Ctrl-U
    [] { return EscCode('A'); },                                    // 66 Shift+F8
    [] { return EscCode('H'); },                                    // 67 Shift+F6
    [] { return StepHistory(1); },                                  // 68 Shift+PgDn
    [] { return StepHistory(0); },                                  // 69 Shift+PgUp
    [] { return Request(kReqPaste); },                              // 70 Shift+Ins
    [] { return Request(kReqPageCopy); },                           // 71 Ctrl+Ins
};

}  // namespace engine
