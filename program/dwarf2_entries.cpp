// What each DWARF 2 entry writes: type records for base types, aliases, pointers,
// functions, structures with their members and bit-fields, enumerations and arrays; scope
// entries for units, functions, blocks and variables; symbols and symbol links.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/dwarf2.h"
#include "program/dwarf2_entry.h"
#include "program/elf_reader.h"
#include "program/load_command.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

namespace {

enum Tag : uint32_t {
  kTagArrayType = 0x01, kTagClassType = 0x02, kTagEnumerationType = 0x04, kTagFormalParameter = 0x05,
  kTagLexicalBlock = 0x0b, kTagMember = 0x0d, kTagPointerType = 0x0f, kTagReferenceType = 0x10,
  kTagCompileUnit = 0x11, kTagStructureType = 0x13, kTagSubroutineType = 0x15, kTagTypedef = 0x16,
  kTagUnionType = 0x17, kTagInheritance = 0x1c, kTagInlinedSubroutine = 0x1d, kTagSubrangeType = 0x21,
  kTagBaseType = 0x24, kTagConstType = 0x26, kTagEnumerator = 0x28, kTagSubprogram = 0x2e,
  kTagVariable = 0x34, kTagVolatileType = 0x35,
};

constexpr uint32_t kRecordLimit = 32640;    // a structure record stops growing here
constexpr int kMaxOpenAggregates = 33;      // the record being built and 32 saved ones
constexpr size_t kMaxArrayDimensions = 256;
constexpr uint32_t kTypeInt = 0x82, kTypeEmptyStruct = 0x86;
constexpr TextHandle kBlockName = 1;

// An entry whose children are being read.
struct Frame {
  uint32_t tag = 0;
  uint32_t number = 0;        // the entry's type number
  bool block = false;         // it wrote a block scope entry: an end entry follows its children
  bool function = false;
  bool skip = false;          // its children write nothing
  uint32_t parameters = 0;
  std::vector<uint8_t> record;  // a function record, or the open structure / enumeration
  size_t countAt = 0;           // function: the parameter count byte; structure: the member count
  uint32_t members = 0;
  bool aggregate = false, enumeration = false, array = false;

