// The value formatter: basic values, enumerations, pointers, strings, arrays and structs in
// the full, list and fetch forms, and the inspect state of the first value printed.
#include "program/value_format.h"

#include <cstdio>
#include <cstring>

#include "engine/console_output.h"
#include "host/messages.h"
#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "engine/line_list.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "program/evaluator_internal.h"
#include "program/float_text.h"
#include "program/listing.h"
#include "program/target_access.h"

namespace program {

InspectStateWords InspectState;
// Reset at the start of each fetch-form call. Floats, void and functions leave it in that reset
// state, so a reader has to look at Kind before using Value.
FetchSlotWords FetchSlot;

namespace {

// Bytes one string may read when the output never reaches the line's end (output switched
// off, or going nowhere).
constexpr uint32_t kStringReadLimit = 4096;
// Elements of an array in the full form, one a line (the listing pages them).
constexpr uint32_t kFullFormElementLimit = 0x10000;

// These codes are the low four bits of a basic TypeNumber, and ValueDisplayClass returns them
// unchanged as the class of a basic type.
enum BaseIndexCode : int {
  kBaseChar = 0, kBaseShort = 1, kBaseInt = 2, kBaseUchar = 4, kBaseUshort = 5, kBaseUint = 6,
  kBaseFloat = 8, kBaseDouble = 9, kBaseBool = 14, kBaseVoid = 15,
};

struct ValueFormatWords {
  int Depth = 0;  // nested values being printed
};
// Shared by all nested calls: the array and struct printers re-enter FormatValue without passing a
// depth along.
ValueFormatWords Formatter;

// Text beyond 63 characters is cut off, so this suits short number formats; names and target
// strings go out character by character instead.
template <typename... Args>
void Print(const char* format, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  engine::PutString(text);
}

// The leaf's bytes have no terminator, so the length alone ends the loop.
void PutName(NameLeaf name) {
  for (uint8_t i = 0; i < name.length; ++i) engine::PutChar(static_cast<uint8_t>(name.text[i]));
}

// Reports full one column early, which leaves room for a closing quote or brace. With a width of
// 80, column 78 still takes a character and column 79 does not.
bool LineFull() { return OutputColumn() + 1 >= OutputLineWidth(); }

bool IsCharBase(TypeNumber type) {
  TypeNumber t = ResolveTypeAlias(type);
  return t < 256 && !(t & kPointerBits) && ((t & 15) == kBaseChar || (t & 15) == kBaseUchar);
}

// A reference is followed: the object it names becomes the value's location.
void FollowReferences(EvalValue& v) {
  // A reference may name another reference, so the loop repeats until the type is something else;
  // the bound ends a record that refers to itself.
  for (int step = 0; step < kMaxTypeNesting; ++step) {
    RecordCursor c;
    if (!FetchTypeRecord(ResolveTypeAlias(v.type), c) || ReadRecordByte(c) != kTagPointer ||
        ReadRecordByte(c) != kPointerReference)
      return;
    TypeNumber target = ReadTypeRef(c);
    if (c.bad) return;
    // The address has to be worked out before v is reset below, because it comes from v's old
    // value, register or location.
    uint32_t address = v.HoldsValue() ? v.value
                       : v.Class() == kClassRegister ? eval::FrameRegisterValue(static_cast<int>(v.location))
                                                     : TargetAccess.ReadDword(ValueLocation(v));
    v = EvalValue{};
    v.kind = kClassMemory;
    v.location = address;
    v.type = target;
  }
}

// The number a basic or enumeration value holds, fetched when it is not held yet.
uint32_t FetchNumber(const EvalValue& v) {
  if (v.HoldsValue()) return v.value;
  // Loading changes the operand, so it is done on a copy; v is the caller's and keeps describing
  // where the value lives.
  EvalValue copy = v;
  LoadOperandValue(copy);
  return copy.value;
}

// The address a pointer holds.
uint32_t PointerTarget(const EvalValue& v) {
  if (v.HoldsValue()) return v.value;
  if (v.Class() == kClassRegister) return eval::FrameRegisterValue(static_cast<int>(v.location));
  if (v.Class() == kClassNone) return 0;
  return TargetAccess.ReadDword(ValueLocation(v));
}

// The mask of the hexadecimal part: char and uchar 0xFF, short and ushort 0xFFFF, else all
// 32 bits; a signed bit-field is shown in its own width.
uint32_t HexMask(int base, const EvalValue& v) {
  // Values are handled as 32 bits, so a negative short would show its sign extension without the
  // mask: -1 prints as "-1 (0xffff)".
  switch (base) {
    case kBaseChar:
    case kBaseUchar: return 0xFF;
    case kBaseShort:
    case kBaseUshort: return 0xFFFF;
    default: break;
  }
  // The width sits above the low byte of extra, as PrintMembers packs it. A 3-bit int field gives
  // (1 << 3) - 1 = 7, so -1 prints as "-1 (0x7)". The test against 32 keeps the shift defined.
  const uint32_t width = v.extra >> 8;
  if (v.extra && base == kBaseInt && width > 0 && width < 32) return (uint32_t{1} << width) - 1;
  return 0xFFFFFFFF;
}

void FormatFloatValue(const EvalValue& v, bool isDouble) {
  // Both words start at zero, so a value without a class prints as zero.
  uint32_t words[2] = {0, 0};
  if (v.HoldsValue()) {
    words[0] = v.value;
  } else if (v.Class() == kClassRegister) {
    words[0] = eval::FrameRegisterValue(static_cast<int>(v.location));
    // A double in registers spans two of them: the first word in v.location, the second in the
    // next register number.
    if (isDouble) words[1] = eval::FrameRegisterValue(static_cast<int>(v.location + 1));
  } else if (v.Class() != kClassNone) {
    if (isDouble) {
      ReadTargetDouble(ValueLocation(v), words);
    } else {
      words[0] = TargetAccess.ReadDword(ValueLocation(v));
    }
  }
  char text[kFloatTextSize];
  FormatFloat(words, text, isDouble ? 15 : 6);
  engine::PutString(text);
}

void FormatCharValue(const EvalValue& v, int base, uint32_t value, int form) {
  if (form == kFormList) {
    if (base == kBaseUchar) {
      Print(engine::Eng.Radix == 10 ? "%lu" : "%lx", static_cast<unsigned long>(value & 0xFF));
    } else if (engine::Eng.Radix == 10) {
      // The cast to int8_t brings back the sign: byte 0xFF lists as -1 for char but as 255 for
      // uchar.
      Print("%ld", static_cast<long>(static_cast<int8_t>(value)));
    } else {
      Print("%lx", static_cast<unsigned long>(value & 0xFF));
    }
    return;
  }
  (void)v;
  engine::PutChar('\'');
  // Counts the columns of the quoted character so that the padding below brings it to five. 'a'
  // takes three and gets two spaces, '\n' takes four and gets one, and a \x escape takes six and
  // gets none.
  int width = PrintEscapedChar(static_cast<uint8_t>(value)) + 2;
  engine::PutChar('\'');
  for (; width < 5; ++width) engine::PutChar(' ');
  if (base == kBaseUchar) {
    Print("%3u (0x%x)", static_cast<unsigned>(value & 0xFF), static_cast<unsigned>(value & 0xFF));
  } else {
    Print("%3d (0x%x)", static_cast<int>(static_cast<int8_t>(value)), static_cast<unsigned>(value & 0xFF));
  }
}

void FormatIntegerValue(const EvalValue& v, int base, uint32_t value, int form) {
  const bool isUnsigned = base == kBaseUshort || base == kBaseUint;
  const uint32_t mask = HexMask(base, v);
  if (form == kFormList) {
    if (engine::Eng.Radix != 10) {
      Print("%lx", static_cast<unsigned long>(value & mask));
    } else if (isUnsigned) {
      Print("%lu", static_cast<unsigned long>(value));
    } else {
      Print("%ld", static_cast<long>(static_cast<int32_t>(value)));
    }
    return;
  }
  if (isUnsigned) {
    Print("%lu (0x%lx)", static_cast<unsigned long>(value), static_cast<unsigned long>(value & mask));
  } else {
    Print("%ld (0x%lx)", static_cast<long>(static_cast<int32_t>(value)), static_cast<unsigned long>(value & mask));
  }
}

// The base is the display class from FormatValue, so it can also be 0x7FFF for a type that could
// not be classified; that ends in the internal-error branch, as do the unassigned base codes.
void FormatBasicValue(const EvalValue& v, int base, int form) {
  if (base == kBaseFloat || base == kBaseDouble) {
    if (form != kFormFetch) FormatFloatValue(v, base == kBaseDouble);
    return;
  }
  if (base == kBaseVoid) {
    if (form != kFormFetch) engine::PutString("void ");
    return;
  }
  const bool known = base == kBaseChar || base == kBaseUchar || base == kBaseShort || base == kBaseInt ||
                     base == kBaseUshort || base == kBaseUint || base == kBaseBool;
  if (!known) {
    if (form != kFormFetch) engine::CommandError(host::kMsgInternalError);
    return;
  }
  // Fetched only after float, double, void and unknown bases have returned, so the target is read
  // just for values that fit one 32-bit number.
  const uint32_t value = FetchNumber(v);
  if (form == kFormFetch) {
    FetchSlot.Value = value;
    FetchSlot.Kind = kFetchScalar;
    return;
  }
  switch (base) {
    case kBaseBool: engine::PutString(value ? "true" : "false"); break;
    case kBaseChar:
    case kBaseUchar: FormatCharValue(v, base, value, form); break;
    default: FormatIntegerValue(v, base, value, form); break;
  }
}

// The name of the first enumerator of that value, and in the full form the value itself.
void FormatEnumValue(TypeNumber type, uint32_t value, int form) {
  RecordCursor c;
  bool named = false;
  if (FetchTypeRecord(ResolveTypeAlias(type), c) && ReadRecordByte(c) == kTagEnum) {
    // The base type reference is optional, but it must be consumed when present, or the
    // enumeration's own name would be read from the wrong byte.
    if (c.Peek() == kTypeRef) ReadTypeRef(c);
    ReadNameLeaf(c);
    while (!c.bad && c.Left() > 0) {
      NameLeaf name = ReadNameLeaf(c);
      uint32_t enumerator = ReadOffsetLeaf(c);
      // Checked before the comparison because a read past the end yields 0, which would otherwise
      // match a value of 0 under a damaged name.
      if (c.bad) break;
      if (enumerator == value) {
        PutName(name);
        named = true;
        break;
      }
    }
  }
  // A value matching no enumerator still prints its number, even in the list form. With an
  // enumerator RED of 1, the full form gives "RED (1)" and the list form "RED".
  if (!named || form == kFormFull) Print(" (%ld)", static_cast<long>(static_cast<int32_t>(value)));
}

// Declared ahead for callers above the definitions. The unnamed namespace reopened further down is
// the same one within this source, so these names match.
void FillInspectState(const EvalValue& v, int32_t cls);

void FormatArrayValue(const EvalValue& v, int form);
void FormatStructValue(const EvalValue& v, int form);

void FormatAggregateOrPointer(const EvalValue& v, int32_t cls, int form) {
  const bool aggregate = cls == kClassAggregate;
  // An aggregate in the list form goes straight to its contents; its address is shown only in the
  // full form, as "@00401000 " before the brace.
  if (!(form == kFormList && aggregate)) {
    const uint32_t address = aggregate ? ValueAddress(v) : PointerTarget(v);
    if (form == kFormFetch) {
      bool isArray = TypeRecordTag(ResolveTypeAlias(v.type)) == kTagArray;
      FetchSlot.Value = address;
      // An array fetches as the address of its first element. Other aggregates have no single
      // number to give, so their Kind is kFetchNone even though Value is set.
      FetchSlot.Kind = aggregate && !isArray ? kFetchNone : kFetchAddress;
      return;
    }
    Print(aggregate ? "@%08lX" : "*%08lX", static_cast<unsigned long>(address));
    if (cls == kClassCharPointer && address != 0) {
      engine::PutChar(' ');
      // The length is unknown here, so the largest count is passed and FormatStringValue stops at
      // the terminator, the line's end or its own limit.
      FormatStringValue(address, 0xFFFFFFFF);
    }
    if (aggregate) engine::PutChar(' ');
  }
  if (!aggregate || form == kFormFetch) return;
  if (TypeRecordTag(ResolveTypeAlias(v.type)) == kTagArray) {
    FormatArrayValue(v, kFormList);
  } else {
    FormatStructValue(v, kFormList);
  }
}

}  // namespace

// ---- Classes and layout ----------------------------------------------------------------------

int32_t ValueDisplayClass(TypeNumber type, TypeNumber* enumBase) {
  // Loops only for references, which take the class of the type they name. The result is a base
  // code for basic types, a kClass value for the others, and 0x7FFF for an unknown tag or a
  // reference chain that does not end.
  for (int step = 0; step < kMaxTypeNesting; ++step) {
    // Tested before alias resolution, although that would lead to the same int answer through
    // kNoType.
    if (type == kPlainNumber) return kBaseInt;
    type = ResolveTypeAlias(type);
    if (type == kNoType) return kBaseInt;
    if (type < 256) {
      // Number 0x24 has a pointer bit and base 4, so it is a pointer to uchar and returns
      // kClassCharPointer; plain 0x04 returns 4.
      if (!(type & kPointerBits)) return static_cast<int32_t>(type & 15);
      const uint32_t base = type & 15;
      return base == kBaseChar || base == kBaseUchar ? kClassCharPointer : kClassPointer;
    }
    RecordCursor c;
    if (!FetchTypeRecord(type, c)) return kBaseInt;
    switch (ReadRecordByte(c)) {
      case kTagFunction: return kClassFunction;
      case kTagArray:
      case kTagStruct:
      case kTagClass: return kClassAggregate;
      case kTagPointer: {
        const uint8_t kind = ReadRecordByte(c);
        const TypeNumber target = ReadTypeRef(c);
        if (kind == kPointerReference) {
          type = target;
          continue;
        }
        return IsCharBase(target) ? kClassCharPointer : kClassPointer;
      }
      case kTagEnum:
        // An enumeration without a base reference counts as int. Callers that don't need the base
        // pass no pointer.
        if (enumBase) *enumBase = c.Peek() == kTypeRef ? ReadTypeRef(c) : TypeNumber{kTypeInt};
        return kClassEnum;
      default: return 0x7FFF;
    }
  }
  return 0x7FFF;
}

// Returns false for anything but a readable array record, and then count and elementSize are left
// as the caller set them. FillInspectState relies on this to tell arrays from structs.
bool ArrayLayout(TypeNumber type, TypeNumber& element, uint32_t& count, uint32_t& elementSize) {
  RecordCursor c;
  if (!FetchTypeRecord(ResolveTypeAlias(type), c) || ReadRecordByte(c) != kTagArray) return false;
  // The leaf reads in bits, so dividing by 8 gives the stored number, whether that is a byte size
  // or a DWARF element count.
  const uint32_t size = ReadSizeLeaf(c) / 8;
  element = ReadTypeRef(c);
  if (c.bad) return false;
  elementSize = TypeSize(element);
  if (Types.DebugFormat == kFormatDwarf) {
    // For int [12] DWARF stores 12 directly, while the other formats store 48 bytes and divide by
    // the element size of 4. An element size of 0 gives a count of 0, which avoids dividing by
    // zero and prints an empty array.
    count = elementSize ? size : 0;
  } else {
    count = elementSize ? size / elementSize : 0;
  }
  return true;
}

// A value holding an address carries it in value; otherwise the address is the place the value was
// found.
uint32_t ValueAddress(const EvalValue& v) {
  if (v.HoldsAddress()) return v.value;
  if (v.Class() == kClassNone) return v.value;
  return ValueLocation(v);
}

// Tests the outputs in the same order as OutputLineWidth. LineFull compares the two results, so a
// new output has to be added to both at the same position.
uint32_t OutputColumn() {
  if (engine::Out.LineListMode) return engine::LineListColumn();
  if (engine::Out.CaptureText) return engine::Out.CaptureCount;
  return engine::Scr.CursorColumn;
}

uint32_t OutputLineWidth() {
  if (engine::Out.LineListMode) return engine::kLineListColumns - 1;
  if (engine::Out.CaptureText) return engine::CaptureWidth();
  // Falls back to 80 columns while the console width is still zero.
  const uint32_t console = engine::Scr.ConsoleColumns ? engine::Scr.ConsoleColumns : 80;
  if (engine::EngineFlags.ScreenMode != 0 && engine::Scr.ColumnLimit) return engine::Scr.ColumnLimit;
  return console;
}

void ClearInspectState() { InspectState = InspectStateWords{}; }

// ---- Characters and strings ------------------------------------------------------------------

int PrintEscapedChar(uint8_t c) {
  // Comes before the printable range, which contains the backslash and would print it unescaped.
  // The result of each branch is the number of columns written, used by FormatCharValue for
  // padding.
  if (c == '\\') {
    engine::PutString("\\\\");
    return 2;
  }
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF)) {
    engine::PutChar(c);
    return 1;
  }
  if (c >= 7 && c <= 13) {
    engine::PutChar('\\');
    // The string follows the control codes from 7 to 13, so code 10 picks index 3, 'n'.
    engine::PutChar("abtnvfr"[c - 7]);
    return 2;
  }
  if (c == 0) {
    engine::PutString("\\0");
    return 2;
  }
  Print("\\x%02x", static_cast<unsigned>(c));
  return 4;
}

