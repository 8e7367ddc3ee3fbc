// The execution commands G, T, P and ESC, the step loops, and the stop report.
#include <cstring>
#include <memory>
#include <string>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "host/tick.h"
#include "program/module_lines.h"
#include "target/breakpoints.h"
#include "target/command_handlers.h"
#include "target/disassembler.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

namespace {

using enum host::MessageId;
using enum host::StatusLineId;
// Starts the target for the go and step commands, waits for it and reports where it stopped. CmdGo
// enters GoWithBreaks, which either returns with the target still running after a short poll or
// waits for the stop; the step commands go through StepLoop to StepSourceLine or StepInstruction.
// The parts signal each other through shared words: Eng.ErrorFlag for a failed parse or
// breakpoint, Run.RunFailed for a lost run, BreakPoints.HitNumber for the breakpoint reached. The
// order in which these are cleared, saved and tested matters.
constexpr uint32_t kGoPollMs = 30;
constexpr int kFlagQuiet = 0x80;
// Contains the kFlagQuiet bit, so a run to the caller is also a quiet one wherever that bit is
// tested.
constexpr int kFlagToCaller = 0x81;

// Takes the suffix off the end of text (blanks before it too); true when it was there.
bool CutSuffix(char* text, const char* suffix) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  const size_t m = std::strlen(suffix);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    char c = text[n - m + i];
    // Only the text is put in upper case, so the suffix must be passed in upper case.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != suffix[i]) return false;
  }
  // The text is changed only on a full match: "1000,/w " becomes "1000", while a text without the
  // suffix keeps even its trailing blanks.
  text[n - m] = 0;
  return true;
}

// The target breakpoint a waiting run sets for itself: cleared again when the run ends, also
// when the command is abandoned while the target runs.
class TemporaryBreak {
 public:
  TemporaryBreak(uint32_t address, bool withRecord) : address_(address) {
    engine::Eng.ErrorFlag = 0;
    SetBreakAt(address);
    // The flag was cleared above, so a value here comes from SetBreakAt. When setting failed,
    // Release does nothing.
    set_ = engine::Eng.ErrorFlag == 0;
    if (set_ && withRecord) Run.TemporaryRecord = AppendTemporaryBreakPoint(address);
  }
  ~TemporaryBreak() { Release(); }
  TemporaryBreak(const TemporaryBreak&) = delete;
  TemporaryBreak& operator=(const TemporaryBreak&) = delete;
  bool set() const { return set_; }
  void Release() {
    if (!set_) return;
    // Makes a second call harmless: GoWithBreaks releases early and the destructor calls again.
    set_ = false;
    const int record = Run.TemporaryRecord;
    if (record >= 0) {
      Run.TemporaryRecord = -1;
      RemoveBreakPointRecord(record);
      // Hit numbers are the record index plus one. The number of a removed record must not stay,
      // or ShowStopMessage would announce it.
      if (BreakPoints.HitNumber == record + 1) BreakPoints.HitNumber = 0;
    }
    // Clearing the breakpoint may change the error flag; the caller still needs the value the run
    // left.
    const uint16_t error = engine::Eng.ErrorFlag;
    ClearBreakAt(address_);
    engine::Eng.ErrorFlag = error;
  }

 private:
  uint32_t address_;
  bool set_ = false;
};

// Asks only whether an entry is set; the address is dropped.
bool SystemCallEntrySet() {
  uint32_t entry = 0;
  return RunHooks.SystemCallEntry(&entry);
}

bool AtSourceLineStart(uint32_t address) {
  int32_t line = 0;
  return program::AddressToSourceLine(address, line) != nullptr;
}

// The address lies on a source line with line information, at its start or further in.
bool OnSourceLine(uint32_t address) {
  int32_t line = 0;
  return program::AddressToNearestSourceLine(address, line) != nullptr;
}

