// K, the back-trace and stack window lines, and the walk's answers to the evaluator and to
// run control.
#include <cstdio>
#include <cstring>

#include "engine/command_handlers.h"
#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/line_list.h"
#include "engine/text_screen.h"
#include "program/evaluator.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "target/backtrace.h"
#include "target/command_handlers.h"
#include "target/frame_prologue.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

namespace {

bool NoBacktrace() { return engine::Eng.ObjectKind == kKindNoBacktrace || engine::Eng.ObjectKind == 0; }

// The walk still describes the target's registers (no run or register change since it began).
bool WalkIsCurrent() {
  const FrameWalkWords& w = FrameWalk;
  if (!w.Started || RegisterValue(kRegisterPc) != w.StartPc) return false;
  for (int r = 0; r < kFrameRegisters; ++r)
    if (RegisterValue(r) != w.StartRegisters[r]) return false;
  return true;
}

uint32_t FrameRegisterOfWalk(int reg) {
  if (reg >= 0 && reg < kFrameRegisters && WalkIsCurrent()) return FrameWalk.Registers[reg];
  return RegisterValue(reg);
}

uint32_t FrameSaveSlotOfWalk(int reg) {
  if (reg >= 0 && reg < kFrameRegisters && WalkIsCurrent()) return FrameWalk.SaveSlots[reg];
  return 0;
}

bool ArgumentWordOfWalk(int n, uint32_t& value) {
  const int count = GetReturnAddress();
  if (count == 0 || n < 0 || n >= count - 1) return false;
  value = ReadFrameWord(n);
  return true;
}

bool ActiveFrameOfWalk(uint32_t address, program::ActiveFrame& frame) {
  const uint32_t block = FindActiveFrame(address);
  if (block == 0) return false;
  frame.innermostBlock = block;
  frame.atEntry = FrameWalk.AtEntry;
  frame.parameterCount = FrameWalk.ArgumentCount;
  frame.firstStackOffset = FrameWalk.EntryStackOffset;
  frame.frameBase = FrameWalk.FrameBase;
  return true;
}

bool ReturnAddressOfWalk(uint32_t* address) {
  if (GetReturnAddress() == 0) return false;
  *address = FramePc();
  return true;
}

}  // namespace

static_assert(kBacktraceLineSize == engine::kLineListColumns, "a back-trace line is a line of the line list");

int CollectBacktrace() {
  Backtrace.Count = 0;
  if (NoBacktrace() || (TargetRunState() & 1) || TargetLinkFailed()) return 0;
  engine::BeginLineList(&Backtrace.Lines[0][0], kBacktraceLineLimit);
  engine::GuardedCall([] {
    InitFrameWalk();
    for (int n = 0; n < kBacktraceLineLimit; ++n) {
      engine::PutChar(' ');
      if (!WalkStackFrame(kWalkWindowLine | kWalkWithSource)) break;
      engine::PutChar('\n');
      if (FrameWalk.StopFlag) break;
    }
  });
  // A line left unfinished (a failed step, an abandoned one) is not counted.
  engine::LineList.Column = 0;
  Backtrace.Count = static_cast<uint16_t>(engine::EndLineList());
  // A walk the link failed under was made of words that were never read: no frame of it.
  if (TargetLinkFailed()) Backtrace.Count = 0;
  return Backtrace.Count;
}

void GetBacktraceLine(int n, char* out, size_t size) {
  if (size == 0) return;
  out[0] = 0;
  if (n < 0 || n >= Backtrace.Count) return;
  std::snprintf(out, size, "%s", Backtrace.Lines[n]);
}

void FormatStackLine(char* out, size_t size, int n) {
  if (size == 0) return;
  out[0] = 0;
  const bool running = (TargetRunState() & kRunRunning) != 0;
  engine::GuardedCall([&] {
    InitFrameWalk();
    const uint32_t offset = 4u * static_cast<uint32_t>(n);
    const uint32_t address = FrameWalk.FrameSp + offset;
    int used = 0;
    auto add = [&](const char* text) {
      if (used < static_cast<int>(size) - 1) used += std::snprintf(out + used, size - static_cast<size_t>(used), "%s", text);
      if (used > static_cast<int>(size) - 1) used = static_cast<int>(size) - 1;
    };
    char part[48];
    add(" SP");
    if (n == 0) {
      add("    ");
    } else {
      std::snprintf(part, sizeof part, "+%3x", offset);
      add(part);
    }
    if (StackWindow.ShowAddress) {
      std::snprintf(part, sizeof part, "[%08X]", address);
      add(part);
    }
    add(" : ");
    if (running) {
      add("FFFFFFFF");
      return;
    }
    const uint16_t savedError = TargetMemory.AccessErrorKind;
    TargetMemory.AccessErrorKind = 0;
    const uint32_t word = ReadTargetDword(address);
    const bool unread = TargetMemory.AccessErrorKind != 0;
    TargetMemory.AccessErrorKind = savedError;
    if (unread) {
      add("????????");  // not read: the link has failed or the word lies outside the map
      return;
    }
    std::snprintf(part, sizeof part, "%08X", word);
    add(part);
    if (StackWindow.ShowSymbol) {
      if (const char* symbol = program::AddressToSymbol(word, true)) {
        add(" ");
        add(symbol);
      }
    }
  });
}

using namespace engine;

void CmdStackTrace(CommandLine&) {
  if (NoBacktrace() || program::Store.SymbolCount == 0) return;
  // The walk reads the stack and the code: with the link failed, its text stands instead.
  if (RefuseWhileLinkFailed()) return;
  PutChar('\n');
  // While the target runs the stack changes under a walk: the collection gives no line.
  const int count = CollectBacktrace();
  int rows = Scr.BottomRow > Scr.TopRow ? Scr.BottomRow - Scr.TopRow : 0;
  if (rows <= 0 || rows > count) rows = count;
  for (int n = rows - 1; n >= 0; --n) {
    PutString(Backtrace.Lines[n]);
    PutChar('\n');
    if (CheckBreakKey()) break;
  }
}

void InstallBacktraceHooks() {
  program::EvaluatorHooks.FrameRegister = FrameRegisterOfWalk;
  program::EvaluatorHooks.FrameSaveSlot = FrameSaveSlotOfWalk;
  program::EvaluatorHooks.ArgumentWord = ArgumentWordOfWalk;
  program::FindActiveFrameHook = ActiveFrameOfWalk;
  RunHooks.GetReturnAddress = ReturnAddressOfWalk;
}

}  // namespace target
