// Primary operands: numbers in their radixes, character constants, registers, the command
// mode's pseudo-variables and prefixes, and names (symbols in command mode, variables of
// the program in the C modes).
#include <strings.h>

#include <cstring>

#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/codepage.h"
#include "program/evaluator_internal.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/target_access.h"

namespace program {

namespace eval {

namespace {

constexpr uint32_t kNameSize = 256;
constexpr int kNamedRegisters = kProgramCounterRegister + 1;  // R0-R31 and PC

// A single ':' ends a name, although ScanIdentifier steps over `::` before it asks here.
bool EndsIdentifier(char c) { return c == 0 || std::strchr("+-*/&|!^<>=:().[],% \t", c) != nullptr; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above every radix in use, so one comparison with the radix rejects digits that are too large
  // and characters that are no digits.
  return 99;
}

bool MatchesHere(const char* word) { return std::strncmp(Evaluator.Pos, word, std::strlen(word)) == 0; }

// '_' and a register name or alias that ends where an identifier ends.
bool ParseRegister(EvalValue& v) {
  const char* name = Evaluator.Pos + 1;
  int reg = -1, length = 0;
  for (int r = 0; r < kNamedRegisters; ++r) {
    const char* table = TargetAccess.RegisterName(r);
    if (!table) break;
    size_t n = std::strlen(table);
    // The end test keeps R1 from matching the start of `_R12`; the loop then goes on to R12.
    if (strncasecmp(name, table, n) == 0 && EndsIdentifier(name[n])) {
      reg = r;
      length = static_cast<int>(n);
      break;
    }
  }
  // An alias has exactly two characters. Testing them in order keeps the reads inside the text.
  if (reg < 0 && name[0] && name[1] && EndsIdentifier(name[2])) {
    reg = TargetAccess.RegisterAlias(name);
    length = 2;
  }
  // Nothing has been consumed yet, so the caller can still try '_' as the start of a number or
  // name.
  if (reg < 0) return false;
  Advance(1 + length);
  SetConstant(v, FrameRegisterValue(reg), kResultUint);
  // The class and register number are set after the constant, so the operand carries its current
  // value and also names the register as a place.
  v.kind = static_cast<uint16_t>(kValueScalar | uint16_t{kClassRegister});
  v.location = static_cast<uint32_t>(reg);
  return true;
}

void ParseRadixNumber(EvalValue& v, int radix) {
  uint32_t value = 0;
  if (!ParseDigits(radix, value)) {
    Fail();
    return;
  }
  TypeNumber type = kPlainNumber;
  if (Peek() == 'L' || Peek() == 'l') {
    Advance();
    type = kResultInt;
  }
  SetConstant(v, value, type);
}

// Expects the position behind the backslash. Hex and octal escapes take as many digits as follow:
// `\x41` gives 4*16+1 = 65, as does `\101`. An unknown character stands for itself, which is how
// `\'` puts a quote inside a constant.
uint32_t EscapeValue() {
  char c = Peek();
  Advance();
  switch (c) {
    case 'a': return 7;
    case 'b': return 8;
    case 't': return 9;
    case 'n': return 10;
    case 'v': return 11;
    case 'f': return 12;
    case 'r': return 13;
    case 'x':
    case 'X': {
      uint32_t value = 0;
      while (DigitValue(Peek()) < 16) {
        value = value * 16 + static_cast<uint32_t>(DigitValue(Peek()));
        Advance();
      }
      return value;
    }
    default: break;
  }
  if (c >= '0' && c <= '7') {
    uint32_t value = static_cast<uint32_t>(c - '0');
    while (Peek() >= '0' && Peek() <= '7') {
      value = value * 8 + static_cast<uint32_t>(Peek() - '0');
      Advance();
    }
    return value;
  }
  return static_cast<unsigned char>(c);
}

// Characters are packed with the first one highest: 'ab' gives 0x61*256+0x62 = 0x6162. Beyond four
// characters the first ones are shifted out. The end of the text also closes the constant, but an
// empty one fails.
void ParseCharConstant(EvalValue& v) {
  Advance();  // the opening quote
  uint32_t value = 0;
  int count = 0;
  while (Peek() && Peek() != '\'') {
    uint32_t ch = static_cast<unsigned char>(Peek());
    Advance();
    if (ch == '\\' && Peek()) ch = EscapeValue();
    value = value * 256 + ch;
    ++count;
  }
  if (Peek() == '\'') Advance();
  if (count == 0) {
    Fail();
    return;
  }
  SetConstant(v, value);
}

// '?' and a digit: an argument word of the function at the PC.
void ParseArgumentWord(EvalValue& v) {
  // The caller has checked that a digit follows, so n is 0 to 9.
  int n = Peek(1) - '0';
  Advance(2);
  uint32_t value = 0;
  if (!EvaluatorHooks.ArgumentWord(n, value)) {
    Fail();
    return;
  }
  SetConstant(v, value);
}

// The command-mode forms that start with a marker character. False when the text has none.
bool ParseCommandPrefix(EvalValue& v) {
  const char c = Peek();
  // Both words are case-sensitive and must end as identifiers do, so a longer name that starts
  // with one is still looked up as a name.
  if (MatchesHere("__ERR__") && EndsIdentifier(Peek(7))) {
    Advance(7);
    SetConstant(v, engine::Interp.LastLineError);
    return true;
  }
  if (MatchesHere("__RUN__") && EndsIdentifier(Peek(7))) {
    Advance(7);
    SetConstant(v, EvaluatorHooks.RunState());
    return true;
  }
  int radix = c == '$' ? 16 : c == '@' ? 2 : c == '\\' ? 8 : 0;
  if (c == '_' && Peek(1) >= '0' && Peek(1) <= '9') radix = 10;
  if (radix) {
    // From here the marker is consumed, so the form counts as taken even if its digits are
    // missing. True is returned and the error word carries the failure.
    Advance();
    ParseRadixNumber(v, radix);
    return true;
  }
  if (c == '.') {
    Advance();
    uint32_t address = 0;
    if (LocationAddress(Evaluator.Pos, address) != 0) {
      Fail();
    } else {
      SetConstant(v, address);
    }
    return true;
  }
  if (c == '?' && Peek(1) >= '0' && Peek(1) <= '9') {
    ParseArgumentWord(v);
    return true;
  }
  return false;
}

// A name in command mode: a variable's address in the scope, a symbol, or else a number.
void ParseCommandName(EvalValue& v, const char* name, const char* end) {
  uint32_t value = 0;
  // Names win over digits: a text such as `ABC` is a hex number just when no variable or symbol
  // has that name. The position is not moved on a miss, so the digits are read from the name's
  // first character.
  if (name[0] && (LocateVariable(name, value, Evaluator.ScopeAddress) || GetSymbolValue(name, value))) {
    Evaluator.Pos = end;
    SetConstant(v, value);
    return;
  }
  ParseRadixNumber(v, engine::Eng.Radix ? engine::Eng.Radix : 16);
}

void ParseVariable(EvalValue& v, const char* name, const char* end) {
  bool found = name[0] && FindVariable(v, name);
  // A name unknown in the chosen scope gets a second try in the scope of the PC. FindVariable
  // reads the scope from the evaluator's state, so it is switched for that call and then put back.
  if (!found && name[0] && Evaluator.ScopeAddress != CurrentPc()) {
    uint32_t saved = Evaluator.ScopeAddress;
    Evaluator.ScopeAddress = CurrentPc();
    found = FindVariable(v, name);
    Evaluator.ScopeAddress = saved;
  }
  if (!found) {
    Fail();
    return;
  }
  // Must come before the size check: when that fails, ParseExpression looks for a '(' directly
  // behind the name to tell a function call.
  Evaluator.Pos = end;
  Evaluator.VariableUsed = true;
  if (TypeSize(v.type) == 0) {
    Fail(kEvalNoSize);
    return;
  }
  LoadOperandValue(v);
}

}  // namespace

// Returns the first position behind the name, or p itself when no name starts there. `::` is part
// of the name, so `A::b` is scanned as one.
const char* ScanIdentifier(const char* p) {
  for (;;) {
    const char c = *p;
    if (c == ':' && p[1] == ':') {
      p += 2;
      continue;
    }
    // In the C modes '<' is the comparison, so groups are recognised just in command mode. In
    // `V<A<int>>` the depth runs 1, 2, 1, 0 and the scan resumes behind the last '>'. A group that
    // never closes leaves p alone, and the name ends at the '<'.
    if (c == '<' && !CModes()) {
      // A group in angle brackets (a template's arguments) belongs to the name.
      int depth = 0;
      const char* q = p;
      for (; *q; ++q) {
        if (*q == '<') ++depth;
        if (*q == '>' && --depth == 0) break;
      }
      if (*q) {
        p = q + 1;
        continue;
      }
    }
    if (EndsIdentifier(c)) return p;
    // The second byte of a double-byte character may equal a delimiter, so it is skipped unseen,
    // unless the text ends there.
    if (host::IsLeadByte(static_cast<unsigned char>(c)) && p[1]) ++p;
    ++p;
  }
}

bool IsIdentifierStart(char c) { return !(c >= '0' && c <= '9') && !EndsIdentifier(c); }

// Stops at the first character that is no digit of the radix and reports whether there were any. A
// '_' may separate hex or binary digits if a digit stands on both sides, as in `1234_5678`. Larger
// numbers wrap at 32 bits.
bool ParseDigits(int radix, uint32_t& value) {
  value = 0;
  int digits = 0;
  for (;;) {
    char c = Peek();
    if (c == '_' && digits && (radix == 16 || radix == 2) && DigitValue(Peek(1)) < radix) {
      Advance();
      continue;
    }
    int d = DigitValue(c);
    if (d >= radix) break;
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
    ++digits;
    Advance();
  }
  return digits > 0;
}

// The order matters: '_' starts both registers and decimal numbers, and the register is tried
// first. Whatever matches no form ends as a number, which fails when there are no digits.
void ParsePrimary(EvalValue& v) {
  SkipSpaces();
  const char c = Peek();
  if (c == '_' && ParseRegister(v)) return;
  if (!CModes() && ParseCommandPrefix(v)) return;
  if (c == '\'') {
    ParseCharConstant(v);
    return;
  }
  if (c == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
    Advance(2);
    ParseRadixNumber(v, 16);
    return;
  }
  // `0` alone gives 0. In `08` the octal digits stop before the 8, which then fails as an
  // operator.
  if (c == '0' && CModes()) {
    ParseRadixNumber(v, 8);
    return;
  }
  if (IsIdentifierStart(c)) {
    const char* start = Evaluator.Pos;
    const char* end = ScanIdentifier(start);
    char name[kNameSize];
    size_t length = static_cast<size_t>(end - start);
    if (length >= sizeof name) length = 0;  // no symbol is that long
    std::memcpy(name, start, length);
    name[length] = 0;
    if (CModes()) {
      ParseVariable(v, name, end);
    } else {
      ParseCommandName(v, name, end);
    }
    return;
  }
  ParseRadixNumber(v, CModes() ? 10 : (engine::Eng.Radix ? engine::Eng.Radix : 16));
}

// Searches from the inside out: locals, members of the object behind `this`, statics, then the
// symbol table. The result is a place that has not been read; the caller loads it.
bool FindVariable(EvalValue& v, const char* name) {
  const uint32_t scope = Evaluator.ScopeAddress;
  if (uint32_t i = FindLocalVariable(name, scope)) {
    FromScopeEntry(v, i);
    const ScopeEntry* e = ScopeRecord(i);
    if (Scopes.EntryKind) {
      // At the function's first instruction the parameters are where the call put them: the
      // first four small ones in r6-r9, whatever the tool chain, as the listings show them.
      if (Scopes.EntryKind == kScopeRegister) {
        v.kind = kClassRegister;
        v.location = static_cast<uint32_t>(Scopes.EntryValue);
      } else if (e->kind == kScopeRegister) {
        v.location = static_cast<uint32_t>(Scopes.EntryValue);
      }
    }
    return true;
  }
  if (std::strcmp(name, "this") != 0) {
    if (uint32_t i = FindLocalVariable("this", scope)) {
      EvalValue self;
      FromScopeEntry(self, i);
      // The pointer's value must be loaded before it can be followed to the object.
      LoadOperandValue(self);
      if (!Failed() && DereferenceValue(self, 0) && SelectMember(self, name, static_cast<uint32_t>(std::strlen(name)))) {
        v = self;
        return true;
      }
    }
  }
  if (uint32_t i = FindStaticByName(name, scope)) {
    FromScopeEntry(v, i);
    return true;
  }
  // The lookup gives the index plus one, so that 0 can mean not found.
  if (uint32_t n = LookupSymbol(name, kLookupCNames)) {
    const SymbolEntry* s = SymbolRecord(n - 1);
    v = EvalValue{};
    v.kind = kClassMemory;
    v.location = s->value;
    v.type = s->chain;
    return true;
  }
  return false;
}

void ParseValFunction(EvalValue& v) {
  // Puts command mode back on every way out, including the early returns.
  struct BackToCommandMode {
    ~BackToCommandMode() { Evaluator.Mode = kModeCommand; }
  } restore;
  Evaluator.Mode = kModeRead;
  ParseExpression(v, kLevelParenthesis);
  Evaluator.Mode = kModeCommand;
  if (Failed()) return;
  if (!v.HoldsScalar()) {
    Fail();
    return;
  }
  // Leaves just the number, so command mode gets no C type or location from inside the
  // parentheses.
  SetConstant(v, v.value);
}

}  // namespace eval
}  // namespace program
