// ReadDwarf1: the walk over ".debug" (an entry's children end at its sibling), and what each
// entry writes: units, functions, blocks and variables as scope entries, and the type
// records of functions, structures with their members, enumerations, arrays and typedefs.
//
// Left to this reader by the format's outline: a unit of the CW tool chain (object kind 5)
// without a line table and without an address range still reads its functions (each brings
// its own line table), and its range grows from theirs.
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/dwarf1.h"
#include "program/dwarf1_entry.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/reader_scopes.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

Dwarf1ReaderWords Dwarf1;

namespace {

enum : uint16_t {
  kTagArrayType = 0x01, kTagClassType = 0x02, kTagEnumerationType = 0x04, kTagFormalParameter = 0x05,
  kTagGlobalSubroutine = 0x06, kTagGlobalVariable = 0x07, kTagLexicalBlock = 0x0b, kTagLocalVariable = 0x0c,
  kTagMember = 0x0d, kTagCompileUnit = 0x11, kTagStructureType = 0x13, kTagSubroutine = 0x14,
  kTagSubroutineType = 0x15, kTagTypedef = 0x16, kTagUnionType = 0x17, kTagInheritance = 0x1c,
  kTagInlinedSubroutine = 0x1d, kTagCommonType = 0x4080,
};

constexpr uint32_t kMaxEntryBytes = 0x10000;  // a longer entry ends the walk
constexpr uint32_t kMinEntryBytes = 8;        // a shorter one is padding
constexpr uint32_t kRecordLimit = 32640;
constexpr int kMaxOpenAggregates = 33;        // the record being built and 32 saved ones
constexpr uint32_t kTypeInt = 0x82, kTypeEmptyStruct = 0x86;
// Parameter positions 0 to 3 map to registers 6 to 9.
constexpr int kRegisterParameters = 4, kFirstParameterRegister = 6;

// An entry whose children are being read.
struct Frame {
  uint32_t end = 0;  // its sibling: the children end there
  uint16_t tag = 0;
  uint32_t number = 0;
  bool unit = false, function = false, declaration = false, hasCode = false, aggregate = false;
  uint32_t parameters = 0;
  std::vector<uint8_t> record;  // a function's record, or the structure being built
  // Index in record of the count, written as zero and filled in by CloseFrame: one byte for a
  // function, two for a structure.
  size_t countAt = 0;
  uint32_t members = 0;
  std::string name;
  std::vector<std::string> memberNames;
};

// State of one run of the walk; ReadDwarf1 resets it before and after, so nothing carries over
// between files.
struct WalkWords {
  std::vector<Frame> frames;
  int aggregates = 0;     // open structures
  int codeFunctions = 0;  // open functions with code
  uint32_t unitScope = 0;
  bool unitHasRange = false, unitTakesAll = false, unitReadsFunctions = false;
  uint32_t unitLow = 0, unitHigh = 0;
  std::string unitName;
  bool chainOpen = false;  // a block entry came since the last end entry
};
WalkWords W;

uint16_t Kind() { return engine::Eng.ObjectKind; }

std::string RawName(const Dwarf1Entry& e) { return e.name ? std::string(e.name, e.nameLength) : std::string(); }

// The entry's name with one leading '_' dropped unless the names carry none.
std::string KeptName(const Dwarf1Entry& e) {
  std::string name = RawName(e);
  if (name.empty() && e.declaredElsewhere) return "%%S";
  if (!Store.NoUnderscoreNames && !name.empty() && name[0] == '_') name.erase(0, 1);
  return name;
}

int AddScope(int16_t kind, uint32_t value, uint32_t type, uint32_t length, const std::string& name) {
  return AddNamedScope(kind, value, type, length, name);
}

int AddBlock(uint32_t low, uint32_t length) { return AddBlockScope(low, length, W.chainOpen); }

int CloseBlockChain() { return CloseBlockScopes(W.chainOpen); }

int StoreRecord(uint32_t number, const std::vector<uint8_t>& record) { return StoreTypeVector(number, record); }

int StoreReference(uint32_t number, uint32_t type) {
  std::vector<uint8_t> r;
  EncodeTypeRef(r, type);
  return StoreRecord(number, r);
}

uint32_t EntryNumber(const Dwarf1Entry& e) { return LoaderMapType(e.offset / kDwarf1MapDivisor); }

// A missing or inverted upper bound gives 0 rather than a wrapped difference; 1000 to 1040 (hex)
// gives 40.
uint32_t RangeLength(const Dwarf1Entry& e) {
  return e.highPc != kDwarf1NoValue && e.highPc > e.lowPc ? e.highPc - e.lowPc : 0;
}

// Null at the outermost level. The pointer goes stale at the next push or pop of W.frames, so use
// it only while the entry is being written.
Frame* Parent() { return W.frames.empty() ? nullptr : &W.frames.back(); }

// ---- Entries ----------------------------------------------------------------------------------

int Unit(const Dwarf1Entry& e) {
  const std::string full = RawName(e);
  const std::string name = BaseName(full.c_str());
  const bool hasLow = e.lowPc != kDwarf1NoValue;
  W.unitHasRange = hasLow && e.highPc != kDwarf1NoValue && e.highPc > e.lowPc;
  W.unitLow = hasLow ? e.lowPc : 0;
  // Without a full range both ends are the low address, so the scope entry starts with length 0.
  W.unitHigh = W.unitHasRange ? e.highPc : W.unitLow;
  if (int r = AddScope(kScopeUnit, W.unitLow, 0, W.unitHigh - W.unitLow, name); r != 0) return r;
  // Valid because the unit is the scope entry just added; Function uses the index to widen the
  // unit's range.
  W.unitScope = Scopes.Count - 1;
  W.unitName = name;
  W.chainOpen = false;
  W.unitTakesAll = Kind() == kObjectCW && !W.unitHasRange;
  W.unitReadsFunctions = e.hasStmtList || W.unitTakesAll;
  if (W.unitHasRange) {
    // The range's end stays in the length word until the load command makes it a length.
    if (ProgramRange.start == 0 || e.lowPc < ProgramRange.start) ProgramRange.start = e.lowPc;
    if (e.highPc > ProgramRange.length) ProgramRange.length = e.highPc;
  }
  if (!e.hasStmtList) return kLoadOk;
  if (Kind() == kObjectGcc && KeepSourceDirectories() && e.compDir) Dwarf.CompDirs.emplace_back(e.stmtList + 8, e.compDir);
  const bool sourceInfo = Kind() == kObjectGcc && Elf.Sections.srcinfo.size && Elf.Sections.sfnames.size;
  if (sourceInfo) return kLoadOk;
  return ReadDwarf1LineTable(e.stmtList, name.c_str());
}

bool InUnitRange(uint32_t address) {
  return W.unitTakesAll || (W.unitHasRange && address >= W.unitLow && address < W.unitHigh);
}

// The GCC tool chain's body bounds may describe the function better than its range.
uint32_t FunctionLength(const Dwarf1Entry& e) {
  const uint32_t length = RangeLength(e);
  if (Kind() != kObjectGcc || e.bodyEnd == kDwarf1NoValue) return length;
  const uint64_t body = e.bodyBegin != kDwarf1NoValue && e.bodyEnd >= e.bodyBegin ? e.bodyEnd - e.bodyBegin : 0;
  const bool beyond = e.highPc != kDwarf1NoValue && e.bodyEnd > e.highPc;
  const bool larger = body > length;
  // Below 10/16 of the range the body counts as small: a body of 20 in a range of 40 (hex) gives
  // 8, so the body's end is used; a body of 30 gives 12 and does not count. The 64-bit body keeps
  // the multiplication from overflowing.
  const bool small = length > 0 && body * 16 / length < 10;
  // The length runs from the function's low address, not from the body's start, to take in the
  // code before the body; the last test keeps the subtraction from wrapping.
  return (beyond || larger || small) && e.bodyEnd >= e.lowPc ? e.bodyEnd - e.lowPc : length;
}

// A declaration gives only a type record, while a function with code also opens a block.
// skipChildren set before f.function leaves nothing to store; set after it, CloseFrame still
// stores the record, with a parameter count of 0.
int Function(const Dwarf1Entry& e, Frame& f, bool& skipChildren) {
  const bool declaration = e.tag == kTagSubroutineType || e.lowPc == kDwarf1NoValue;
  if (!declaration && !W.unitReadsFunctions) {
    skipChildren = true;
    return kLoadOk;
  }
  f.function = true;
  f.number = EntryNumber(e);
  f.record = {kTagFunction, 0x80};
  EncodeTypeRef(f.record, e.hasType ? e.type : kTypeInt);
  f.record.push_back('d');
  f.countAt = f.record.size();
  f.record.push_back(0);
  if (declaration) {
    f.declaration = true;
    return kLoadOk;
  }
  if (W.aggregates > 0 || !InUnitRange(e.lowPc)) {
    skipChildren = true;
    return kLoadOk;
  }
  const std::string name = KeptName(e);
  if (e.tag == kTagSubroutine && !name.empty()) {
    // Ends the blocks of earlier functions, so that this entry does not fall inside them.
    if (int r = CloseBlockChain(); r != 0) return r;
    if (int r = AddScope(kScopeStatic, e.lowPc, f.number, 0, name); r != 0) return r;
  }
  // Symbols are matched by the raw name; the one from KeptName may have lost its underscore.
  if (e.tag == kTagGlobalSubroutine || Kind() == kObjectCW) LinkSymbolToDebug(f.number, e.lowPc, RawName(e).c_str());
  if (int r = AddBlock(e.lowPc, FunctionLength(e)); r != 0) return r;
  f.hasCode = true;
  if (W.unitTakesAll) {
    ScopeEntry* unit = ScopeRecord(W.unitScope);
    uint32_t start = static_cast<uint32_t>(unit->value), length = unit->length;
    if (AddRange(start, length, e.lowPc, e.lowPc + RangeLength(e)) != 0) return kLoadAreaFull;
    unit->value = static_cast<int32_t>(start);
    unit->length = length;
  }
  if (Kind() == kObjectCW && e.hasStmtList) return ReadDwarf1LineTable(e.stmtList, W.unitName.c_str());
  return kLoadOk;
}

// A static member: the structure already has a member of that name.
int StaticMember(const Dwarf1Entry& e, Frame& s) {
  const std::string name = RawName(e);
  bool known = false;
  for (const std::string& m : s.memberNames) known = known || m == name;
  if (!known) return kLoadOk;
  std::vector<uint8_t> m;
  EncodeTypeRef(m, e.hasType ? e.type : kTypeInt);
  m.push_back(kNameLeaf);
  EncodeNameLeaf(m, name.data(), name.size());
  m.push_back(kStaticPlacement);
  EncodeNameLeaf(m, s.name.data(), s.name.size());
  // A member that would take the record past the limit is dropped whole and not counted, so count
  // and contents still agree.
  if (s.record.size() + m.size() > kRecordLimit) return kLoadOk;
  s.record.insert(s.record.end(), m.begin(), m.end());
  ++s.members;
  return kLoadOk;
}

int Variable(Dwarf1Entry& e) {
  Frame* parent = Parent();
  if (e.tag == kTagFormalParameter && parent && parent->function) {
    // Counted before the returns below, because CloseFrame writes this number into the function's
    // record even when a parameter has no storage.
    const uint32_t position = parent->parameters++;
    // An empty location is taken as passed in a register: position 2 gets register 8. From
    // position 4 on, kind and value stay as parsed.
    if (e.emptyLocation && position < static_cast<uint32_t>(kRegisterParameters)) {
      e.kind = kScopeRegister;
      e.value = static_cast<int32_t>(kFirstParameterRegister + position);
    }
  }
  const uint32_t type = e.hasType ? e.type : 0;
  if (parent && parent->aggregate) return e.tag == kTagGlobalVariable ? StaticMember(e, *parent) : kLoadOk;
  const std::string name = KeptName(e);
  if (parent && parent->function && parent->declaration) {
    // Handle 0 stands for both no name and a full store, so the name is tested again to tell them
    // apart.
    TextHandle handle = name.empty() ? 0 : StoreName(name.c_str());
    if (!name.empty() && !handle) return kLoadAreaFull;
    EncodeTypeRef(parent->record, type);
    parent->record.push_back(kRefName);
    EncodeU32(parent->record, handle);
    return kLoadOk;
  }
  if (!e.hasLocation) return kLoadOk;  // nowhere to read it from
  // Globals get no scope entry; their type goes to the symbol at that address.
  if (e.tag == kTagGlobalVariable) {
    LinkSymbolToDebug(type, static_cast<uint32_t>(e.value), RawName(e).c_str());
    return kLoadOk;
  }
  // A static variable of the unit must not fall inside the blocks of the function before it.
  if (parent && parent->unit && e.kind == kScopeStatic) {
    if (int r = CloseBlockChain(); r != 0) return r;
  }
  return AddScope(e.kind, static_cast<uint32_t>(e.value), type, 0, name);
}

int Structure(const Dwarf1Entry& e, Frame& f, bool children) {
  f.number = EntryNumber(e);
  // A structure without children or size becomes a reference to the empty structure type, so its
  // number still has a record behind it.
  if (!(children && e.hasByteSize)) return StoreReference(f.number, kTypeEmptyStruct);
  if (W.aggregates >= kMaxOpenAggregates) return kLoadFormatError;
  f.aggregate = true;
  f.name = RawName(e);
  f.record.push_back(e.tag == kTagClassType ? kTagClass : kTagStruct);
  uint8_t leaf[5];
  const int n = EncodeSizeLeaf(leaf, e.byteSize);
  f.record.insert(f.record.end(), leaf, leaf + n);
  f.record.push_back(0x85);
  f.countAt = f.record.size();
  f.record.insert(f.record.end(), {0, 0, kNameLeaf});
  EncodeNameLeaf(f.record, f.name.data(), f.name.size());
  return kLoadOk;
}

int Member(const Dwarf1Entry& e) {
  Frame* s = Parent();
  if (!s || !s->aggregate || e.notWritten) return kLoadOk;
  const std::string name = RawName(e);
  std::vector<uint8_t> m;
  if (e.tag == kTagInheritance) {
    EncodeTypeRef(m, e.hasType ? e.type : kTypeInt, kBaseClassRef);
    m.insert(m.end(), {kNameLeaf, 0});
    EncodeLengthLeaf(m, static_cast<uint32_t>(e.value));
  } else {
    EncodeTypeRef(m, e.hasType ? e.type : kTypeInt);
    m.push_back(kNameLeaf);
    EncodeNameLeaf(m, name.data(), name.size());
    if (e.hasBitOffset) {
      m.push_back(kBitFieldPlacement);
      if (e.value != 0) {
        m.push_back(0x90);
        EncodeU32(m, static_cast<uint32_t>(e.value));
      }
      m.push_back(static_cast<uint8_t>(e.bitSize));
      // The offset counts from the most significant bit of the storage unit; the record
      // counts from the least significant bit of the unit read at the byte offset.
      const int64_t unitBits = 8 * static_cast<int64_t>(e.hasByteSize && e.byteSize ? e.byteSize : 4);
      // A 3-bit field at offset 5 in a 4-byte unit goes to 32 - 5 - 3 = 24. Without a size the
      // unit counts as 4 bytes.
      m.push_back(static_cast<uint8_t>(unitBits - e.bitOffset - e.bitSize));
    } else {
      EncodeLengthLeaf(m, static_cast<uint32_t>(e.value));
    }
  }
  if (s->record.size() + m.size() > kRecordLimit) return kLoadOk;
  s->record.insert(s->record.end(), m.begin(), m.end());
  ++s->members;
  s->memberNames.push_back(name);
  return kLoadOk;
}

int Enumeration(const Dwarf1Entry& e) {
  const uint32_t number = EntryNumber(e);
  if (!e.elements) return StoreReference(number, kTypeInt);
  const uint32_t size = e.byteSize;
  // The size is also the width of each value in the element list, so a list with another size
  // could not be read.
  if (size != 1 && size != 2 && size != 4) return kLoadFormatError;
  std::vector<uint8_t> record{kTagEnum};
  EncodeTypeRef(record, size == 1 ? 0x80 : size == 2 ? 0x81 : 0x82);
  record.push_back(kNameLeaf);
  const std::string name = RawName(e);
  EncodeNameLeaf(record, name.data(), name.size());
  ByteCursor c(e.elements, e.elements + e.elementsLength);
  // Elements left when the limit is reached are dropped without an error. The test comes before an
  // element, so the last one may run over the limit.
  while (c.Left() && record.size() < kRecordLimit) {
    const uint32_t value = size == 1 ? c.U8() : size == 2 ? c.U16() : c.U32();
    size_t length = 0;
    const char* element = c.String(&length);
    if (c.bad || !element) return kLoadFormatError;
    record.push_back(kNameLeaf);
    EncodeNameLeaf(record, element, length);
    EncodeLengthLeaf(record, value);
  }
  return StoreRecord(number, record);
}

// The dimension records, from the last dimension to the first; the first takes the array
// entry's number. An array whose bound is an expression is a pointer.
int Array(const Dwarf1Entry& e) {
  std::vector<uint32_t> dimensions = e.dimensions;
  if (dimensions.empty()) dimensions.push_back(0);
  uint32_t inner = e.elementType;
  // For dimensions 3 and 4, a new number takes the array of 4 elements, then the entry's own
  // number takes 3 of those. References to the entry thus get the outermost record.
  for (size_t i = dimensions.size(); i-- > 0;) {
    std::vector<uint8_t> record;
    if (e.arrayIsPointer) {
      record = {kTagPointer, kPointerPlain};
    } else {
      record.push_back(kTagArray);
      uint8_t leaf[5];
      const int n = EncodeSizeLeaf(leaf, dimensions[i]);
      record.insert(record.end(), leaf, leaf + n);
    }
    EncodeTypeRef(record, inner);
    const uint32_t target = i == 0 ? EntryNumber(e) : NewTypeNumber();
    if (int r = StoreRecord(target, record); r != 0) return r;
    inner = target;
  }
  return kLoadOk;
}

// Fills f for Walk, which pushes it when the entry has children and otherwise closes it at once.
// Tags not listed write nothing, yet their children are still walked.
int WriteEntry(Dwarf1Entry& e, Frame& f, bool children, bool& skipChildren) {
  switch (e.tag) {
    case kTagCompileUnit:
      f.unit = true;
      return Unit(e);
    case kTagGlobalSubroutine:
    case kTagSubroutine:
    case kTagSubroutineType:
      return Function(e, f, skipChildren);
    case kTagFormalParameter:
    case kTagLocalVariable:
    case kTagGlobalVariable:
      return Variable(e);
    case kTagLexicalBlock:
    case kTagInlinedSubroutine:
      // Blocks are written only while a function with code is open; those under a mere declaration
      // have no code to mark.
      if (W.codeFunctions > 0 && e.lowPc != kDwarf1NoValue) return AddBlock(e.lowPc, RangeLength(e));
      return kLoadOk;
    case kTagStructureType:
    case kTagUnionType:
    case kTagClassType:
      return Structure(e, f, children);
    case kTagMember:
    case kTagInheritance:
      return Member(e);
    case kTagEnumerationType:
      return Enumeration(e);
    case kTagArrayType:
      return Array(e);
    case kTagTypedef:
      return StoreReference(EntryNumber(e), e.hasType ? e.type : 0);
    case kTagCommonType:
      if (e.commonType < Dwarf.CommonFirst || e.commonType > Dwarf.CommonLast) return kLoadFormatError;
      return StoreReference(EntryNumber(e), e.commonType);
    default:
      return kLoadOk;
  }
}

// What an entry's end writes: the function's record with its parameter count, the finished
// structure with its member count.
int CloseFrame(Frame& f) {
  // The record is complete only now, since parameters and members arrive as children. The count of
  // a function keeps its low 8 bits; 300 members are written as 2C, 01.
  if (f.function && !f.record.empty()) {
    f.record[f.countAt] = static_cast<uint8_t>(f.parameters);
    return StoreRecord(f.number, f.record);
  }
  if (f.aggregate) {
    f.record[f.countAt] = static_cast<uint8_t>(f.members);
    f.record[f.countAt + 1] = static_cast<uint8_t>(f.members >> 8);
    return StoreRecord(f.number, f.record);
  }
  return kLoadOk;
}

// Undoes the counting Walk did at the push, then writes the record. The frame is moved out first
// because pop_back destroys it.
int PopFrame() {
  Frame f = std::move(W.frames.back());
  W.frames.pop_back();
  if (f.aggregate) --W.aggregates;
  if (f.hasCode) --W.codeFunctions;
  return CloseFrame(f);
}

int Walk() {
  const std::vector<uint8_t>& d = Dwarf1.Debug;
  const uint32_t size = static_cast<uint32_t>(d.size());
  uint32_t at = 0;
  while (at < size) {
    // Entries that end here are closed before the next is read, innermost first, so that Parent
    // names the right one. Several may end at the same offset.
    while (!W.frames.empty() && at >= W.frames.back().end) {
      if (int r = PopFrame(); r != 0) return r;
    }
    if (size - at < 4) return kLoadFormatError;
    const uint32_t length = GetU32(d.data() + at);
    // A zero length would keep the walk in place forever.
    if (length == 0) return kLoadFormatError;
    // Leaves the loop rather than returning, so the open entries are still closed and their
    // records stored.
    if (length > kMaxEntryBytes) break;
    if (length > size - at) return kLoadFormatError;
    if (length < kMinEntryBytes) {
      at += length;
      continue;
    }
    Dwarf1Entry e;
    if (int r = ParseDwarf1Entry(at, length, e); r != 0) return r;
    // At the outermost level only units are read.
    if (W.frames.empty() && e.tag != kTagCompileUnit) break;
    const uint32_t next = at + length;
    // A sibling before next could send the walk back, and one past the parent's end would break
    // the nesting of frames. Zero counts as no sibling.
    if (e.hasSibling && e.sibling != 0) {
      if (e.sibling < next || e.sibling > size) return kLoadFormatError;
      if (!W.frames.empty() && e.sibling > W.frames.back().end) return kLoadFormatError;
    }
    // An entry at 100 with length 20 and sibling 180 (hex) has children from 120 to 180; with
    // sibling 120 it has none.
    const bool children = e.hasSibling && e.sibling > next;
    Frame f;
    f.tag = e.tag;
    bool skipChildren = false;
    if (int r = WriteEntry(e, f, children, skipChildren); r != 0) return r;
    if (children && skipChildren) {
      // The frame was never pushed, so it is closed here before its children are jumped over.
      if (int r = CloseFrame(f); r != 0) return r;
      at = e.sibling;
      continue;
    }
    if (!children) {
      if (int r = CloseFrame(f); r != 0) return r;
    } else {
      f.end = e.sibling;
      if (f.aggregate) ++W.aggregates;
      if (f.hasCode) ++W.codeFunctions;
      W.frames.push_back(std::move(f));
    }
    at = next;
  }
  // A walk that ends early or at the section's end can still have open entries to store.
  while (!W.frames.empty()) {
    if (int r = PopFrame(); r != 0) return r;
  }
  return kLoadOk;
}

}  // namespace

int ReadDwarf1() {
  Dwarf1 = Dwarf1ReaderWords{};
  W = WalkWords{};
  const ElfSectionMap& m = Elf.Sections;
  if (m.debug.size == 0) return kLoadOk;
  // A cancelled read returns 0, as LoaderFile.Cancelled already records it; other failed reads are
  // a format error.
  if (!LoaderReadRange(kHandleDebug, m.debug, Dwarf1.Debug) || !LoaderReadRange(kHandleDebug, m.line, Dwarf1.Line))
    return LoaderFile.Cancelled ? kLoadOk : kLoadFormatError;
  // The map has to exist before Walk, because EntryNumber and ReferenceType index it by offset;
  // one slot stands for kDwarf1MapDivisor bytes.
  int code = PrepareLoaderMap(m.debug.size / kDwarf1MapDivisor) ? Walk() : kLoadAreaFull;
  // Closed on errors too, and before the reset below clears ModuleOpen.
  if (Dwarf1.ModuleOpen) EndModule();
  Dwarf1 = Dwarf1ReaderWords{};
  W = WalkWords{};
  return code;
}

}  // namespace program