// Ctrl-C, Esc or the step-stop word between two steps.
bool StepInterrupted() {
  // Each request is used up when it is seen, so one key press or StepStop ends one loop and does
  // not also stop the next.
  if (CheckEscapeKey()) return true;
  if (engine::Hs.KeyChar == 3) {
    engine::Hs.KeyChar = 0;
    return true;
  }
  if (Run.StepStop) {
    Run.StepStop = 0;
    return true;
  }
  return false;
}

bool StopWanted() {
  return engine::Interp.CommandPhase == kPhaseStopWanted || engine::Interp.CommandPhase == kPhaseStopping;
}

void StepCommand(engine::CommandLine& line, bool over) {
  if (RefuseWhileRunning() || RefuseWhileLinkFailed()) return;
  engine::SkipBlanks(line);
  // A reference, so that it follows line.pos as SkipBlanks and ParseValue move on.
  char*& p = line.pos;
  uint32_t count = 1;
  if (*p != 0) {
    count = static_cast<uint32_t>(engine::ParseValue(line));
    engine::SkipBlanks(line);
    if (engine::Eng.ErrorFlag || *p != 0) {
      return line.Fail(kMsgBadData);
    }
  }
  StepLoop(count, over);
}

}  // namespace

bool RefuseWhileRunning() {
  if (!(Run.RunState & kRunRunning)) return false;
  engine::ReportError(kMsgNotWhileRunning);
  return true;
}

void RunToAddress(uint32_t address) {
  std::unique_ptr<TemporaryBreak> temporary;
  // An existing breakpoint at the address serves as it is. Setting a temporary one there would
  // remove the user's breakpoint from the target afterwards.
  if (FindBreakPoint(address) < 0) {
    temporary = std::make_unique<TemporaryBreak>(address, false);
    if (!temporary->set()) {
      engine::SetStatusCode(kStatusCannotSetBreak, 1);
      return;
    }
  }
  Run.BackgroundGo = 0;
  RunUntilStop();
}

// Returns 1 when stepping should end (run lost, breakpoint reached or stop wanted) and 0 when the
// caller may go on.
int StepInstruction(bool over) {
  const uint32_t pc = RegisterValue(kRegisterPc);
  bool stepped = false;
  if (over) {
    const uint16_t first = ReadTargetWord(pc);
    const uint16_t second = ReadTargetWord(pc + 2);
    const InstructionInfo info = DescribeInstruction(pc, first, second);
    if (info.kind == InstructionKind::kCall) {
      // Lets the whole call run and stops behind it: a call of length 4 at 0x1000 runs to 0x1004.
      // Other instructions take the single step below, even with over set.
      RunToAddress(pc + static_cast<uint32_t>(info.length));
      stepped = true;
    }
  }
  if (!stepped) {
    Run.BackgroundGo = 0;
    ResetAndRunTarget(kModeStep);
  }
  if (Run.RunFailed) return 1;
  return IsStopAtBreakPoint() || StopWanted() ? 1 : 0;
}

int StepSourceLine(bool over) {
  int result = 0;
  Run.StepLoopState = 1;
  for (;;) {
    // Every call the line makes is stepped over, not only one at the line's first instruction.
    const bool onLine = OnSourceLine(RegisterValue(kRegisterPc));
    // Outside source lines calls are stepped into, even with over set.
    result = StepInstruction(over && onLine);
    // Only 1 becomes 2, so that a 16 stored during the step survives to end the loop below.
    if (Run.StepLoopState == 1) Run.StepLoopState = 2;
    if (result || Run.StepLoopState == 16 || engine::Eng.ErrorFlag) break;
    // Needs an exact line start. It may be that of the same line, so a jump back to its beginning
    // ends the step too.
    if (AtSourceLineStart(RegisterValue(kRegisterPc))) break;
    // Tested after the line start: when the step has just completed, a waiting key is left for
    // StepLoop to find before its next step.
    if (StepInterrupted()) {
      result = 1;
      break;
    }
  }
  Run.StepLoopState = 0;
  RefreshRegisters();
  return result;
}

