// The watch table, its lines, and the console commands W and Y.
#include "program/watch_list.h"

#include <cstdio>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/output_capture.h"
#include "engine/target_calls.h"
#include "host/messages.h"
#include "program/evaluator.h"
#include "program/load_command.h"
#include "program/program_hooks.h"
#include "program/target_access.h"
#include "program/value_format.h"
#include "program/window_lines.h"

namespace program {

// Keeps the table of watched memory ranges and expressions, formats their window lines and carries
// out the commands that add and delete them. AddWatch checks and parses the text, refuses
// duplicates and appends an entry; FormatWatchLine later evaluates an expression entry afresh from
// its stored text. Entries lie without gaps from 0 to Count - 1 and are shown numbered from 1, so
// a deletion renumbers those behind it. Memory watches are parsed and printed through WatchHooks.
WatchTableWords WatchTable;
WatchHookTable WatchHooks;

namespace {

bool TargetRuns() { return (engine::TargetCalls.TargetRunState() & 1) != 0; }

// Callers in other modes get no message and learn of the refusal from AddWatch's result.
void Refuse(int mode, host::MessageId message) {
  if (mode == kWatchCommand) engine::ReportError(message);
}

bool SameMemoryWatch(const WatchEntry& a, const WatchEntry& b) {
  return !a.IsExpression() && !b.IsExpression() && a.Start == b.Start && a.End == b.End && a.Units == b.Units &&
         a.RadixOrType == b.RadixOrType && a.UnitLetter == b.UnitLetter && a.Format == b.Format;
}

// The texts are compared character by character, so "a+b" and "a + b" count as different watches.
bool SameExpression(const WatchEntry& entry, const char* text) {
  if (!entry.IsExpression()) return false;
  char stored[kItemTextSize];
  FetchText(entry.Text, stored, sizeof stored);
  return std::strcmp(stored, text) == 0;
}

// The expression after W's '?' (or the given text), blanks trimmed; false when it is empty or
// too long.
bool TakeExpression(const char* p, char* out, size_t size) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '?') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  size_t n = std::strlen(p);
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) --n;
  // A length equal to size is refused too, since the NUL needs the last place.
  if (n == 0 || n >= size) return false;
  std::memcpy(out, p, n);
  out[n] = 0;
  return true;
}

// Used both when the type is stored and when it is compared, so a plain number matches the int
// recorded for it.
TypeNumber ShownType(TypeNumber type) { return type == kPlainNumber ? TypeNumber{kTypeInt} : type; }

// n must be a valid index, so the table cannot be empty here. The window's item is removed along
// with the entry to keep both in the same order.
void RemoveEntry(int n) {
  for (int i = n; i + 1 < WatchTable.Count; ++i) WatchTable.Entries[i] = WatchTable.Entries[i + 1];
  WatchTable.Entries[WatchTable.Count - 1] = WatchEntry{};
  --WatchTable.Count;
  RemoveWatchItems(n);
}

}  // namespace

bool RefuseMemoryWatch(engine::CommandLine& line, WatchEntry&) {
  line.Fail(host::kMsgBadAddress);
  return false;
}

void PrintWatchAddress(const WatchEntry& entry) {
  engine::ConsolePrintf("%08lx ", entry.Start);
}

// Returns 0 when the watch was added and 1 when it was refused. The table changes at the very end,
// so a refusal leaves it as it was.
int AddWatch(int mode, const char* text) {
  if (TargetRuns()) {
    Refuse(mode, host::kMsgNotWhileRunning);
    return 1;
  }
  if (WatchTable.Count >= kMaxWatches) {
    Refuse(mode, host::kMsgCannotSetWatch);
    return 1;
  }
  const char* p = text ? text : "";
  while (*p == ' ' || *p == '\t') ++p;
  WatchEntry entry;
  char expression[kItemTextSize] = {};
  if (mode != kWatchCommand || *p == '?') {
    EvalValue v;
    // An expression that evaluates without setting Evaluator.VariableUsed is refused like one that
    // fails.
    if (!TakeExpression(p, expression, sizeof expression) ||
        EvalExpression(v, TargetAccess.ProgramCounter(), expression, 0) != kEvalOk || !Evaluator.VariableUsed) {
      engine::Eng.ErrorFlag = 0;
      Refuse(mode, host::kMsgBadData);
      return 1;
    }
    entry.Start = 0;
    entry.End = 0xFFFFFFFF;
    entry.Units = kExpressionWatch;
    // The type at the time of adding is kept; FormatWatchLine shows a value as long as the
    // expression still has this type.
    entry.RadixOrType = ShownType(v.type);
  } else {
    // Only W's own line comes here: the text is the command's, which the parse may mark.
    engine::CommandLine line(const_cast<char*>(text), const_cast<char*>(p));
    const bool parsed = WatchHooks.ParseMemoryWatch(line, entry);
    if (!parsed) return 1;
    if (entry.Units <= 0) entry.Units = 1;
  }
  for (int i = 0; i < WatchTable.Count; ++i) {
    const WatchEntry& other = WatchTable.Entries[i];
    // The new entry has no stored text yet, so the local copy is compared.
    if (SameMemoryWatch(other, entry) || (entry.IsExpression() && SameExpression(other, expression))) {
      Refuse(mode, host::kMsgWatchDuplicate);
      return 1;
    }
  }
  if (entry.IsExpression()) {
    // Stored after the duplicate test, so a refused duplicate takes no name space.
    entry.Text = StoreName(expression);
    if (entry.Text == 0) {
      Refuse(mode, host::kMsgDebugAreaFull);
      return 1;
    }
  }
  WatchTable.Entries[WatchTable.Count++] = entry;
  engine::PostRequest(engine::kReqRefreshWatch);
  engine::PostRequest(engine::kReqRefreshLists);
  return 0;
}

