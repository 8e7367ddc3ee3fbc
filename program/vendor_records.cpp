// ReadVendorDebugInfo: the ".vdebug" records in order. Units, functions, blocks and
// variables become scope entries; structures (their member records read twice: types, then
// names and places), enumerations, arrays, function types and typedefs become type records.
#include <cstring>
#include <string>
#include <vector>

#include "program/dwarf1.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/module_lines.h"
#include "program/reader_scopes.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/type_records.h"
#include "program/vendor_debug.h"

namespace program {

namespace {

// Turns the vendor debug records into scope entries, type records and symbol links.
// ReadVendorDebugInfo loads both sections into V, then ParseRecord decodes one record at a time
// and WriteRecord passes it to the handler for its tag. V carries the open unit, function, blocks
// and aggregate from record to record, so the records must be handled in file order. A handler may
// change the offset of the next record, which is how a structure gets its second pass and an empty
// block is skipped. A nonzero code from a handler ends the read.
enum : uint16_t {
  kRecordStruct = 1, kRecordArray = 2, kRecordEnumerator = 4, kRecordBlockEnd = 5, kRecordFunctionEnd = 7, kRecordAggregateEnd = 8,
  kRecordEnum = 9, kRecordParameter = 10, kRecordFunctionType = 11, kRecordGlobalFunction = 12, kRecordGlobalVariable = 13,
  kRecordStaticFunction = 17, kRecordBlockBegin = 19, kRecordLocal = 20, kRecordMember = 21, kRecordUnit = 22, kRecordTypedef = 23,
  kRecordRange = 26,
};

constexpr uint32_t kHeaderBytes = 6;
constexpr uint32_t kMapDivisor = 16;  // loader-map key = record offset / 16
constexpr size_t kMaxBlockLevels = 256;
constexpr uint32_t kTypeInt = 0x82;
// A marker in the block stack, not an entry index: BlockEnd changes no scope entry for it, so the
// function's block keeps the range that Function gave it.
constexpr uint32_t kBodyBlock = 0xFFFFFFFF;

// One decoded record. What value holds depends on the tag: an address, a size in bytes, a member's
// place or an enumerator's value. Likewise length is a code length or the width of a bit field.
struct Record {
  uint32_t offset = 0, size = 0;
  uint16_t tag = 0;
  uint32_t value = 0;
  uint16_t count = 0;
  bool hasLength = false;
  uint32_t length = 0;
  bool hasEnd = false;
  uint32_t end = 0;
  int16_t kind = 0;  // storage: 3 static, 4 frame, 5 register; 0 none
  uint32_t storage = 0;
  // Stays in force when the record carries no type attribute.
  uint32_t type = kTypeInt;
  uint32_t pointers = 0;
  std::string name;
};

// State that outlives a single record. The parts of an aggregate are kept in separate buffers
// because the finished record has all member types before the first name, while the two are
// gathered in different passes.
struct VendorWalkWords {
  std::vector<uint8_t> debug, strings;
  bool unitOpen = false;
  // Index of the unit's scope entry, meaningful while unitOpen is true.
  uint32_t unitScope = 0;
  // bodyPending is set between a function record and its first block begin.
  bool inFunction = false, bodyPending = false;
  std::vector<uint32_t> blocks;  // scope entry of each open block; kBodyBlock for a body
  bool chainOpen = false;
  // The structure or enumeration being read.
  enum Pass : uint8_t { None, Types, Names, Enumerators } pass = None;
  uint32_t number = 0, firstMember = 0;
  std::vector<uint8_t> head, types, names;
  // Offset in head of the two count bytes, which stay 0 until the members have been counted.
  size_t countAt = 0;
  uint32_t members = 0;
};
VendorWalkWords V;

uint32_t FundamentalIndex(uint32_t index) {
  // Must come before the next test, which would otherwise take 25 along with the other indexes
  // from 24 up.
  if (index == 25) return 0x84;
  return index >= 24 ? 0x80 : FundamentalType(index);
}

// The record at offset with its attributes; 0 or 2.
int ParseRecord(uint32_t offset, Record& r) {
  const std::vector<uint8_t>& d = V.debug;
  // The offset must not lie past the end of the section, or this unsigned difference would wrap;
  // both callers check that first.
  if (d.size() - offset < kHeaderBytes) return kLoadFormatError;
  r = {};
  r.offset = offset;
  r.tag = GetU16(d.data() + offset);
  // The low 16 bits of the word are the record's size, header included.
  r.size = GetU32(d.data() + offset + 2) & 0xFFFF;
  if (r.size < kHeaderBytes || r.size > d.size() - offset) return kLoadFormatError;
  ByteCursor c(d.data() + offset + kHeaderBytes, d.data() + offset + r.size);
  while (c.Left()) {
    const uint16_t code = c.U16();
    if (c.bad || code > kVendorMaxAttribute) return kLoadFormatError;
    const int n = VendorAttributeBytes(code);
    // Checked before the switch, so the cases can read their 2, 4 or 6 data bytes without a test
    // of their own.
    if (c.Left() < static_cast<size_t>(n)) return kLoadFormatError;
    const uint8_t* p = c.p;
    c.Skip(static_cast<uint32_t>(n));
    switch (code) {
      case kVendorNameAttribute: {
        const uint32_t at = GetU32(p);
        const std::vector<uint8_t>& s = V.strings;
        // The name must end inside the table, because the assignment below reads up to the NUL.
        if (at >= s.size() || !std::memchr(s.data() + at, 0, s.size() - at)) return kLoadFormatError;
        r.name = reinterpret_cast<const char*>(s.data() + at);
        // One leading underscore is dropped: "_main" becomes "main" and "__x" becomes "_x".
        if (!r.name.empty() && r.name[0] == '_') r.name.erase(0, 1);
        break;
      }
      // Several codes fill the same field, so when a record has more than one of them the last one
      // counts.
      case 4: case 6: case 7: case 27: case 28: r.value = GetU32(p); break;
      case 5: case 29: r.count = GetU16(p); break;
      case 15: case 16: case 31: case 40: r.hasLength = true; r.length = GetU32(p); break;
      case 20: r.type = FundamentalIndex(GetU16(p)); break;
      case 21: r.hasEnd = true; r.end = GetU32(p); break;
      case 23: r.kind = kScopeStatic; r.storage = GetU32(p); break;
      // The storage value follows two other data bytes, which are not used.
      case 24: r.kind = kScopeFrame; r.storage = GetU32(p + 2); break;
      case 25: r.kind = kScopeRegister; r.storage = GetU32(p); break;
      // Each attribute with the value 1 adds one pointer level; other values add none.
      case 43: if (GetU16(p) == 1) ++r.pointers; break;
      // A type is named by the offset of its record. The divisor must be the one in RecordNumber,
      // so that the reference and the record use the same map key.
      case 44: r.type = LoaderMapType(GetU32(p) / kMapDivisor); break;
      // Other codes within the table need no handling, since the cursor has already moved past
      // their data.
      default: break;
    }
  }
  // Done after the loop because the end may be read before the start. A value of 0x1000 and an end
  // of 0x1040 give a length of 0x40, which replaces any length attribute.
  if (r.hasEnd) {
    r.hasLength = true;
    r.length = r.end - r.value;
  }
  return kLoadOk;
}

// The record's type with its pointer levels.
int RecordType(const Record& r, uint32_t& type) {
  type = r.type;
  return PointerTypeChain(type, r.pointers);
}

int StoreRecord(uint32_t number, const std::vector<uint8_t>& record) { return StoreTypeVector(number, record); }

uint32_t RecordNumber(const Record& r) { return LoaderMapType(r.offset / kMapDivisor); }

int AddScope(int16_t kind, uint32_t value, uint32_t type, uint32_t length, const std::string& name) {
  return AddNamedScope(kind, value, type, length, name);
}

int AddBlock(uint32_t low, uint32_t length) { return AddBlockScope(low, length, V.chainOpen); }

int CloseBlockChain() { return CloseBlockScopes(V.chainOpen); }

// The current unit's range grows to cover [low, high).
void CoverInUnit(uint32_t low, uint32_t high) {
  ScopeEntry* unit = V.unitOpen ? ScopeRecord(V.unitScope) : nullptr;
  // An empty range is ignored, and so is one whose end wrapped below its start.
  if (!unit || high <= low) return;
  const uint32_t start = static_cast<uint32_t>(unit->value);
  // Length 0 means the unit has no range yet. The first range replaces the start, which would
  // otherwise stay at 0 and stretch the unit down to address 0.
  if (unit->length == 0) {
    unit->value = static_cast<int32_t>(low);
    unit->length = high - low;
    return;
  }
  // A unit covering 0x100 to 0x200 that meets 0x80 to 0x180 ends up with start 0x80 and length
  // 0x180.
  const uint32_t newStart = low < start ? low : start;
  const uint32_t end = start + unit->length, newEnd = high > end ? high : end;
  unit->value = static_cast<int32_t>(newStart);
  unit->length = newEnd - newStart;
}

// The program range: its start set when still 0; its end (kept in the length word until
// the load command makes it a length) grows.
void CoverInProgram(uint32_t low, uint32_t high) {
  if (ProgramRange.start == 0) ProgramRange.start = low;
  if (high > ProgramRange.length) ProgramRange.length = high;
}

// The unit starts with an empty range, which its function and range records extend through
// CoverInUnit. State left from the unit before is dropped here.
int Unit(const Record& r) {
  if (int r2 = AddScope(kScopeUnit, 0, 0, 0, BaseName(r.name.c_str())); r2 != 0) return r2;
  V.unitOpen = true;
  V.unitScope = Scopes.Count - 1;
  V.chainOpen = false;
  V.inFunction = V.bodyPending = false;
  V.blocks.clear();
  return kLoadOk;
}

// Writes the function's type record first, since the static entry or symbol link refers to its
// number, and adds the function's block last. The block gets its range here, so the first block
// begin that follows only has to be noted.
int Function(const Record& r) {
  const uint32_t length = r.hasLength ? r.length : 0;
  CoverInUnit(r.value, r.value + length);
  CoverInProgram(r.value, r.value + length);
  uint32_t type = 0;
  if (int e = RecordType(r, type); e != 0) return e;
  std::vector<uint8_t> record{kTagFunction, 0x80};
  EncodeTypeRef(record, type);
  record.push_back('d');
  // The record has one byte for the count, so just the low 8 bits are kept.
  record.push_back(static_cast<uint8_t>(r.count));
  const uint32_t number = RecordNumber(r);
  if (int e = StoreRecord(number, record); e != 0) return e;
  if (r.tag == kRecordStaticFunction) {
    // The blocks of the function before are closed first, so that this entry does not join their
    // chain.
    if (int e = CloseBlockChain(); e != 0) return e;
    if (int e = AddScope(kScopeStatic, r.value, number, 0, r.name); e != 0) return e;
  } else {
    // A global function gets no scope entry of its own name; its type is attached to the symbol
    // instead.
    LinkSymbolToDebug(number, r.value, r.name.c_str());
  }
  if (int e = AddBlock(r.value, length); e != 0) return e;
  V.blocks.clear();
  V.inFunction = true;
  V.bodyPending = true;
  return kLoadOk;
}

int BlockBegin(const Record& r, uint32_t& next) {
  // The first begin after a function record is its body, whose scope entry already exists. This is
  // tested before the empty block case, so an empty body also pushes its marker and its end record
  // finds something to pop.
  if (V.bodyPending) {
    V.bodyPending = false;
    V.blocks.push_back(kBodyBlock);
    return kLoadOk;
  }
  // A block that ends at once writes nothing.
  if (V.debug.size() - next >= kHeaderBytes && GetU16(V.debug.data() + next) == kRecordBlockEnd) {
    Record end;
    // Parsing the end record checks that it lies inside the section before its size is used to
    // step over it.
    if (int e = ParseRecord(next, end); e != 0) return e;
    next += end.size;
    return kLoadOk;
  }
  (void)r;
  if (V.blocks.size() >= kMaxBlockLevels) return kLoadFormatError;
  // The range is not known yet; BlockEnd fills it in through the index pushed below.
  if (int e = AddBlock(0, 0); e != 0) return e;
  V.blocks.push_back(Scopes.Count - 1);
  return kLoadOk;
}

int BlockEnd(const Record& r) {
  // An end without an open block is the format error, which also keeps back() from being called on
  // an empty vector.
  if (V.blocks.empty()) return kLoadFormatError;
  const uint32_t scope = V.blocks.back();
  V.blocks.pop_back();
  if (ScopeEntry* e = scope == kBodyBlock ? nullptr : ScopeRecord(scope)) {
    e->value = static_cast<int32_t>(r.value);
    e->length = r.hasLength ? r.length : 0;
  }
  return kLoadOk;
}

int Variable(const Record& r) {
  // A variable without a storage attribute has no place to show and is dropped without an error.
  if (r.kind == 0) return kLoadOk;
  uint32_t type = 0;
  if (int e = RecordType(r, type); e != 0) return e;
  if (r.tag == kRecordGlobalVariable) {
    LinkSymbolToDebug(type, r.storage, r.name.c_str());
    return kLoadOk;
  }
  int16_t kind = r.kind;
  // A local record outside a function belongs to the unit. The open block chain is closed before
  // its entry is added, and frame storage is turned into static.
  if (r.tag == kRecordLocal && !V.inFunction) {
    if (int e = CloseBlockChain(); e != 0) return e;
    if (kind == kScopeFrame) kind = kScopeStatic;
  }
  if (r.tag == kRecordParameter && TypeRecordTag(type) == program::kTagArray) {
    // A parameter declared as an array is a pointer to its element.
    RecordCursor c;
    // The fields must be read in the order in which TypeRecord writes an array: tag, size, element
    // type.
    FetchTypeRecord(type, c);
    ReadRecordByte(c);
    ReadSizeLeaf(c);
    uint32_t element = ReadTypeRef(c);
    if (c.bad) element = 0;
    if (int e = PointerTypeChain(element, 1); e != 0) return e;
    type = element;
  }
  return AddScope(kind, r.storage, type, 0, r.name);
}

// ---- Structures and enumerations --------------------------------------------------------------

int OpenAggregate(const Record& r, uint32_t next) {
  // Aggregates cannot nest, because V has room for one at a time.
  if (V.pass != VendorWalkWords::None) return kLoadFormatError;
  V.number = RecordNumber(r);
  V.head.clear();
  V.types.clear();
  V.names.clear();
  V.members = 0;
  if (r.tag == kRecordEnum) {
    V.head = {program::kTagEnum, kNameLeaf};
    EncodeNameLeaf(V.head, r.name.data(), r.name.size());
    V.pass = VendorWalkWords::Enumerators;
    return kLoadOk;
  }
  V.head.push_back(program::kTagStruct);
  uint8_t leaf[5];
  const int n = EncodeSizeLeaf(leaf, r.value);
  V.head.insert(V.head.end(), leaf, leaf + n);
  V.head.push_back(0x85);
  // Noted before the two zero bytes are added, since the size leaf before them varies in length.
  V.countAt = V.head.size();
  V.head.insert(V.head.end(), {0, 0, kNameLeaf});
  EncodeNameLeaf(V.head, r.name.data(), r.name.size());
  // The offset of the record after the structure's own, where the second pass starts again.
  V.firstMember = next;
  V.pass = VendorWalkWords::Types;
  return kLoadOk;
}

// The first pass takes the member's type and counts it; the second takes its name and place.
// Counting in one pass keeps the members from being counted twice.
int Member(const Record& r) {
  if (V.pass == VendorWalkWords::Types) {
    uint32_t type = 0;
    if (int e = RecordType(r, type); e != 0) return e;
    EncodeTypeRef(V.types, type);
    ++V.members;
  } else if (V.pass == VendorWalkWords::Names) {
    V.names.push_back(kNameLeaf);
    EncodeNameLeaf(V.names, r.name.data(), r.name.size());
    // A nonzero length marks a bit field, for which value is a position in bits; for other members
    // it is written as it stands.
    if (r.hasLength && r.length != 0) {
      V.names.push_back(kBitFieldPlacement);
      // Bit position 37 with length 3 gives byte offset 37 / 32 * 4 = 4, then the bytes 3 and 5.
      // Below 32 the offset is left out.
      if (r.value >= 32) {
        V.names.push_back(0x90);
        EncodeU32(V.names, r.value / 32 * 4);
      }
      V.names.push_back(static_cast<uint8_t>(r.length));
      V.names.push_back(static_cast<uint8_t>(r.value & 0x1F));
    } else {
      EncodeLengthLeaf(V.names, r.value);
    }
  }
  return kLoadOk;
}

int Enumerator(const Record& r) {
  if (V.pass != VendorWalkWords::Enumerators) return kLoadOk;
  V.names.push_back(kNameLeaf);
  EncodeNameLeaf(V.names, r.name.data(), r.name.size());
  EncodeLengthLeaf(V.names, r.value);
  ++V.members;
  return kLoadOk;
}

int CloseAggregate(uint32_t& next) {
  if (V.pass == VendorWalkWords::None) return kLoadFormatError;
  // The first end of a structure stores nothing: it switches to the name pass and sends the reader
  // back to the first member. The second end writes the record.
  if (V.pass == VendorWalkWords::Types) {
    V.pass = VendorWalkWords::Names;
    next = V.firstMember;
    return kLoadOk;
  }
  std::vector<uint8_t> record = V.head;
  if (V.pass == VendorWalkWords::Names) {
    // The count goes in low byte first. An enumeration has no count field and skips this step.
    record[V.countAt] = static_cast<uint8_t>(V.members);
    record[V.countAt + 1] = static_cast<uint8_t>(V.members >> 8);
    record.insert(record.end(), V.types.begin(), V.types.end());
  }
  record.insert(record.end(), V.names.begin(), V.names.end());
  V.pass = VendorWalkWords::None;
  return StoreRecord(V.number, record);
}

// A typedef gets neither a tag nor a size: its record is just the reference to the type it stands
// for.
int TypeRecord(const Record& r) {
  uint32_t type = 0;
  if (int e = RecordType(r, type); e != 0) return e;
  std::vector<uint8_t> record;
  if (r.tag == kRecordArray) {
    record.push_back(program::kTagArray);
    uint8_t leaf[5];
    const int n = EncodeSizeLeaf(leaf, r.value);
    record.insert(record.end(), leaf, leaf + n);
  } else if (r.tag == kRecordFunctionType) {
    record = {kTagFunction, 0x80};
  }
  EncodeTypeRef(record, type);
  return StoreRecord(RecordNumber(r), record);
}

// Arrays, typedefs and other records between the members are handled in the first pass over a
// structure; passing over them in the second keeps them from being written twice.
int WriteRecord(const Record& r, uint32_t& next) {
  // The second pass over a structure reads its members' names and nothing else.
  if (V.pass == VendorWalkWords::Names && r.tag != kRecordMember && r.tag != kRecordAggregateEnd) return kLoadOk;
  switch (r.tag) {
    case kRecordUnit: return Unit(r);
    case kRecordRange:
      CoverInUnit(r.value, r.value + r.length);
      CoverInProgram(r.value, r.value + r.length);
      return kLoadOk;
    case kRecordGlobalFunction:
    case kRecordStaticFunction: return Function(r);
    case kRecordBlockBegin: return BlockBegin(r, next);
    case kRecordBlockEnd: return BlockEnd(r);
    // Blocks still open at the function's end are dropped without an error.
    case kRecordFunctionEnd:
      V.inFunction = V.bodyPending = false;
      V.blocks.clear();
      return kLoadOk;
    case kRecordParameter:
    case kRecordLocal:
    case kRecordGlobalVariable: return Variable(r);
    case kRecordStruct:
    case kRecordEnum: return OpenAggregate(r, next);
    case kRecordMember: return Member(r);
    case kRecordEnumerator: return Enumerator(r);
    case kRecordAggregateEnd: return CloseAggregate(next);
    case kRecordArray:
    case kRecordFunctionType:
    case kRecordTypedef: return TypeRecord(r);
    // Unknown tags are passed over, as the caller already knows where the next record starts.
    default: return kLoadOk;
  }
}

}  // namespace

int VendorAttributeBytes(uint16_t code) {
  switch (code) {
    case 0: return 0;
    case 1: case 3: case 8: case 9: case 18: case 20: case 22: case 33: case 38: case 39: case 42: case 43: case 45:
    case 51: return 2;
    // Two bytes that ParseRecord skips, then the 32-bit storage value.
    case 24: return 6;
    default: return 4;
  }
}

int ReadVendorDebugInfo() {
  V = VendorWalkWords{};
  const ElfSectionMap& m = Elf.Sections;
  // Without records or without the name table there is nothing to read, which counts as success.
  if (m.debug.size == 0 || !m.hasVdbstrtab) return kLoadOk;
  if (!LoaderReadRange(kHandleDebug, m.debug, V.debug) || !LoaderReadRange(kHandleDebug, m.vdbstrtab, V.strings))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  // The map is prepared before the first record, since parsing a type reference already uses it.
  int code = PrepareLoaderMap(m.debug.size / 10) ? kLoadOk : kLoadAreaFull;
  const uint32_t size = static_cast<uint32_t>(V.debug.size());
  // The loop ends because a record has at least 6 bytes and the jump back in CloseAggregate
  // happens once per structure, when the pass changes from types to names.
  for (uint32_t at = 0; code == kLoadOk && at < size;) {
    Record r;
    code = ParseRecord(at, r);
    if (code != kLoadOk) break;
    uint32_t next = at + r.size;
    code = WriteRecord(r, next);
    at = next;
  }
  // Releases both section buffers and leaves no open state, after an error too.
  V = VendorWalkWords{};
  return code;
}

}  // namespace program