int StepLoop(uint32_t count, bool over) {
  const bool source = RunHooks.CodeViewShowsSource() &&
                      program::Modules.Count > 0;
  int ended = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Not tested before the first step, so a command with a count of at least 1 always makes one.
    if (i > 0 && StepInterrupted()) {
      ended = 1;
      break;
    }
    // An error left from earlier would otherwise end the loop after its first step.
    engine::Eng.ErrorFlag = 0;
    const int result = source ? StepSourceLine(over) : StepInstruction(over);
    if (Run.RunFailed) {
      // The step was lost with the link: there is no place to show.
      Run.RunFailed = false;
      ended = 1;
      break;
    }
    if (source) {
      // Bit 0 is cleared for the code view: a PC of 0x1001 shows 0x1000.
      RunHooks.ShowCodeAt(RegisterValue(kRegisterPc) & ~1u);
    } else {
      ShowStopLocation(0);
    }
    if (result || engine::Eng.ErrorFlag || Run.StopTextFlag) {
      ended = 1;
      break;
    }
  }
  // Shown once for the whole command, however many steps were made, and also when the loop ended
  // early.
  ShowStopMessage();
  return ended;
}

void ShowStopLocation(int flags) {
  const uint32_t pc = RegisterValue(kRegisterPc);
  RunHooks.ShowCodeAt(pc & ~1u);
  if (!(flags & kFlagQuiet)) {
    PrintRegisterSet();
    engine::PutChar('\n');
    // The listing line is made by moving the listing's own address to the PC; it is put back so
    // that a later listing continues where it was.
    const uint32_t saved = Listing.CodeAddress;
    Listing.CodeAddress = pc;
    char line[kListingLineSize];
    PrintListingLine(true, line, sizeof line);
    Listing.CodeAddress = saved;
    // A read of the instruction that failed has put its reason on the console meanwhile.
    if (engine::Out.LastPrintedChar != '\n') engine::PutChar('\n');
    engine::PutString(line);
  }
  engine::StepReportHook();
}

void ShowStopMessage() {
  std::string text;
  if (BreakPoints.HitNumber != 0) {
    text = host::MessageText(kMsgBreakNumber);
    text += std::to_string(BreakPoints.HitNumber);
  }
  if (Run.StopTextFlag) text += TargetClient.TargetErrorText;
  if (text.empty()) return;
  engine::PutChar('\n');
  engine::PutString(text.c_str());
  // Set only when a message was printed; the return above leaves the state alone.
  Run.RunningMessageState = 1;
}

void ReportMemoryAccessError(int code) {
  engine::Beep();
  engine::Hs.NoBeepOnce = 1;
  // Only the low 16 bits count, so 0xFFFF selects kMsgNoText just as -1 does.
  engine::SetStatusCode(static_cast<int16_t>(code) == -1 ? kMsgNoText : kMsgMapError);
}

