// Values of the C modes: where a variable lives, fetching it by its type, following pointers
// and arrays, and selecting members (through base classes).
#include "engine/engine_words.h"
#include "program/evaluator_internal.h"
#include "program/scopes.h"
#include "program/target_access.h"

namespace program {

namespace {

using namespace eval;

// Values here travel as descriptions: a class, a location, a type and, once fetched, a value.
// Scope entries or address arithmetic set the location first, and target memory or registers are
// read only when a number is needed. FromScopeEntry starts a description, SelectMember and
// DereferenceValue move it to a part or a target, and LoadOperandValue fetches what it finally
// names. Frame-based locations stay relative until ValueLocation resolves them. While Skipping()
// holds, types are still worked out but the target is not read.
bool IsRecordOf(TypeNumber type, uint8_t tag, RecordCursor& c) {
  return FetchTypeRecord(type, c) && ReadRecordByte(c) == tag;
}

uint32_t ReadSized(uint32_t address, uint32_t size) {
  switch (size) {
    case 1: return TargetAccess.ReadByte(address);
    case 2: return TargetAccess.ReadWord(address);
    default: return TargetAccess.ReadDword(address);  // 4, and the low word of 8
  }
}

// Unpacks extra as SelectMember packs it, width in the high part and position in the low byte.
// With extra 0x304 the field is 3 bits wide at bit 4; if those bits are 101 and the type is
// signed, the top bit is set and the result is 0xFFFFFFFD, that is -3.
uint32_t ReadBitField(uint32_t address, uint32_t extra, TypeNumber type) {
  const uint32_t width = extra >> 8, position = extra & 0xFF;
  if (width == 0 || width > 32 || position >= 32) return 0;
  // Held in 64 bits, as is the mask, so that a width of 32 can be shifted without overflow.
  uint64_t word = TargetAccess.ReadDword(address);
  uint64_t mask = (uint64_t{1} << width) - 1;
  uint32_t value = static_cast<uint32_t>((word >> position) & mask);
  if (!IsUnsignedType(type) && width < 32 && (value >> (width - 1)) & 1) value |= ~static_cast<uint32_t>(mask);
  return value;
}

// Finds a member by name in a struct, its base classes included; the offsets of the bases
// are added on the way out.
bool FindMember(TypeNumber type, std::string_view name, int depth, MemberInfo& found) {
  AggregateRecord record;
  if (depth > kMaxTypeNesting || !ReadAggregateRecord(type, record)) return false;
  MemberInfo m;
  while (NextMember(record.members, m)) {
    if (m.ref == kBaseClassRef) {
      if (FindMember(m.type, name, depth + 1, found)) {
        // Each level adds its own base offset: a member at 4 in a base at 8 ends up at 12. A
        // static member has no place in the object, so its offset is left alone.
        if (found.placement != MemberPlacement::Static) found.offset += m.offset;
        return true;
      }
    } else if (m.name.View() == name) {
      found = m;
      return true;
    }
  }
  return false;
}

}  // namespace

void FromScopeEntry(EvalValue& v, uint32_t index) {
  // Cleared before the lookup, so an unknown index leaves an empty value rather than the previous
  // one.
  v = EvalValue{};
  const ScopeEntry* e = ScopeRecord(index);
  if (!e) return;
  v.kind = static_cast<uint16_t>(e->kind & kClassMask);
  v.location = static_cast<uint32_t>(e->value);
  v.type = e->type;
  // Stored as register number plus one; 0 means that no register is named.
  v.frameBase = static_cast<uint16_t>(e->baseRegister);
  // Under object kind 3 a static may be addressed from a base register.
  if (e->kind == kScopeStatic && e->baseRegister && engine::Eng.ObjectKind == 3)
    v.location += FrameRegisterValue(static_cast<int>(e->baseRegister - 1));
}

uint32_t ValueLocation(const EvalValue& v) {
  switch (v.Class()) {
    case kClassFrame:
      // frameBase 6 means register 5. Without a register the frame base of the current scope is
      // used.
      if (v.frameBase) return v.location + FrameRegisterValue(v.frameBase - 1);
      return v.location + Scopes.FrameBase;
    default: return v.location;
  }
}

void LoadOperandValue(EvalValue& v) {
  if (v.Class() == kClassNone) return;
  // Drops the flags of an earlier fetch, so a value that cannot be fetched below does not look
  // held.
  v.kind = v.Class();
  v.value = 0;
  TypeNumber type = ResolveTypeAlias(v.type);
  RecordCursor c;
  // A reference holds the address of what it names.
  for (int step = 0; step < kMaxTypeNesting && IsRecordOf(type, kTagPointer, c) && ReadRecordByte(c) == kPointerReference; ++step) {
    // The condition has already read the tag and the pointer mode, so the cursor stands at the
    // target type.
    TypeNumber target = ReadTypeRef(c);
    uint32_t address = 0;
    if (!Skipping()) address = v.Class() == kClassRegister ? FrameRegisterValue(static_cast<int>(v.location)) : TargetAccess.ReadDword(ValueLocation(v));
    v.kind = kClassMemory;
    v.location = address;
    v.type = target;
    type = ResolveTypeAlias(target);
  }
  if (IsRecordOf(type, kTagArray, c)) {
    // An array is used as its address; no element is read.
    v.kind |= kValueAddress;
    v.value = ValueLocation(v);
    return;
  }
  const uint32_t size = TypeSize(type);
  if (size == 0 || IsFloatType(type) || (type >= kFirstRecordType && !IsPointerType(type) && !IsRecordOf(type, kTagEnum, c)))
    return;  // structs, functions, floats: the location only
  const uint16_t held = IsPointerType(type) ? kValueAddress : kValueScalar;
  uint32_t value = 0;
  if (!Skipping()) {
    if (v.Class() == kClassRegister) {
      value = NormalizeValue(FrameRegisterValue(static_cast<int>(v.location)), type);
    } else if (v.extra) {
      // extra is nonzero for every bit field, even one at bit 0, because its width sits above the
      // low byte.
      value = ReadBitField(ValueLocation(v), v.extra, type);
    } else {
      value = NormalizeValue(ReadSized(ValueLocation(v), size), type);
    }
  }
  // Marked as held even when skipping, with value 0, so an expression can still be checked without
  // touching the target.
  v.kind |= held;
  v.value = value;
}

// Steps to element n of an array, or to the nth item at a pointer's target. The value is left
// unfetched.
bool DereferenceValue(EvalValue& v, uint32_t n) {
  if (v.type == kPlainNumber) return false;
  const TypeNumber type = ResolveTypeAlias(v.type);
  RecordCursor c;
  if (IsRecordOf(type, kTagArray, c)) {
    // The size leaf precedes the element type and has to be read to reach it.
    ReadSizeLeaf(c);
    TypeNumber element = ReadTypeRef(c);
    if (c.bad) return false;
    if (v.Class() == kClassNone) {
      if (!v.HoldsAddress()) return false;
      v.location = v.value;
      v.kind = kClassMemory;
    }
    // Index 3 with 4-byte elements adds 12. The class and frame base stay, so an array in a frame
    // remains frame-relative.
    v.location += n * TypeSize(element);
    v.type = element;
    v.kind = v.Class();
    v.extra = 0;
    return true;
  }
  TypeNumber target = kNoType;
  // Simple types below 256 carry their pointer form in bits of the number itself; clearing these
  // gives the target type.
  if (type != kNoType && type < 256 && (type & kPointerBits)) {
    target = type & ~kPointerBits;
  } else if (IsRecordOf(type, kTagPointer, c) && ReadRecordByte(c) == kPointerPlain) {
    target = ReadTypeRef(c);
    if (c.bad) return false;
  } else {
    return false;
  }
  uint32_t address = 0;
  if (v.HoldsValue()) {
    // A pointer already fetched or computed is used as it is; its storage is not read again.
    address = v.value;
  } else if (!Skipping()) {
    address = v.Class() == kClassRegister ? FrameRegisterValue(static_cast<int>(v.location)) : TargetAccess.ReadDword(ValueLocation(v));
  }
  // The address has been taken by now, so clearing also drops the pointer's own bit-field and
  // frame data.
  v = EvalValue{};
  v.kind = kClassMemory;
  v.location = address + n * TypeSize(target);
  v.type = target;
  return true;
}

bool SelectMember(EvalValue& v, const char* name, uint32_t length) {
  MemberInfo m;
  if (!FindMember(v.type, std::string_view(name, length), 0, m)) return false;
  switch (m.placement) {
    case MemberPlacement::Static:
      v.kind = kClassStatic;
      // Found by class and member name, so the object needs no storage of its own.
      v.location = LookupScopedName(m.className.View(), m.name.View());
      v.extra = 0;
      break;
    case MemberPlacement::BitField:
      if (v.Class() == kClassNone) return false;
      v.kind = v.Class();
      v.location += m.offset;
      v.extra = static_cast<uint32_t>(m.bitWidth) << 8 | m.bitPosition;
      break;
    case MemberPlacement::Offset:
      if (v.Class() == kClassNone) return false;
      v.kind = v.Class();
      v.location += m.offset;
      v.extra = 0;
      break;
  }
  v.type = m.type;
  return true;
}

}  // namespace program
