#pragma once
// Shared between the evaluator's files: the text cursor, the error word, the operator
// levels and the pieces each file provides to the others.
#include <cstdint>

#include "program/evaluator.h"

namespace program::eval {

// Operator levels.
enum : int {
  kLevelMember = 130, kLevelPrefix = 120, kLevelCastOperand = 115, kLevelMultiply = 110,
  kLevelAdd = 100, kLevelShift = 90, kLevelRelation = 80, kLevelEquality = 70, kLevelBitAnd = 60,
  kLevelBitXor = 50, kLevelBitOr = 40, kLevelLogicalAnd = 30, kLevelLogicalOr = 20,
  kLevelConditional = 17, kLevelAssign = 15, kLevelComma = 12, kLevelParenthesis = 10,
  kLevelSubscript = 5,
};

// ---- Cursor and errors (evaluator_entry.cpp) ----------------------------------------------

inline char Peek(int ahead = 0) {
  const char* p = Evaluator.Pos;
  for (int i = 0; i < ahead; ++i)
    if (!p[i]) return 0;
  return p[ahead];
}
inline void Advance(int n = 1) {
  for (int i = 0; i < n && *Evaluator.Pos; ++i) ++Evaluator.Pos;
}
void SkipSpaces();
bool Failed();
// Sets error 1 and returns false, for "return Fail();" in the parsers.
bool Fail(int16_t error = kEvalSyntax);
bool CModes();
bool Skipping();
// The selected frame's register, and the PC.
uint32_t FrameRegisterValue(int reg);
uint32_t CurrentPc();

// ---- Operands (evaluator_operands.cpp) ----------------------------------------------------

// The end of an identifier at p.
const char* ScanIdentifier(const char* p);
bool IsIdentifierStart(char c);
// Digits in a radix at the cursor ('_' between digits skipped in radix 16 and 2); false
// when there is no digit.
bool ParseDigits(int radix, uint32_t& value);
void ParsePrimary(EvalValue& v);
// Finds a C variable by name in the scope; false when there is none.
bool FindVariable(EvalValue& v, const char* name);
// "VAL(" in command mode.
void ParseValFunction(EvalValue& v);

// ---- Types (evaluator_types.cpp) ----------------------------------------------------------

// With the cursor after '(': reads a type name and its ')' into *type; false (cursor left
// where it was) when the text is not a type name.
bool ParseCastType(TypeNumber& type);
void ParseCast(EvalValue& v, TypeNumber type);
void ParseSizeof(EvalValue& v);
// The type after aliases, enumerations taken as their base and references as their target.
TypeNumber ScalarType(TypeNumber type);
bool IsUnsignedType(TypeNumber type);
bool IsPointerType(TypeNumber type);
bool IsFloatType(TypeNumber type);
// A fetched number cut to the size of its type and extended by its sign.
uint32_t NormalizeValue(uint32_t value, TypeNumber type);
// The size one step of pointer arithmetic moves; 1 for a type that points at nothing.
uint32_t StepSize(const EvalValue& v);

// ---- Operators (evaluator_levels.cpp) -----------------------------------------------------

// The binary operation of one operator on two values into left (both already checked).
enum class BinaryOp : uint8_t {
  Mul, Div, Mod, Add, Sub, Shl, Shr, Lt, Le, Gt, Ge, Eq, Ne, BitAnd, BitXor, BitOr, And, Or,
};
void ApplyBinary(EvalValue& left, const EvalValue& right, BinaryOp op);

// ---- Assignments (evaluator_assign.cpp) ---------------------------------------------------

// After '=' (op none) or "op=": the right side is parsed here. Returns false on error.
void ParseAssignment(EvalValue& v, bool compound, BinaryOp op);
// ++ / -- on v (delta +1 / -1); postfix leaves the old value as the result.
void IncrementValue(EvalValue& v, int delta, bool postfix);
// The check of an operator with a side effect: false (error set) when the mode forbids it.
bool SideEffectAllowed();

// Makes v a plain scalar of the given type.
inline void SetConstant(EvalValue& v, uint32_t value, TypeNumber type = kPlainNumber) {
  v = EvalValue{};
  v.kind = kValueScalar;
  v.type = type;
  v.value = value;
}

}  // namespace program::eval