  // Back to a fresh frame; the record keeps its storage for the next entry.
  void Reset(uint32_t entryTag) {
    std::vector<uint8_t> keep = std::move(record);
    keep.clear();
    *this = Frame{};
    record = std::move(keep);
    tag = entryTag;
  }
};

// A variable entry without a location (a declaration) as a later definition in its unit
// finds it through its declaration reference (attribute 0x47).
struct Declaration {
  uint32_t offset = 0;
  uint32_t type = kNoValue;
  const char* name = nullptr;
  size_t nameLength = 0;
  bool external = false;
};

struct EntryWriterWords {
  // The open entries are frames[0, depth); the frame past them is the one being written, so
  // that frames and their records are reused from entry to entry.
  std::vector<Frame> frames;
  size_t depth = 0;
  int skipping = 0;          // open frames whose children write nothing
  int functions = 0;         // open function frames
  int aggregates = 0;
  uint32_t unitIndex = 0;    // scope entry of the unit
  bool unitHasRange = false;
  // The open array: its element type and dimensions.
  bool arrayOpen = false;
  uint32_t arrayElement = 0;
  std::vector<uint32_t> dimensions;
  std::vector<Declaration> declarations;  // of the unit, by offset
};
EntryWriterWords W;

uint16_t Kind() { return engine::Eng.ObjectKind; }

// The entry's name, with one leading '_' dropped when asked.
std::string EntryName(const DwarfEntry& e, bool dropUnderscore) {
  if (!e.name) return e.placeholderName ? std::string("%%S") : std::string();
  const char* s = e.name;
  size_t n = e.nameLength;
  if (dropUnderscore && n > 0 && s[0] == '_') {
    ++s;
    --n;
  }
  return std::string(s, n);
}

TextHandle NameHandle(const std::string& name) { return name.empty() ? 0 : StoreName(name.c_str()); }

int StoreRecord(uint32_t number, const std::vector<uint8_t>& record) {
  return StoreTypeRecord(number, record.data(), static_cast<uint32_t>(record.size()));
}

int StoreReference(uint32_t number, uint32_t type) {
  std::vector<uint8_t> r;
  EncodeTypeRef(r, type);
  return StoreRecord(number, r);
}

int AddScope(int16_t kind, int32_t value, uint32_t type, uint32_t length, TextHandle name, uint32_t base = 0) {
  ScopeEntry s{};
  s.kind = kind;
  s.value = value;
  s.type = type;
  s.length = length;
  s.name = name;
  s.baseRegister = base;
  return AddScopeEntry(s) ? kLoadAreaFull : 0;
}

uint32_t RangeLength(const DwarfEntry& e) {
  return e.highPc != kNoValue && e.highPc > e.lowPc ? e.highPc - e.lowPc : 0;
}

int BasicType(const DwarfEntry& e, uint32_t& type) {
  switch (e.encoding) {
    case 0: type = 0x8F; break;
    case 1: case 3: type = 0; break;
    case 2: type = 0x8E; break;
    case 4: type = e.size == 4 ? 0x88 : 0x89; break;
    case 5: type = e.size == 2 ? 0x81 : e.size == 4 ? 0x82 : 0; break;
    case 6: type = 0x80; break;
    case 7: type = e.size == 2 ? 0x85 : e.size == 4 ? 0x86 : 0x04; break;
    case 8: type = 0x84; break;
    default: return kLoadFormatError;
  }
  return 0;
}

uint32_t TypeOr(const DwarfEntry& e, uint32_t fallback) { return e.type == kNoValue ? fallback : e.type; }

// The innermost open frame when it is the open structure (or enumeration); else null.
// The innermost open frame, or null.
Frame* Innermost() { return W.depth ? &W.frames[W.depth - 1] : nullptr; }

Frame* OpenAggregate(bool enumeration) {
  if (!W.depth) return nullptr;
  Frame& f = *Innermost();
  return f.aggregate && f.enumeration == enumeration ? &f : nullptr;
}

void AppendMember(Frame& f, const std::vector<uint8_t>& member) {
  if (f.record.size() + member.size() > kRecordLimit) return;
  f.record.insert(f.record.end(), member.begin(), member.end());
  ++f.members;
}

int WriteFunction(const DwarfEntry& e, uint32_t number, Frame& f) {
  f.function = true;
  f.record = {kTagFunction, 0x80};
  EncodeTypeRef(f.record, TypeOr(e, kTypeInt));
  f.record.push_back('d');
  f.countAt = f.record.size();
  f.record.push_back(0);
  const std::string name = EntryName(e, !Store.NoUnderscoreNames && !(e.placeholderName && !e.name));
  if (e.lowPc == kNoValue) {
    if (e.external) {
      f.record.push_back(kRefName);
      EncodeU32(f.record, NameHandle(name));
    }
    return 0;
  }
  if (e.lowPc == 0 && Kind() == kObjectGcc) {
    f.record.clear();
    f.skip = true;
    return 0;
  }
  if (Kind() == kObjectXC) {
    if (AddSymbol(name.c_str(), e.lowPc, number) != 0) return kLoadAreaFull;
  } else if (!LinkSymbolToDebug(number, e.lowPc, name.c_str(), true) && !name.empty()) {
    TextHandle handle = NameHandle(name);
    if (!handle) return kLoadAreaFull;
    if (int r = AddScope(kScopeStatic, static_cast<int32_t>(e.lowPc), number, 0, handle); r != 0) return r;
  }
  if (int r = AddScope(kScopeBlock, static_cast<int32_t>(e.lowPc), 0, RangeLength(e), kBlockName); r != 0) return r;
  f.block = true;
  if (!W.unitHasRange && e.highPc != kNoValue) {
    ScopeEntry* unit = ScopeRecord(W.unitIndex);
    if (unit) {
      uint32_t start = static_cast<uint32_t>(unit->value), length = unit->length;
      if (AddRange(start, length, e.lowPc, e.highPc) != 0) return kLoadAreaFull;
      unit->value = static_cast<int32_t>(start);
      unit->length = length;
    }
  }
  return 0;
}

// A variable defined through a declaration reference takes what its declaration says and it does
// not: the type, the name and DW_AT_external (a global declared extern in a header and
// defined in the unit is then linked to its symbol like any global).
void TakeDeclaration(DwarfEntry& e) {
  if (e.declarationRef == kNoValue) return;
  auto it = std::lower_bound(W.declarations.begin(), W.declarations.end(), e.declarationRef,
                             [](const Declaration& d, uint32_t offset) { return d.offset < offset; });
  if (it == W.declarations.end() || it->offset != e.declarationRef) return;
  if (!e.ownType) e.type = it->type;
  if (!e.name && it->name) {
    e.name = it->name;
    e.nameLength = it->nameLength;
  }
  e.external = e.external || it->external;
}

int WriteVariable(const DwarfEntry& e, uint32_t number) {
  if (e.type == kNoValue) return 0;
  const std::string name = EntryName(e, false);
  if (!e.hasLocation) {
    if (e.tag == kTagVariable && (W.declarations.empty() || W.declarations.back().offset < e.offset))
      W.declarations.push_back({e.offset, e.type, e.name, e.nameLength, e.external});
    std::vector<uint8_t> r;
    EncodeTypeRef(r, e.type);
    if (!name.empty()) {
      TextHandle handle = NameHandle(name);
      if (!handle) return kLoadAreaFull;
      r.push_back(kRefName);
      EncodeU32(r, handle);
    }
    return StoreRecord(number, r);
  }
  if (Kind() == kObjectXC && name.compare(0, 3, "__T") == 0) return 0;
  if (e.external) {
    if (Kind() == kObjectXC) return AddSymbol(name.c_str(), static_cast<uint32_t>(e.value), e.type) ? kLoadAreaFull : 0;
    LinkSymbolToDebug(e.type, static_cast<uint32_t>(e.value), name.c_str());
    return 0;
  }
  TextHandle handle = NameHandle(name);
  if (!name.empty() && !handle) return kLoadAreaFull;
  return AddScope(e.kind, e.value, e.type, 0, handle, e.baseRegister);
}

int WriteMember(const DwarfEntry& e) {
  Frame* f = OpenAggregate(false);
  if (!f) return 0;
  std::vector<uint8_t> m;
  EncodeTypeRef(m, e.type);
  m.push_back(kNameLeaf);
  EncodeNameLeaf(m, e.name ? e.name : "", e.name ? e.nameLength : 0);
  const bool bitField = e.hasBitSize && !(e.bitOffset == 0 && e.bitSize >= 32 && e.bitSize % 8 == 0);
  if (bitField) {
    m.push_back(kBitFieldPlacement);
    if (e.value != 0) {
      m.push_back(0x90);
      EncodeU32(m, static_cast<uint32_t>(e.value));
    }
    m.push_back(static_cast<uint8_t>(e.bitSize));
    // DWARF counts the offset from the most significant bit of the storage unit; the record
    // counts from the least significant bit of the unit read at the byte offset.
    const uint32_t unitBits = 8 * (e.hasSize && e.size > 0 ? e.size : 4);
    const uint32_t position = Kind() == kObjectXC ? e.bitOffset : unitBits - e.bitOffset - e.bitSize;
    m.push_back(static_cast<uint8_t>(position));
  } else {
    EncodeLengthLeaf(m, static_cast<uint32_t>(e.value));
  }
  AppendMember(*f, m);
  return 0;
}

int OpenStructure(const DwarfEntry& e, uint32_t number, Frame& f) {
  if (!(e.children && e.hasSize)) return StoreReference(number, kTypeEmptyStruct);
  if (W.aggregates >= kMaxOpenAggregates) return kLoadFormatError;
  f.aggregate = true;
  f.record.push_back(e.tag == kTagClassType ? kTagClass : kTagStruct);
  uint8_t size[5];
  int n = EncodeSizeLeaf(size, e.size);
  f.record.insert(f.record.end(), size, size + n);
  f.record.push_back(0x85);
  f.countAt = f.record.size();
  f.record.push_back(0);
  f.record.push_back(0);
  f.record.push_back(kNameLeaf);
  EncodeNameLeaf(f.record, e.name ? e.name : "", e.name ? e.nameLength : 0);
  return 0;
}

int OpenEnumeration(const DwarfEntry& e, uint32_t number, Frame& f) {
  f.record.push_back(kTagEnum);
  EncodeTypeRef(f.record, e.size == 1 ? 0x80 : e.size == 2 ? 0x81 : 0x82);
  f.record.push_back(kNameLeaf);
  const std::string name = EntryName(e, true);
  EncodeNameLeaf(f.record, name.data(), name.size());
  if (!e.children) return StoreRecord(number, f.record);
  if (W.aggregates >= kMaxOpenAggregates) return kLoadFormatError;
  f.aggregate = true;
  f.enumeration = true;
  return 0;
}

int WriteEnumerator(const DwarfEntry& e) {
  Frame* f = OpenAggregate(true);
  if (!f) return 0;
  std::vector<uint8_t> m{kNameLeaf};
  const std::string name = EntryName(e, true);
  EncodeNameLeaf(m, name.data(), name.size());
  EncodeLengthLeaf(m, e.bitSize);
  AppendMember(*f, m);
  return 0;
}

// The dimension records of the open array, from the last dimension to the first.
int FinishArray(uint32_t number) {
  W.arrayOpen = false;
  if (W.dimensions.empty()) W.dimensions.push_back(0);
  uint32_t inner = W.arrayElement;
  for (size_t i = W.dimensions.size(); i-- > 0;) {
    std::vector<uint8_t> r{kTagArray};
    uint8_t size[5];
    int n = EncodeSizeLeaf(size, W.dimensions[i]);
    r.insert(r.end(), size, size + n);
    EncodeTypeRef(r, inner);
    const uint32_t target = i == 0 ? number : NewTypeNumber();
    if (int rc = StoreRecord(target, r); rc != 0) return rc;
    inner = target;
  }
  W.dimensions.clear();
  return 0;
}

// What an entry's end writes: the function's parameter count, the finished structure or
// enumeration, the array's dimensions, and the end of a block.
int CloseFrame(Frame& f) {
  if (f.skip) return 0;
  if (f.function && !f.record.empty()) {
    f.record[f.countAt] = static_cast<uint8_t>(f.parameters);
    if (int r = StoreRecord(f.number, f.record); r != 0) return r;
  }
  if (f.aggregate) {
    if (!f.enumeration) {
      f.record[f.countAt] = static_cast<uint8_t>(f.members);
      f.record[f.countAt + 1] = static_cast<uint8_t>(f.members >> 8);
    }
    if (int r = StoreRecord(f.number, f.record); r != 0) return r;
  }
  if (f.array) {
    if (int r = FinishArray(f.number); r != 0) return r;
  }
  if (f.block) return AddScope(kScopeEnd, 0, 0, 0, 0);
  return 0;
}

int WriteUnit(const DwarfEntry& e) {
  const bool hasLow = e.lowPc != kNoValue;
  const std::string name = EntryName(e, false);
  TextHandle handle = NameHandle(name);
  if (!name.empty() && !handle) return kLoadAreaFull;
  if (int r = AddScope(kScopeUnit, hasLow ? static_cast<int32_t>(e.lowPc) : 0, 0, hasLow ? RangeLength(e) : 0, handle); r != 0)
    return r;
  W.unitIndex = Scopes.Count - 1;
  W.unitHasRange = hasLow;
  if (hasLow && e.highPc != kNoValue && e.highPc > e.lowPc) {
    // The range's end stays in the length word until the load command makes it a length.
    if (ProgramRange.start == 0 || e.lowPc < ProgramRange.start) ProgramRange.start = e.lowPc;
    if (e.highPc > ProgramRange.length) ProgramRange.length = e.highPc;
  }
  if (Kind() == kObjectGcc && KeepSourceDirectories() && e.compDir) Dwarf.CompDirs.emplace_back(e.stmtList, e.compDir);
  return 0;
}

int WriteEntry(const DwarfEntry& e, Frame& f) {
  // Only entries that write a record (or are referred to) take a type number.
  const uint32_t number = [&] {
    switch (e.tag) {
      case kTagFormalParameter: case kTagVariable:
        if (e.hasLocation) return 0u;
        [[fallthrough]];
      case kTagBaseType: case kTagTypedef: case kTagConstType: case kTagVolatileType:
      case kTagPointerType: case kTagReferenceType: case kTagSubroutineType: case kTagSubprogram:
      case kTagInlinedSubroutine: case kTagStructureType: case kTagUnionType: case kTagClassType:
      case kTagEnumerationType: case kTagArrayType:
        return LoaderMapType(e.offset);
      default:
        return 0u;
    }
  }();
  f.number = number;
  switch (e.tag) {
    case kTagCompileUnit:
      return WriteUnit(e);
    case kTagBaseType: {
      uint32_t type = 0;
      if (int r = BasicType(e, type); r != 0) return r;
      return StoreReference(number, type);
    }
    case kTagTypedef:
      return StoreReference(number, e.type);
    case kTagConstType:
    case kTagVolatileType:
      return StoreReference(number, TypeOr(e, kTypeInt));
    case kTagPointerType:
    case kTagReferenceType: {
      std::vector<uint8_t> r{kTagPointer, e.tag == kTagPointerType ? kPointerPlain : kPointerReference};
      EncodeTypeRef(r, TypeOr(e, kTypeInt));
      return StoreRecord(number, r);
    }
    case kTagSubroutineType: {
      std::vector<uint8_t> r{kTagFunction, 0x80};
      EncodeTypeRef(r, TypeOr(e, kTypeInt));
      r.push_back('d');
      r.push_back(0);
      return StoreRecord(number, r);
    }
    case kTagSubprogram:
    case kTagInlinedSubroutine:
      return WriteFunction(e, number, f);
    case kTagLexicalBlock:
      if (W.functions > 0 && e.lowPc != kNoValue) {
        if (int r = AddScope(kScopeBlock, static_cast<int32_t>(e.lowPc), 0, RangeLength(e), kBlockName); r != 0) return r;
        f.block = true;
      }
      return 0;
    case kTagFormalParameter:
    case kTagVariable:
      return WriteVariable(e, number);
    case kTagStructureType:
    case kTagUnionType:
    case kTagClassType:
      return OpenStructure(e, number, f);
    case kTagMember:
      return WriteMember(e);
    case kTagInheritance:
      if (Frame* s = OpenAggregate(false); s && e.hasMemberLocation) {
        std::vector<uint8_t> m;
        EncodeTypeRef(m, e.type, kBaseClassRef);
        m.push_back(kNameLeaf);
        m.push_back(0);
        EncodeLengthLeaf(m, static_cast<uint32_t>(e.value));
        AppendMember(*s, m);
      }
      return 0;
    case kTagEnumerationType:
      return OpenEnumeration(e, number, f);
    case kTagEnumerator:
      return WriteEnumerator(e);
    case kTagArrayType:
      if (W.arrayOpen) return kLoadFormatError;
      W.arrayOpen = true;
      W.arrayElement = e.type;
      W.dimensions.clear();
      f.array = true;
      return 0;
    case kTagSubrangeType:
      if (W.arrayOpen && W.depth && Innermost()->array) {
        if (W.dimensions.size() >= kMaxArrayDimensions) return kLoadFormatError;
        W.dimensions.push_back(e.hasSize ? e.size + 1 : 0);
      }
      return 0;
    default:
      return 0;
  }
}

int PopFrame() {
  Frame& f = W.frames[--W.depth];
  if (f.skip) --W.skipping;
  if (f.function) --W.functions;
  if (f.aggregate) --W.aggregates;
  return CloseFrame(f);
}

}  // namespace