// Returns 0 for a bad index, a failed evaluation or a changed type, otherwise 1. The error words
// are saved and put back, so drawing a line does not disturb the error state of a command.
int FormatWatchLine(char* buffer, int n) {
  if (!buffer) return 0;
  buffer[0] = 0;
  if (n < 0 || n >= WatchTable.Count) return 0;
  const WatchEntry& entry = WatchTable.Entries[n];
  const uint16_t savedAccessError = TargetAccess.AccessErrorKind();
  const uint16_t savedError = engine::Eng.ErrorFlag;
  int current = 1;
  engine::BeginOutputCapture(buffer, kWindowLineSize);
  engine::GuardedCall([&] {
    char number[16];
    std::snprintf(number, sizeof number, "%2d| ", n + 1);
    engine::PutString(number);
    if (!entry.IsExpression()) {
      WatchHooks.PrintMemoryWatchLine(entry);
      return;
    }
    // An expression is not evaluated while the target runs. The dashes stand in for the value, and
    // the line still counts as current.
    if (TargetRuns()) {
      engine::PutString("----------");
      return;
    }
    char text[kItemTextSize];
    FetchText(entry.Text, text, sizeof text);
    EvalValue v;
    // Evaluated at the present PC, so the result can change as execution enters another scope.
    const int16_t error = EvalExpression(v, TargetAccess.ProgramCounter(), text, 0);
    engine::Eng.ErrorFlag = 0;
    if (error != kEvalOk || !TypesEqual(ShownType(v.type), entry.RadixOrType)) {
      current = 0;
      PrintTypePrefix(entry.RadixOrType);
      engine::PutString(text);
      engine::PutString(" = ????");
      return;
    }
    PrintTypePrefix(ShownType(v.type));
    engine::PutString(text);
    engine::PutString(" = ");
    PrintValue(v);
  });
  engine::EndOutputCapture();
  TargetAccess.SetAccessErrorKind(savedAccessError);
  engine::Eng.ErrorFlag = savedError;
  return current;
}

// Clears the table and the window's line count together and requests no refresh, which
// DeleteAllWatches adds.
void ForgetWatches() {
  WatchTable = WatchTableWords{};
  WindowLines.Watch.Count = 0;
}

void DeleteAllWatches() {
  ForgetWatches();
  ViewCalls.RequestViewRefresh();
}

void DeleteWatchCommand(engine::CommandLine& line) {
  if (TargetRuns()) {
    return line.Fail(host::kMsgNotWhileRunning);
  }
  // With an empty table the argument is not looked at and no error is reported.
  if (WatchTable.Count > 0) {
    bool chosen[kMaxWatches] = {};
    engine::SkipBlanks(line);
    char*& p = line.pos;
    // The star counts when nothing but blanks follows it; other text is parsed as a list of entry
    // numbers.
    if (*p == '*' && *engine::SkipBlanksFrom(p + 1) == 0) {
      for (bool& c : chosen) c = true;
    } else if (engine::ParseEntryNumberList(line, WatchTable.Count, chosen) < 0) {
      return;
    }
    // Runs from the highest entry down because RemoveEntry moves later entries forward. Deleting 1
    // and 3 upwards would remove the first entry and then the former fourth.
    for (int i = WatchTable.Count - 1; i >= 0; --i)
      if (chosen[i]) RemoveEntry(i);
  }
  ViewCalls.RequestViewRefresh();
}

}  // namespace program

namespace engine {

void CmdWatch(CommandLine& line) { program::AddWatch(program::kWatchCommand, line.pos); }
void CmdDeleteWatch(CommandLine& line) { program::DeleteWatchCommand(line); }

}  // namespace engine
