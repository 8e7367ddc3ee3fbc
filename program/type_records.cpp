// Type operations shared by the loaders, the evaluator and the value formatter: alias
// resolution, sizes, new derived records, equality and the lookups by name.
#include <cstdio>
#include <cstring>

#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

TypeRecordWords Types;

namespace {

constexpr uint8_t kBaseSizes[16] = {1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 0, 0, 0, 0, 1, 0};
using enum host::MessageId;
constexpr int kEqualDepthLimit = 15;
// Record pairs one equality test may compare: members that refer back to their own records
// would otherwise multiply the work at every level.
constexpr int kEqualBudget = 4096;

// Any pointer bit makes the size 4, whatever the base type in the low four bits.
uint32_t BasicSize(TypeNumber type) { return (type & kPointerBits) ? 4 : kBaseSizes[type & 15]; }

// Size in bytes, or 0 for no type, a function, a missing record or nesting beyond the limit. Depth
// rises with each followed reference, so records that refer to each other cannot recurse without
// end.
uint32_t SizeOf(TypeNumber type, int depth) {
  type = ResolveTypeAlias(type);
  if (type == kNoType) return 0;
  if (type < 256) return BasicSize(type);
  RecordCursor c;
  if (!FetchTypeRecord(type, c)) return 0;
  if (depth > kMaxTypeNesting) return 0;
  switch (ReadRecordByte(c)) {
    case kTagFunction: return 0;
    case kTagArray: {
      uint32_t size = ReadSizeLeaf(c) / 8;
      // Only in this format does the leaf hold an element count, which must be multiplied by the
      // element's size.
      if (Types.DebugFormat != kFormatDwarf) return size;
      TypeNumber element = ReadTypeRef(c);
      return c.bad ? 0 : size * SizeOf(element, depth + 1);
    }
    case kTagStruct:
    case kTagClass: return ReadSizeLeaf(c) / 8;
    case kTagPointer: {
      if (ReadRecordByte(c) != kPointerReference) return 4;
      TypeNumber target = ReadTypeRef(c);
      return c.bad ? 0 : SizeOf(target, depth + 1);
    }
    case kTagEnum:
      // An enum without an underlying type takes 4 bytes.
      if (c.Peek() != kTypeRef) return 4;
      return SizeOf(ReadTypeRef(c), depth + 1);
    default: engine::CommandError(kMsgInternalError);
  }
}

struct EqualWalk {
  int budget = kEqualBudget;
};

// Compares by structure. Struct members must agree in number, order, reference tag and type, but
// their names and offsets are not compared. The early test of record length and tag rejects most
// mismatches before any field is read.
int Equal(TypeNumber a, TypeNumber b, int depth, EqualWalk& walk) {
  a = ResolveTypeAlias(a);
  b = ResolveTypeAlias(b);
  if (a == b) return 1;
  if (a < 256 || b < 256) return 0;
  RecordCursor ra, rb;
  if (!FetchTypeRecord(a, ra) || !FetchTypeRecord(b, rb)) return 0;
  if (ra.Left() != rb.Left() || ra.Peek() != rb.Peek()) return 0;
  // Running out of depth or budget answers equal: a list node that points to its own type would
  // otherwise recurse for ever, and no difference has been found on this path. The budget is
  // shared by all branches of one test.
  if (depth > kEqualDepthLimit || --walk.budget < 0) return 1;
  uint8_t tag = ReadRecordByte(ra);
  ReadRecordByte(rb);
  switch (tag) {
    case kTagArray: {
      if (ReadSizeLeaf(ra) != ReadSizeLeaf(rb)) return 0;
      if (ra.Peek() != kTypeRef || rb.Peek() != kTypeRef) return 0;
      TypeNumber ea = ReadTypeRef(ra), eb = ReadTypeRef(rb);
      if (ra.bad || rb.bad) return 0;
      return Equal(ea, eb, depth + 1, walk);
    }
    case kTagStruct:
    case kTagClass: {
      if (ReadSizeLeaf(ra) != ReadSizeLeaf(rb)) return 0;
      MemberWalk wa, wb;
      if (ReadMemberCount(ra, wa) != ReadMemberCount(rb, wb)) return 0;
      MemberInfo ma, mb;
      for (uint32_t i = 0; i < wa.count; ++i) {
        if (!NextMember(wa, ma) || !NextMember(wb, mb)) return 0;
        if (ma.ref != mb.ref || !Equal(ma.type, mb.type, depth + 1, walk)) return 0;
      }
      return 1;
    }
    case kTagPointer: {
      // The first pair of bytes is the pointer kind, the second the tag of the reference; the
      // target numbers follow.
      if (ReadRecordByte(ra) != ReadRecordByte(rb) || ReadRecordByte(ra) != ReadRecordByte(rb)) return 0;
      TypeNumber ta = ReadRecordU32(ra), tb = ReadRecordU32(rb);
      if (ra.bad || rb.bad) return 0;
      return Equal(ta, tb, depth + 1, walk);
    }
    // Other records, such as functions and enums, count as equal on tag and length alone.
    default: return 1;
  }
}

}  // namespace

