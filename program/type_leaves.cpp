// Reading type records: the bounded cursor, the leaves, and the walk over struct members.
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

// Running out of bytes sets bad and gives 0. The readers here do not clear bad, so a caller can
// read several fields and test it once at the end.
uint8_t ReadRecordByte(RecordCursor& c) {
  if (c.Left() < 1) {
    c.bad = true;
    return 0;
  }
  return *c.p++;
}

uint16_t ReadRecordU16(RecordCursor& c) {
  if (c.Left() < 2) {
    c.bad = true;
    // A cut-off value uses up the remaining bytes, so they are not taken for the next field.
    c.p = c.end;
    return 0;
  }
  uint16_t v = static_cast<uint16_t>(c.p[0] | (c.p[1] << 8));
  c.p += 2;
  return v;
}

uint32_t ReadRecordU32(RecordCursor& c) {
  if (c.Left() < 4) {
    c.bad = true;
    c.p = c.end;
    return 0;
  }
  // The top byte is widened to unsigned before the shift, because shifting it as an int could
  // reach the sign bit.
  uint32_t v = c.p[0] | (c.p[1] << 8) | (c.p[2] << 16) | (static_cast<uint32_t>(c.p[3]) << 24);
  c.p += 4;
  return v;
}

// The cursor points straight into the text store; nothing is copied. When the type has no record
// or an empty one, the cursor comes back reset and the result is false.
bool FetchTypeRecord(TypeNumber type, RecordCursor& record) {
  record = {};
  TextHandle handle = TypeRecordHandle(type);
  if (handle == 0) return false;
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(handle, length);
  if (!bytes || length == 0) return false;
  record.p = bytes;
  record.end = bytes + length;
  return true;
}

uint8_t TypeRecordTag(TypeNumber type) {
  RecordCursor c;
  return FetchTypeRecord(type, c) ? c.Peek() : 0;
}

// Sizes are in bits; callers divide by 8 where they want bytes. A marker byte announces two or
// four bytes of value, and any other byte is the value itself: 0x20 is 32 bits, while 0x85 0x40
// 0x01 is 320 bits, or 40 bytes.
uint32_t ReadSizeLeaf(RecordCursor& c) {
  uint8_t b = ReadRecordByte(c);
  switch (b) {
    case 0x85:
    case 0x89: return ReadRecordU16(c);
    case 0x86:
    case 0x8A: return ReadRecordU32(c);
    default: return b;
  }
}

// Differs from ReadSizeLeaf in its markers: here 0x88 announces a one-byte value, where a size
// leaf would take 0x88 as the number 136.
uint32_t ReadCountLeaf(RecordCursor& c) {
  uint8_t b = ReadRecordByte(c);
  switch (b) {
    case 0x85:
    case 0x89: return ReadRecordU16(c);
    case 0x88: return ReadRecordByte(c);
    default: return b;
  }
}

uint32_t ReadOffsetLeaf(RecordCursor& c) {
  uint8_t b = ReadRecordByte(c);
  switch (b) {
    case 0x88: return ReadRecordByte(c);
    case 0x85:
    case 0x89: return ReadRecordU16(c);
    case 0x90: return ReadRecordU32(c);
    default: return b;
  }
}

// The text lies inside the record and is not zero-terminated, so it must be used with its length.
// If the name marker is absent, bad is set and the cursor stays where it was.
NameLeaf ReadNameLeaf(RecordCursor& c) {
  NameLeaf name;
  if (c.Peek() != kNameLeaf) {
    c.bad = true;
    return name;
  }
  ++c.p;
  uint8_t n = ReadRecordByte(c);
  if (c.Left() < n) {
    c.bad = true;
    c.p = c.end;
    return name;
  }
  name.text = reinterpret_cast<const char*>(c.p);
  name.length = n;
  c.p += n;
  return name;
}

// A wrong tag sets bad but the four number bytes are still consumed, so callers must check bad
// before using the returned number.
TypeNumber ReadTypeRef(RecordCursor& c, uint8_t* tag) {
  uint8_t b = ReadRecordByte(c);
  if (tag) *tag = b;
  if (b != kTypeRef && b != kBaseClassRef) c.bad = true;
  return ReadRecordU32(c);
}

