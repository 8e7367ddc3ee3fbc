#pragma once
// The expression evaluator: command numbers (mode 0) and C expressions over the loaded
// program's variables, target memory and registers (modes 2 and 3).
//
// Errors go into the engine's ErrorFlag: 1 syntax or evaluation error, -1 the type table or
// text store is full, -2 an operator with a side effect in read-only mode, -3 a name found
// without a size. The evaluator never prints; callers report (EvalErrorMessage).
#include <cstdint>

#include "host/hook.h"
#include "program/module_lines.h"
#include "program/target_access.h"
#include "program/type_records.h"

namespace program {

// EvalValue kind: the high byte says what the value field holds, the low byte is the storage
// class of the location.
enum : uint16_t {
  kValueScalar = 0x8000,   // value holds a number
  kValueAddress = 0x4000,  // value holds an address (a pointer, or an array that decayed)
  kValueMask = 0xFF00,
  kClassMask = 0x00FF,
};
enum : uint8_t { kClassNone = 0, kClassStatic = 3, kClassFrame = 4, kClassRegister = 5, kClassMemory = 6 };

// Uses the integer type numbers of the basic table (with the 0x80 bit the readers set).
enum : TypeNumber {
  kTypeChar = 0x80, kTypeShort = 0x81, kTypeInt = 0x82, kTypeUchar = 0x84, kTypeUshort = 0x85,
  kTypeUint = 0x86, kTypeFloat = 0x88, kTypeDouble = 0x89, kTypeVoid = 0x8F,
};
// Result types the evaluator gives without the 0x80 bit: int 2 (comparisons), uint 6
// (registers, SIZEOF).
constexpr TypeNumber kResultInt = 2;
constexpr TypeNumber kResultUint = 6;

// The evaluator's operand and result. Its fields follow a ScopeEntry, so that a scope
// variable becomes a value field by field (FromScopeEntry).
struct EvalValue {
  uint16_t kind = 0;
  uint32_t location = 0;  // address, frame offset or register number
  TypeNumber type = kPlainNumber;
  uint32_t extra = 0;     // bit-field: width << 8 | position
  uint32_t level = 0;     // operator level of the parse in progress
  uint32_t value = 0;
  uint16_t frameBase = 0; // register number + 1 of a frame-relative variable's base, 0 = frame pointer
  uint16_t spare = 0;

  bool HoldsValue() const { return (kind & (kValueScalar | kValueAddress)) != 0; }
  bool HoldsScalar() const { return (kind & kValueScalar) != 0; }
  bool HoldsAddress() const { return (kind & kValueAddress) != 0; }
  uint8_t Class() const { return static_cast<uint8_t>(kind & kClassMask); }
};

enum : uint16_t { kModeCommand = 0, kModeRead = 2, kModeAssign = 3 };
enum : int16_t { kEvalOk = 0, kEvalSyntax = 1, kEvalStoreFull = -1, kEvalSideEffect = -2, kEvalNoSize = -3 };

constexpr int kMaxDefines = 32;
constexpr int kDefineTextSize = 1024;  // the work buffer of a substituted text
constexpr int kMaxEvalNesting = 200;   // nested parses one expression may open

struct EvaluatorWords {
  const char* Pos = nullptr;  // the text position
  uint16_t Mode = kModeCommand;
  uint32_t ScopeAddress = 0;
  uint16_t Depth = 0;         // nested parses in progress
  uint16_t Skipping = 0;      // parsing a branch not taken: no reads, no writes
  uint16_t OpenConditionals = 0;  // '?' whose ':' is still to come
  bool VariableUsed = false;  // a program variable was named by the expression
  char Work[kDefineTextSize] = {};  // the text after define substitution
  char LocationFile[kFileNameSize] = {};  // the file ParseLocation named last
};
extern EvaluatorWords Evaluator;

// The DEF / #DEFINE table: texts "name body".
struct DefineTableWords {
  TextHandle Defines[kMaxDefines] = {};
};
extern DefineTableWords DefineTable;

// Target access the evaluator needs beyond memory. Until installed each has a neutral answer:
// registers of the selected frame are the engine's register copy, no register has a save
// slot, the run state is 0 and there are no argument words.
struct EvaluatorHookTable {
  host::Hook<uint32_t(int reg)> FrameRegister{"FrameRegister",
                                              [](int reg) { return TargetAccess.RegisterValue(reg); }};
  // Address of the selected frame's save slot of a register, 0 when it was not saved.
  host::Hook<uint32_t(int reg)> FrameSaveSlot{"FrameSaveSlot"};
  host::Hook<uint32_t()> RunState{"RunState"};
  // Argument word n of the function at the PC (the frame walk's stack pointer + 4n); false
  // when n is not below the function's argument count or there is no frame.
  host::Hook<bool(int n, uint32_t& value)> ArgumentWord{"ArgumentWord"};
};
extern EvaluatorHookTable EvaluatorHooks;

// ---- Entry points --------------------------------------------------------------------------

// A command number: evaluates in the current mode with the scope at the PC. *end is left
// after the expression; errors leave ErrorFlag set.
intptr_t EvalNumber(const char* text, const char** end);
// A C expression (assign 0: read-only, 1: assignments allowed) in the scope of an address.
// Returns the error word (also left in ErrorFlag).
int16_t EvalExpression(EvalValue& out, uint32_t scopeAddress, const char* text, int assign);
// The recursive core at the current text position.
int16_t ParseExpression(EvalValue& v, int level);
// The message number that reports an error word.
int EvalErrorMessage(int16_t error);
int16_t EvalErrorWord();
void SetEvalError(int16_t error);

// ---- Values --------------------------------------------------------------------------------

void FromScopeEntry(EvalValue& v, uint32_t index);
// The address (or register number) of a located value.
uint32_t ValueLocation(const EvalValue& v);
// Fetches the value of a located operand by its type.
void LoadOperandValue(EvalValue& v);
// Element n of an array or the target of a pointer (location only); false when v is neither.
bool DereferenceValue(EvalValue& v, uint32_t n);
// The member of that name (base classes included); false when there is none.
bool SelectMember(EvalValue& v, const char* name, uint32_t length);
// Writes value into the located v by its type; 0, or 1 when the type cannot take it.
int StoreValue(EvalValue& v, uint32_t value);
// A record made by the evaluator: an identical one already stored is reused.
TypeNumber FindOrAddDerivedType(const uint8_t* bytes, uint32_t length);
TypeNumber DerivedPointerType(TypeNumber target);

// ---- Texts ---------------------------------------------------------------------------------

// The define substitution of a C expression, into Evaluator.Work.
const char* SubstituteDefines(const char* text);
// A location after '.': 0 with the line (and Evaluator.LocationFile), 1 on error. *pos
// advances past it.
int ParseLocation(const char*& pos, int32_t& line);
// The address of a location's code; 1 on error.
int LocationAddress(const char*& pos, uint32_t& address);

}  // namespace program
