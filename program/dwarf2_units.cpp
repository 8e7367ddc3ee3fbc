// ReadDwarf2: the compilation units of ".debug_info", their abbreviation tables, every
// attribute form and the location expressions. What the entries mean is written by
// dwarf2_entries.cpp.
#include <unordered_map>
#include <vector>

#include "engine/engine_words.h"
#include "program/dwarf2.h"
#include "program/dwarf2_entry.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/symbol_name_index.h"
#include "program/symbol_store.h"

namespace program {

namespace {

constexpr uint32_t kEscapeCode = 0x1FFFFF;
constexpr uint32_t kTagSubprogram = 0x2e;
// Codes below this are found by index, the rest by hash: a table of a few codes far apart
// stays small.
constexpr uint32_t kDenseCodes = 0x1000;
constexpr int kMaxIndirect = 4;

enum Form : uint32_t {
  kFormAddr = 0x01, kFormBlock2 = 0x03, kFormBlock4 = 0x04, kFormData2 = 0x05, kFormData4 = 0x06,
  kFormData8 = 0x07, kFormString = 0x08, kFormBlock = 0x09, kFormBlock1 = 0x0a, kFormData1 = 0x0b,
  kFormFlag = 0x0c, kFormSdata = 0x0d, kFormStrp = 0x0e, kFormUdata = 0x0f, kFormRefAddr = 0x10,
  kFormRef1 = 0x11, kFormRef2 = 0x12, kFormRef4 = 0x13, kFormRef8 = 0x14, kFormRefUdata = 0x15,
  kFormIndirect = 0x16,
};

enum Attribute : uint32_t {
  kAtLocation = 0x02, kAtName = 0x03, kAtByteSize = 0x0b, kAtBitOffset = 0x0c, kAtBitSize = 0x0d,
  kAtStmtList = 0x10, kAtLowPc = 0x11, kAtHighPc = 0x12, kAtCompDir = 0x1b, kAtConstValue = 0x1c,
  kAtInline = 0x20, kAtUpperBound = 0x2f, kAtAbstractOrigin = 0x31, kAtCount = 0x37,
  kAtDataMemberLocation = 0x38, kAtEncoding = 0x3e, kAtExternal = 0x3f, kAtFrameBase = 0x40,
  kAtDeclarationRef = 0x47, kAtType = 0x49, kAtVirtuality = 0x4c, kAtVtableElemLocation = 0x4d,
};

// How one attribute of an abbreviation is read, worked out when the table is indexed so that
// the entries read by it do no form or attribute dispatch of their own.
enum StepOp : uint8_t {
  kStepGeneric,       // by DwarfAttribute (indirect forms, bad forms)
  kStepBadAttribute,  // an attribute code outside the accepted ranges: a format error
  kStepValue,         // a constant or reference, then kept by its action
  kStepAddress,       // DW_FORM_addr
  kStepBlock,         // a block; a location expression when its action says so
  kStepString,        // an inline string
  kStepSkip,          // bytes read past
};
enum StepRead : uint8_t { kRead1, kRead2, kRead4, kReadUleb, kReadSleb, kRead8 };
enum StepAction : uint8_t {
  kActNone, kActLocationList, kActSize, kActCount, kActBitSize, kActBitOffset, kActEncoding,
  kActExternal, kActVirtuality, kActStmtList, kActInline, kActType, kActAbstractOrigin,
  kActDeclarationRef, kActLowPc, kActHighPc, kActLocation, kActMemberLocation, kActExpression,
  kActName, kActCompDir,
};
struct Step {
  uint8_t op = kStepGeneric;
  uint8_t read = kRead1;
  uint8_t action = kActNone;
  uint32_t attribute = 0;  // as DwarfAttribute takes it: extension codes are 0
  uint32_t form = 0;
};
struct Abbreviation {
  uint32_t tag = 0;
  bool children = false;
  uint32_t first = 0, count = 0;  // into the list of steps
  bool defined = false;
};

struct AbbrevWords {
  uint32_t offset = kNoValue;  // the table the index was built for
  std::vector<Abbreviation> dense;
  std::unordered_map<uint32_t, Abbreviation> sparse;
  std::vector<Step> steps;  // of every abbreviation, in the table's order
};
AbbrevWords Abbrevs;

bool AttributeCodeAccepted(uint32_t attribute) {
  if (attribute >= 1 && attribute <= 77) return true;
  if (attribute >= 0x2000 && attribute <= 0x3FF0) return true;
  return engine::Eng.ObjectKind == kObjectXC && attribute >= 643 && attribute <= 647;
}

// What DwarfAttribute does with a constant or reference value of the attribute.
uint8_t ValueAction(uint32_t attribute, uint32_t form) {
  switch (attribute) {
    case kAtLocation: return form == kFormData4 || form == kFormRef4 ? kActLocationList : kActNone;
    case kAtByteSize: case kAtUpperBound: return kActSize;
    case kAtCount: return kActCount;
    case kAtBitSize: case kAtConstValue: return kActBitSize;
    case kAtBitOffset: return kActBitOffset;
    case kAtEncoding: return kActEncoding;
    case kAtExternal: return kActExternal;
    case kAtVirtuality: return kActVirtuality;
    case kAtStmtList: return kActStmtList;
    case kAtInline: return kActInline;
    case kAtType: return kActType;
    case kAtAbstractOrigin: return kActAbstractOrigin;
    case kAtDeclarationRef: return kActDeclarationRef;
    default: return kActNone;
  }
}

// The step that reads the attribute as DwarfAttribute would.
Step PlanStep(uint32_t code, uint32_t form) {
  Step s;
  s.form = form;
  if (!AttributeCodeAccepted(code)) {
    s.op = kStepBadAttribute;
    return s;
  }
  // Extension attributes are read past by their form and not kept.
  const uint32_t attribute = code <= 77 ? code : 0;
  s.attribute = attribute;
  auto value = [&](uint8_t read) {
    s.op = kStepValue;
    s.read = read;
    s.action = ValueAction(attribute, form);
  };
  switch (form) {
    case kFormAddr:
      s.op = kStepAddress;
      s.action = attribute == kAtLowPc ? kActLowPc : attribute == kAtHighPc ? kActHighPc : kActNone;
      break;
    case kFormBlock1: case kFormBlock2: case kFormBlock4: case kFormBlock:
      s.op = kStepBlock;
      s.read = form == kFormBlock1 ? kRead1 : form == kFormBlock2 ? kRead2 : form == kFormBlock4 ? kRead4 : kReadUleb;
      s.action = attribute == kAtLocation ? kActLocation
                 : attribute == kAtDataMemberLocation ? kActMemberLocation
                 : attribute == kAtFrameBase || attribute == kAtVtableElemLocation ? kActExpression
                                                                                   : kActNone;
      break;
    case kFormData1: case kFormFlag: case kFormRef1: value(kRead1); break;
    case kFormData2: case kFormRef2: value(kRead2); break;
    case kFormData4: case kFormRef4: case kFormRefAddr: value(kRead4); break;
    case kFormUdata: case kFormRefUdata: value(kReadUleb); break;
    case kFormSdata: value(kReadSleb); break;
    case kFormString:
      s.op = kStepString;
      s.action = attribute == kAtName ? kActName : attribute == kAtCompDir ? kActCompDir : kActNone;
      break;
    case kFormData8: case kFormRef8:
      s.op = kStepSkip;
      s.read = kRead8;
      break;
    case kFormStrp:
      s.op = kStepSkip;
      s.read = kRead4;
      break;
    default:
      s.op = kStepGeneric;  // indirect, or a form that is a format error
      break;
  }
  return s;
}

// Builds the index of the abbreviation table at offset. 0, or 2 for a table that leaves the
// section or defines a code twice.
int DwarfAbbrevIndex(uint32_t offset) {
  if (offset == Abbrevs.offset) return 0;
  Abbrevs.offset = kNoValue;
  Abbrevs.dense.clear();
  Abbrevs.sparse.clear();
  Abbrevs.steps.clear();
  if (offset > Dwarf.Abbrev.size()) return kLoadFormatError;
  ByteCursor c(Dwarf.Abbrev.data() + offset, Dwarf.Abbrev.data() + Dwarf.Abbrev.size());
  for (;;) {
    uint32_t code = c.Uleb();
    if (c.bad) return kLoadFormatError;
    if (code == 0) break;
    Abbreviation a;
    a.tag = c.Uleb();
    a.children = c.U8() != 0;
    a.first = static_cast<uint32_t>(Abbrevs.steps.size());
    a.defined = true;
    for (;;) {
      uint32_t attribute = c.Uleb(), form = c.Uleb();
      if (c.bad) return kLoadFormatError;
      if (attribute == 0 && form == 0) break;
      Abbrevs.steps.push_back(PlanStep(attribute, form));
    }
    a.count = static_cast<uint32_t>(Abbrevs.steps.size()) - a.first;
    if (code < kDenseCodes) {
      if (code >= Abbrevs.dense.size()) Abbrevs.dense.resize(code + 1);
      if (Abbrevs.dense[code].defined) return kLoadFormatError;
      Abbrevs.dense[code] = a;
    } else if (!Abbrevs.sparse.emplace(code, a).second) {
      return kLoadFormatError;
    }
  }
  Abbrevs.offset = offset;
  return 0;
}

const Abbreviation* FindAbbreviation(uint32_t code) {
  if (code < kDenseCodes) return code < Abbrevs.dense.size() && Abbrevs.dense[code].defined ? &Abbrevs.dense[code] : nullptr;
  auto it = Abbrevs.sparse.find(code);
  return it == Abbrevs.sparse.end() ? nullptr : &it->second;
}


// A location expression: the first operation that decides gives the entry's storage.
int DwarfLocation(const uint8_t* expression, size_t length, DwarfEntry& e) {
  ByteCursor c(expression, expression + length);
  while (c.Left()) {
    const uint8_t op = c.U8();
    if (op == 0x03) {  // addr
      e.kind = 3;
      e.value = static_cast<int32_t>(c.U32());
    } else if (op >= 0x50 && op <= 0x6F) {  // reg0..reg31
      e.kind = 5;
      e.value = op - 0x50;
    } else if (op == 0x90) {  // regx
      e.kind = 5;
      e.value = static_cast<int32_t>(c.Uleb());
    } else if (op >= 0x70 && op <= 0x8F) {  // breg0..breg31
      e.baseRegister = op - 0x70 + 1u;
      e.value = c.Sleb();
    } else if (op == 0x91 || op == 0x11) {  // fbreg, consts
      e.value = c.Sleb();
    } else if (op == 0x10 || op == 0x23) {  // constu, plus_uconst
      e.value = static_cast<int32_t>(c.Uleb());
    } else if (op == 0x93) {  // piece
      return 0;
    } else if (op <= 2 || op == 4 || op == 5 || op == 7 || op >= 150) {
      continue;
    } else {
      return 1;
    }
    return c.bad ? 1 : 0;
  }
  return 0;
}

// The first expression of a location list in ".debug_loc".
int LocationListEntry(uint32_t offset, DwarfEntry& e) {
  const SectionBytes& loc = Dwarf.Loc;
  if (offset > loc.size() || loc.size() - offset < 8) return 1;
  const uint8_t* p = loc.data() + offset;
  if (GetU32(p) == 0 && GetU32(p + 4) == 0) return 0;  // an empty list
  if (loc.size() - offset < 10) return 1;
  const uint32_t length = GetU16(p + 8);
  if (loc.size() - offset - 10 < length) return 1;
  e.hasLocation = true;
  return DwarfLocation(p + 10, length, e);
}

void TakeReference(DwarfEntry& e, uint32_t key) { e.type = LoaderMapType(key); }

// Keeps a constant or reference value as the action for its attribute says.
int ApplyValue(uint8_t action, uint32_t value, DwarfEntry& e) {
  switch (action) {
    case kActNone: break;
    case kActLocationList: return LocationListEntry(value, e) ? kLoadFormatError : 0;
    case kActSize: e.size = value; e.hasSize = true; break;
    case kActCount: e.size = value - 1; e.hasSize = true; break;
    case kActBitSize: e.bitSize = value; e.hasBitSize = true; break;
    case kActBitOffset: e.bitOffset = value; break;
    case kActEncoding: e.encoding = value; break;
    case kActExternal: e.external = value != 0; break;
    case kActVirtuality: e.virtuality = value; break;
    case kActStmtList: e.stmtList = value; e.hasStmtList = true; break;
    case kActInline: e.inlineValue = value + 1; break;
    case kActType:
      TakeReference(e, value);
      e.ownType = true;
      break;
    case kActAbstractOrigin:
      TakeReference(e, value);
      e.placeholderName = true;
      break;
    case kActDeclarationRef:
      // A definition's own DW_AT_type stays before its declaration's.
      if (!e.ownType) TakeReference(e, value);
      e.placeholderName = true;
      e.declarationRef = value;
      break;
    default: break;
  }
  return 0;
}

// Reads one attribute value by its form and keeps what the writer uses. 0, or 2.
int DwarfAttribute(ByteCursor& c, uint32_t attribute, uint32_t form, DwarfEntry& e, int depth = 0) {
  uint32_t value = 0;
  switch (form) {
    case kFormAddr:
      value = c.U32();
      if (attribute == kAtLowPc) e.lowPc = value;
      if (attribute == kAtHighPc) e.highPc = value;
      return c.bad ? kLoadFormatError : 0;
    case kFormBlock1: case kFormBlock2: case kFormBlock4: case kFormBlock: {
      uint32_t length = form == kFormBlock1 ? c.U8() : form == kFormBlock2 ? c.U16() : form == kFormBlock4 ? c.U32() : c.Uleb();
      if (c.bad || length > c.Left()) return kLoadFormatError;
      const uint8_t* block = c.p;
      c.Skip(length);
      if (attribute == kAtLocation || attribute == kAtDataMemberLocation || attribute == kAtFrameBase ||
          attribute == kAtVtableElemLocation) {
        if (attribute == kAtLocation) e.hasLocation = true;
        if (attribute == kAtDataMemberLocation) e.hasMemberLocation = true;
        if (DwarfLocation(block, length, e) != 0) return kLoadFormatError;
      }
      return 0;
    }
    case kFormData1: case kFormFlag: case kFormRef1: value = c.U8(); break;
    case kFormData2: case kFormRef2: value = c.U16(); break;
    case kFormData4: case kFormRef4: case kFormRefAddr: value = c.U32(); break;
    case kFormUdata: case kFormRefUdata: value = c.Uleb(); break;
    case kFormSdata: value = static_cast<uint32_t>(c.Sleb()); break;
    case kFormString: {
      size_t length = 0;
      const char* s = c.String(&length);
      if (!s) return kLoadFormatError;
      if (attribute == kAtName) {
        e.name = s;
        e.nameLength = length;
      } else if (attribute == kAtCompDir) {
        e.compDir = s;
      }
      return 0;
    }
    case kFormData8: case kFormRef8: c.Skip(8); return c.bad ? kLoadFormatError : 0;
    case kFormStrp: c.Skip(4); return c.bad ? kLoadFormatError : 0;
    case kFormIndirect: {
      uint32_t real = c.Uleb();
      if (c.bad || depth >= kMaxIndirect) return kLoadFormatError;
      return DwarfAttribute(c, attribute, real, e, depth + 1);
    }
    default:
      return kLoadFormatError;
  }
  if (c.bad) return kLoadFormatError;
  return ApplyValue(ValueAction(attribute, form), value, e);
}

// One attribute by its planned step: what DwarfAttribute does for the step's form. 0, or 2.
inline int ReadStep(ByteCursor& c, const Step& s, DwarfEntry& e) {
  switch (s.op) {
    case kStepValue: {
      uint32_t value;
      switch (s.read) {
        case kRead1: value = c.U8(); break;
        case kRead2: value = c.U16(); break;
        case kRead4: value = c.U32(); break;
        case kReadUleb: value = c.Uleb(); break;
        default: value = static_cast<uint32_t>(c.Sleb()); break;
      }
      if (c.bad) return kLoadFormatError;
      return s.action == kActNone ? 0 : ApplyValue(s.action, value, e);
    }
    case kStepAddress: {
      const uint32_t value = c.U32();
      if (s.action == kActLowPc) e.lowPc = value;
      if (s.action == kActHighPc) e.highPc = value;
      return c.bad ? kLoadFormatError : 0;
    }
    case kStepBlock: {
      const uint32_t length = s.read == kRead1 ? c.U8() : s.read == kRead2 ? c.U16() : s.read == kRead4 ? c.U32() : c.Uleb();
      if (c.bad || length > c.Left()) return kLoadFormatError;
      const uint8_t* block = c.p;
      c.p += length;
      if (s.action == kActNone) return 0;
      if (s.action == kActLocation) e.hasLocation = true;
      if (s.action == kActMemberLocation) e.hasMemberLocation = true;
      return DwarfLocation(block, length, e) != 0 ? kLoadFormatError : 0;
    }
    case kStepString: {
      size_t length = 0;
      const char* text = c.String(&length);
      if (!text) return kLoadFormatError;
      if (s.action == kActName) {
        e.name = text;
        e.nameLength = length;
      } else if (s.action == kActCompDir) {
        e.compDir = text;
      }
      return 0;
    }
    case kStepSkip:
      c.Skip(s.read == kRead8 ? 8 : 4);
      return c.bad ? kLoadFormatError : 0;
    case kStepBadAttribute:
      return kLoadFormatError;
    default:
      return DwarfAttribute(c, s.attribute, s.form, e);
  }
}

// A fresh entry to copy from: the copy costs less than building its defaults each time.
struct FreshEntryWords {
  DwarfEntry entry;
};
FreshEntryWords Fresh;

// The functions a few entries further on, found by reading along the sibling links of the
// entries after the one being written (names only, nothing kept): the index slot of each is
// asked for when it is found, and its symbol when it is half way, so that linking a function
// to its symbol does not wait for memory in a program whose symbols exceed the caches.
struct LookaheadWords {
  static constexpr uint32_t kDepth = 8;
  struct Ahead {
    uint32_t offset;
    const char* name;
    size_t length;
    bool asked;  // for its symbol
  };
  Ahead ring[kDepth];
  uint32_t head = 0, count = 0;  // ring[head...] in order of offset
  uint32_t next = 0;             // the unit offset of the next entry to read ahead; 0 none
};
LookaheadWords Lookahead;

// Reads the entry at offset of the unit far enough to know its tag, its name and where the
// entry after it (a sibling) starts; false when that cannot be told (then the reading ahead
// stops: the entries are still read as before).
bool PeekEntry(const uint8_t* unitStart, const uint8_t* unitEnd, uint32_t offset, LookaheadWords::Ahead& found, bool& function,
               uint32_t& following) {
  ByteCursor c(unitStart + offset, unitEnd);
  const uint32_t code = c.Uleb();
  if (c.bad || code == 0 || code == kEscapeCode) return false;
  const Abbreviation* a = FindAbbreviation(code);
  if (!a) return false;
  found = {offset, nullptr, 0, false};
  uint32_t sibling = 0;
  const Step* step = Abbrevs.steps.data() + a->first;
  for (const Step* stop = step + a->count; step != stop && !c.bad; ++step) {
    switch (step->op) {
      case kStepValue: {
        uint32_t value = 0;
        switch (step->read) {
          case kRead1: value = c.U8(); break;
          case kRead2: value = c.U16(); break;
          case kRead4: value = c.U32(); break;
          case kReadUleb: value = c.Uleb(); break;
          default: c.Sleb(); break;
        }
        // A sibling given as a reference within the unit.
        if (step->attribute == 0x01 && step->form != kFormRefAddr) sibling = value;
        break;
      }
      case kStepAddress: c.Skip(4); break;
      case kStepBlock: {
        const uint32_t length = step->read == kRead1 ? c.U8() : step->read == kRead2 ? c.U16() : step->read == kRead4 ? c.U32() : c.Uleb();
        c.Skip(length);
        break;
      }
      case kStepString: {
        size_t length = 0;
        const char* text = c.String(&length);
        if (text && step->action == kActName) {
          found.name = text;
          found.length = length;
        }
        if (!text) return false;
        break;
      }
      case kStepSkip: c.Skip(step->read == kRead8 ? 8 : 4); break;
      default: return false;
    }
  }
  if (c.bad) return false;
  function = a->tag == kTagSubprogram && found.name;
  following = a->children ? sibling : static_cast<uint32_t>(c.p - unitStart);
  // Only forward, and within the unit.
  if (following <= offset || unitStart + following >= unitEnd) following = 0;
  return true;
}

// A function's name (its first length bytes) as the symbol link looks it up: without the
// leading underscore unless the store keeps it.
void LinkName(const char* text, size_t textLength, const char*& name, size_t& length) {
  const bool drop = !Store.NoUnderscoreNames && textLength > 0 && text[0] == '_';
  name = text + drop;
  length = textLength - drop;
}

// The function entry at offset is being written: the look-ahead moves past it and reads on.
void LookAheadFrom(const uint8_t* unitStart, const uint8_t* unitEnd, uint32_t offset) {
  LookaheadWords& la = Lookahead;
  while (la.count > 0 && la.ring[la.head].offset <= offset) {
    la.head = (la.head + 1) % LookaheadWords::kDepth;
    --la.count;
  }
  if (la.count == 0 && la.next <= offset) la.next = offset;
  // Bounded work for each function: entries that are not functions are read past as well.
  for (int peeks = 0; peeks < 32 && la.next != 0 && la.count < LookaheadWords::kDepth; ++peeks) {
    LookaheadWords::Ahead found{};
    bool function = false;
    uint32_t following = 0;
    if (!PeekEntry(unitStart, unitEnd, la.next, found, function, following)) {
      la.next = 0;
      break;
    }
    la.next = following;
    if (!function || found.offset <= offset) continue;
    const char* name = nullptr;
    size_t length = 0;
    LinkName(found.name, found.length, name, length);
    PrefetchLinkSymbol(name, length);
    la.ring[(la.head + la.count) % LookaheadWords::kDepth] = found;
    ++la.count;
  }
  if (la.count > LookaheadWords::kDepth / 2) {
    LookaheadWords::Ahead& half = la.ring[(la.head + LookaheadWords::kDepth / 2) % LookaheadWords::kDepth];
    if (!half.asked) {
      const char* name = nullptr;
      size_t length = 0;
      LinkName(half.name, half.length, name, length);
      PrefetchLinkedSymbol(name, length);
      half.asked = true;
    }
  }
}

// One unit from its header on; 0, 2 or 3.
int ReadUnit(const uint8_t* unitStart, const uint8_t* unitEnd, uint32_t unitLength) {
  ByteCursor c(unitStart + 4, unitEnd);
  c.U16();  // version: not checked
  const uint32_t abbrevOffset = c.U32();
  c.U8();  // address size
  if (c.bad) return kLoadFormatError;
  if (int r = DwarfAbbrevIndex(abbrevOffset); r != 0) return r;
  if (!PrepareLoaderMap(unitLength + 4)) return kLoadAreaFull;
  BeginDwarfUnit();
  Lookahead = LookaheadWords{};
  while (c.Left()) {
    const uint32_t offset = static_cast<uint32_t>(c.p - unitStart);
    const uint32_t code = c.Uleb();
    if (c.bad) return kLoadFormatError;
    if (code == 0) {
      if (int r = EndDwarfChildren(); r != 0) return r;
      continue;
    }
    if (code == kEscapeCode) {
      const uint32_t type = c.U32();
      if (c.bad || type > Dwarf.CommonLast || type < Dwarf.CommonFirst) return kLoadFormatError;
      if (int r = WriteCommonTypeReference(offset, type); r != 0) return r;
      continue;
    }
    const Abbreviation* a = FindAbbreviation(code);
    if (!a) return kLoadFormatError;
    DwarfEntry e = Fresh.entry;
    e.offset = offset;
    e.tag = a->tag;
    e.children = a->children;
    const Step* step = Abbrevs.steps.data() + a->first;
    for (const Step* stop = step + a->count; step != stop; ++step) {
      if (int r = ReadStep(c, *step, e); r != 0) return r;
    }
    // A function's name is about to be linked to its symbol: its index slot is asked for
    // while the entry is written, unless the functions are being found in the order of
    // their addresses, without the index.
    if (e.name && e.tag == kTagSubprogram && !LinkFunctionsInOrder()) {
      const char* name = nullptr;
      size_t length = 0;
      LinkName(e.name, e.nameLength, name, length);
      PrefetchLinkSymbol(name, length);
      LookAheadFrom(unitStart, unitEnd, offset);
    }
    if (int r = WriteDwarfEntry(e); r != 0) return r;
  }
  return EndDwarfUnit();
}

}  // namespace

int ReadDwarf2() {
  Abbrevs = AbbrevWords{};
  if (Dwarf.Info.empty()) return 0;
  const uint8_t* p = Dwarf.Info.data();
  const uint8_t* end = p + Dwarf.Info.size();
  while (p < end) {
    if (end - p < 11) return kLoadFormatError;  // no room for a unit header
    const uint32_t length = GetU32(p);
    if (length < 7 || length > static_cast<size_t>(end - p) - 4) return kLoadFormatError;
    const uint8_t* unitEnd = p + 4 + length;
    if (int r = ReadUnit(p, unitEnd, length); r != 0) return r;
    p = unitEnd;
  }
  Abbrevs = AbbrevWords{};
  return 0;
}

}  // namespace program
