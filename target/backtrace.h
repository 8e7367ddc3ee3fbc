#pragma once
// The call-stack back-trace: the frames of the stopped program rebuilt from the prologues of
// their functions (target/frame_prologue.h). One walk state serves K, the back-trace and
// stack window lines, the evaluator's selected frame (frame pointer, registers and their save
// slots), the argument words of "?n" and the return address of G @ and Ctrl+F5.
#include <cstddef>
#include <cstdint>

#include "program/symbol_store.h"
#include "program/type_records.h"

namespace target {

constexpr int kFrameRegisters = 32;
constexpr int kBacktraceLineLimit = 159;
constexpr int kBacktraceLineSize = 200;
constexpr int kActiveFrameLimit = 100;
constexpr int kReturnSearchWords = 32;
constexpr int kArgumentWordsShown = 10;
constexpr uint16_t kDefaultFramePointerOffset = 4;

// Modes of WalkStackFrame (the low byte) and its flag for the source position.
enum : int {
  kWalkConsoleLine = 0, kWalkEntryReport = 1, kWalkArgumentCount = 2, kWalkStepReport = 3,
  kWalkWindowLine = 4, kWalkSilent = 5, kWalkWithSource = 0x1000,
};

struct FrameWalkWords {
  uint32_t FramePc = 0;       // the frame described; after a step, the caller's PC
  uint32_t FrameSp = 0;       // its stack pointer; after a step, the caller's
  uint32_t LinkCopy = 0;      // the frame register's value for the frame
  uint32_t FrameBase = 0;     // the frame pointer the evaluator uses for the frame
  uint16_t FramePointerOffset = kDefaultFramePointerOffset;
  uint16_t StopFlag = 0;      // MAIN, an unreadable word or a limit reached
  bool AtEntry = false;       // the frame stands at its function's first instruction
  int32_t EntryStackOffset = 0;  // at entry: where stack-passed parameters start from the base
  uint32_t Registers[kFrameRegisters] = {};  // as the frame sees them
  uint32_t SaveSlots[kFrameRegisters] = {};  // where the frame's callees saved them, 0 none
  // The live registers and PC the walk started from: a walk whose start no longer matches the
  // target's registers describes nothing and the evaluator gets the live registers.
  uint32_t StartRegisters[kFrameRegisters] = {};
  uint32_t StartPc = 0;
  bool Started = false;
  // The function FindFunctionAt found last.
  uint32_t FunctionStart = 0;
  program::TypeNumber FunctionType = 0;
  uint16_t ArgumentCount = 0;
};
extern FrameWalkWords FrameWalk;

struct BacktraceWords {
  char Lines[kBacktraceLineLimit][kBacktraceLineSize] = {};
  uint16_t Count = 0;
};
extern BacktraceWords Backtrace;

// The frame is the stopped target's innermost one: PC, live sp and registers, no save slots.
void InitFrameWalk();
// The name of the function holding the address (0 when none); records its start, type and
// declared argument count in FrameWalk.
// The function that holds the address: the nearer of the symbol and the static function entry
// at or below it (name 0 when neither is known). Changes no walk state.
struct NearestFunctionEntry {
  program::TextHandle name = 0;
  uint32_t start = 0;
  program::TypeNumber type = 0;
};
NearestFunctionEntry NearestFunction(uint32_t address);
program::TextHandle FindFunctionAt(uint32_t address);
// The declared parameter count of a function type (0 when it has none).
uint16_t ReadDeclaredArgCount(program::TypeNumber type);
// One step from the frame to its caller, printing the frame in the mode's form. 0 when no
// function holds the frame PC (modes 1 and 3: also when the frame is not at its entry);
// mode 2 gives the declared argument count + 1, the others 1.
int WalkStackFrame(int mode);
// Records the registers the prologue of the function at framePc saved before framePc, with
// their save slots, for the caller's frame (FrameSp is the caller's stack pointer already).
void UnwindSavedRegisters(uint32_t framePc);
// The innermost block (scope entry number) at the PC of the innermost activation of the
// function holding the address, 0 when there is none; the walk is left at that frame.
uint32_t FindActiveFrame(uint32_t address);
uint32_t ReadFrameWord(int n);
uint32_t FramePc();
// Blanks up to the column limit of the current screen window.
void PadLineToColumn();
// A silent walk of the current frame: its declared argument count + 1, 0 when no function
// holds the PC. FramePc() then is the return address.
int GetReturnAddress();
// The entry report of the function trace: 1 when the PC is at a function's entry.
int DescribeEntryFrame();

// The back-trace lines, innermost first: their count.
int CollectBacktrace();
// Line n (up to 200 bytes with its NUL), empty past the last.
void GetBacktraceLine(int n, char* out, size_t size);
// Line n of the stack window.
void FormatStackLine(char* out, size_t size, int n);

// Stack window options: the address column, the symbol of each word.
struct StackWindowOptions {
  bool ShowAddress = false;
  bool ShowSymbol = false;
};
extern StackWindowOptions StackWindow;

// Back to the state after load (tests).
void ResetBacktrace();
// The evaluator's frame, the argument words, FindActiveFrame and the return address of run
// control (part of InstallTargetHooks).
void InstallBacktraceHooks();

}  // namespace target
