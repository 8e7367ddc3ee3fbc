// The evaluator's entry points, its error word and the cursor over the text.
#include "engine/engine_words.h"
#include "program/evaluator_internal.h"
#include "program/target_access.h"

namespace program {

// There is one cursor and one set of counters for all nested parses, so starting a second
// evaluation resets those of the first.
EvaluatorWords Evaluator;
EvaluatorHookTable EvaluatorHooks;

namespace {

// Puts the mode back to command mode when an evaluation ends, also when a command error
// leaves it early.
struct ModeRestore {
  // The text position and VariableUsed are left alone, so they can still be read after the
  // evaluation.
  ~ModeRestore() {
    Evaluator.Mode = kModeCommand;
    Evaluator.Skipping = 0;
    Evaluator.OpenConditionals = 0;
    Evaluator.Depth = 0;
  }
};

void StartText(const char* text, uint32_t scope) {
  // A null text becomes an empty one because the cursor functions read through Pos unchecked.
  // ErrorFlag is not cleared here, so an error already pending stays and is what EvalExpression
  // returns.
  Evaluator.Pos = text ? text : "";
  Evaluator.ScopeAddress = scope;
  Evaluator.Depth = 0;
  Evaluator.Skipping = 0;
  Evaluator.OpenConditionals = 0;
  Evaluator.VariableUsed = false;
}

}  // namespace

// The flag is unsigned, so -2 is kept as 0xFFFE and the cast back restores the sign.
int16_t EvalErrorWord() { return static_cast<int16_t>(engine::Eng.ErrorFlag); }
void SetEvalError(int16_t error) { engine::Eng.ErrorFlag = static_cast<uint16_t>(error); }

int EvalErrorMessage(int16_t error) {
  switch (error) {
    case kEvalStoreFull: return 45;
    case kEvalSideEffect: return 73;
    case kEvalNoSize: return 74;
    default: return 49;
  }
}

intptr_t EvalNumber(const char* text, const char** end) {
  const uint16_t mode = Evaluator.Mode;
  StartText(text, eval::CurrentPc());
  Evaluator.Mode = mode;
  EvalValue v;
  ParseExpression(v, 0);
  if (end) *end = Evaluator.Pos;
  Evaluator.Depth = 0;
  // The value is returned after an error too, so the caller has to look at ErrorFlag.
  return static_cast<intptr_t>(v.value);
}

int16_t EvalExpression(EvalValue& out, uint32_t scopeAddress, const char* text, int assign) {
  ModeRestore restore;
  // Substitution comes first because the cursor is then set on its result.
  const char* substituted = SubstituteDefines(text ? text : "");
  StartText(substituted, scopeAddress);
  Evaluator.Mode = assign ? kModeAssign : kModeRead;
  out = EvalValue{};
  ParseExpression(out, 0);
  return EvalErrorWord();
}

namespace eval {

void SkipSpaces() {
  while (*Evaluator.Pos == ' ' || *Evaluator.Pos == '\t') ++Evaluator.Pos;
}

bool Failed() { return engine::Eng.ErrorFlag != 0; }

bool Fail(int16_t error) {
  // The first error wins: a -2 set deep in the parse is not overwritten when the outer levels fail
  // with 1.
  if (!Failed()) SetEvalError(error);
  return false;
}

bool CModes() { return Evaluator.Mode == kModeRead || Evaluator.Mode == kModeAssign; }
bool Skipping() { return Evaluator.Skipping != 0; }

uint32_t FrameRegisterValue(int reg) {
  return EvaluatorHooks.FrameRegister(reg);
}

// Read from the register copy and not through the FrameRegister hook, so command numbers take
// their scope from this PC even if the hook answers for another frame.
uint32_t CurrentPc() { return TargetAccess.RegisterValue(kProgramCounterRegister); }

}  // namespace eval
}  // namespace program
