// The frame walk: one step from a frame to its caller, the unwinding of saved registers, the
// search for the activation of a function, and the words the evaluator and run control take
// from the walk.
#include "target/backtrace.h"

#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/text_screen.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/value_format.h"
#include "program/variable_listing.h"
#include "target/frame_prologue.h"
#include "target/register_table.h"
#include "target/run_control_engine.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

FrameWalkWords FrameWalk;
BacktraceWords Backtrace;
StackWindowOptions StackWindow;

namespace {

constexpr int kSp = 3;
constexpr int kLinkRegister = 31;
constexpr int kFramePointerOffsetWithFp = 8;
// The caller keeps four words for the register arguments r6 to r9 at its stack pointer;
// parameters passed on the stack follow them.
constexpr int32_t kRegisterArgumentArea = 16;

uint16_t ReadHalfword(uint32_t address, void*) { return ReadTargetWord(address); }

PrologueOptions CurrentPrologueOptions() {
  PrologueOptions o;
  o.kind = engine::Eng.ObjectKind;
  o.frameRegister = engine::Eng.FrameRegister;
  o.addPattern = engine::Eng.PrologueAddPattern;
  o.movPattern = engine::Eng.PrologueMovPattern;
  return o;
}

bool NoBacktrace() { return engine::Eng.ObjectKind == kKindNoBacktrace || engine::Eng.ObjectKind == 0; }

// The frame register's index in the walk's registers (sp when the option named none).
int FrameRegisterIndex() {
  const uint16_t f = engine::Eng.FrameRegister;
  return f > 0 && f < kFrameRegisters ? f : kSp;
}

// MAIN, main or _main ends the back-trace.
bool IsMainName(program::TextHandle name) {
  char text[program::kSymbolTextSize];
  program::FetchText(name, text, sizeof text);
  const char* p = text[0] == '_' ? text + 1 : text;
  static const char kMain[] = "MAIN";
  for (int i = 0; i < 4; ++i)
    if (std::toupper(static_cast<unsigned char>(p[i])) != kMain[i]) return false;
  return p[4] == 0;
}

uint32_t ReadWordChecked(uint32_t address, bool& failed) {
  TargetMemory.AccessErrorKind = 0;
  const uint32_t value = ReadTargetDword(address);
  if (TargetMemory.AccessErrorKind) failed = true;
  return value;
}

// The frame's arguments: the declared count of stack words from the caller's stack pointer.
void PrintArgumentWords(uint16_t count) {
  const int n = count < kArgumentWordsShown ? count : kArgumentWordsShown;
  for (int i = 0; i < n; ++i) {
    if (program::OutputColumn() >= program::OutputLineWidth()) break;
    if (i > 0) engine::PutChar(',');
    engine::ConsolePrintf("%08lx", ReadTargetDword(FrameWalk.FrameSp + 4u * static_cast<uint32_t>(i)));
  }
}

// The function's block entry (index + 1) when a block starts at the function's start.
uint32_t FunctionBlock(uint32_t start) {
  if (!program::FindScopeAt(start) || !program::Scopes.OutermostBlock) return 0;
  const program::ScopeEntry* block = program::ScopeRecord(program::Scopes.OutermostBlock - 1);
  return block && static_cast<uint32_t>(block->value) == start ? program::Scopes.OutermostBlock : 0;
}

// The declared arguments of a function with a type and a block, as a list evaluated in the
// frame (at the entry the small ones still sit in r6 to r9).
void PrintFrameArguments(uint32_t block, uint16_t count, uint32_t base, bool atEntry) {
  engine::EngineFlagWords& flags = engine::EngineFlags;
  const uint16_t listMode = flags.ListMode;
  const uint32_t frameBase = program::Scopes.FrameBase;
  const bool entry = program::VariableListing.AtEntry;
  flags.ListMode = 2;
  program::Scopes.FrameBase = base;
  program::VariableListing.AtEntry = atEntry;
  program::PrintFunctionArguments(block, "", count);
  flags.ListMode = listMode;
  program::Scopes.FrameBase = frameBase;
  program::VariableListing.AtEntry = entry;
}

}  // namespace

void ResetBacktrace() {
  FrameWalk = FrameWalkWords{};
  Backtrace.Count = 0;
}

