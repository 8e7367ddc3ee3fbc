// The breakpoint table and the BP, BE, BD and BC commands.
#include "target/breakpoints.h"

#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/module_lines.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/address_range.h"
#include "target/backtrace.h"
#include "target/command_handlers.h"
#include "target/run_control.h"
#include "target/step_planner.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

BreakPointTableWords BreakPoints;
BreakPointHookTable BreakPointHooks;

namespace {

using enum host::MessageId;

// The module index of a file name, -1 when it is not a module.
int16_t ModuleIndexOf(const char* fileName) {
  char name[program::kFileNameSize];
  for (uint32_t n = 0; n < program::Modules.Count && n < 0x7FFF; ++n) {
    const program::ModuleEntry* m = program::ModuleRecord(n);
    if (m == nullptr) break;
    program::FetchText(m->name, name, sizeof name);
    if (std::strcmp(name, fileName) == 0) return static_cast<int16_t>(n);
  }
  return -1;
}

void FillSourcePosition(BreakPointRecord& r) {
  int32_t line = 0;
  const char* file = program::AddressToSourceLine(r.address, line);
  r.file = file ? ModuleIndexOf(file) : -1;
  r.line = file ? static_cast<uint16_t>(line) : 0;
  uint32_t scope = 0;
  if (BreakPointHooks.SourceScopeAt(r.address, &scope)) r.scope = scope;
}

void RedrawCodeView() {
  BreakPointHooks.RedrawCodeView();
}

// How far from a function's start its instructions are decoded to find where they begin;
// beyond it (a few seconds of reading over a slow serial line) the address is taken as it is.
constexpr uint32_t kBoundaryScanLimit = 0x1000;

// The start of the function that holds the address, as the back-trace finds it. False when
// no function is known there.
bool FunctionStartHolding(uint32_t address, uint32_t& start) {
  const NearestFunctionEntry f = NearestFunction(address);
  start = f.start;
  return f.name != 0;
}

// False when the address lies inside an instruction of a function whose start is known: its
// instructions are decoded from that start (the start of a source line is always one).
// Memory that cannot be read leaves the question open: the read has reported why.
bool AtInstructionBoundary(uint32_t address) {
  int32_t line = 0;
  if (program::AddressToSourceLine(address, line) != nullptr) return true;
  uint32_t start = 0;
  if (!FunctionStartHolding(address, start) || (start & 1) != 0) return true;
  const uint32_t distance = address - start;
  if (distance == 0 || distance > kBoundaryScanLimit) return true;
  // The halfwords from the start up to the one after the address's own.
  uint8_t bytes[kBoundaryScanLimit + 4];
  const uint16_t count = static_cast<uint16_t>(distance + 4);
  if (!RangeIsMapped(start, count)) return true;
  TargetMemory.AccessErrorKind = 0;
  ReadTargetBlock(bytes, start, count);
  if (TargetMemory.AccessErrorKind != 0 || TargetLinkFailed()) return true;
  uint32_t at = 0;
  while (at < distance) {
    const uint16_t first = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    const uint16_t second = static_cast<uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
    at += static_cast<uint32_t>(InstructionLength(first, second));
  }
  return at == distance;
}

// Whether a target breakpoint can work at the address; when not, says why (ErrorFlag set).
bool BreakAddressUsable(uint32_t address) {
  if ((address & 1) != 0) {
    engine::ReportError(kMsgBadAddress);
    return false;
  }
  if (!RangeIsMapped(address, 2)) {
    engine::PutChar('\n');
    engine::ReportError(kMsgMapError);
    return false;
  }
  if (!AtInstructionBoundary(address)) {
    engine::ReportError(kMsgBreakInsideInstruction);
    return false;
  }
  return true;
}

// Asks the front end to refresh the breakpoint window (inside the engine only).
void RefreshBreakWindow(int parameter) {
  if (!engine::Co.EngineEntered) return;
  engine::PostRequest(engine::kReqRefreshBreaks, parameter);
  RedrawCodeView();
}

}  // namespace

