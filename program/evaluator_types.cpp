// Types in expressions: the cast syntax and its conversions, SIZEOF, the records the
// evaluator derives (reused when an identical one exists), and how a type's numbers behave
// (signedness, width, the step of pointer arithmetic).
#include <cstring>

#include "engine/engine_words.h"
#include "program/evaluator_internal.h"
#include "program/symbol_store.h"

namespace program {

// Reusing an identical record keeps the table from growing with each evaluation and gives equal
// derived types the same number.
TypeNumber FindOrAddDerivedType(const uint8_t* bytes, uint32_t length) {
  // Newest first: the evaluator's own records sit at the end of the table.
  for (uint32_t slot = Store.TypeCount; slot-- > 0;) {
    uint32_t stored = 0;
    const uint8_t* record = StoredTextBytes(TypeRecordHandle(slot + kFirstRecordType), stored);
    if (record && stored == length && std::memcmp(record, bytes, length) == 0) return slot + kFirstRecordType;
  }
  return AddDerivedType(bytes, length);
}

TypeNumber DerivedPointerType(TypeNumber target) {
  // The target's number is stored low byte first: 0x1234 becomes 34 12 00 00.
  const uint8_t record[7] = {kTagPointer,
                             kPointerPlain,
                             kTypeRef,
                             static_cast<uint8_t>(target),
                             static_cast<uint8_t>(target >> 8),
                             static_cast<uint8_t>(target >> 16),
                             static_cast<uint8_t>(target >> 24)};
  return FindOrAddDerivedType(record, sizeof record);
}

namespace eval {

namespace {

// Numbers below 256 describe themselves through their bits; larger ones stand for records in the
// type table.
bool IsBasic(TypeNumber t) { return t != kNoType && t < 256; }
uint32_t BaseIndex(TypeNumber t) { return t & 0x0F; }
bool HasPointerBits(TypeNumber t) { return (t & kPointerBits) != 0; }

// An array record's element type (0 when the type is no array).
TypeNumber ArrayElement(TypeNumber type) {
  RecordCursor c;
  if (!FetchTypeRecord(ResolveTypeAlias(type), c) || ReadRecordByte(c) != kTagArray) return kNoType;
  ReadSizeLeaf(c);
  TypeNumber element = ReadTypeRef(c);
  // A record that ended too early is noticed after the last read and counts as no array.
  return c.bad ? kNoType : element;
}

// The word at the cursor when it is exactly one of the type words.
bool TakeWord(const char* word) {
  SkipSpaces();
  const char* end = ScanIdentifier(Evaluator.Pos);
  size_t n = std::strlen(word);
  // The whole identifier must match, so `int` is not found in `integer`. Spaces stay skipped on a
  // miss, which lets the callers try one word after another.
  if (static_cast<size_t>(end - Evaluator.Pos) != n || std::strncmp(Evaluator.Pos, word, n) != 0) return false;
  Evaluator.Pos = end;
  return true;
}

// The base type words of a cast; false when the text starts with none.
bool ParseBaseType(TypeNumber& type) {
  // Modifiers may come in any order and repeat. For the int forms `unsigned` counts wherever it
  // stands; for char it counts when it is the first modifier.
  bool modifiers = false, isUnsigned = false, isShort = false, unsignedFirst = false;
  for (;;) {
    if (TakeWord("unsigned")) {
      if (!modifiers) unsignedFirst = true;
      isUnsigned = true;
    } else if (TakeWord("short")) {
      isShort = true;
    } else if (!TakeWord("signed") && !TakeWord("long") && !TakeWord("register")) {
      break;
    }
    modifiers = true;
  }
  if (modifiers) {
    if (TakeWord("char")) {
      type = unsignedFirst ? kTypeUchar : kTypeChar;
      return true;
    }
    // The word `int` is optional after a modifier, so the result is ignored: `unsigned` alone is
    // kTypeUint, and `long` alone is kTypeInt.
    TakeWord("int");
    type = isShort ? (isUnsigned ? kTypeUshort : kTypeShort) : (isUnsigned ? kTypeUint : kTypeInt);
    return true;
  }
  static const struct {
    const char* word;
    TypeNumber type;
  } kWords[] = {{"void", kTypeVoid},   {"char", kTypeChar},   {"int", kTypeInt},   {"float", kTypeFloat},
                {"double", kTypeDouble}, {"uchar", kTypeUchar}, {"uint", kTypeUint}, {"ulong", kTypeUint}};
  for (const auto& w : kWords) {
    if (TakeWord(w.word)) {
      type = w.type;
      return true;
    }
  }
  if (TakeWord("struct") || TakeWord("union")) {
    SkipSpaces();
    const char* end = ScanIdentifier(Evaluator.Pos);
    type = FindStructByTag(std::string_view(Evaluator.Pos, static_cast<size_t>(end - Evaluator.Pos)));
    Evaluator.Pos = end;
    // An unknown tag also gives false, with the position already past the name; ParseCastType puts
    // it back.
    return type != kNoType;
  }
  return false;
}

TypeNumber ArrayType(TypeNumber element, uint32_t count) {
  uint8_t record[11];
  record[0] = kTagArray;
  // DWARF array records hold the element count, other formats the size in bytes: three elements of
  // 4 bytes are stored as 3 or as 12.
  uint32_t size = Types.DebugFormat == kFormatDwarf ? count : count * TypeSize(element);
  int n = 1 + EncodeSizeLeaf(record + 1, size);
  record[n++] = kTypeRef;
  for (int i = 0; i < 4; ++i) record[n++] = static_cast<uint8_t>(element >> (8 * i));
  return FindOrAddDerivedType(record, static_cast<uint32_t>(n));
}

// "[n][m]..." after a '*': the pointer to the array of the type so far.
bool ParseDimensions(TypeNumber& type) {
  uint32_t dims[kMaxTypeDimensions];
  int count = 0;
  while (Peek() == '[') {
    if (count == kMaxTypeDimensions) return false;
    Advance();
    SkipSpaces();
    uint32_t n = 0;
    if (Peek() == ']') {
      // An empty first dimension is kept as 0, which the loop below relies on.
      if (count != 0) return false;  // only the first may be empty
    } else {
      bool hex = Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X');
      if (hex) Advance(2);
      if (!ParseDigits(hex ? 16 : 10, n)) return false;
      SkipSpaces();
      if (Peek() != ']') return false;
    }
    Advance();
    dims[count++] = n;
    SkipSpaces();
  }
  // Arrays are built from the last dimension inwards to the first: for `[2][3]` first an array of
  // 3, then an array of 2 of those. A 0 ends the loop, so `[][3]` gives a pointer to an array of
  // 3.
  for (int i = count; i-- > 0 && dims[i] != 0;) {
    type = ArrayType(type, dims[i]);
    if (Failed()) return false;
  }
  type = DerivedPointerType(type);
  return !Failed();
}

// Kind 0 means the result holds no value that can be computed with, as for floats and structures.
uint16_t KindForCastType(TypeNumber type) {
  if (IsPointerType(type)) return kValueAddress;
  if (IsFloatType(type)) return 0;
  TypeNumber s = ScalarType(type);
  if (IsBasic(s)) return BaseIndex(s) == 15 ? 0 : kValueScalar;
  return 0;  // structs, unions, arrays
}

}  // namespace

// Looks through aliases, enums and references to the type that decides how a number behaves. A
// plain pointer is returned as it is. The step limit ends a chain of references that leads back to
// itself, with kNoType.
TypeNumber ScalarType(TypeNumber type) {
  if (type == kPlainNumber) return kPlainNumber;
  for (int step = 0; step < kMaxTypeNesting; ++step) {
    type = ResolveTypeAlias(type);
    RecordCursor c;
    if (!FetchTypeRecord(type, c)) return type;
    uint8_t tag = ReadRecordByte(c);
    // An enum record that names no underlying type counts as int.
    if (tag == kTagEnum) return c.Peek() == kTypeRef ? ResolveTypeAlias(ReadTypeRef(c)) : kTypeInt;
    if (tag != kTagPointer || ReadRecordByte(c) != kPointerReference) return type;
    type = ReadTypeRef(c);
  }
  return kNoType;
}

bool IsUnsignedType(TypeNumber type) {
  TypeNumber s = ScalarType(type);
  if (s == kPlainNumber || s == kNoType) return false;
  // Among the record types just plain pointers are unsigned, so addresses compare and divide as
  // unsigned numbers.
  if (!IsBasic(s)) return IsPointerType(s);
  if (HasPointerBits(s)) return true;
  uint32_t base = BaseIndex(s);
  return base == 4 || base == 5 || base == 6 || base == 7;
}

bool IsPointerType(TypeNumber type) {
  if (type == kPlainNumber) return false;
  // Resolves aliases but does not follow references, so a reference to a pointer is not itself a
  // pointer here.
  TypeNumber s = ResolveTypeAlias(type);
  if (IsBasic(s)) return HasPointerBits(s);
  RecordCursor c;
  return FetchTypeRecord(s, c) && ReadRecordByte(c) == kTagPointer && ReadRecordByte(c) == kPointerPlain;
}

bool IsFloatType(TypeNumber type) {
  TypeNumber s = ScalarType(type);
  return IsBasic(s) && !HasPointerBits(s) && (BaseIndex(s) == 8 || BaseIndex(s) == 9);
}

// Cuts the value to the type's width and extends it to 32 bits again. 0x1FF becomes 0xFFFFFFFF
// through the signed 8-bit case and 0xFF through the unsigned one. Pointers and record types pass
// unchanged.
uint32_t NormalizeValue(uint32_t value, TypeNumber type) {
  TypeNumber s = ScalarType(type);
  if (!IsBasic(s) || HasPointerBits(s)) return value;
  switch (BaseIndex(s)) {
    case 0: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(value)));
    case 1: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value)));
    case 4:
    case 14: return value & 0xFF;
    case 5: return value & 0xFFFF;
    default: return value;
  }
}