void BeginDwarfUnit() {
  W.depth = 0;
  W.skipping = W.functions = W.aggregates = 0;
  W.arrayOpen = false;
  W.dimensions.clear();
  W.unitHasRange = false;
  W.declarations.clear();
}

int WriteDwarfEntry(DwarfEntry& e) {
  if (e.tag == kTagVariable) TakeDeclaration(e);
  if (e.placeholderName && !e.name) {
    e.name = "%%S";
    e.nameLength = 3;
  }
  // Counted whatever the parameter writes.
  if (e.tag == kTagFormalParameter && W.depth && Innermost()->function) ++Innermost()->parameters;

  if (W.frames.size() <= W.depth) W.frames.resize(W.depth + 1);
  Frame& f = W.frames[W.depth];
  f.Reset(e.tag);
  if (W.skipping > 0) {
    f.skip = true;
  } else {
    if (int r = WriteEntry(e, f); r != 0) return r;
  }
  if (!e.children) return CloseFrame(f);
  if (f.skip) ++W.skipping;
  if (f.function) ++W.functions;
  if (f.aggregate) ++W.aggregates;
  ++W.depth;
  return 0;
}

int EndDwarfChildren() {
  if (!W.depth) return 0;  // padding after the unit's last entry
  return PopFrame();
}

int WriteCommonTypeReference(uint32_t offset, uint32_t type) {
  if (W.skipping > 0) return 0;
  return StoreReference(LoaderMapType(offset), type);
}

int EndDwarfUnit() {
  while (W.depth) {
    if (int r = PopFrame(); r != 0) return r;
  }
  return 0;
}

}  // namespace program
