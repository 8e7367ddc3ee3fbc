// TD, TG and TS: paging through the trace, and capture switched on and off while the
// target runs.
#include <cctype>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/text_screen.h"
#include "host/messages.h"
#include "target/command_handlers.h"
#include "target/memory_commands.h"
#include "target/run_control_engine.h"
#include "target/trace_access.h"
#include "target/trace_commands.h"

namespace target {

namespace {

using enum host::MessageId;

// 25 rows give a page of 22 lines. The result is at least 1, so paging always has something to
// count down.
int PageLines() {
  const int rows = engine::Scr.ConsoleRows;
  return rows > 4 ? rows - 3 : 1;
}

// Display lines of a record in the current form.
int RecordLines(const TraceDisplayRecord& r) {
  // Must agree with the number of lines FormatTraceRecord makes for the form, or pages and moves
  // would count wrongly.
  return (Trace.DisplayForm & 3) == kTraceFormDump ? 1 : static_cast<int>(r.repeat) + 1;
}

void PrintRecordLines(const TraceDisplayRecord& r) {
  // Down at the console's end goes on after this record.
  Trace.ViewListed = true;
  // The whole record is printed below, so continuing starts at the cycle after it, on its first
  // line.
  Trace.ViewCycle = r.cycle + 1;
  Trace.ViewLine = 0;
  MemoryCommands.DumpListed = false;
  char text[2048];
  const int lines = FormatTraceRecord(&r, Trace.DisplayForm & 3, text, sizeof text);
  const char* line = text;
  for (int i = 0; i < lines; ++i) {
    // The newline goes in front, which leaves the cursor at the end of the last line printed.
    engine::PutChar('\n');
    engine::PutString(line);
    line += std::strlen(line) + 1;
  }
}

// The next cycle from cycle on that holds a record, or Last + 1.
int32_t NextRecordCycle(int32_t cycle, TraceDisplayRecord* out) {
  for (; cycle <= Trace.Last; ++cycle) {
    const int32_t got = GetTraceRecord(cycle, 0, out);
    // An unreadable trace looks like its end to the callers, which stop without a case of their
    // own.
    if (got == -1) return Trace.Last + 1;
    if (got != kTraceEmptyCycle) return cycle;
  }
  return Trace.Last + 1;
}

void PrintTracePage() {
  int lines = 0;
  const int page = PageLines();
  TraceDisplayRecord r;
  // Records are not split, so a page can run over: after 21 of 22 lines, a three-line record
  // brings it to 24.
  while (lines < page) {
    const int32_t cycle = NextRecordCycle(Trace.Current, &r);
    if (cycle > Trace.Last) {
      // Past the end, another page prints nothing until the current cycle is moved back.
      Trace.Current = Trace.Last + 1;
      break;
    }
    // Tested before printing and before Current moves, so the next page begins with the record
    // that was held back.
    if (engine::CheckBreakKey()) break;
    PrintRecordLines(r);
    lines += RecordLines(r);
    Trace.Current = cycle + 1;
  }
}

// Moves the current cycle by pages of display lines (backwards for negative pages).
void MoveTracePages(int pages) {
  TraceDisplayRecord r;
  long lines = static_cast<long>(PageLines()) * (pages < 0 ? -pages : pages);
  if (pages >= 0) {
    while (lines > 0 && Trace.Current <= Trace.Last) {
      const int32_t cycle = NextRecordCycle(Trace.Current, &r);
      if (cycle > Trace.Last) break;
      lines -= RecordLines(r);
      Trace.Current = cycle + 1;
    }
    // Moving forward stops on the last cycle rather than after it, so the next page still has
    // something to show.
    if (Trace.Current > Trace.Last) Trace.Current = Trace.Last;
    return;
  }
  int32_t cycle = Trace.Current;
  while (lines > 0 && cycle > Trace.First) {
    // Stepping back first leaves the current record out of the count. Gaps cost no lines, and the
    // walk stops at Trace.First.
    --cycle;
    const int32_t got = GetTraceRecord(cycle, 0, &r);
    if (got == -1) break;
    if (got != kTraceEmptyCycle) lines -= RecordLines(r);
  }
  Trace.Current = cycle;
}

void SetTraceCycle(int32_t cycle) {
  if (cycle < Trace.First) cycle = Trace.First;
  if (cycle > Trace.Last) cycle = Trace.Last;
  Trace.Current = cycle;
}

// A decimal cycle at the line's position; false on bad text.
bool ParseCycle(engine::CommandLine& line, int32_t* cycle) {
  engine::SkipBlanks(line);
  char* p = line.pos;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (!engine::IsDigit(*p)) return false;
  int64_t value = 0;
  while (engine::IsDigit(*p)) {
    value = value * 10 + (*p++ - '0');
    // Checking after each digit keeps the 64-bit value from overflowing on long input. The line's
    // position moves only on success, so a refused number is still there for the caller.
    if (value > INT32_MAX) return false;
  }
  line.pos = p;
  *cycle = static_cast<int32_t>(negative ? -value : value);
  return true;
}

// A page count after P or -P: 1 when none is given, -1 on bad text.
int ParsePageCount(engine::CommandLine& line) {
  engine::SkipBlanks(line);
  if (*line.pos == 0) return 1;
  int32_t n = 0;
  // The shared parser accepts a minus sign, so negative counts are turned away here. A count of 0
  // is valid and moves back or forth by no lines.
  if (!ParseCycle(line, &n) || n < 0) return -1;
  engine::SkipBlanks(line);
  return *line.pos == 0 ? n : -1;
}

void PrintTraceRange(int32_t first, int32_t last) {
  // The range must lie wholly inside the trace; nothing is clipped, and a reversed range gets the
  // same message.
  if (first < Trace.First || last > Trace.Last || first > last) {
    engine::ReportError(kMsgBadAddress);
    return;
  }
  TraceDisplayRecord r;
  for (int32_t cycle = first; cycle <= last; ++cycle) {
    const int32_t got = GetTraceRecord(cycle, 0, &r);
    if (got == -1) return;
    if (got == kTraceEmptyCycle) continue;
    if (engine::CheckBreakKey()) return;
    PrintRecordLines(r);
  }
}

// One subcommand line of TD; false when it ends TD.
bool TraceSubcommand(engine::CommandLine& line) {
  engine::Eng.ErrorFlag = 0;
  engine::SkipBlanks(line);
  char*& p = line.pos;
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  const char second = first ? static_cast<char>(std::toupper(static_cast<unsigned char>(p[1]))) : 0;
  // Moves the line's position even when it answers false. That does no harm in the chain below:
  // for "BX" the letter in first is still B, no later branch takes it, and the line ends in the
  // command error.
  auto restIsEmpty = [&](int skip) {
    p += skip;
    engine::SkipBlanks(line);
    return *p == 0;
  };
  if (first == 0) {
    PrintTracePage();
  } else if (first == '.' || first == 'Q') {
    // Only a bare "." or Q leaves TD; with text after it the line fails and TD goes on.
    return !restIsEmpty(1) ? (line.Fail(kMsgCommandError), true) : false;
  } else if (first == 'B' && restIsEmpty(1)) {
    Trace.Current = Trace.First;
  } else if ((first == 'D' || first == 'L' || first == 'U') && restIsEmpty(1)) {
    // Only the low two bits change. L and U both select the instruction form.
    Trace.DisplayForm = static_cast<uint16_t>((Trace.DisplayForm & ~3u) | (first == 'D' ? kTraceFormDump : kTraceFormInstruction));
    PrintTracePage();
  } else if (first == 'N') {
    ++p;
    int32_t cycle = 0;
    if (ParseCycle(line, &cycle) && restIsEmpty(0))
      SetTraceCycle(cycle);
    else
      line.Fail(kMsgCommandError);
  } else if (first == 'P') {
    ++p;
    const int n = ParsePageCount(line);
    if (n < 0)
      line.Fail(kMsgCommandError);
    else
      MoveTracePages(n);
  } else if (first == '-' && second == 'B') {
    if (restIsEmpty(2)) {
      // Starts one past the end so that the last record counts: with a 22-line page, one-line
      // records and last cycle 100, Current goes from 101 to 79, and the next page shows 79 to
      // 100.
      Trace.Current = Trace.Last + 1;
      MoveTracePages(-1);
    } else {
      line.Fail(kMsgCommandError);
    }
  } else if (first == '-' && (second == 'P' || second == 0 || second == ' ' || engine::IsDigit(second))) {
    // "-5", "- 5" and "-P5" all go back five pages. A negative cycle can therefore be given only
    // after N or after a comma, not at the start of a range.
    p += second == 'P' ? 2 : 1;
    const int n = ParsePageCount(line);
    if (n < 0)
      line.Fail(kMsgCommandError);
    else
      MoveTracePages(-n);
  } else if (engine::IsDigit(first)) {
    int32_t from = 0;
    int32_t to = 0;
    bool ok = ParseCycle(line, &from);
    // A single number is a range of one cycle unless a comma brings a second.
    to = from;
    engine::SkipBlanks(line);
    if (ok && *p == ',') {
      ++p;
      ok = ParseCycle(line, &to);
    }
    if (ok && restIsEmpty(0))
      PrintTraceRange(from, to);
    else
      line.Fail(kMsgCommandError);
  } else {
    line.Fail(kMsgCommandError);
  }
  return true;
}

}  // namespace

int ShowTraceRange() {
  int32_t first = 0;
  int32_t last = 0;
  GetTraceSpan(&first, &last);
  if (first == 0 && last == 0) {
    // The message depends on the engine being entered and no text capture running; the result is 0
    // either way, and the old bounds stay in Trace.
    if (engine::Co.EngineEntered && engine::Out.CaptureText == nullptr) engine::PutString("\n No Trace Data");
    return 0;
  }
  engine::ConsolePrintf("\n Trace Data  = %d to %d", first, last);
  Trace.First = first;
  Trace.Last = last;
  return 1;
}

using namespace engine;

void CmdTraceDisplay(CommandLine& line) {
  if (Trace.FacilityAbsent) {
    CmdUnsupported(line);
    return;
  }
  // Capture must stop before the range is taken, or the bounds would go stale while records are
  // added.
  TraceOff();
  if (!ShowTraceRange()) {
    return line.Fail(kMsgNoTraceData);
  }
  Trace.Current = Trace.First;
  for (;;) {
    PutString("\n:");
    // Overwrites the command's own line, so a failure is marked on the subcommand just read.
    line = ReadCommandLine();
    if (!TraceSubcommand(line)) return;
  }
}

void CmdTraceGo(CommandLine& line) {
  if (Trace.FacilityAbsent) {
    CmdUnsupported(line);
    return;
  }
  // With the target stopped TG does nothing and gives no message.
  if (!(TargetRunState() & 1)) return;
  TraceOn();
  CommandCalls.SetHistoryViewState(1);
}

void CmdTraceStop(CommandLine& line) {
  if (Trace.FacilityAbsent) {
    CmdUnsupported(line);
    return;
  }
  TraceOff();
}

}  // namespace target