void ResetBreakPointTable() { BreakPoints = BreakPointTableWords{}; }

int FindBreakPoint(uint32_t address) {
  for (int i = 0; i < BreakPoints.Count; ++i) {
    if (BreakPoints.Records[i].address == address) return i;
  }
  return -1;
}

void SetBreakAt(uint32_t address) {
  if (!BreakAddressUsable(address)) {
    engine::Eng.ErrorFlag = 1;
    return;
  }
  // The link tries the break in memory: one that does not read back is refused.
  engine::Eng.ErrorFlag = 0;
  SetSoftwareBreak(address);
  // A failed link has said so on the console; a refusal is said there too.
  if (engine::Eng.ErrorFlag && !TargetLinkFailed()) engine::ReportError(kMsgLastTargetError);
}
void ClearBreakAt(uint32_t address) { RemoveSoftwareBreak(address); }

void SetAllUserBreaks() {
  for (int i = 0; i < BreakPoints.Count; ++i) {
    BreakPointRecord& r = BreakPoints.Records[i];
    if (r.state == kBreakDisabled) continue;
    const uint16_t error = engine::Eng.ErrorFlag;
    engine::Eng.ErrorFlag = 0;
    SetBreakAt(r.address);
    // One that cannot be set now is listed as disabled, never as set.
    if (engine::Eng.ErrorFlag) r.state = kBreakDisabled;
    engine::Eng.ErrorFlag = static_cast<uint16_t>(engine::Eng.ErrorFlag | error);
  }
}

void RemoveAllUserBreaks() {
  for (int i = 0; i < BreakPoints.Count; ++i) {
    if (BreakPoints.Records[i].state != kBreakDisabled) ClearBreakAt(BreakPoints.Records[i].address);
  }
}

void RemoveBreakPointRecord(int index) {
  if (index < 0 || index >= BreakPoints.Count) return;
  for (int i = index; i + 1 < BreakPoints.Count; ++i) BreakPoints.Records[i] = BreakPoints.Records[i + 1];
  --BreakPoints.Count;
  BreakPoints.Records[BreakPoints.Count] = BreakPointRecord{};
}

int DeleteBreakPointAt(uint32_t address) {
  const int index = FindBreakPoint(address);
  if (index < 0) return 1;
  BreakPointRecord& r = BreakPoints.Records[index];
  if (r.state != kBreakDisabled) {
    ClearBreakAt(address);
    r.state = kBreakDisabled;
  }
  uint32_t entry = 0;
  if (BreakPointHooks.SystemCallEntry(&entry) && entry == address)
    SetHardwareBreak(address);
  RemoveBreakPointRecord(index);
  return 0;
}

int InsertBreakPoint(uint32_t address, uint16_t passCount, const char* command) {
  DeleteBreakPointAt(address);
  if (BreakPoints.Count >= kBreakPointLimit) {
    engine::ReportError(kMsgBreakPointsFull);
    return -1;
  }
  BreakPointRecord r;
  r.address = address;
  r.passCount = passCount;
  if (command != nullptr) {
    while (*command == ' ' || *command == '\t') ++command;
    if (*command != 0) {
      r.command = program::StoreName(command);
      if (r.command == 0) {
        engine::ReportError(kMsgDebugAreaFull);
        return -1;
      }
    }
  }
  engine::Eng.ErrorFlag = 0;
  SetBreakAt(address);
  if (engine::Eng.ErrorFlag) return -1;  // the link refused it: the record is not kept
  FillSourcePosition(r);
  const int index = BreakPoints.Count++;
  BreakPoints.Records[index] = r;
  BreakPoints.LastInserted = index;
  return index;
}

int AppendTemporaryBreakPoint(uint32_t address) {
  if (BreakPoints.Count >= kBreakPointSlots) return -1;
  const int index = BreakPoints.Count++;
  BreakPointRecord& r = BreakPoints.Records[index];
  r = BreakPointRecord{};
  r.address = address;
  return index;
}

