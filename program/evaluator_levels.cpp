// The evaluator's core: precedence climbing over the operator levels, the prefix operators,
// the binary operators, the conditional, subscripts and member selection.
#include "engine/engine_words.h"
#include "program/evaluator_internal.h"
#include "program/target_access.h"

namespace program {

namespace {

using namespace eval;

// Counts the nested parses, so that a deeply nested text ends in an error, not in a stack
// overflow.
struct DepthGuard {
  // True when this guard took a nesting count, so the destructor gives back exactly what the
  // constructor took and a refused guard leaves Depth alone.
  bool ok;
  DepthGuard() : ok(Evaluator.Depth < kMaxEvalNesting) {
    if (ok) ++Evaluator.Depth;
  }
  ~DepthGuard() {
    if (ok) --Evaluator.Depth;
  }
};

// Parses the right side of `op` in skip mode when skip is set.
void ParseMaybeSkipped(EvalValue& v, int level, bool skip) {
  // A counter rather than a flag: in `0 && (0 && x)` the inner part's end must not switch reading
  // back on while the outer part is still skipped. ParseExpression reports errors through the
  // error word and returns normally, so the decrement is reached on failure too.
  if (skip) ++Evaluator.Skipping;
  ParseExpression(v, level);
  if (skip) --Evaluator.Skipping;
}

void ParseOperandAt(EvalValue& v, int level) { ParseExpression(v, level); }

// Compares without moving the position. With anyCase just the text is folded, so `word` must be
// given in capitals. A text that ends early differs at its terminator, which keeps the reads
// inside it. What follows the word is left for the caller to check.
bool MatchWord(const char* word, bool anyCase) {
  const char* p = Evaluator.Pos;
  for (; *word; ++word, ++p) {
    char c = *p;
    if (anyCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *word) return false;
  }
  return true;
}

// ---- Prefix operators ----------------------------------------------------------------------

void PrefixNot(EvalValue& v) {
  // Parsing at kLevelPrefix leaves every operator that binds no tighter than a prefix to the
  // caller's loop, so the prefix applies to its operand alone.
  ParseOperandAt(v, kLevelPrefix);
  if (Failed()) return;
  if (!v.HoldsValue()) {
    Fail();
    return;
  }
  uint32_t result = v.value == 0 ? 1 : 0;
  SetConstant(v, result, kResultInt);
}

// Unary minus, plus and complement: the operand must hold a number.
void PrefixArithmetic(EvalValue& v, char op, int level) {
  // Minus may stand before any operand, but plus and complement just where an assignment could
  // still start. So `2*-3` parses, while `2*~3` fails because its operand is parsed at the
  // multiply level.
  if (op != '-' && level > kLevelAssign) {
    Fail();
    return;
  }
  ParseOperandAt(v, kLevelPrefix);
  if (Failed()) return;
  if (!v.HoldsScalar()) {
    Fail();
    return;
  }
  // Negating as unsigned wraps instead of overflowing: 1 becomes 0xFFFFFFFF and 0x80000000 stays
  // itself.
  if (op == '-') v.value = 0u - v.value;
  if (op == '~') v.value = ~v.value;
  // Overwriting the kind drops the operand's location class, so the result is a bare number and no
  // longer a place. The type stays that of the operand.
  v.kind = kValueScalar;
  v.extra = 0;
}

// In command mode a value has no type to follow, so it is taken as an address and a dword is read
// there. In the C modes `*p` goes the same way as `p[0]`: dereference with index 0, then load the
// value.
void PrefixIndirect(EvalValue& v) {
  ParseOperandAt(v, kLevelPrefix);
  if (Failed()) return;
  if (!CModes()) {
    uint32_t address = v.value;
    v = EvalValue{};
    v.kind = kValueScalar;
    // In skip mode the target must not be touched, so 0 takes the place of the dword.
    v.value = Skipping() ? 0 : TargetAccess.ReadDword(address);
    return;
  }
  if (!DereferenceValue(v, 0)) {
    Fail();
    return;
  }
  LoadOperandValue(v);
}

// The result comes from the operand's location, not from its loaded value. A constant has no
// location and a register has no address, so both fail.
void PrefixAddress(EvalValue& v) {
  ParseOperandAt(v, kLevelPrefix);
  if (Failed()) return;
  if (v.Class() == kClassNone || v.Class() == kClassRegister) {
    Fail();
    return;
  }
  // Both the address and the pointer type are derived from v and must be taken before v is
  // cleared. Deriving the type may add a type record, which can fail, hence the check before v is
  // touched.
  uint32_t address = ValueLocation(v);
  TypeNumber pointer = DerivedPointerType(v.type);
  if (Failed()) return;
  v = EvalValue{};
  v.kind = kValueAddress;
  v.type = pointer;
  v.value = address;
}

// The permission is asked before the operand is parsed, so a refused change costs no target
// access.
void PrefixIncrement(EvalValue& v, int delta) {
  if (!SideEffectAllowed()) return;
  ParseOperandAt(v, kLevelPrefix);
  if (!Failed()) IncrementValue(v, delta, false);
}

// The operand with its prefix operators (step 2 of a parse).
void ParseOperand(EvalValue& v, int level) {
  SkipSpaces();
  const char c = Peek();
  switch (c) {
    case '!':
      Advance();
      PrefixNot(v);
      return;
    case '-':
    case '+':
      // A doubled sign is always the increment or decrement: `--5` is no double negation, but `-
      // -5` is, as the space separates the signs.
      if (Peek(1) == c) {
        Advance(2);
        PrefixIncrement(v, c == '+' ? 1 : -1);
        return;
      }
      Advance();
      PrefixArithmetic(v, c, level);
      return;
    case '~':
      Advance();
      PrefixArithmetic(v, c, level);
      return;
    case '*':
      Advance();
      PrefixIndirect(v);
      return;
    case '&':
      Advance();
      PrefixAddress(v);
      return;
    case '(': {
      Advance();
      TypeNumber type = kNoType;
      // A cast is tried first. When the text names no type, ParseCastType puts the position back
      // behind the '(' and the same text is parsed as an expression, whose level consumes the ')'.
      if (CModes() && ParseCastType(type)) {
        ParseCast(v, type);
      } else {
        ParseExpression(v, kLevelParenthesis);
      }
      return;
    }
    // None of these can begin an operand. The ')' case also catches empty parentheses.
    case '"':
    case '#':
    case '%':
    case ')':
    case ',':
      Fail();
      return;
    default: break;
  }
  // The '(' is part of the matched word, so the four characters skipped include it, and
  // ParseValFunction starts at parenthesis level, where the ')' ends it.
  if (!CModes() && MatchWord("VAL(", true)) {
    Advance(4);
    ParseValFunction(v);
    return;
  }
  // The character after the word is tested so that a variable such as `sizeofs` is still parsed as
  // a name.
  if (CModes() && MatchWord("SIZEOF", true) && (Peek(6) == ' ' || Peek(6) == '(')) {
    Advance(6);
    ParseSizeof(v);
    return;
  }
  ParsePrimary(v);
}

// ---- Binary operators ----------------------------------------------------------------------

int OperatorLevel(BinaryOp op) {
  switch (op) {
    case BinaryOp::Mul:
    case BinaryOp::Div:
    case BinaryOp::Mod: return kLevelMultiply;
    case BinaryOp::Add:
    case BinaryOp::Sub: return kLevelAdd;
    case BinaryOp::Shl:
    case BinaryOp::Shr: return kLevelShift;
    case BinaryOp::Lt:
    case BinaryOp::Le:
    case BinaryOp::Gt:
    case BinaryOp::Ge: return kLevelRelation;
    case BinaryOp::Eq:
    case BinaryOp::Ne: return kLevelEquality;
    case BinaryOp::BitAnd: return kLevelBitAnd;
    case BinaryOp::BitXor: return kLevelBitXor;
    case BinaryOp::BitOr: return kLevelBitOr;
    case BinaryOp::And: return kLevelLogicalAnd;
    case BinaryOp::Or: return kLevelLogicalOr;
  }
  return 0;
}

// An operator's right side and its application. && and || parse a right side that cannot
// change the result without reading or writing anything.
void ParseBinary(EvalValue& v, BinaryOp op, int length) {
  Advance(length);
  bool skipRight = false;
  // In `0 && x` and `1 || x` the left side settles the result. The right side is still parsed, to
  // move past it and to find syntax errors.
  if (v.HoldsValue() && ((op == BinaryOp::And && v.value == 0) || (op == BinaryOp::Or && v.value != 0))) skipRight = true;
  EvalValue right;
  ParseMaybeSkipped(right, OperatorLevel(op), skipRight);
  if (Failed()) return;
  // ApplyBinary overwrites v with the result, so v serves as the left side of the next operator in
  // the caller's loop.
  ApplyBinary(v, right, op);
}

// A binary operator, or its compound assignment when '=' follows. Returns whether it was
// taken at this level.
bool TakeBinary(EvalValue& v, int level, BinaryOp op, int length) {
  // An assignment binds loosest, so a tighter level leaves it untouched for an outer one. In
  // `a*b+=1` the level that parses `b` returns at the `+=`, and so does any further level above
  // kLevelAssign.
  if (Peek(length) == '=') {
    if (level > kLevelAssign) return false;
    Advance(length + 1);
    ParseAssignment(v, true, op);
    return !Failed();
  }
  if (OperatorLevel(op) <= level) return false;
  ParseBinary(v, op, length);
  return !Failed();
}

// Shared by '.' and '->': v must already stand for the structure, as a place. The position moves
// past the name once the member is found, and the member's value is then loaded.
void TakeMember(EvalValue& v, int length) {
  Advance(length);
  SkipSpaces();
  const char* name = Evaluator.Pos;
  const char* end = ScanIdentifier(name);
  if (end == name || !SelectMember(v, name, static_cast<uint32_t>(end - name))) {
    Fail();
    return;
  }
  Evaluator.Pos = end;
  LoadOperandValue(v);
}

// The index is parsed at kLevelSubscript, the level that consumes the ']'. It must be a plain
// number; an address as index fails.
void TakeSubscript(EvalValue& v) {
  Advance();
  EvalValue index;
  ParseExpression(index, kLevelSubscript);
  if (Failed()) return;
  if (!index.HoldsScalar() || !DereferenceValue(v, index.value)) {
    Fail();
    return;
  }
  LoadOperandValue(v);
}

// Both branches are parsed, so the position ends behind the whole conditional, but the branch not
// selected is parsed in skip mode. `chosen` is the selected branch whichever side it stands on:
// for `0 ? a : b`, `a` goes skipped into `other` and `b` into `chosen`.
void TakeConditional(EvalValue& v) {
  Advance();
  if (!v.HoldsValue()) {
    Fail();
    return;
  }
  const bool condition = v.value != 0;
  EvalValue chosen, other;
  // While this count is nonzero a ':' ends the middle part instead of being an error. It is taken
  // back before the failure check so that it stays balanced on every path.
  ++Evaluator.OpenConditionals;
  // One below the comma's level lets the middle part contain comma expressions.
  ParseMaybeSkipped(condition ? chosen : other, kLevelComma - 1, !condition);
  --Evaluator.OpenConditionals;
  if (Failed()) return;
  SkipSpaces();
  if (Peek() != ':') {
    Fail();
    return;
  }
  Advance();
  // One below the conditional's own level groups to the right: in `a ? b : c ? d : e` the second
  // conditional becomes the last branch of the first.
  ParseMaybeSkipped(condition ? other : chosen, kLevelConditional - 1, condition);
  if (Failed()) return;
  if (!chosen.HoldsValue()) {
    Fail();
    return;
  }
  // The location class is masked off, so the result is a value and no longer the place it came
  // from.
  chosen.kind = static_cast<uint16_t>(chosen.kind & kValueMask);
  v = chosen;
}

// Ends a parenthesis or subscript level with its closing character.
bool TakeClosing(int level, int own) {
  // In `(a*b)` the level parsing `b` is tighter and returns without consuming the ')', and the
  // parenthesis level then takes it. A level below `own` has no bracket open, so the character is
  // an error there.
  if (level == own) {
    Advance();
    return false;  // this level is complete
  }
  if (level < own) Fail();
  return false;
}

// One operator after an operand. Returns false when the loop of this level stops.
bool TakeOperator(EvalValue& v, int level) {
  const char c = Peek(), c1 = Peek(1), c2 = Peek(2);
  const bool cModes = CModes();
  switch (c) {
    case '.':
      if (!cModes) return Fail();
      if (kLevelMember <= level) return false;
      TakeMember(v, 1);
      return !Failed();
    case '[':
      if (!cModes) return Fail();
      if (kLevelMember <= level) return false;
      TakeSubscript(v);
      return !Failed();
    case '-':
      // Must be tested before the minus. The '-' is skipped here and the '>' by TakeMember, so
      // `p->m` becomes `(*p).m` with the structure itself never loaded.
      if (c1 == '>') {
        if (!cModes) return Fail();
        if (kLevelMember <= level) return false;
        Advance();
        if (!DereferenceValue(v, 0)) return Fail();
        TakeMember(v, 1);
        return !Failed();
      }
      [[fallthrough]];
    case '+':
      if (c1 == c) {
        if (kLevelMember <= level) return false;
        Advance(2);
        if (!SideEffectAllowed()) return false;
        IncrementValue(v, c == '+' ? 1 : -1, true);
        return !Failed();
      }
      return TakeBinary(v, level, c == '+' ? BinaryOp::Add : BinaryOp::Sub, 1);
    case '*': return TakeBinary(v, level, BinaryOp::Mul, 1);
    case '/': return TakeBinary(v, level, BinaryOp::Div, 1);
    case '%': return TakeBinary(v, level, BinaryOp::Mod, 1);
    case '^': return TakeBinary(v, level, BinaryOp::BitXor, 1);
    case '<':
    case '>':
      // Doubled characters come first, so that `<<` is not read as a relation and `<<=` reaches
      // TakeBinary with length 2, where the '=' is seen.
      if (c1 == c) return TakeBinary(v, level, c == '<' ? BinaryOp::Shl : BinaryOp::Shr, 2);
      if (kLevelRelation <= level) return false;
      if (c1 == '=') {
        ParseBinary(v, c == '<' ? BinaryOp::Le : BinaryOp::Ge, 2);
      } else {
        ParseBinary(v, c == '<' ? BinaryOp::Lt : BinaryOp::Gt, 1);
      }
      return !Failed();
    case '=':
      // `==` must be ruled out before a single '=' is taken as an assignment.
      if (c1 == '=') {
        if (kLevelEquality <= level) return false;
        ParseBinary(v, BinaryOp::Eq, 2);
        return !Failed();
      }
      if (level > kLevelAssign) return false;
      Advance();
      ParseAssignment(v, false, BinaryOp::Add);
      return !Failed();
    case '!':
      if (c1 != '=') return Fail();
      if (kLevelEquality <= level) return false;
      ParseBinary(v, BinaryOp::Ne, 2);
      return !Failed();
    case '&':
    case '|':
      if (c1 == c && c2 != '=') {
        BinaryOp op = c == '&' ? BinaryOp::And : BinaryOp::Or;
        if (OperatorLevel(op) <= level) return false;
        ParseBinary(v, op, 2);
        return !Failed();
      }
      return TakeBinary(v, level, c == '&' ? BinaryOp::BitAnd : BinaryOp::BitOr, 1);
    case '?':
      if (!cModes) return Fail();
      if (kLevelConditional <= level) return false;
      TakeConditional(v);
      return !Failed();
    case ':':
      // Ends the middle of a conditional; anywhere else it is no operator.
      if (Evaluator.OpenConditionals && level > kLevelParenthesis) return false;
      return Fail();
    case ',':
      // The right side is parsed into the same v, so the left value is discarded and just its side
      // effects remain.
      if (kLevelComma <= level) return false;
      Advance();
      ParseExpression(v, kLevelComma);
      return !Failed();
    case ')': return TakeClosing(level, kLevelParenthesis);
    case ']': return TakeClosing(level, kLevelSubscript);
    // Two operands in a row, such as `1 2`, end here, as a digit or letter is no operator.
    default: return Fail();
  }
}

}  // namespace

// Parses an operand, then takes operators that bind tighter than `level`, with the result in v.
// For `2+3*4` the right side of '+' is parsed at the add level; '*' is above it, so that side
// becomes 12 and the sum 14. Failure is sticky: once the error word is set, nested calls return at
// once.
int16_t ParseExpression(EvalValue& v, int level) {
  if (Failed()) return kEvalSyntax;
  DepthGuard depth;
  if (!depth.ok) {
    Fail();
    return EvalErrorWord();
  }
  // Many steps below clear v as a whole, which would lose the caller's level field, so it is put
  // back at the end.
  const uint32_t savedLevel = v.level;
  ParseOperand(v, level);
  for (;;) {
    SkipSpaces();
    // A name without a size directly before '(' (a function call) fails as the '('.
    if (EvalErrorWord() == kEvalNoSize && Peek() == '(') engine::Eng.ErrorFlag = 0;
    if (Failed()) break;
    if (Peek() == 0) {
      // The end of the text is fine for most levels, but a parenthesis or subscript still waiting
      // for its closing character is an error, as in `(1+2`.
      if (level >= 1 && level <= kLevelParenthesis) Fail();
      break;
    }
    if (!TakeOperator(v, level)) break;
  }
  v.level = savedLevel;
  return EvalErrorWord();
}

namespace eval {

namespace {

// The comparisons compare unsigned when either side is of an unsigned type, or the right
// side is a char or has no type (types are taken after their aliases).
bool RelationUnsigned(const EvalValue& left, const EvalValue& right) {
  if (IsUnsignedType(left.type) || IsUnsignedType(right.type)) return true;
  // Just the right side decides from here on. With a plain number there and a signed left side the
  // comparison is signed, so -1 < 1 holds.
  if (right.type == kPlainNumber) return false;
  return ScalarType(right.type) % 128 == 0;
}

bool ArithmeticUnsigned(const EvalValue& left, const EvalValue& right) {
  auto isSigned = [](TypeNumber t) { return t == kPlainNumber || !IsUnsignedType(t); };
  return !(isSigned(left.type) && isSigned(right.type));
}

// A plain number takes the type of the other side. Otherwise the greater type number wins after
// basic numbers get bit 0x80: 0x04 and 0x81 become 0x84 and 0x81, giving 0x84. Record types start
// at 256 and so win over basic ones.
TypeNumber LargerType(TypeNumber a, TypeNumber b) {
  if (a == kPlainNumber) return b;
  if (b == kPlainNumber) return a;
  a = ScalarType(a);
  b = ScalarType(b);
  if (a && a < 256) a |= 0x80;
  if (b && b < 256) b |= 0x80;
  return a > b ? a : b;
}

uint32_t Divide(uint32_t l, uint32_t r, bool remainder, bool isUnsigned) {
  // A zero divisor gives 0 for both quotient and remainder, without an error.
  if (r == 0) return 0;
  if (isUnsigned) return remainder ? l % r : l / r;
  int32_t a = static_cast<int32_t>(l), b = static_cast<int32_t>(r);
  // This quotient does not fit in 32 bits and the division would be undefined, so the wrapped
  // result 0x80000000, or remainder 0, is given directly.
  if (a == INT32_MIN && b == -1) return remainder ? 0 : l;
  return static_cast<uint32_t>(remainder ? a % b : a / b);
}

uint32_t Compute(uint32_t l, uint32_t r, BinaryOp op, bool relUnsigned, bool arithUnsigned) {
  auto less = [&](uint32_t a, uint32_t b) {
    return relUnsigned ? a < b : static_cast<int32_t>(a) < static_cast<int32_t>(b);
  };
  switch (op) {
    case BinaryOp::Mul: return l * r;
    case BinaryOp::Div: return Divide(l, r, false, arithUnsigned);
    case BinaryOp::Mod: return Divide(l, r, true, arithUnsigned);
    case BinaryOp::Add: return l + r;
    case BinaryOp::Sub: return l - r;
    // Counts are taken modulo 32, since a shift by 32 or more is undefined in C++: `1 << 33` gives
    // 2.
    case BinaryOp::Shl: return l << (r & 31);
    case BinaryOp::Shr:
      if (arithUnsigned) return l >> (r & 31);
      return static_cast<uint32_t>(static_cast<int32_t>(l) >> (r & 31));
    case BinaryOp::Lt: return less(l, r);
    case BinaryOp::Le: return !less(r, l);
    case BinaryOp::Gt: return less(r, l);
    case BinaryOp::Ge: return !less(l, r);
    case BinaryOp::Eq: return l == r;
    case BinaryOp::Ne: return l != r;
    case BinaryOp::BitAnd: return l & r;
    case BinaryOp::BitXor: return l ^ r;
    case BinaryOp::BitOr: return l | r;
    case BinaryOp::And: return l && r;
    case BinaryOp::Or: return l || r;
  }
  return 0;
}

bool IsComparison(BinaryOp op) {
  return op == BinaryOp::Lt || op == BinaryOp::Le || op == BinaryOp::Gt || op == BinaryOp::Ge || op == BinaryOp::Eq ||
         op == BinaryOp::Ne || op == BinaryOp::And || op == BinaryOp::Or;
}

// + and - with an address on the left.
void PointerArithmetic(EvalValue& left, const EvalValue& right, BinaryOp op) {
  uint32_t step = StepSize(left);
  // A target without a size would make the division below divide by zero and the offset vanish, so
  // it steps by one byte.
  if (step == 0) step = 1;
  if (right.HoldsAddress()) {
    if (op != BinaryOp::Sub) {
      Fail();
      return;
    }
    // The byte difference is divided as signed: 0x1000 - 0x1008 with step 4 gives -2.
    uint32_t difference = left.value - right.value;
    SetConstant(left, static_cast<uint32_t>(static_cast<int32_t>(difference) / static_cast<int32_t>(step)),
                kResultInt);
    return;
  }
  if (!right.HoldsScalar()) {
    Fail();
    return;
  }
  // Wrapping makes negative indexes work: -1 with step 4 becomes 0xFFFFFFFC, which moves the
  // address back by 4.
  uint32_t offset = right.value * step;
  uint32_t value = op == BinaryOp::Add ? left.value + offset : left.value - offset;
  TypeNumber type = left.type;
  RecordCursor c;
  // An array on the left turns into a pointer to its element. Peek leaves the tag unread, so tag
  // and size are stepped over before the element type can be read.
  if (FetchTypeRecord(ResolveTypeAlias(type), c) && c.Peek() == kTagArray) {
    ReadRecordByte(c);
    ReadSizeLeaf(c);
    type = DerivedPointerType(ReadTypeRef(c));
    if (Failed()) return;
  }
  left = EvalValue{};
  left.kind = kValueAddress;
  left.type = type;
  left.value = value;
}

}  // namespace

void ApplyBinary(EvalValue& left, const EvalValue& right, BinaryOp op) {
  if (!CModes()) {
    // Command mode ignores types: everything is unsigned 32-bit, so -1 < 1 is false there, and an
    // address comes out as a plain number.
    left.value = Compute(left.value, right.value, op, true, true);
    left.kind = kValueScalar;
    return;
  }
  // Just an address on the left gets pointer arithmetic. In `1+p` the address is on the right and
  // fails the usable test below.
  if (left.HoldsAddress() && (op == BinaryOp::Add || op == BinaryOp::Sub)) {
    PointerArithmetic(left, right, op);
    return;
  }
  const bool addressesAllowed = op == BinaryOp::Eq || op == BinaryOp::Ne || op == BinaryOp::And || op == BinaryOp::Or;
  auto usable = [&](const EvalValue& x) { return x.HoldsScalar() || (addressesAllowed && x.HoldsAddress()); };
  if (!usable(left) || !usable(right)) {
    Fail();
    return;
  }
  uint32_t value = Compute(left.value, right.value, op, RelationUnsigned(left, right), ArithmeticUnsigned(left, right));
  TypeNumber type = IsComparison(op) ? kResultInt : LargerType(left.type, right.type);
  SetConstant(left, value, type);
}

}  // namespace eval
}  // namespace program