void FormatStringValue(uint32_t address, uint32_t count) {
  engine::PutChar('"');
  uint32_t limit = count < kStringReadLimit ? count : kStringReadLimit;
  // The column is checked again for each character because an escape may take up to four. The
  // closing quote is written however the loop ends.
  for (uint32_t i = 0; i < limit && !LineFull(); ++i) {
    const uint8_t c = TargetAccess.ReadByte(address + i);
    if (c == 0) break;
    // Requiring another byte within the limit keeps the trail read inside the count, for instance
    // inside a char array without a terminator.
    if (host::IsLeadByte(c) && i + 1 < limit) {
      const uint8_t trail = TargetAccess.ReadByte(address + i + 1);
      if (engine::CharClassTable[trail] & engine::kClassTrail) {
        engine::PutChar(c);
        engine::PutChar(trail);
        // Skips the trail byte already printed. When the second byte is no valid trail, the lead
        // byte falls through and is escaped alone.
        ++i;
        continue;
      }
    }
    PrintEscapedChar(c);
  }
  engine::PutChar('"');
}

// The caller's buffer needs 6 bytes: 65535 has five digits, plus the terminator.
void FormatUShort(char* out, uint16_t value) { std::snprintf(out, 6, "%u", static_cast<unsigned>(value)); }

