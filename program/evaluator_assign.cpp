// Operators with side effects: assignment, compound assignment, ++ and --, the store by type
// (bit-fields and registers included) and the float and double assignment.
#include <cstring>

#include "engine/console_output.h"
#include "engine/engine_words.h"
#include "program/evaluator_internal.h"
#include "program/target_access.h"

namespace program {

namespace {

using namespace eval;

// Bytes a store of the type writes; 0 when the type takes no store.
uint32_t StoreWidth(TypeNumber type) {
  // A pointer is stored as 4 bytes whatever it points at, so it is settled before the type is
  // reduced to a scalar.
  if (IsPointerType(type)) return 4;
  TypeNumber s = ScalarType(type);
  if (s == kNoType || s == kPlainNumber || s >= 256) return 0;
  // The low four bits number the basic type with or without the 0x80 bit: 0x82 and 2 both reach
  // the 4-byte case. Float (0x88) and double (0x89) fall to the default, so StoreValue refuses
  // them and AssignFloat writes them instead.
  switch (s & 0x0F) {
    case 0:
    case 4:
    case 14: return 1;
    case 1:
    case 5: return 2;
    case 2:
    case 6: return 4;
    default: return 0;
  }
}

void WriteSized(uint32_t address, uint32_t value, uint32_t width) {
  if (width == 1) TargetAccess.WriteByte(address, value);
  else if (width == 2) TargetAccess.WriteWord(address, value);
  else TargetAccess.WriteDword(address, value);
}

void WriteRegister(int reg, uint32_t value, uint32_t width) {
  // A register the selected frame has saved is changed in its save slot in target memory, and the
  // register copy stays as it is. A slot of 0 means it was not saved.
  if (uint32_t slot = EvaluatorHooks.FrameSaveSlot(reg)) {
    WriteSized(slot, value, width);
    return;
  }
  // A narrow store keeps the upper bits of the register: writing 0x1AB with width 1 to 0x12345678
  // gives 0x123456AB. With width 4 nothing is kept.
  uint32_t keep = width == 1 ? 0xFFFFFF00u : width == 2 ? 0xFFFF0000u : 0;
  TargetAccess.SetRegisterValue(reg, (TargetAccess.RegisterValue(reg) & keep) | (value & ~keep));
}

// The value a store leaves in the variable, as a fetch would read it back.
uint32_t StoredValue(const EvalValue& v, uint32_t value) {
  // A bit-field reads back as its own width, not that of its type. Storing 5 in a signed 3-bit
  // field leaves bit 2 set, so the result is extended to 0xFFFFFFFD, which is -3. Widths 0 and 32
  // or more return early because the shifts below need 1 to 31.
  if (v.extra) {
    const uint32_t width = v.extra >> 8;
    if (width == 0 || width >= 32) return value;
    const uint32_t mask = (1u << width) - 1;
    value &= mask;
    if (!IsUnsignedType(v.type) && (value >> (width - 1)) & 1) value |= ~mask;
    return value;
  }
  return NormalizeValue(value, v.type);
}

// Stores into v and makes v hold the stored value.
void StoreAndHold(EvalValue& v, uint32_t value) {
  if (!Skipping() && StoreValue(v, value) != 0) {
    Fail();
    return;
  }
  // In a branch not taken nothing is written, but a type that takes no store is still an error
  // there.
  if (Skipping() && StoreWidth(v.type) == 0) {
    Fail();
    return;
  }
  v.value = StoredValue(v, value);
  // The storage class stays in the low byte, so the result is still a located operand and can be
  // the target of a further operator.
  v.kind = static_cast<uint16_t>(v.Class() | (IsPointerType(v.type) ? kValueAddress : kValueScalar));
}

// A float literal: a sign or digit, then only float characters up to the end, ')' or ','.
bool AtFloatLiteral() {
  const char* p = Evaluator.Pos;
  if (!((*p >= '0' && *p <= '9') || *p == '+' || *p == '-')) return false;
  while ((*p >= '0' && *p <= '9') || *p == '+' || *p == '-' || *p == '.' || *p == 'e' || *p == 'E') ++p;
  // Any other character at the end, as in 2*x, makes the text an expression for the parser instead
  // of a literal.
  return *p == 0 || *p == ')' || *p == ',';
}

// Fetches a float or double that has a location and widens it to double. Returns false for other
// types and for values without a storage class. While skipping, the type is still checked but the
// target is not read and the result is 0.0.
bool ReadFloatOperand(const EvalValue& v, double& out) {
  if (!IsFloatType(v.type) || v.Class() == kClassNone) return false;
  const bool isDouble = (ScalarType(v.type) & 0x0F) == 9;
  uint32_t low = 0, high = 0;
  if (!Skipping()) {
    // A double in registers takes two consecutive ones with the low half in the lower number,
    // matching the low half at the lower address in memory. For 1.0 the low half is 0 and the high
    // half 0x3FF00000.
    if (v.Class() == kClassRegister) {
      low = FrameRegisterValue(static_cast<int>(v.location));
      if (isDouble) high = FrameRegisterValue(static_cast<int>(v.location) + 1);
    } else {
      uint32_t address = ValueLocation(v);
      low = TargetAccess.ReadDword(address);
      if (isDouble) high = TargetAccess.ReadDword(address + 4);
    }
  }
  if (isDouble) {
    uint64_t bits = static_cast<uint64_t>(high) << 32 | low;
    std::memcpy(&out, &bits, sizeof out);
  } else {
    float f;
    std::memcpy(&f, &low, sizeof f);
    out = f;
  }
  return true;
}

// Handles the right side of '=' for a target that holds no fetched value. It must be a float
// literal or a located float or double, so an integer variable on the right is an error. v keeps
// its location and gets no value, and its new contents are in the target.
void AssignFloat(EvalValue& v) {
  if (!IsFloatType(v.type)) {
    Fail();
    return;
  }
  SkipSpaces();
  double value = 0;
  if (AtFloatLiteral()) {
    engine::CommandLine literal(const_cast<char*>(Evaluator.Pos));  // read only
    engine::ParseFloat(literal, &value);
    Evaluator.Pos = literal.pos;
    if (Failed()) return;
  } else {
    EvalValue right;
    ParseExpression(right, kLevelAssign);
    if (Failed()) return;
    if (!ReadFloatOperand(right, value)) {
      Fail();
      return;
    }
  }
  // The test comes after the right side is parsed, so the cursor moves past it in a branch not
  // taken too.
  if (Skipping()) return;
  const bool isDouble = (ScalarType(v.type) & 0x0F) == 9;
  uint32_t low = 0, high = 0;
  if (isDouble) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    low = static_cast<uint32_t>(bits);
    high = static_cast<uint32_t>(bits >> 32);
  } else {
    // The value is rounded to float before its bits are taken, since the low half of a double is
    // not a float pattern: 1.5 becomes 0x3FC00000.
    float f = static_cast<float>(value);
    std::memcpy(&low, &f, sizeof low);
  }
  if (v.Class() == kClassRegister) {
    const int reg = static_cast<int>(v.location);
    WriteRegister(reg, low, 4);
    if (isDouble) WriteRegister(reg + 1, high, 4);
    return;
  }
  const uint32_t address = ValueLocation(v);
  TargetAccess.WriteDword(address, low);
  if (isDouble) TargetAccess.WriteDword(address + 4, high);
}

}  // namespace