namespace {

// One member's placement after its NAME.
void ReadPlacement(RecordCursor& c, MemberInfo& m) {
  // The marker is only peeked at, because in the plain case that byte already belongs to the
  // offset leaf.
  uint8_t b = c.Peek();
  if (b == kBitFieldPlacement) {
    ++c.p;
    m.placement = MemberPlacement::BitField;
    m.offset = 0;
    // The offset of a bit field is optional; without its marker it stays 0 and the width follows
    // at once.
    if (c.Peek() == 0x90) {
      ++c.p;
      m.offset = ReadRecordU32(c);
    }
    m.bitWidth = ReadRecordByte(c);
    m.bitPosition = ReadRecordByte(c);
  } else if (b == kStaticPlacement) {
    ++c.p;
    m.placement = MemberPlacement::Static;
    uint8_t n = ReadRecordByte(c);
    if (c.Left() < n) {
      c.bad = true;
      c.p = c.end;
      return;
    }
    m.className.text = reinterpret_cast<const char*>(c.p);
    m.className.length = n;
    c.p += n;
  } else {
    m.placement = MemberPlacement::Offset;
    m.offset = ReadOffsetLeaf(c);
  }
}

}  // namespace

// Prepares a walk for NextMember and leaves c just after the record's name, not after the members.
uint32_t ReadMemberCount(RecordCursor& c, MemberWalk& walk, NameLeaf* recordName) {
  walk = {};
  walk.count = ReadCountLeaf(c);
  NameLeaf name = ReadNameLeaf(c);
  if (recordName) *recordName = name;
  // A reference is 5 bytes, a tag and a four-byte number, so a name marker at distance 5 means
  // each reference is followed by its own name. With a single member the two layouts are the same
  // bytes.
  walk.interleaved = Types.DebugFormat == kFormatDwarf && c.Peek(5) == kNameLeaf;
  walk.refs = c;
  walk.names = c;
  if (!walk.interleaved) {
    // All the references first, 5 bytes each, then the names with their placements.
    uint64_t refBytes = 5ull * walk.count;
    // For 3 members the names start 15 bytes on. A count needing more bytes than remain marks the
    // walk bad, so NextMember stops at once.
    if (refBytes > c.Left()) {
      walk.names.p = c.end;
      walk.names.bad = true;
    } else {
      walk.names.p = c.p + refBytes;
    }
  }
  if (c.bad) walk.refs.bad = walk.names.bad = true;
  return walk.count;
}

void SkipMemberLeaves(RecordCursor& c) {
  MemberInfo m;
  ReadNameLeaf(c);
  ReadPlacement(c, m);
}

// Returns false both at the end and on damage. A caller that must tell them apart compares the
// members it received with walk.count, as IsUnionRecord does.
bool NextMember(MemberWalk& walk, MemberInfo& member) {
  if (walk.index >= walk.count || walk.refs.bad || walk.names.bad) return false;
  member = {};
  if (walk.interleaved) {
    member.type = ReadTypeRef(walk.refs, &member.ref);
    member.name = ReadNameLeaf(walk.refs);
    ReadPlacement(walk.refs, member);
    // Keeps names standing after the last member read, as it does in the split layout.
    walk.names = walk.refs;
  } else {
    member.type = ReadTypeRef(walk.refs, &member.ref);
    member.name = ReadNameLeaf(walk.names);
    ReadPlacement(walk.names, member);
  }
  if (walk.refs.bad || walk.names.bad) return false;
  ++walk.index;
  return true;
}

// Follows aliases first. True means that the tag was struct or class; damage further in shows up
// when NextMember refuses to go on.
bool ReadAggregateRecord(TypeNumber type, AggregateRecord& record) {
  record = {};
  RecordCursor c;
  if (!FetchTypeRecord(ResolveTypeAlias(type), c)) return false;
  uint8_t tag = ReadRecordByte(c);
  if (tag != kTagStruct && tag != kTagClass) return false;
  record.tag = tag;
  record.sizeBits = ReadSizeLeaf(c);
  ReadMemberCount(c, record.members, &record.name);
  return true;
}

// Unions share the struct tag, so they are recognised by layout: at least two members, all plain
// and at offset 0. One member at offset 0 proves nothing and counts as a struct.
bool IsUnionRecord(TypeNumber type) {
  AggregateRecord record;
  if (!ReadAggregateRecord(type, record) || record.tag != kTagStruct) return false;
  if (record.members.count < 2) return false;
  MemberInfo m;
  uint32_t seen = 0;
  while (NextMember(record.members, m)) {
    if (m.placement != MemberPlacement::Offset || m.offset != 0) return false;
    ++seen;
  }
  // A walk cut short by damage has seen fewer members than counted and is not reported as a union.
  return seen == record.members.count;
}

}  // namespace program