// ---- Aggregates ------------------------------------------------------------------------------

namespace {

void FormatArrayValue(const EvalValue& v, int form) {
  TypeNumber element = kNoType;
  uint32_t count = 0, elementSize = 0;
  if (!ArrayLayout(v.type, element, count, elementSize)) return;
  const uint32_t base = ValueAddress(v);
  // One-byte elements of a basic type other than bool print as a string; the range test shuts out
  // pointer, enum and aggregate classes. Bool arrays stay in braces, as in {true,false}.
  if (form == kFormList && elementSize == 1 && ValueDisplayClass(element) != kBaseBool &&
      ValueDisplayClass(element) >= 0 && ValueDisplayClass(element) < 16) {
    FormatStringValue(base, count);
    return;
  }
  engine::PutChar('{');
  // Each element takes a column at least, so a line never shows more of them than it is wide
  // (output switched off does not advance the column).
  const uint32_t shown = form == kFormList ? OutputLineWidth() : kFullFormElementLimit;
  for (uint32_t i = 0; i < count && i < shown; ++i) {
    if (LineFull()) break;
    if (form == kFormList) {
      if (i) engine::PutChar(',');
    } else {
      if (EndListingLine()) break;
      Print("  [%d] = ", static_cast<int>(i));
    }
    EvalValue item;
    item.kind = kClassMemory;
    item.location = base + i * elementSize;
    item.type = element;
    FormatValue(item, form);
  }
  engine::PutChar('}');
}

// The members of a struct at an address (those of its base classes first, where they stand).
// Returns false when the line is full.
bool PrintMembers(MemberWalk walk, uint32_t base, int form, bool& first, int depth) {
  MemberInfo m;
  while (NextMember(walk, m)) {
    if (m.ref == kBaseClassRef) {
      AggregateRecord baseRecord;
      // Offsets add up on the way down: a base class at 4 with a member at 8 is read at base + 12.
      // A false result is passed up so that the outer levels stop as well.
      if (depth < kMaxTypeNesting && ReadAggregateRecord(m.type, baseRecord) &&
          !PrintMembers(baseRecord.members, base + m.offset, form, first, depth + 1))
        return false;
      continue;
    }
    if (form == kFormList && LineFull()) return false;
    if (form == kFormList) {
      if (!first) engine::PutChar(',');
    } else if (EndListingLine()) {
      return false;
    }
    first = false;
    EvalValue item;
    item.type = m.type;
    switch (m.placement) {
      case MemberPlacement::Static:
        item.kind = kClassStatic;
        // A static member has no offset in the object; its address comes from the "class::member"
        // symbol.
        item.location = LookupScopedName(m.className.View(), m.name.View());
        break;
      case MemberPlacement::BitField:
        item.kind = kClassMemory;
        item.location = base + m.offset;
        // Width goes in the upper part and position in the low byte: 3 bits at position 5 become
        // 0x305. HexMask depends on this layout.
        item.extra = static_cast<uint32_t>(m.bitWidth) << 8 | m.bitPosition;
        break;
      case MemberPlacement::Offset:
        item.kind = kClassMemory;
        item.location = base + m.offset;
        break;
    }
    if (form == kFormList) {
      if (m.placement == MemberPlacement::Static) {
        PutName(m.className);
        engine::PutString("::");
      }
      PutName(m.name);
      engine::PutChar('=');
    } else {
      engine::PutString("  ");
      PrintTypePrefix(m.type);
      PutName(m.name);
      engine::PutString(" = ");
    }
    FormatValue(item, form);
  }
  return true;
}

void FormatStructValue(const EvalValue& v, int form) {
  AggregateRecord record;
  engine::PutChar('{');
  // The braces are printed in either case, so a type whose record can't be read shows as "{}".
  if (ReadAggregateRecord(v.type, record)) {
    bool first = true;
    PrintMembers(record.members, ValueAddress(v), form, first, 0);
  }
  engine::PutChar('}');
}

uint16_t StringItemCount(uint32_t address) {
  // The terminator is counted: "abc" gives 4. An unterminated string gives kInspectStringMax.
  for (uint16_t n = 0; n < kInspectStringMax; ++n)
    if (TargetAccess.ReadByte(address + n) == 0) return static_cast<uint16_t>(n + 1);
  return kInspectStringMax;
}

void FillInspectState(const EvalValue& v, int32_t cls) {
  InspectStateWords& s = InspectState;
  // Stored for every class, but Kind is not set for functions or unreadable aggregates, so a later
  // value can still take over the state.
  s.Value = v;
  if (cls == kClassPointer || cls == kClassCharPointer) {
    s.Kind = kInspectPointer;
    s.ItemCount = 1;
    const uint32_t target = PointerTarget(v);
    if (cls == kClassCharPointer && target != 0) s.ItemCount = StringItemCount(target);
    return;
  }
  if (cls == kClassAggregate) {
    TypeNumber element = kNoType;
    uint32_t count = 0, elementSize = 0;
    // Arrays and structs share kClassAggregate, so the array reading is tried first and its
    // failure leads on to the struct.
    if (ArrayLayout(v.type, element, count, elementSize)) {
      s.Kind = kInspectArray;
      s.ElementSize = elementSize;
      s.TotalSize = count * elementSize;
      return;
    }
    AggregateRecord record;
    if (ReadAggregateRecord(v.type, record)) {
      s.Kind = kInspectStruct;
      s.ItemCount = s.MemberWalkWord = static_cast<uint16_t>(record.members.count);
      // Saved before any member has been read, so whoever uses it starts at the first one.
      s.Walk = record.members;
    }
    return;
  }
  if (cls == kClassFunction) return;
  s.Kind = kInspectPlain;
}

}  // namespace