int ParseBreakPointNumbers(engine::CommandLine& line, bool chosen[kBreakPointSlots]) {
  for (int i = 0; i < kBreakPointSlots; ++i) chosen[i] = false;
  engine::SkipBlanks(line);
  char*& p = line.pos;
  if (*p == ',') {
    ++p;
    engine::SkipBlanks(line);
  }
  if (*p == '*') {
    ++p;
    engine::SkipBlanks(line);
    if (*p == 0) return 0;
    line.Fail(kMsgNoSuchSetting);
    return -1;
  }
  return engine::ParseEntryNumberList(line, BreakPoints.Count, chosen);
}

using namespace engine;

void CmdBreakPoint(CommandLine& line) {
  SkipBlanks(line);
  char*& p = line.pos;
  if (*p == 0) {
    PrintBreakPointList();
    return;
  }
  if (RefuseWhileRunning()) return;
  Eng.ErrorFlag = 0;
  const uint32_t address = ParseBreakAddress(line);
  if (Eng.ErrorFlag) {
    return line.Fail(kMsgBadAddress);
  }
  SkipBlanks(line);
  uint32_t passCount = 1;
  const char* command = nullptr;
  if (*p == ',') {
    ++p;
    SkipBlanks(line);
    if (*p != ',' && *p != 0) {
      passCount = 0;
      int digits = 0;
      while (*p >= '0' && *p <= '9') {
        if (passCount <= 0xFFFF) passCount = passCount * 10 + static_cast<uint32_t>(*p - '0');
        ++p;
        ++digits;
      }
      SkipBlanks(line);
      if (digits == 0 || passCount > 0xFFFF || (*p != ',' && *p != 0)) {
        return line.Fail(kMsgBadData);
      }
    }
    if (*p == ',') command = p + 1;
  } else if (*p != 0) {
    return line.Fail(kMsgBadAddress);
  }
  if (passCount == 0)
    DeleteBreakPointAt(address);
  else
    InsertBreakPoint(address, static_cast<uint16_t>(passCount), command);
  if (BreakPoints.WindowInUse && !BreakPoints.SuppressRefresh) RefreshBreakWindow(1);
}

void CmdBreakPointOp(CommandLine& line) {
  const char letter = static_cast<char>(line.text[1] & ~0x20);
  if (letter == 'S') {
    SaveBreakPoints(0);
    return;
  }
  if (letter == 'L') {
    LoadBreakPoints();
    return;
  }
  if (RefuseWhileRunning()) return;
  bool chosen[kBreakPointSlots];
  const int listed = ParseBreakPointNumbers(line, chosen);
  if (listed < 0) return;
  RemoveAllUserBreaks();
  if (letter == 'C' && listed == 0) {
    BreakPoints.Count = 0;
    for (BreakPointRecord& r : BreakPoints.Records) r = BreakPointRecord{};
  } else {
    for (int i = 0; i < BreakPoints.Count; ++i) {
      if (listed != 0 && !chosen[i]) continue;
      BreakPoints.Records[i].state = letter == 'E' ? kBreakEnabled : letter == 'D' ? kBreakDisabled : kBreakMarked;
    }
    if (letter == 'C') {
      for (int i = BreakPoints.Count - 1; i >= 0; --i) {
        if (BreakPoints.Records[i].state == kBreakMarked) RemoveBreakPointRecord(i);
      }
    }
  }
  Eng.ErrorFlag = 0;
  SetAllUserBreaks();
  RefreshBreakWindow(0);
}

const char* BreakPointCommandText(int n) {
  char* text = BreakPoints.CommandText;
  if (n < 1 || n > BreakPoints.Count) return nullptr;
  const uint32_t handle = BreakPoints.Records[n - 1].command;
  if (handle == 0) return nullptr;
  program::FetchText(handle, text, sizeof BreakPoints.CommandText);
  text[sizeof BreakPoints.CommandText - 1] = 0;
  return text;
}

}  // namespace target