uint32_t StepSize(const EvalValue& v) {
  if (v.type == kPlainNumber) return 1;
  TypeNumber s = ResolveTypeAlias(v.type);
  // Clearing the pointer bits of a basic pointer leaves the type it points to. A type that is no
  // pointer steps by 1. The size can be 0, which PointerArithmetic replaces.
  if (IsBasic(s)) return HasPointerBits(s) ? TypeSize(s & ~kPointerBits) : 1;
  if (TypeNumber element = ArrayElement(s)) return TypeSize(element);
  RecordCursor c;
  if (FetchTypeRecord(s, c) && ReadRecordByte(c) == kTagPointer) {
    ReadRecordByte(c);
    TypeNumber target = ReadTypeRef(c);
    if (!c.bad) return TypeSize(target);
  }
  return 1;
}

// Starts behind the '(' and consumes the ')' on success. If the text is no type, the position goes
// back to the start so that it can be parsed as an expression. After a real error it stays, since
// the parse ends anyway.
bool ParseCastType(TypeNumber& type) {
  const char* start = Evaluator.Pos;
  TypeNumber t = kNoType;
  if (!ParseBaseType(t)) {
    Evaluator.Pos = start;
    return false;
  }
  for (;;) {
    SkipSpaces();
    if (Peek() != '*') break;
    Advance();
    SkipSpaces();
    if (Peek() == '[') {
      if (!ParseDimensions(t)) break;
    } else {
      // Each '*' wraps the type so far, so `char **` derives the pointer to char first and then
      // the pointer to that.
      t = DerivedPointerType(t);
    }
    if (Failed()) return false;
  }
  SkipSpaces();
  if (Failed() || Peek() != ')') {
    if (!Failed()) Evaluator.Pos = start;
    return false;
  }
  Advance();
  type = t;
  return true;
}