// Follows alias records to the first type that is not one. A number whose record cannot be fetched
// is returned unchanged, so callers still have to check FetchTypeRecord.
TypeNumber ResolveTypeAlias(TypeNumber type) {
  for (int step = 0; step < kMaxAliasSteps; ++step) {
    if (type == kPlainNumber) return kNoType;
    if (type < kFirstRecordType) return type;
    RecordCursor c;
    if (!FetchTypeRecord(type, c) || c.Peek() != kTagAlias) return type;
    ++c.p;
    type = ReadRecordU32(c);
  }
  return kNoType;  // an alias chain that never ends names no type
}

uint32_t TypeSize(TypeNumber type) { return SizeOf(type, 0); }

// Stores the record's bytes as a text and puts its handle in the next type slot. Failure sets the
// engine's error flag and returns kNoType.
TypeNumber AddDerivedType(const uint8_t* bytes, uint32_t length) {
  auto fail = [] {
    engine::Eng.ErrorFlag = static_cast<uint16_t>(-1);
    return kNoType;
  };
  if (Store.TypeCount == 0) {
    if (GrowTypeTable() != 0) return fail();
    // Slots 0-31 stay empty: the first number handed out is 544.
    Store.TypeCount = 32;
    // The offset counts bytes of four-byte slots, so the 32 skipped slots make 128. Count and
    // offset must advance together.
    Store.TypePageOffset = 128;
  } else if (Store.TypePageOffset >= kPageBytes) {
    if (GrowTypeTable() != 0) return fail();
  }
  uint32_t slot = Store.TypeCount;
  if (slot / kTypeSlotsPerPage >= Store.TypePageCount) return fail();
  // The text is stored before the slot is filled, so a failure here leaves the type count
  // unchanged.
  TextHandle handle = StoreText(length, bytes);
  if (handle == 0) return fail();
  Store.TypePages[slot / kTypeSlotsPerPage][slot % kTypeSlotsPerPage] = handle;
  Store.TypePageOffset = static_cast<uint16_t>(Store.TypePageOffset + 4);
  ++Store.TypeCount;
  return slot + kFirstRecordType;
}

// The target number is written low byte first, as ReadRecordU32 expects it.
TypeNumber MakePointerType(TypeNumber target, uint8_t kind) {
  uint8_t record[7] = {kTagPointer,
                       kind,
                       kTypeRef,
                       static_cast<uint8_t>(target),
                       static_cast<uint8_t>(target >> 8),
                       static_cast<uint8_t>(target >> 16),
                       static_cast<uint8_t>(target >> 24)};
  return AddDerivedType(record, sizeof record);
}

// Takes bytes, writes bits, and returns the leaf's length; out needs room for 5 bytes. For
// example, 40 bytes is 320 bits, written as 0x85 0x40 0x01.
int EncodeSizeLeaf(uint8_t* out, uint32_t bytes) {
  uint32_t bits = bytes * 8;
  // Up to 31 bytes the bit count, at most 248, fits one byte. Being a multiple of 8, it cannot
  // equal a marker that ReadSizeLeaf looks for.
  if (bytes < 32) {
    out[0] = static_cast<uint8_t>(bits);
    return 1;
  }
  // 8191 bytes is 65528 bits, the largest whole-byte size that fits the two-byte form.
  if (bytes > 8191) {
    out[0] = 0x86;
    for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(bits >> (8 * i));
    return 5;
  }
  out[0] = 0x85;
  out[1] = static_cast<uint8_t>(bits);
  out[2] = static_cast<uint8_t>(bits >> 8);
  return 3;
}

int TypesEqual(TypeNumber a, TypeNumber b, int depth) {
  EqualWalk walk;
  return Equal(a, b, depth, walk);
}

// Looks up "class::member" and returns its value. A result of 0 can mean either no such symbol or
// a symbol whose value is 0.
uint32_t LookupScopedName(std::string_view className, std::string_view member) {
  char name[600];
  int n = std::snprintf(name, sizeof name, "%.*s::%.*s", static_cast<int>(className.size()), className.data(),
                        static_cast<int>(member.size()), member.data());
  // A name cut off at the buffer's end could match a different symbol, so it is refused.
  if (n < 0 || static_cast<size_t>(n) >= sizeof name) return 0;
  uint32_t value = 0;
  return GetSymbolValue(name, value) ? value : 0;
}

// Scans the slots in order, so the lowest-numbered struct or class with this tag name wins. Empty
// slots fail the fetch and are passed over; aliases are not followed.
TypeNumber FindStructByTag(std::string_view name) {
  for (uint32_t slot = 0; slot < Store.TypeCount; ++slot) {
    TypeNumber type = slot + kFirstRecordType;
    RecordCursor c;
    if (!FetchTypeRecord(type, c)) continue;
    uint8_t tag = ReadRecordByte(c);
    if (tag != kTagStruct && tag != kTagClass) continue;
    ReadSizeLeaf(c);
    ReadCountLeaf(c);
    while (c.Peek() == kTypeRef && c.Left() >= 5) c.p += 5;
    NameLeaf tagName = ReadNameLeaf(c);
    if (!c.bad && tagName.View() == name) return type;
  }
  return kNoType;
}

}  // namespace program