// ---- The dispatcher --------------------------------------------------------------------------

void FormatValue(const EvalValue& value, int form) {
  // Ends values nested too deeply, such as damaged records that contain themselves. It returns
  // before the guard below exists, so Depth stays balanced.
  if (Formatter.Depth > kMaxTypeNesting) return;
  struct Nesting {
    // The initializer runs before the constructor body, so the old error kind is saved before it
    // is cleared. The destructor puts it back on every return path, so a failed read in a nested
    // value does not reach the enclosing one.
    uint16_t savedAccessError = TargetAccess.AccessErrorKind();
    Nesting() {
      ++Formatter.Depth;
      TargetAccess.SetAccessErrorKind(0);
    }
    ~Nesting() {
      --Formatter.Depth;
      TargetAccess.SetAccessErrorKind(savedAccessError);
    }
  } nesting;
  if (form == kFormFetch) FetchSlot = FetchSlotWords{};

  EvalValue v = value;
  // Must precede classification and recording, so that the object a reference names is what gets
  // inspected and printed.
  FollowReferences(v);
  TypeNumber enumBase = kNoType;
  const int32_t cls = ValueDisplayClass(v.type, &enumBase);
  // Filled before anything is printed: the elements and members re-enter this function and would
  // otherwise claim the state ahead of the array or struct holding them.
  if (form != kFormFetch && InspectState.Kind == kInspectUnset) FillInspectState(v, cls);

  if (cls == kClassFunction) {
    if (form != kFormFetch) Print("fnction @%lx", static_cast<unsigned long>(ValueAddress(v)));
    return;
  }
  if (cls == kClassEnum) {
    const uint32_t number = FetchNumber(v);
    if (form == kFormFetch) {
      FetchSlot.Value = number;
      FetchSlot.Kind = kFetchScalar;
      return;
    }
    FormatEnumValue(v.type, number, form);
    return;
  }
  if (cls == kClassPointer || cls == kClassCharPointer || cls == kClassAggregate) {
    FormatAggregateOrPointer(v, cls, form);
    return;
  }
  // What is left is a base code from 0 to 15, or 0x7FFF for a type that could not be classified.
  FormatBasicValue(v, cls, form);
}

void PrintValue(const EvalValue& value) {
  FormatValue(value, engine::EngineFlags.ListMode == 2 ? kFormList : kFormFull);
}

}  // namespace program