void ParseCast(EvalValue& v, TypeNumber type) {
  ParseExpression(v, kLevelCastOperand);
  if (Failed()) return;
  const TypeNumber operand = ResolveTypeAlias(v.type);
  const uint8_t tag = v.type == kPlainNumber ? 0 : TypeRecordTag(operand);
  if (tag == kTagStruct || tag == kTagClass) {
    Fail();
    return;
  }
  if (tag == kTagArray) {
    // An array has no value to convert: the cast works on the address where it starts, as when an
    // array turns into a pointer.
    uint32_t address = v.HoldsAddress() ? v.value : ValueLocation(v);
    v = EvalValue{};
    v.kind = KindForCastType(type);
    v.type = type;
    v.value = address;
    return;
  }
  // A variable is read again as the cast type when that is no wider (its low bytes, as the
  // target is little-endian); a wider cast or a bit-field converts the value.
  const bool located = v.Class() != kClassNone && v.extra == 0;
  if (located && (!v.HoldsValue() || TypeSize(type) <= TypeSize(v.type))) {
    // Keeping just the class drops the loaded value, so the load below reads the same place again
    // with the new type.
    v.kind = v.Class();
    v.type = type;
    v.extra = 0;
    LoadOperandValue(v);
    return;
  }
  if (!v.HoldsValue()) {
    Fail();
    return;
  }
  // For example, casting the constant 0x1FF to char gives 0xFF, extended to -1.
  uint32_t value = NormalizeValue(v.value, type);
  v = EvalValue{};
  v.kind = KindForCastType(type);
  v.type = type;
  v.value = value;
}

void ParseSizeof(EvalValue& v) {
  SkipSpaces();
  uint32_t size = 0;
  TypeNumber type = kNoType;
  const char* start = Evaluator.Pos;
  if (Peek() == '(') {
    Advance();
    if (ParseCastType(type)) {
      size = TypeSize(type);
    } else {
      if (Failed()) return;
      // Goes back to before the '(' so that the parenthesis is parsed as part of the expression.
      // The unchanged position is also what selects the expression branch below; a type in
      // parentheses has moved it.
      Evaluator.Pos = start;
    }
  }
  if (Evaluator.Pos == start) {
    // The operand is only looked at for its type: nothing is read or changed.
    ++Evaluator.Skipping;
    // At prefix level the operand ends before a binary operator, so `sizeof a + 1` is the size of
    // `a` plus 1.
    ParseExpression(v, kLevelPrefix);
    --Evaluator.Skipping;
    if (Failed()) return;
    // An untyped number has no type to take a size from and counts as 2 bytes.
    size = v.type == kPlainNumber ? 2 : TypeSize(v.type);
  }
  SetConstant(v, size, kResultUint);
}

}  // namespace eval
}  // namespace program