// Writes without looking at the mode or at skipping, so callers check both first. v.value is not
// updated here; StoreAndHold does that.
int StoreValue(EvalValue& v, uint32_t value) {
  const uint32_t width = StoreWidth(v.type);
  if (width == 0 || v.Class() == kClassNone) return 1;
  if (v.extra) {
    // The field must lie inside one 32-bit word. The word is read, changed under the mask and
    // written back, so neighbouring fields survive: width 3 at position 4 has mask 0x70, and
    // storing 5 into 0xFFFFFFFF gives 0xFFFFFFDF.
    const uint32_t bits = v.extra >> 8, position = v.extra & 0xFF;
    if (bits == 0 || bits > 32 || position + bits > 32) return 1;
    // Width 32 has its own case because shifting a 32-bit number by 32 is undefined.
    const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1) << position;
    const uint32_t address = ValueLocation(v);
    const uint32_t word = TargetAccess.ReadDword(address);
    TargetAccess.WriteDword(address, (word & ~mask) | ((value << position) & mask));
    return 0;
  }
  if (v.Class() == kClassRegister) {
    WriteRegister(static_cast<int>(v.location), value, width);
    return 0;
  }
  WriteSized(ValueLocation(v), value, width);
  return 0;
}

namespace eval {

bool SideEffectAllowed() {
  if (Evaluator.Mode == kModeAssign) return true;
  // Read mode reports the side effect itself, while command mode treats the operator as a syntax
  // error.
  return Fail(Evaluator.Mode == kModeRead ? kEvalSideEffect : kEvalSyntax);
}

void ParseAssignment(EvalValue& v, bool compound, BinaryOp op) {
  if (!SideEffectAllowed()) return;
  if (v.Class() == kClassNone) {
    Fail();
    return;
  }
  // An operand without a number or address can still be a float target for plain '='. Compound
  // operators need the old value and fail.
  if (!v.HoldsValue()) {
    if (compound) {
      Fail();
      return;
    }
    AssignFloat(v);
    return;
  }
  EvalValue right;
  // Parsing the right side at the assignment level comes before the store, so an error in it
  // leaves the target unchanged.
  ParseExpression(right, kLevelAssign);
  if (Failed()) return;
  if (!right.HoldsValue()) {
    Fail();
    return;
  }
  uint32_t value = right.value;
  if (compound) {
    // ApplyBinary writes its result into its left operand, so it works on a copy and v keeps the
    // location and type for the store.
    EvalValue result = v;
    ApplyBinary(result, right, op);
    if (Failed()) return;
    value = result.value;
  }
  StoreAndHold(v, value);
}

void IncrementValue(EvalValue& v, int delta, bool postfix) {
  if (v.Class() == kClassNone || !v.HoldsValue()) {
    Fail();
    return;
  }
  // A pointer moves by the size of what it points at. With a step of 4, -- adds 0xFFFFFFFC, which
  // wraps 0x1000 to 0x0FFC.
  const uint32_t step = v.HoldsAddress() ? StepSize(v) : 1;
  const uint32_t old = v.value;
  StoreAndHold(v, old + static_cast<uint32_t>(delta) * step);
  // The target already holds the new value; just the result of the expression goes back to the old
  // one.
  if (postfix && !Failed()) v.value = old;
}

}  // namespace eval
}  // namespace program
