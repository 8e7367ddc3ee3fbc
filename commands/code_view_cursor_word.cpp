// The word at the code cursor: opened in an INS window, printed, added to the watch list, or taken as the
// name of a function whose definition the code view then shows.
#include <cctype>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/console_output.h"
#include "engine/text_screen.h"
#include "program/evaluator.h"
#include "program/ins_window_items.h"
#include "program/watch_list.h"
#include "program/source_files.h"
#include "target/backtrace.h"
#include "target/register_table.h"

using namespace target;

namespace engine {

namespace {

constexpr int kDefinitionLookBack = 20;

// Line n (1-based) of a source file into the source reader's line text; false past its end.
bool ReadLineOf(const char* file, uint32_t n) {
  const program::SourceOutput saved = program::SourceFiles.Output;
  program::SourceFiles.Output = program::SourceOutput::Text;
  const int delivered = n >= 1 ? program::ShowSourceLines(file, n - 1) : 0;
  program::SourceFiles.Output = saved;
  return delivered != 0;
}

// The line starts with the word (after blanks and '*') followed by '('.
bool DefinesFunction(const char* line, const char* word, size_t length) {
  while (*line == ' ' || *line == '\t' || *line == '*') ++line;
  if (std::strncmp(line, word, length) != 0) return false;
  line += length;
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '(';
}

// The scope a word at the cursor is evaluated in: the cursor row's function, else the PC.
uint32_t InspectScope() {
  uint32_t address = 0;
  if (CursorAddress(address, 0, 0) && FindFunctionAt(address)) return address;
  return RegisterValue(kRegisterPc);
}

void FindDefinition(const char* word) {
  const size_t length = std::strlen(word);
  const char* pos = word;
  int32_t line = 0;
  if (length == 0 || program::ParseLocation(pos, line) != 0 || *pos != 0) {
    SetStatusCode(kCodeReportNoWord, 1);
    return;
  }
  char file[program::kFileNameSize];
  std::strncpy(file, program::Evaluator.LocationFile, sizeof file - 1);
  file[sizeof file - 1] = 0;
  for (int32_t n = line; n >= 1 && n >= line - kDefinitionLookBack; --n) {
    if (!ReadLineOf(file, static_cast<uint32_t>(n))) continue;
    if (!DefinesFunction(program::SourceFiles.LineText, word, length)) continue;
    if (ShowSourceFileLine(file, static_cast<uint32_t>(n)) != 0) break;
    CodeViewContext context;
    HideCodeCursor();
    CodeView.CursorRow = CodeTopRow();
    CodeView.SourceColumn = CodeView.SourceCursorColumn = kLinePrefixColumns;
    if (!CodeView.Focus) {
      context.Leave();
      ToggleCodeCursor();
    } else {
      ShowCodeCursor();
    }
    return;
  }
  SetStatusCode(kCodeReportNoWord, 1);
}

}  // namespace

void InspectOrFindDefinition(int mode, uint32_t scope) {
  const char* word = Shared.SharedText;
  if (mode == 0) {
    if (program::OpenInspectWindow(word, scope) != 0) FindDefinition(word);
    return;
  }
  program::EvalValue value;
  const int16_t error = program::EvalExpression(value, scope, word, 0);
  Eng.ErrorFlag = 0;
  if (error != program::kEvalOk || !program::Evaluator.VariableUsed) {
    FindDefinition(word);
    return;
  }
  // The value takes the place of the input line, and a fresh prompt follows it.
  char line[program::kInspectLineSize] = {};
  program::InspectItems.Scope = scope;
  program::PrintVariable(0, value, line, word);
  const uint16_t row = Scr.CursorRow;
  SetTextCursor(0, row);
  PadLineToColumn();
  SetTextCursor(0, row);
  PutString(line[0] == ' ' ? line + 1 : line);
  PutChar('\n');
  PutChar(EngineFlags.PromptChar);
  if (mode == 2) program::OpenInspectWindow(word, scope);
}

void InspectWordAtCursor(int mode) {
  const uint32_t scope = InspectScope();
  if (!(mode & 0x8000) && !SelectWordAtCursor(Shared.SharedText, sizeof Shared.SharedText, 0)) {
    SetStatusCode(kCodeReportNoWord, 1);
    return;
  }
  const uint16_t radix = Eng.Radix;
  InspectOrFindDefinition(mode & 0xFF, scope);
  if (Eng.Radix != radix) {
    Eng.Radix = radix;
    PostRequest(kReqRefreshLists);
    PostStatusLegend();
  }
}

void AddWatchAtCursor() {
  char word[kSelectedWordSize] = {};
  if (!SelectWordAtCursor(word, sizeof word, 0)) {
    SetStatusCode(kCodeReportNoWord, 1);
    return;
  }
  if (program::AddWatch(program::kWatchCursorWord, word) != 0) SetStatusCode(kCodeReportWatchRefused, 1);
}

}  // namespace engine