void InitFrameWalk() {
  FrameWalkWords& w = FrameWalk;
  w.FramePc = RegisterValue(kRegisterPc);
  w.FrameSp = RegisterValue(FrameRegisterIndex());
  w.LinkCopy = RegisterValue(kSp);
  w.FrameBase = w.FrameSp;
  w.FramePointerOffset = kDefaultFramePointerOffset;
  w.StopFlag = 0;
  w.AtEntry = false;
  w.EntryStackOffset = 0;
  for (int r = 0; r < kFrameRegisters; ++r) {
    w.Registers[r] = RegisterValue(r);
    w.StartRegisters[r] = w.Registers[r];
    w.SaveSlots[r] = 0;
  }
  w.StartPc = w.FramePc;
  w.Started = true;
}

uint16_t ReadDeclaredArgCount(program::TypeNumber type) {
  program::RecordCursor c;
  if (!program::FetchTypeRecord(type, c) || program::ReadRecordByte(c) != program::kTagFunction) return 0;
  program::ReadRecordByte(c);  // 0x80
  if (program::ReadRecordByte(c) == program::kTypeRef) program::ReadRecordU32(c);
  if (c.bad || program::ReadRecordByte(c) != 'd') return 0;
  const uint8_t n = program::ReadRecordByte(c);
  return c.bad ? 0 : n;
}

NearestFunctionEntry NearestFunction(uint32_t address) {
  NearestFunctionEntry f;
  if (uint32_t p = program::FindSymbolByAddress(address)) {
    if (const program::SymbolEntry* s = program::SortedSymbolRecord(p - 1); s && s->value <= address) {
      f.name = s->name;
      f.start = s->value;
      f.type = s->chain;
    }
  }
  if (uint32_t i = program::FindNearestStaticFunction(address)) {
    const program::ScopeEntry* e = program::ScopeRecord(i - 1);
    const uint32_t value = e ? static_cast<uint32_t>(e->value) : 0;
    if (e && e->name && value <= address && (f.name == 0 || address - value < address - f.start)) {
      f.name = e->name;
      f.start = value;
      f.type = e->type;
    }
  }
  return f;
}

program::TextHandle FindFunctionAt(uint32_t address) {
  FrameWalkWords& w = FrameWalk;
  const NearestFunctionEntry f = NearestFunction(address);
  const program::TextHandle name = f.name;
  const uint32_t start = f.start;
  const program::TypeNumber type = f.type;
  if (name == 0) return 0;
  w.FunctionStart = start;
  w.FunctionType = type >= program::kFirstRecordType && program::TypeRecordTag(type) == program::kTagFunction ? type : 0;
  w.ArgumentCount = ReadDeclaredArgCount(w.FunctionType);
  return name;
}

int WalkStackFrame(int mode) {
  FrameWalkWords& w = FrameWalk;
  const int kind = mode & 0xFF;
  const uint32_t framePc = w.FramePc;
  const program::TextHandle name = FindFunctionAt(framePc);
  if (name == 0) return 0;
  char text[program::kSymbolTextSize];
  std::strncpy(text, program::SymbolOffsetText(name, static_cast<int32_t>(framePc - w.FunctionStart), (mode & kWalkWithSource) != 0, framePc), sizeof text - 1);
  text[sizeof text - 1] = 0;
  const uint32_t start = w.FunctionStart;
  const uint16_t argumentCount = w.ArgumentCount;
  const program::TypeNumber functionType = w.FunctionType;
  const PrologueFacts facts = DecodePrologue(start, CurrentPrologueOptions(), ReadHalfword, nullptr);
  const bool xc = engine::Eng.ObjectKind == kKindXC;
  const int frameRegister = FrameRegisterIndex();
  w.FramePointerOffset = kDefaultFramePointerOffset;
  if (xc && facts.framePointerSet && frameRegister == kSp) w.FramePointerOffset = kFramePointerOffsetWithFp;

  uint32_t callerPc = RegisterValue(kLinkRegister);
  uint32_t base = 0;
  if (framePc == start) {
    // At the entry nothing of the prologue has run: the caller's PC is still in r31 and the
    // frame will lie where the allocation puts it.
    w.AtEntry = true;
    base = w.FrameSp + static_cast<uint32_t>(facts.delta);
    if (xc && w.FramePointerOffset != kDefaultFramePointerOffset) base -= w.FramePointerOffset;
    w.EntryStackOffset = static_cast<int32_t>(w.FrameSp + kRegisterArgumentArea - base);
  } else {
    if (kind == kWalkEntryReport || kind == kWalkStepReport) return 0;
    w.AtEntry = false;
    base = w.LinkCopy;
    if (xc && w.FramePointerOffset != kDefaultFramePointerOffset) base -= w.FramePointerOffset;
    // Only what the frame has executed counts: a stop inside the prologue has not yet moved
    // sp or stored the registers that follow.
    if (facts.allocates && facts.allocationAt < framePc) w.FrameSp -= static_cast<uint32_t>(facts.delta);
    uint32_t link = w.LinkCopy;
    bool failed = false;
    for (int i = 0; i < facts.storeCount; ++i) {
      const PrologueStore& s = facts.stores[i];
      if (s.address >= framePc) break;
      if (s.reg == kLinkRegister) callerPc = ReadWordChecked(w.LinkCopy + static_cast<uint32_t>(s.offset), failed);
      if (s.reg == frameRegister && frameRegister != kSp) link = ReadWordChecked(w.LinkCopy + static_cast<uint32_t>(s.offset), failed);
    }
    w.LinkCopy = frameRegister == kSp ? w.FrameSp : link;
    if (failed) w.StopFlag = 1;
  }
  w.FrameBase = base;

  if (IsMainName(name)) w.StopFlag = 1;
  // A return address outside the program: the caller's PC is looked for further up the stack.
  for (int words = 0; !w.StopFlag && !program::AddressInRange(callerPc, program::ProgramRange.start, program::ProgramRange.length);) {
    if (words++ >= kReturnSearchWords) {
      w.StopFlag = 1;
      break;
    }
    bool failed = false;
    callerPc = (w.FrameSp & 3) ? 0xFFFFFFFCu : ReadWordChecked(w.FrameSp, failed);
    w.FrameSp += 4;
    if (failed) w.StopFlag = 1;
  }

  if (kind != kWalkArgumentCount && kind != kWalkSilent) {
    if (kind == kWalkConsoleLine) engine::ConsolePrintf("%08lx ", framePc);
    if (kind == kWalkStepReport) engine::PutChar('\n');
    engine::PutString(text);
    engine::PutChar('(');
    const uint32_t block = functionType ? FunctionBlock(start) : 0;
    if (block) {
      if (argumentCount) PrintFrameArguments(block, argumentCount, base, w.AtEntry);
    } else {
      PrintArgumentWords(argumentCount);
    }
    engine::PutChar(')');
    if (kind == kWalkEntryReport) engine::PutChar('\r');
  }
  w.FramePc = callerPc;
  return kind == kWalkArgumentCount ? argumentCount + 1 : 1;
}

