// The preprocessor's expressions: operator-precedence climbing over unsigned 32-bit values.
// Each step has a level; an operator that binds no tighter than it ends the step, so equal
// levels group from the left. An error stops the evaluation at once with the value reached.
#include <cstring>

#include "iodef/preprocessor.h"

namespace iodef {

namespace {

// Below the level of every binary operator (20 to 110), so the outermost step takes them all.
constexpr int kTopLevel = 0;
constexpr int kParenLevel = 10;
// Above every binary level, so the operand of a unary operator takes no binary operator with it:
// -2 + 3 is (-2) + 3 = 1.
constexpr int kUnaryLevel = 120;
// Deeper nesting of parentheses and unary operators is refused (the stack stays small).
constexpr uint16_t kMaxNesting = 256;

enum Op { kNone, kOrOr, kAndAnd, kOr, kXor, kAnd, kEq, kNe, kLt, kLe, kGt, kGe, kShl, kShr, kAdd, kSub, kMul, kDiv, kMod, kBad };

struct OpInfo {
  Op op;
  int level;
  int length;
};

bool IsSeparator(char c) { return c == 0 || std::strchr("+-*/&|!^<>=:().[],% \t", c) != nullptr; }

void Fail() { Pp.EvalError = 1; }

void SkipBlanks() {
  while (*Pp.ExprCursor == ' ' || *Pp.ExprCursor == '\t') ++Pp.ExprCursor;
}

// Tells the operator at p without moving the cursor. The second character is tested first, so <<
// is not taken for <; it may be read because Climb has already handled a NUL at p[0]. kBad carries
// level 0, so Climb must test for it before it compares levels.
OpInfo OperatorAt(const char* p) {
  const char c = p[0], d = p[1];
  switch (c) {
    case '|': return d == '|' ? OpInfo{kOrOr, 20, 2} : OpInfo{kOr, 40, 1};
    case '&': return d == '&' ? OpInfo{kAndAnd, 30, 2} : OpInfo{kAnd, 60, 1};
    case '^': return {kXor, 50, 1};
    case '=': return d == '=' ? OpInfo{kEq, 70, 2} : OpInfo{kBad, 0, 0};
    case '!': return d == '=' ? OpInfo{kNe, 70, 2} : OpInfo{kBad, 0, 0};
    case '<': return d == '<' ? OpInfo{kShl, 90, 2} : d == '=' ? OpInfo{kLe, 80, 2} : OpInfo{kLt, 80, 1};
    case '>': return d == '>' ? OpInfo{kShr, 90, 2} : d == '=' ? OpInfo{kGe, 80, 2} : OpInfo{kGt, 80, 1};
    case '+': return {kAdd, 100, 1};
    case '-': return {kSub, 100, 1};
    case '*': return {kMul, 110, 1};
    case '/': return {kDiv, 110, 1};
    case '%': return {kMod, 110, 1};
    default: return {kBad, 0, 0};
  }
}

// Both operands are already evaluated, so || and && do not skip the right side: 0 && 1 / 0 fails.
// Comparisons are unsigned: -1 < 0 gives 0, because -1 is 0xFFFFFFFF.
uint32_t Apply(Op op, uint32_t a, uint32_t b) {
  switch (op) {
    case kOrOr: return (a || b) ? 1 : 0;
    case kAndAnd: return (a && b) ? 1 : 0;
    case kOr: return a | b;
    case kXor: return a ^ b;
    case kAnd: return a & b;
    case kEq: return a == b;
    case kNe: return a != b;
    case kLt: return a < b;
    case kLe: return a <= b;
    case kGt: return a > b;
    case kGe: return a >= b;
    // The count is taken modulo 32, since C++ leaves a shift by 32 or more undefined: 1 << 33
    // gives 2.
    case kShl: return a << (b & 31);
    case kShr: return a >> (b & 31);
    case kAdd: return a + b;
    case kSub: return a - b;
    case kMul: return a * b;
    case kDiv:
    case kMod:
      if (b == 0) {  // refused: the condition stays undetermined
        Fail();
        return a;
      }
      return op == kDiv ? a / b : a % b;
    default: return a;
  }
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than each base used here, so it ends the loop in Number.
  return 99;
}

// Overflow wraps modulo 2^32. A digit too large for the base stays at the cursor: a plain 08
// yields 0 here, then Climb fails on the 8 because it is no operator.
uint32_t Number(int base) {
  uint32_t v = 0;
  while (DigitValue(*Pp.ExprCursor) < base) {
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(*Pp.ExprCursor));
    ++Pp.ExprCursor;
  }
  return v;
}

// Packs the characters into one value, the first one highest: 'AB' gives 0x4142. Beyond four
// characters the earliest are shifted out.
uint32_t CharacterConstant() {
  const char*& p = Pp.ExprCursor;  // at the opening quote
  ++p;
  if (*p == 0) {
    Fail();
    return 0;
  }
  uint32_t v = 0;
  while (*p != '\'' && static_cast<uint8_t>(*p) >= 0x20) {
    uint32_t c = static_cast<uint8_t>(*p++);
    if (c == '\\' && *p) {
      c = static_cast<uint8_t>(*p++);
      switch (c) {
        case 'a': c = 7; break;
        case 'b': c = 8; break;
        case 't': c = 9; break;
        case 'n': c = 10; break;
        case 'v': c = 11; break;
        case 'f': c = 12; break;
        case 'r': c = 13; break;
        case 'x':
        // p is a reference to the cursor, so Number goes on right after the x and moves p past the
        // digits.
        case 'X': c = Number(16) & 0xFF; break;
        default:
          if (c >= '0' && c <= '7') {
            // Steps back so that Number sees the first octal digit again: \101 gives 65.
            --p;
            c = Number(8) & 0xFF;
          }
          break;
      }
    }
    v = (v << 8) | c;
  }
  if (*p == '\'') ++p;
  return v;
}

uint32_t Climb(int level);

uint32_t Operand() {
  SkipBlanks();
  const char c = *Pp.ExprCursor;
  switch (c) {
    case '!':
    case '-':
    case '~':
    case '+': {
      ++Pp.ExprCursor;
      const uint32_t v = Climb(kUnaryLevel);
      return c == '!' ? (v == 0) : c == '-' ? 0u - v : c == '~' ? ~v : v;
    }
    case '(': {
      ++Pp.ExprCursor;
      ++Pp.ExprParens;
      // Without an error this stops at the ')' and leaves it unread for the check below.
      const uint32_t v = Climb(kParenLevel);
      --Pp.ExprParens;
      if (Pp.EvalError) return v;
      SkipBlanks();
      if (*Pp.ExprCursor != ')') {
        Fail();
        return v;
      }
      ++Pp.ExprCursor;
      return v;
    }
    case '"':
    case '#':
    case '%':
    case '&':
    case '*':
    case ')':
    case ',': Fail(); return 0;
    case '\'': return CharacterConstant();
    default: break;
  }
  if (c == '0' && (Pp.ExprCursor[1] == 'x' || Pp.ExprCursor[1] == 'X')) {
    Pp.ExprCursor += 2;
    if (DigitValue(*Pp.ExprCursor) >= 16) {
      Fail();
      return 0;
    }
    return Number(16);
  }
  if (c == '0') return Number(8);
  if (c >= '1' && c <= '9') return Number(10);
  // Anything else is a name up to the next separator; an undefined one counts as 0.
  const char* start = Pp.ExprCursor;
  while (!IsSeparator(*Pp.ExprCursor)) ++Pp.ExprCursor;
  return static_cast<uint32_t>(PpLookup(start, static_cast<size_t>(Pp.ExprCursor - start)));
}

// For 1 + 2 * 3 the outer step reads 1, takes + (100) and calls Climb(100), which reads 2, takes *
// (110) and returns 6, so the result is 7. In 10 - 3 - 2 the inner step stops at the second -, as
// 100 is not above 100, and the outer step computes 7 - 2 = 5.
uint32_t Climb(int level) {
  if (++Pp.ExprNesting > kMaxNesting) {
    Fail();
    --Pp.ExprNesting;
    return 0;
  }
  uint32_t v = Operand();
  while (!Pp.EvalError) {
    SkipBlanks();
    const char c = *Pp.ExprCursor;
    if (c == 0) {
      if (Pp.ExprParens > 0) Fail();  // the text ends inside parentheses
      break;
    }
    if (c == ')') break;
    const OpInfo op = OperatorAt(Pp.ExprCursor);
    if (op.op == kBad) {
      Fail();
      break;
    }
    if (op.level <= level) break;
    Pp.ExprCursor += op.length;
    const uint32_t rhs = Climb(op.level);
    if (Pp.EvalError) break;
    v = Apply(op.op, v, rhs);
  }
  --Pp.ExprNesting;
  return v;
}

}  // namespace

// The evaluation state lives in Pp, so one evaluation must end before the next begins, and text
// must stay in place until then.
uint32_t PpEvaluate(const char* text) {
  Pp.EvalError = 0;
  Pp.ExprNesting = 0;
  Pp.ExprParens = 0;
  Pp.ExprCursor = text;
  return Climb(kTopLevel);
}

}  // namespace iodef
