/*
 * Brings the engine up in a fixed order and then runs the command loop for good. The option text
 * is moved out of the shared buffer first, because the option pass hands the source directories
 * back through that same buffer. Screen buffers and geometry come before anything is printed,
 * since clearing rows and placing the prompt depend on them. The saved state is loaded last, just
 * before the first prompt.
 */
#include "engine/startup.h"

#include <cstring>
#include <string>

#include "engine/command_calls.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/macro_table.h"
#include "engine/option_command.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "engine/state_file.h"
#include "engine/target_calls.h"
#include "engine/text_screen.h"
#include "host/codepage.h"


namespace engine {

namespace {

char OptionWork[kSharedTextSize];

void ReportBadOption(const char* word) {
  std::string text = host::Utf8ToCp932("不正なオプション指定 : ");
  text += word;
  ErrorBox(host::kMsgGivenText, text.c_str());
}

// Each flag goes in as a request and comes out as the open file's handle, or 0 when the name is
// empty or the open fails, which turns that feature off.
void OpenKeyFiles() {
  if (Eng.KeyRecordFlag) {
    intptr_t h = Eng.KeyFileName[0] ? SysCreateFile(Eng.KeyFileName) : -1;
    Eng.KeyRecordFlag = h > 0 ? h : 0;
  }
  if (Eng.KeyPlaybackFlag) {
    intptr_t h = SysOpenFile(Eng.KeyFileName, 0);
    Eng.KeyPlaybackFlag = h > 0 ? h : 0;
  }
  Hs.PendingKeyInput = nullptr;
  Out.BreakRequest = 0;
}

uint16_t LastConsoleRow() { return static_cast<uint16_t>(Scr.ScreenRows - 1); }

void CommandLoopHook() {}

}  // namespace

void PrintBanner() {
  PutString("\nORVALE-V831 Source Level Debugger  Version 1.00\n");
  TargetCalls.ShowMonitorInfo();
}

void EngineMain() {
  // 1. Defaults and the screen geometry the front end published.
  Eng.ErrorFlag = 0;
  Eng.TextAttribute = 7;
  SetHangTimeout(1000);
  Eng.JapaneseFlag = 1;

  // 2. Take the option text out of the shared buffer.
  std::memcpy(OptionWork, Shared.SharedText, sizeof OptionWork);
  // The copy fills the whole work buffer, so a text without a NUL is cut by one byte here rather
  // than read past its end.
  OptionWork[sizeof OptionWork - 1] = 0;
  std::memset(Shared.SharedText, 0, sizeof Shared.SharedText);
  Eng.MacroAreaSize = 2048;
  Eng.DebugAreaSize = 65536;
  Eng.ObjectKind = 16;
  CommandLine line(OptionWork);

  // 3-5. The option pass.
  if (char* bad = ParseEngineOptions(line)) ReportBadOption(bad);
  // A bad option is reported but does not stop the start-up, so its error state is dropped here.
  Eng.ErrorFlag = 0;

  // 6. Keep the source directories.
  if (Shared.SharedText[0]) {
    size_t n = std::strlen(Shared.SharedText);
    Eng.SourceDirs = static_cast<char*>(AllocMem(n + 1));
    std::memcpy(Eng.SourceDirs, Shared.SharedText, n + 1);
  }

  // 7-10. Tables, target, screen, symbols.
  AllocMacroTables();
  TargetCalls.InitTarget(0);
  AllocScreenBuffers();
  SetScreenGeometry(kCommandWindow, 0);
  ProgramCalls.AllocSymbolTables();

  // 11. Key files.
  OpenKeyFiles();

  // 12. Screen rows, prompt, code-view rows.
  ClearScreenRows(Scr.ScreenRows + 1);
  EngineFlags.PromptChar = '>';
  MoveCursor(0, LastConsoleRow());

  // 13. Banner.
  Out.ConsoleOutputOn = 1;
  PostStatusLegend();
  PrintBanner();
  TargetCalls.ShowNoSettingsNote();
  CommandCalls.SetViewMode(kViewModeDisassembly);
  CommandCalls.RedrawCodeView(0);
  Out.ConsoleOutputOn = 0;

  // 14. State file.
  LoadStateFile();

  // 15. Fall into the command loop.
  CommandLoop();
}

[[noreturn]] void CommandLoop() {
  for (;;) {
    try {
      TargetCalls.FinishTargetStop();
      ResetInputState();
      // A prompt put at column 0 leaves the cursor at column 1. If an abort comes while it still
      // stands there untouched, the loop reuses it instead of printing a second one.
      bool promptShown = Out.LastPrintedChar == EngineFlags.PromptChar && Scr.CursorRow == LastConsoleRow() &&
                         Scr.CursorColumn == 1;
      for (;;) {
        CommandLoopHook();
        if (!promptShown) {
          // Ends an unfinished output line first, so the prompt does not overwrite it.
          if (Out.LastPrintedChar != '\n') PutChar('\n');
          MoveCursor(0, LastConsoleRow());
          PutChar(EngineFlags.PromptChar);
        }
        promptShown = false;
        ReadCommandLine();
        CommandLoopHook();
        SetRetMainValid();
        ExecutePendingLine();
      }
    } catch (const EngineAbort&) {
      // The command was abandoned: start the loop again.
    }
  }
}

}  // namespace engine