void UnwindSavedRegisters(uint32_t framePc) {
  FrameWalkWords& w = FrameWalk;
  if (!FindFunctionAt(framePc)) return;
  const PrologueFacts facts = DecodePrologue(FrameWalk.FunctionStart, CurrentPrologueOptions(), ReadHalfword, nullptr);
  if (!facts.allocates) return;
  // The stack pointer the prologue left, from the caller's side.
  const uint32_t base = w.FrameSp + static_cast<uint32_t>(facts.delta);
  for (int i = 0; i < facts.storeCount; ++i) {
    const PrologueStore& s = facts.stores[i];
    if (s.address >= framePc) break;
    const uint32_t slot = base + static_cast<uint32_t>(s.offset);
    w.SaveSlots[s.reg] = slot;
    w.Registers[s.reg] = ReadTargetDword(slot);
  }
  w.Registers[kSp] = w.FrameSp;
}

uint32_t FindActiveFrame(uint32_t address) {
  // The walk reads the stack: with the link failed there is no frame to find.
  if (NoBacktrace() || (TargetRunState() & 1) || TargetLinkFailed()) return 0;
  if (!FindFunctionAt(address)) return 0;
  const uint32_t wanted = FrameWalk.FunctionStart;
  InitFrameWalk();
  for (int n = 0; n < kActiveFrameLimit; ++n) {
    const uint32_t pc = FrameWalk.FramePc;
    if (!WalkStackFrame(kWalkSilent)) return 0;
    if (FrameWalk.FunctionStart == wanted) return program::FindScopeAt(pc);
    if (FrameWalk.StopFlag || FrameWalk.FramePc == pc) return 0;
    UnwindSavedRegisters(pc);
  }
  return 0;
}

uint32_t ReadFrameWord(int n) { return ReadTargetDword(FrameWalk.FrameSp + 4u * static_cast<uint32_t>(n)); }

uint32_t FramePc() { return FrameWalk.FramePc; }

void PadLineToColumn() {
  for (int n = 0; n < engine::kScreenColumns && engine::Scr.CursorColumn < engine::Scr.ColumnLimit; ++n) engine::PutChar(' ');
}

int GetReturnAddress() {
  if (NoBacktrace()) return 0;
  InitFrameWalk();
  return WalkStackFrame(kWalkArgumentCount);
}

int DescribeEntryFrame() {
  if (NoBacktrace()) return 0;
  InitFrameWalk();
  return WalkStackFrame(kWalkEntryReport);
}

}  // namespace target
