// Serving the target's system calls, and SYSC.
#include "target/system_calls.h"

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "host/messages.h"
#include "program/load_command.h"
#include "target/board_config.h"
#include "target/command_handlers.h"
#include "target/breakpoints.h"
#include "target/host_files.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

SystemCallWords SystemCalls;

namespace {

using enum host::MessageId;
constexpr uint32_t kStringPiece = 16;

bool EntryOf(uint32_t* address) {
  *address = SystemCalls.SystemCallEntry;
  // Zero stands for no entry, so *address is written even when the answer is false.
  return SystemCalls.SystemCallEntry != 0;
}

// Clears only the word: unlike SystemCallOff, it neither removes the hardware break nor touches
// RunKind.
void ForgetEntry() { SystemCalls.SystemCallEntry = 0; }

// Call 2: the string at the address, up to its NUL, an unreadable byte or 64 KB; a line feed
// follows each carriage return.
void PutTargetString(uint32_t address) {
  uint8_t piece[kStringPiece];
  for (uint32_t done = 0; done < kStringLimit;) {
    // Each read ends at a 16-byte boundary: from 0x100A the first piece is 6 bytes, and the next
    // starts at 0x1010 with 16.
    const uint32_t n = kStringPiece - (address + done) % kStringPiece;
    const bool whole = ReadCallBytes(address + done, piece, n);
    for (uint32_t i = 0; i < n && done < kStringLimit; ++i, ++done) {
      // When the piece could not be read as a whole, it is read again byte by byte, so the
      // characters before the unreadable one are still printed.
      if (!whole && !ReadCallBytes(address + done, &piece[i], 1)) return;
      if (piece[i] == 0) return;
      engine::PutChar(piece[i]);
      if (piece[i] == '\r') engine::PutChar('\n');
    }
  }
}

// Call 1: the key waiting, 0 when none; Esc stays pending so that it still stops the run.
uint32_t TakeKey() {
  const int key = engine::PollKey();
  if (key != 0 && key != 27) {
    engine::Hs.KeyChar = 0;
    engine::Hs.KeyCode = 0;
  }
  return static_cast<uint32_t>(key);
}

bool EnabledRecordAt(uint32_t address) {
  for (int i = 0; i < BreakPoints.Count; ++i) {
    const BreakPointRecord& r = BreakPoints.Records[i];
    if (r.address == address && r.state == kBreakEnabled) return true;
  }
  return false;
}

}  // namespace

void ResetSystemCalls() {
  SystemCalls = SystemCallWords{};
  CloseAllHostFiles();
}

// Bits 8 to 15 of r1 must hold the mark and its low byte is the call number; r2 carries the
// argument and takes the result. The return value says whether PollTargetStop may restart the
// target, not whether a call was carried out: at a user's breakpoint or during a step the call is
// done and 0 still comes back.
int ServiceSystemCall() {
  const uint32_t entry = SystemCalls.SystemCallEntry;
  const uint32_t r1 = RegisterValue(1);
  if (entry == 0 || (r1 & 0xFF00) != kSystemCallMark || RegisterValue(kRegisterPc) != entry) return 0;
  const uint32_t argument = RegisterValue(2);
  const uint32_t code = r1 & 0xFF;
  switch (code) {
    case kCallPutChar: engine::PutChar(static_cast<int>(argument & 0xFF)); break;
    case kCallGetKey: SetRegisterValue(2, TakeKey()); break;
    case kCallPutString: PutTargetString(argument); break;
    case kCallCreate: case kCallOpen: case kCallClose: case kCallRead: case kCallWrite: case kCallSeek:
      SetRegisterValue(2, ServiceHostFile(code, argument));
      break;
    // An unknown number leaves r2 alone and otherwise counts as served, so a plain run goes on.
    default: break;
  }
  // A breakpoint of the user's at the entry: the stop is reported like one.
  if (EnabledRecordAt(entry)) return 0;
  // In a step the stop has to stand; with 1, PollTargetStop would start the target running freely.
  return Run.RunKind == kKindStep ? 0 : 1;
}

void SystemCallOff() {
  const uint32_t entry = SystemCalls.SystemCallEntry;
  if (entry == 0) return;
  RemoveHardwareBreak(entry);
  // An enabled user breakpoint at the same address must go on stopping the target once the
  // hardware break is gone, so its own break is set here.
  if (EnabledRecordAt(entry)) SetBreakAt(entry);
  Run.RunKind = kKindIdle;
  SystemCalls.SystemCallEntry = 0;
}

// False means nothing changed, either because the address is 0 or because it is already the entry;
// passing 0 therefore does not switch the calls off.
bool RegisterSystemCallEntry(uint32_t address) {
  const uint32_t entry = SystemCalls.SystemCallEntry;
  if (address == 0 || address == entry) return false;
  if (entry) RemoveHardwareBreak(entry);
  SystemCalls.SystemCallEntry = address;
  SetHardwareBreak(address);
  return true;
}

using namespace engine;

void CmdSystemCall(CommandLine& line) {
  if (TargetRunState() & 1) {
    return line.Fail(kMsgNotWhileRunning);
  }
  SkipBlanks(line);
  // A reference to line.pos, so putting p back also rewinds the line for ParseAddress.
  char*& p = line.pos;
  const uint32_t entry = SystemCalls.SystemCallEntry;
  if (*p == 0) {
    ConsolePrintf("\nSYSTEM CALL = %s", entry ? "ON" : "OFF");
    if (entry) ConsolePrintf(" Entry Point=%08lx", entry);
    return;
  }
  char* const argument = p;
  if (MatchKeyword(line, "OFF") == 0) {
    SkipBlanks(line);
    if (*p == 0) {
      SystemCallOff();
      return;
    }
    p = argument;  // a name that starts with OFF
  }
  Eng.ErrorFlag = 0;
  const uint32_t address = static_cast<uint32_t>(ParseAddress(line));
  SkipBlanks(line);
  if (Eng.ErrorFlag || *p != 0) {
    return line.Fail(kMsgBadAddress);
  }
  // Cleared first so that an error left by an earlier access is not taken for one of this read. A
  // refusal here leaves the previous entry and its hardware break in place.
  TargetMemory.AccessErrorKind = 0;
  const uint16_t word = ReadTargetWord(address);
  if (TargetMemory.AccessErrorKind || word != kSystemCallEntryWord) {
    return line.Fail(kMsgBadAddress);
  }
  if (address == entry) return;
  if (entry) RemoveHardwareBreak(entry);
  SystemCalls.SystemCallEntry = address;
  SetHardwareBreak(address);
}

// Run control and the breakpoint table both ask EntryOf, so a changed entry holds for both at
// once.
void InstallSystemCallHooks() {
  RunHooks.ServiceSystemCall = [] { return ServiceSystemCall() != 0; };
  RunHooks.SystemCallEntry = EntryOf;
  BreakPointHooks.SystemCallEntry = EntryOf;
  InitHooks.CloseAllHostFiles = CloseAllHostFiles;
  InitHooks.ForgetSystemCallEntry = ForgetEntry;
  program::LoadHooks.SystemCallOff = SystemCallOff;
}

}  // namespace target