void GoWithBreaks(engine::CommandLine& line, int flags) {
  if (RefuseWhileRunning() || RefuseWhileLinkFailed()) return;
  Run.RunCount = 0;
  if (!(flags & kFlagQuiet)) engine::PutChar('\n');
  char*& p = line.pos;
  // The suffix is accepted and dropped; the result is not used.
  CutSuffix(p, ",/C");
  bool waiting = false;
  while (CutSuffix(p, ",/W")) waiting = true;
  engine::SkipBlanks(line);
  // Without a comma, /W asks for waiting only when nothing else is on the line, as in "G /W".
  if (CutSuffix(p, "/W") && *p == 0) waiting = true;
  if (*p == '=') {
    ++p;
    engine::Eng.ErrorFlag = 0;
    const uint32_t start = ParseBreakAddress(line);
    if (engine::Eng.ErrorFlag) {
      return line.Fail(kMsgBadAddress);
    }
    // Changes only the table's Current value. In "=1000,2000" the PC becomes the first address,
    // and the comma is skipped so that the second is parsed as the stop.
    SetRegisterValue(kRegisterPc, start);
    engine::SkipBlanks(line);
    if (*p == ',') ++p;
    engine::SkipBlanks(line);
  }
  bool hasStop = false;
  const bool toCaller = *p == '@' || flags == kFlagToCaller;
  uint32_t stop = 0;
  if (toCaller) {
    if (*p == '@') ++p;
    if (!RunHooks.GetReturnAddress(&stop)) {
      // A quiet call reports on the status line instead of failing the command line.
      if (flags & kFlagQuiet)
        engine::SetStatusCode(kStatusNoReturnAddress, 1);
      else
        line.Fail(kMsgBadAddress);
      return;
    }
    hasStop = true;
  } else if (*p != 0) {
    engine::Eng.ErrorFlag = 0;
    stop = ParseBreakAddress(line);
    if (engine::Eng.ErrorFlag) {
      return line.Fail(kMsgBadAddress);
    }
    hasStop = true;
  }
  engine::SkipBlanks(line);
  if (*p != 0 && !(flags & kFlagQuiet)) {
    return line.Fail(kMsgBadFormat);
  }
  engine::CloseSourceFiles();

  // With nothing to wait for, the target is left running: this branch polls for at most kGoPollMs,
  // which catches a quick stop, and then returns.
  if (!hasStop && !waiting && !SystemCallEntrySet()) {
    Run.RunState |= kRunByGo;
    engine::Interp.CommandPhase = kPhaseConsoleGo;
    Run.BackgroundGo = Run.BackgroundGoCopy = 2;
    RunUntilStop();
    const uint32_t start = host::Tick();
    // An equality test, so another state bit beside kRunRunning also ends the poll.
    while (Run.RunState == kRunRunning && host::Tick() - start < kGoPollMs) {
      if (RunWaitLoop(0)) engine::AbortToMain();
    }
    return;
  }

  std::unique_ptr<TemporaryBreak> temporary;
  if (hasStop && FindBreakPoint(stop) < 0) {
    temporary = std::make_unique<TemporaryBreak>(stop, true);
    if (!temporary->set()) return;  // the link refused the breakpoint: its error is shown
  }
  // Record 3 gives hit number 4; with no record, -1 gives 0, which the test after the run rejects.
  const int temporaryHit = Run.TemporaryRecord + 1;
  Run.BackgroundGo = 0;
  RunUntilStop();
  // Must come before Release, which clears both the record and a matching hit number.
  const bool hitTemporary = temporaryHit > 0 && BreakPoints.HitNumber == temporaryHit;
  // Released before the report, so a stop at the temporary breakpoint prints no break number.
  if (temporary) temporary->Release();
  if (Run.RunFailed) {
    // The run was lost with the link, or never began: no stop to report.
    Run.RunFailed = false;
    return;
  }
  const uint32_t pc = RegisterValue(kRegisterPc);
  // A return address usually lies within the calling line, so the rest of that line is stepped
  // over to reach the next line start.
  if (toCaller && hitTemporary && RunHooks.CodeViewShowsSource() &&
      !AtSourceLineStart(pc))
    StepSourceLine(true);
  if (!hasStop && !waiting && SystemCallEntrySet()) {
    uint32_t entry = 0;
    RunHooks.SystemCallEntry(&entry);
    // A stop at the entry itself falls through to the normal report. At any other address the
    // target is marked as running again and polled as above.
    if (RegisterValue(kRegisterPc) != entry) {
      // The stop goes to the background report.
      Run.RunState |= kRunRunning;
      const uint32_t start = host::Tick();
      while (Run.RunState == kRunRunning && host::Tick() - start < kGoPollMs) {
        if (RunWaitLoop(0)) engine::AbortToMain();
      }
      return;
    }
  }
  // Reads the PC anew, so it shows the place reached by the source step above.
  ShowStopLocation(flags & kFlagQuiet);
  ShowStopMessage();
}

using namespace engine;

void CmdGo(CommandLine& line) { GoWithBreaks(line, 0); }
void CmdTraceStep(CommandLine& line) { StepCommand(line, false); }
void CmdProcedureStep(CommandLine& line) { StepCommand(line, true); }

void CmdEscape(CommandLine&) {
  if (!(Run.RunState & kRunRunning)) return;
  // BreakSent is set only when StopTarget reports success.
  if (StopTarget()) Run.BreakSent = true;
}

}  // namespace target
