// ReadCoffSymbols: the symbol table by storage class. Files become units, external symbols
// symbols, functions and blocks scope blocks with their line numbers, variables scope
// entries, and structure, union and enumeration tags type records (a structure's members
// read twice: their types first, then their names and places).
#include <algorithm>

#include "engine/engine_words.h"
#include "program/coff_reader.h"
#include "program/coff_symbols.h"
#include "program/dwarf2.h"
#include "program/elf_reader_bytes.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

namespace program {

// Walks the symbol table by index and hands each entry to a handler chosen by storage class; the
// first nonzero load code stops the walk. Handlers share CoffPass, since one entry often completes
// another: a function symbol leaves its start, record and line pointer there for the .bf that
// follows, and .ef finishes what .bf began. A handler can also move the walk through next, back to
// a structure's first member or forward over a function without line numbers. The loader map has
// to be prepared before the first type is read, because tags are numbered through it.
CoffSymbolPassWords CoffPass;

namespace {

constexpr TextHandle kBlockName = 1;
constexpr uint32_t kTypeInt = 0x82;

uint16_t Kind() { return engine::Eng.ObjectKind; }

// Looks at the lowest derived slot only: 0x24 (function returning base type 4) is a function,
// while 0x94 (pointer to such a function) has 1 in that slot and is not.
bool IsFunctionType(uint16_t typeWord) { return ((typeWord >> 4) & 3) == 2; }

// On success the new entry is the last one, so callers take its index as Scopes.Count - 1 before
// anything else is added.
int AddScope(int16_t kind, uint32_t value, uint32_t type, uint32_t length, TextHandle name) {
  ScopeEntry e{};
  e.kind = kind;
  e.value = static_cast<int32_t>(value);
  e.type = type;
  e.length = length;
  e.name = name;
  return AddScopeEntry(e) ? kLoadAreaFull : kLoadOk;
}

// A stored name, or 0 for an empty one; false when the store is full.
bool NameHandle(const std::string& name, TextHandle& handle) {
  handle = name.empty() ? 0 : StoreName(name.c_str());
  return name.empty() || handle != 0;
}

// An empty name still gets its entry, with name handle 0; only a failed store of a real name is an
// error.
int AddNamedScope(int16_t kind, uint32_t value, uint32_t type, const std::string& name) {
  TextHandle handle;
  if (!NameHandle(name, handle)) return kLoadAreaFull;
  return AddScope(kind, value, type, 0, handle);
}

// A static outside the functions ends the variables of the last block.
int CloseBlockChain() {
  // One end entry closes the whole chain, so further statics add none until another block sets the
  // flag again.
  if (!CoffPass.chainOpen) return kLoadOk;
  CoffPass.chainOpen = false;
  return AddScope(kScopeEnd, 0, 0, 0, 0);
}

void EndUnitModule() {
  if (CoffPass.moduleBegun) EndModule();
  CoffPass.moduleBegun = false;
}

// The unit of the last C_FILE is taken out again when no entry followed it.
void DropEmptyUnit() {
  // Count is still unitScope + 1 only while the unit's own entry is the last: a unit at index 7 is
  // dropped when Count is 8.
  if (!CoffPass.unitOpen || Scopes.Count != CoffPass.unitScope + 1) return;
  --Scopes.Count;
  Scopes.PageUsed = static_cast<uint16_t>(Scopes.PageUsed - sizeof(ScopeEntry));
  Scopes.LastUnit = CoffPass.unitsBefore;
  Scopes.LastBlock = CoffPass.blockBefore;
  // unitsBefore is an index plus one, 0 meaning no earlier unit. The earlier unit's link is
  // cleared so that it does not point at the removed entry.
  if (CoffPass.unitsBefore) ScopeRecord(CoffPass.unitsBefore - 1)->link = 0;
  CoffPass.unitOpen = false;
}

int ReadName(const CoffSymbol& s, std::string& raw) { return CoffRawName(s.raw, raw) ? kLoadOk : kLoadFormatError; }

int BeginUnit(const CoffSymbol& s) {
  // The old unit is finished and perhaps removed before the links are saved below; otherwise they
  // could name an entry that is gone.
  EndUnitModule();
  DropEmptyUnit();
  std::string name;
  // The file name sits in the auxiliary entry, inline or in the string table.
  const bool ok = s.aux ? CoffRawName(s.aux, name, 14) : CoffRawName(s.raw, name);
  if (!ok) return kLoadFormatError;
  CoffPass.unitsBefore = Scopes.LastUnit;
  CoffPass.blockBefore = Scopes.LastBlock;
  if (int r = AddNamedScope(kScopeUnit, 0, 0, name); r != 0) return r;
  CoffPass.unitOpen = true;
  CoffPass.unitScope = Scopes.Count - 1;
  CoffPass.unitName = name;
  // A function or block left open by the previous file must not run on into this unit.
  CoffPass.function = {};
  CoffPass.blocks.clear();
  CoffPass.deeperBlocks = 0;
  CoffPass.inFunction = false;
  CoffPass.chainOpen = false;
  return kLoadOk;
}

// A function symbol with a line-number pointer: where it starts and its record. The pointer
// is the standard one at offset 8 of the auxiliary entry; an older layout put it at 4.
void RememberFunction(const CoffSymbol& s, uint32_t record) {
  // Cleared first, so a function without a usable line pointer stays unknown and BeginFunction
  // passes over its symbols instead of using the previous function's data.
  CoffPass.function = {};
  if (!IsFunctionType(s.type) || !s.aux) return;
  uint32_t pointer = GetU32(s.aux + 8);
  if (CoffLineRangeOf(pointer) < 0) {
    pointer = GetU32(s.aux + 4);
    if (CoffLineRangeOf(pointer) < 0) return;
  }
  CoffPass.function = {true, s.value, record, pointer, 0};
}

int External(const CoffSymbol& s) {
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  uint32_t type = 0;
  if (int r = CoffType(s.type, s, type); r != 0) return r;
  const std::string name = CoffSymbolName(raw, true);
  // A symbol whose name comes out empty is not added, but a function is still remembered below, so
  // its blocks and lines are read.
  if (!name.empty() && AddSymbol(name.c_str(), s.value, type) != 0) return kLoadAreaFull;
  if (IsFunctionType(s.type)) RememberFunction(s, type);
  return kLoadOk;
}

int Static(const CoffSymbol& s) {
  if (s.type == 0) return kLoadOk;
  const bool function = IsFunctionType(s.type);
  // Between .bf and .ef a static belongs to the open block, except one of section 3 in a
  // kObjectGcc file, which counts as unit level even there.
  const bool unitLevel = !CoffPass.inFunction || (Kind() == kObjectGcc && s.section == 3);
  if (!function && unitLevel) {
    if (int r = CloseBlockChain(); r != 0) return r;
  }
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  uint32_t type = 0;
  if (int r = CoffType(s.type, s, type); r != 0) return r;
  if (int r = AddNamedScope(kScopeStatic, s.value, type, CoffSymbolName(raw, false)); r != 0) return r;
  if (function) RememberFunction(s, type);
  return kLoadOk;
}

int Local(const CoffSymbol& s, int16_t kind, bool parameter) {
  if (!CoffPass.inFunction) return kLoadOk;
  // Counted before the name and type are read, so a parameter with an empty name counts too; the
  // total reaches the function record at .ef.
  if (parameter) ++CoffPass.function.parameters;
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  uint32_t type = 0;
  if (int r = CoffType(s.type, s, type); r != 0) return r;
  return AddNamedScope(kind, s.value, type, CoffSymbolName(raw, false));
}

void WidenUnitStart(uint32_t start) {
  ScopeEntry* unit = CoffPass.unitOpen ? ScopeRecord(CoffPass.unitScope) : nullptr;
  if (unit) {
    const uint32_t value = static_cast<uint32_t>(unit->value);
    // Value and length both 0 mean the unit has no range yet. Later, a lower start keeps the end
    // in place: 0x1000 with length 0x200 and a new start of 0xF00 becomes 0xF00 with length 0x300.
    if (value == 0 && unit->length == 0) {
      unit->value = static_cast<int32_t>(start);
    } else if (start < value) {
      unit->length += value - start;
      unit->value = static_cast<int32_t>(start);
    }
  }
  if (ProgramRange.start == 0 || start < ProgramRange.start) ProgramRange.start = start;
}

void WidenUnitEnd(uint32_t end) {
  ScopeEntry* unit = CoffPass.unitOpen ? ScopeRecord(CoffPass.unitScope) : nullptr;
  if (unit) {
    const uint32_t value = static_cast<uint32_t>(unit->value);
    // The first test keeps the unsigned subtraction from wrapping when end lies below the unit's
    // start.
    if (end > value && end - value > unit->length) unit->length = end - value;
  }
  // The range's end stays in the length word until the load command makes it a length.
  if (end > ProgramRange.length) ProgramRange.length = end;
}

void SetBlockEnd(uint32_t scope, uint32_t last) {
  ScopeEntry* e = ScopeRecord(scope);
  if (!e) return;
  const uint32_t start = static_cast<uint32_t>(e->value);
  // last is the address of the final byte, inside the block: start 0x100 and last 0x11F give
  // length 0x20. An end before the start gives 0.
  e->length = last >= start ? last + 1 - start : 0;
}

// The parameter count goes into the byte after 'd' of the function's record.
void WriteParameterCount(uint32_t record, uint32_t count) {
  uint32_t length = 0;
  const uint8_t* bytes = StoredTextBytes(TypeRecordHandle(record), length);
  // Byte 7 holds 'd' only when the return type reference takes five bytes, after the tag and one
  // more byte. A record of another shape is left as it is, with its count of 0.
  if (!bytes || length < 9 || bytes[0] != kTagFunction || bytes[7] != 'd') return;
  const_cast<uint8_t*>(bytes)[8] = static_cast<uint8_t>(std::min<uint32_t>(count, 255));
}

int BeginFunction(const CoffSymbol& s, uint32_t& next) {
  CoffFunction& f = CoffPass.function;
  if (!f.known) {
    // No line numbers: the function's symbols up to the .bf end index are passed over.
    const uint32_t count = static_cast<uint32_t>(Coff.Symbols.size() / kCoffSymbolBytes);
    if (!s.aux) return kLoadFormatError;
    const uint32_t end = GetU32(s.aux + 12);
    // The end index must lie past this entry so that the walk always moves forward. An index equal
    // to count is allowed and ends the walk.
    if (end <= s.index || end > count) return kLoadFormatError;
    next = end;
    return kLoadOk;
  }
  CoffPass.blocks.clear();
  CoffPass.deeperBlocks = 0;
  if (int r = AddScope(kScopeBlock, f.start, 0, 0, kBlockName); r != 0) return r;
  CoffPass.blocks.push_back({Scopes.Count - 1, true});
  CoffPass.chainOpen = true;
  CoffPass.inFunction = true;
  f.parameters = 0;
  WidenUnitStart(f.start);
  const int64_t firstLine = static_cast<int64_t>(s.aux ? GetU16(s.aux + 4) : 1) - 1;
  return ReadCoffLines(f, firstLine);
}

int EndFunction(const CoffSymbol& s) {
  if (!CoffPass.inFunction) return kLoadOk;  // a stray .ef
  if (!CoffPass.blocks.empty()) SetBlockEnd(CoffPass.blocks.back().scope, s.value);
  // The .ef value is the last address of the function, while the unit's end is exclusive.
  WidenUnitEnd(s.value + 1);
  // Has to come before the function is cleared below, which would lose both the record and the
  // count.
  WriteParameterCount(CoffPass.function.record, CoffPass.function.parameters);
  CoffPass.blocks.clear();
  CoffPass.deeperBlocks = 0;
  CoffPass.inFunction = false;
  CoffPass.function = {};
  return kLoadOk;
}

int Block(const CoffSymbol& s, uint32_t& next) {
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  // The second letter tells .bf and .bb from .ef and .eb; the storage class tells functions from
  // blocks. A name shorter than two characters is taken as an end.
  const bool begin = raw.size() >= 2 && raw[1] == 'b';
  const bool function = s.storageClass == kClassFunction;
  if (function) return begin ? BeginFunction(s, next) : EndFunction(s);
  if (begin) {
    if (!CoffPass.inFunction) return kLoadOk;
    // The function's own block is counted in the limit of ten, so nine nested .bb levels get
    // entries; deeper ones are only counted.
    if (CoffPass.blocks.size() >= static_cast<size_t>(kMaxCoffBlockLevels)) {
      ++CoffPass.deeperBlocks;
      return kLoadOk;
    }
    if (int r = AddScope(kScopeBlock, s.value, 0, 0, kBlockName); r != 0) return r;
    CoffPass.blocks.push_back({Scopes.Count - 1, false});
    CoffPass.chainOpen = true;
    return kLoadOk;
  }
  // The uncounted levels are the innermost, so their ends are used up first; otherwise such an .eb
  // would close an outer block that was kept.
  if (CoffPass.deeperBlocks > 0) {
    --CoffPass.deeperBlocks;
    return kLoadOk;
  }
  // A stray .eb changes nothing; the function's own block ends at .ef.
  if (CoffPass.blocks.empty() || CoffPass.blocks.back().function) return kLoadOk;
  SetBlockEnd(CoffPass.blocks.back().scope, s.value);
  CoffPass.blocks.pop_back();
  return kLoadOk;
}

// ---- Tags and members -----------------------------------------------------------------------

int OpenTag(const CoffSymbol& s, uint32_t next) {
  CoffOpenTag& t = CoffPass.tag;
  if (t.pass != CoffOpenTag::None) return kLoadFormatError;  // a tag inside a tag
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  const std::string name = CoffSymbolName(raw, false);
  t = {};
  // The map is keyed by half the symbol index, and CoffBaseType looks up the same key: a tag at
  // index 10 and a variable naming index 10 both use slot 5, even when the variable comes first.
  t.number = LoaderMapType(s.index / 2);
  if (s.storageClass == kClassEnumTag) {
    t.head = {kTagEnum, kNameLeaf};
    EncodeNameLeaf(t.head, name.data(), name.size());
    t.pass = CoffOpenTag::Enumerators;
    return kLoadOk;
  }
  t.head.push_back(kTagStruct);
  uint8_t leaf[5];
  const int n = EncodeSizeLeaf(leaf, s.aux ? GetU16(s.aux + 6) : 0);
  t.head.insert(t.head.end(), leaf, leaf + n);
  t.head.push_back(0x85);
  // The size leaf before it varies in length, so the place of the two count bytes is remembered;
  // CloseTag fills them in once the members are counted.
  t.countAt = t.head.size();
  t.head.insert(t.head.end(), {0, 0, kNameLeaf});
  EncodeNameLeaf(t.head, name.data(), name.size());
  t.firstMember = next;
  t.pass = CoffOpenTag::Types;
  return kLoadOk;
}

int CloseTag(uint32_t& next) {
  CoffOpenTag& t = CoffPass.tag;
  if (t.pass == CoffOpenTag::None) return kLoadFormatError;  // a member end without a tag
  if (t.pass == CoffOpenTag::Types) {
    // The first end of a structure or union only sends the walk back to its first member; the
    // second end, in the Names pass, stores the record.
    t.pass = CoffOpenTag::Names;
    t.offset = t.bitPosition = 0;
    next = t.firstMember;
    return kLoadOk;
  }
  std::vector<uint8_t> record = t.head;
  if (t.pass == CoffOpenTag::Names) {
    // The count goes in low byte first: 300 members become 0x2C, 0x01. All the member types follow
    // the head, and all the names and places follow the types in the same order.
    record[t.countAt] = static_cast<uint8_t>(t.members);
    record[t.countAt + 1] = static_cast<uint8_t>(t.members >> 8);
    record.insert(record.end(), t.types.begin(), t.types.end());
  }
  record.insert(record.end(), t.names.begin(), t.names.end());
  const uint32_t number = t.number;
  t = {};
  return StoreTypeRecord(number, record.data(), static_cast<uint32_t>(record.size()));
}

int Member(const CoffSymbol& s) {
  CoffOpenTag& t = CoffPass.tag;
  const bool enumerator = s.storageClass == kClassMemberOfEnum;
  // Enumerators are taken only inside an enumeration, and other members are not taken there; a
  // mismatch is passed over without an error.
  if ((t.pass == CoffOpenTag::Enumerators) != enumerator) return kLoadOk;
  if (t.pass == CoffOpenTag::Types) {
    // A member with type word 0 is recorded as int, so that it still has a type to match its name
    // in the second pass.
    uint32_t type = kTypeInt;
    if (s.type != 0) {
      if (int r = CoffType(s.type, s, type); r != 0) return r;
    }
    EncodeTypeRef(t.types, type);
    ++t.members;
    return kLoadOk;
  }
  std::string raw;
  if (int r = ReadName(s, raw); r != 0) return r;
  const std::string name = CoffSymbolName(raw, false);
  t.names.push_back(kNameLeaf);
  EncodeNameLeaf(t.names, name.data(), name.size());
  if (t.pass == CoffOpenTag::Enumerators) {
    EncodeLengthLeaf(t.names, s.value);
    return kLoadOk;
  }
  if (s.storageClass == kClassField) {
    const uint32_t width = s.aux ? GetU16(s.aux + 6) : 0;
    // A bit-field's place is worked out from the members before it, not from its value. Fields of
    // 20, 10 and 4 bits from offset 0 go to bits 0 and 20 of word 0, then, as 30 + 4 passes 32, to
    // bit 0 at offset 4.
    uint32_t offset = (t.offset + 3) & ~3u;
    if (t.bitPosition + width > 32) {
      offset += 4;
      t.bitPosition = 0;
    }
    t.offset = offset;
    t.names.push_back(kBitFieldPlacement);
    if (offset != 0) {
      t.names.push_back(0x90);
      EncodeU32(t.names, offset);
    }
    t.names.push_back(static_cast<uint8_t>(width));
    t.names.push_back(static_cast<uint8_t>(t.bitPosition));
    t.bitPosition += width;
    return kLoadOk;
  }
  EncodeLengthLeaf(t.names, s.value);
  uint64_t size = 0;
  if (!CoffDerivedSize(s.type, s, size)) return kLoadFormatError;
  // The end of this member is where a following bit-field starts looking: a 2-byte member at
  // offset 4 leaves 6, which is rounded up to 8.
  t.offset = s.value + static_cast<uint32_t>(size);
  t.bitPosition = 0;
  return kLoadOk;
}

int Typedef(const CoffSymbol& s) {
  uint32_t number = LoaderMapType(s.index / 2);
  // A map result of 0 means no number for this entry, so a new one is taken to store the record
  // under.
  if (number == 0) number = NewTypeNumber();
  std::vector<uint8_t> record;
  EncodeTypeRef(record, CoffBaseType(s.type, s));
  return StoreTypeRecord(number, record.data(), static_cast<uint32_t>(record.size()));
}

int ReadSymbol(const CoffSymbol& s, uint32_t& next) {
  const uint8_t c = s.storageClass;
  const bool member = c == kClassMemberOfStruct || c == kClassMemberOfUnion || c == kClassField || c == kClassMemberOfEnum;
  // The second pass over a structure reads its members' names and nothing else.
  if (CoffPass.tag.pass == CoffOpenTag::Names && !member && c != kClassEndOfStruct) return kLoadOk;
  if (member) return Member(s);
  switch (c) {
    case kClassFile: return BeginUnit(s);
    case kClassExternal: return External(s);
    case kClassStatic: return Static(s);
    case kClassAuto: return Local(s, kScopeFrame, false);
    case kClassArgument: return Local(s, kScopeFrame, true);
    case kClassRegister: return Local(s, kScopeRegister, false);
    case kClassRegisterParam: return Local(s, kScopeRegister, true);
    case kClassFunction:
    case kClassBlock: return Block(s, next);
    case kClassStructTag:
    case kClassUnionTag:
    case kClassEnumTag: return OpenTag(s, next);
    case kClassEndOfStruct: return CloseTag(next);
    case kClassTypedef: return Typedef(s);
    // Other storage classes are passed over without an error, along with their auxiliary entries.
    default: return kLoadOk;
  }
}

}  // namespace

int ReadCoffSymbols() {
  CoffPass = CoffSymbolPassWords{};
  const uint32_t count = static_cast<uint32_t>(Coff.Symbols.size() / kCoffSymbolBytes);
  if (count == 0) return kLoadOk;
  // Keys are half of a symbol index, at most (count - 1) / 2, so count / 2 + 1 slots cover them.
  if (!PrepareLoaderMap(count / 2 + 1)) return kLoadAreaFull;
  int code = kLoadOk;
  // A cancelled load leaves the loop with the code still kLoadOk; the caller has to look at the
  // flag to tell it from a finished one.
  for (uint32_t i = 0; i < count && code == kLoadOk && !LoaderFile.Cancelled;) {
    CoffSymbol s;
    if (!CoffSymbolAt(i, s)) return kLoadFormatError;  // auxiliary entries past the table
    // The default step goes over the auxiliary entries, which would otherwise be read as symbols;
    // ReadSymbol may replace it.
    uint32_t next = i + 1 + s.auxCount;
    code = ReadSymbol(s, next);
    i = next;
  }
  EndUnitModule();
  // A tag still open at the end of the walk is discarded without storing a record.
  CoffPass.tag = {};
  return code;
}

}  // namespace program
