// DWARF 1 attributes: every form read inside its entry, location atoms, fundamental and
// modified types, subscript data, and the pointer chains the types need.
#include <algorithm>

#include "program/dwarf1.h"
#include "program/dwarf1_entry.h"
#include "program/dwarf2.h"
#include "program/elf_reader.h"
#include "program/elf_reader_bytes.h"
#include "program/type_records.h"

namespace program {

namespace {

enum : uint8_t {
  kFormAddr = 1, kFormRef = 2, kFormBlock2 = 3, kFormBlock4 = 4, kFormData2 = 5, kFormData4 = 6, kFormData8 = 7,
  kFormString = 8,
};

// Each code carries its form in the last hex digit: kAtName is 0038, form 8, a string. The same
// attribute in another form has a different code and is ignored by TakeAttribute.
enum : uint16_t {
  kAtSibling = 0x0012, kAtLocation = 0x0023, kAtName = 0x0038, kAtFundType = 0x0055, kAtModFundType = 0x0063,
  kAtUserDefType = 0x0072, kAtModUserDefType = 0x0083, kAtSubscrData = 0x00a3, kAtByteSize = 0x00b6,
  kAtBitOffset = 0x00c5, kAtBitSize = 0x00d6, kAtElementList = 0x00f4, kAtStmtList = 0x0106, kAtLowPc = 0x0111,
  kAtHighPc = 0x0121, kAtCompDir = 0x01b8, kAtDeclarationRef = 0x02b2, kAtNotWritten = 0x0308,
  kAtBodyBegin = 0x8041, kAtBodyEnd = 0x8051,
};

enum : uint8_t { kOpReg = 1, kOpBaseReg = 2, kOpAddr = 3, kOpConst = 4, kOpDeref2 = 5, kOpDeref4 = 6, kOpAdd = 7 };
enum : uint8_t { kModPointerTo = 1, kModReferenceTo = 2 };
enum : uint8_t { kFormatConstant = 0, kFormatExpression = 1, kFormatElementType = 8 };
constexpr uint16_t kTagCommonType = 0x4080;

constexpr uint32_t kFundamentalTypes[24] = {0,    0x80, 0x80, 0x84, 0x81, 0x81, 0x85, 0x82, 0x82, 0x86, 0x82, 0x82,
                                            0x86, 0,    0x88, 0x89, 0x89, 0,    0,    0,    0x8F, 0x8E, 0,    0};

// Uses the same map index as EntryNumber, so a reference can name an entry the walk has not
// reached yet; the entry later stores its record under that number.
uint32_t ReferenceType(uint32_t offset) { return LoaderMapType(offset / kDwarf1MapDivisor); }

// A location block: the last operand gives the value, the atoms the storage.
int Location(const uint8_t* block, size_t length, Dwarf1Entry& e) {
  e.hasLocation = true;
  // An empty block still counts as a location; Variable gives such a parameter a register by its
  // position.
  if (length == 0) {
    e.emptyLocation = true;
    return kLoadOk;
  }
  ByteCursor c(block, block + length);
  bool onlyBaseRegisters = true;
  uint32_t baseRegister = 0;
  while (c.Left()) {
    const uint8_t op = c.U8();
    if (op < kOpReg || op > kOpAdd) break;  // an atom this reader does not know ends the walk
    if (op != kOpBaseReg) onlyBaseRegisters = false;
    if (op > kOpDeref2) continue;
    const uint32_t operand = c.U32();
    if (c.bad) return kLoadFormatError;
    // Each operand overwrites the last. Base register 29, constant 8, add leaves value 8 with kind
    // 4: the register chose the kind and the constant is the offset.
    e.value = static_cast<int32_t>(operand);
    if (op == kOpReg) {
      e.kind = 5;
    } else if (op == kOpAddr) {
      e.kind = 3;
    } else if (op == kOpBaseReg) {
      baseRegister = operand;
      if (operand == 3 || operand == 29) e.kind = 4;
    }
  }
  // A block of nothing but base register atoms, with the last register not 3 or 29, names the
  // register itself: base register 31 alone gives kind 5, value 31.
  if (onlyBaseRegisters && baseRegister != 3 && baseRegister != 29) {
    e.kind = 5;
    e.value = static_cast<int32_t>(baseRegister);
  }
  return kLoadOk;
}

// Modifier bytes before a fundamental type (u16) or an entry reference (u32).
int ModifiedType(const uint8_t* block, size_t length, bool fundamental, uint32_t& type) {
  // The base type takes the block's last 2 or 4 bytes and what comes before it is modifiers, so a
  // block without modifiers is valid.
  const size_t baseBytes = fundamental ? 2 : 4;
  if (length < baseBytes) return kLoadFormatError;
  const uint8_t* base = block + length - baseBytes;
  type = fundamental ? FundamentalType(GetU16(base)) : ReferenceType(GetU32(base));
  // Pointers are counted wherever they stand, and modifiers other than pointer and reference are
  // passed over. Bytes 1, 1 before fundamental code 7 make a pointer to a pointer to 0x82.
  const uint32_t pointers = static_cast<uint32_t>(std::count(block, base, kModPointerTo));
  if (int r = PointerTypeChain(type, pointers); r != 0) return r;
  if (std::find(block, base, kModReferenceTo) != base) {
    std::vector<uint8_t> record{kTagPointer, kPointerReference};
    // The old type has to be encoded before type takes the new number, or the reference would
    // point at itself. It wraps the pointers, and several reference bytes give one record.
    EncodeTypeRef(record, type);
    type = NewTypeNumber();
    if (int r = StoreTypeRecord(type, record.data(), static_cast<uint32_t>(record.size())); r != 0) return r;
  }
  return kLoadOk;
}

// An item of unknown format has no known length, so it ends the read as an error.
int Subscripts(const uint8_t* block, size_t length, Dwarf1Entry& e) {
  e.hasSubscripts = true;
  ByteCursor c(block, block + length);
  while (c.Left()) {
    const uint8_t format = c.U8();
    if (format == kFormatConstant) {
      // The index type and the lower bound are read only to step over them. An upper bound of 9
      // gives 10 elements; FFFFFFFF wraps to 0.
      c.U16();
      c.U32();
      const uint32_t high = c.U32();
      e.dimensions.push_back(high + 1);
    } else if (format == kFormatExpression) {
      c.U16();
      c.U32();
      const uint16_t expression = c.U16();
      c.Skip(expression);
      e.dimensions.push_back(1);
      // One non-empty bound expression makes Array write pointer records for every dimension.
      if (expression > 0) e.arrayIsPointer = true;
    } else if (format == kFormatElementType) {
      const uint16_t attribute = c.U16();
      if (attribute == kAtFundType) {
        e.elementType = FundamentalType(c.U16());
      } else if (attribute == kAtUserDefType) {
        e.elementType = ReferenceType(c.U32());
      } else if (attribute == kAtModFundType || attribute == kAtModUserDefType) {
        const uint16_t n = c.U16();
        const uint8_t* modified = c.p;
        c.Skip(n);
        // Checked before ModifiedType, which reads the bytes without a cursor of its own.
        if (c.bad) return kLoadFormatError;
        if (int r = ModifiedType(modified, n, attribute == kAtModFundType, e.elementType); r != 0) return r;
      } else {
        return kLoadFormatError;
      }
    } else {
      return kLoadFormatError;
    }
    if (c.bad) return kLoadFormatError;
  }
  return kLoadOk;
}

// What an attribute gives the entry; 0, 2 or 3.
int TakeAttribute(uint16_t attribute, uint32_t value, const uint8_t* block, size_t length, const char* text,
                  size_t textLength, Dwarf1Entry& e) {
  // The case labels include the form, so the argument a case uses is the one its form filled:
  // value for addresses, references and data, block for blocks, text for strings.
  switch (attribute) {
    case kAtSibling: e.hasSibling = true; e.sibling = value; break;
    case kAtLocation: return Location(block, length, e);
    case kAtName: e.name = text; e.nameLength = textLength; break;
    case kAtFundType: e.hasType = true; e.type = FundamentalType(value); break;
    case kAtModFundType:
    case kAtModUserDefType:
      e.hasType = true;
      return ModifiedType(block, length, attribute == kAtModFundType, e.type);
    case kAtUserDefType: e.hasType = true; e.type = ReferenceType(value); break;
    case kAtSubscrData: return Subscripts(block, length, e);
    case kAtByteSize: e.hasByteSize = true; e.byteSize = value; break;
    case kAtBitOffset: e.hasBitOffset = true; e.bitOffset = value; break;
    case kAtBitSize: e.bitSize = value; break;
    case kAtElementList: e.elements = block; e.elementsLength = length; break;
    case kAtStmtList: e.hasStmtList = true; e.stmtList = value; break;
    case kAtLowPc: e.lowPc = value; break;
    case kAtHighPc: e.highPc = value; break;
    case kAtCompDir: e.compDir = text; break;
    case kAtDeclarationRef: e.declaredElsewhere = true; e.hasType = true; e.type = ReferenceType(value); break;
    case kAtNotWritten: e.notWritten = true; break;
    case kAtBodyBegin: e.bodyBegin = value; break;
    case kAtBodyEnd: e.bodyEnd = value; break;
    default: break;
  }
  return kLoadOk;
}

}  // namespace

uint32_t FundamentalType(uint32_t code) { return code < 24 ? kFundamentalTypes[code] : 0x80; }

// Builds from the inside out: for 0x82 and two levels, the first record points to 0x82, the second
// to the first, and type ends as the second's number. Zero levels leave type alone.
int PointerTypeChain(uint32_t& type, uint32_t levels) {
  for (uint32_t i = 0; i < levels; ++i) {
    std::vector<uint8_t> record{kTagPointer, kPointerPlain};
    EncodeTypeRef(record, type);
    const uint32_t pointer = NewTypeNumber();
    if (int r = StoreTypeRecord(pointer, record.data(), static_cast<uint32_t>(record.size())); r != 0) return r;
    type = pointer;
  }
  return kLoadOk;
}

// The caller has checked that offset and length lie inside the section and that length is at least
// 8. Reading starts after the 4-byte length word.
int ParseDwarf1Entry(uint32_t offset, uint32_t length, Dwarf1Entry& e) {
  const uint8_t* at = Dwarf1.Debug.data() + offset;
  ByteCursor c(at + 4, at + length);
  e = {};
  e.offset = offset;
  e.length = length;
  e.tag = c.U16();
  if (c.bad) return kLoadFormatError;
  if (e.tag == kTagCommonType) {
    e.commonType = c.U32();
    return c.bad ? kLoadFormatError : kLoadOk;
  }
  while (c.Left()) {
    const uint16_t attribute = c.U16();
    uint32_t value = 0;
    const uint8_t* block = nullptr;
    size_t blockLength = 0, textLength = 0;
    const char* text = nullptr;
    // The form alone gives the size, so attributes the reader has no use for are still stepped
    // over exactly.
    switch (attribute & 0xF) {
      case kFormAddr: case kFormRef: case kFormData4: value = c.U32(); break;
      case kFormData2: value = c.U16(); break;
      case kFormData8: c.Skip(8); break;
      case kFormBlock2: case kFormBlock4:
        blockLength = (attribute & 0xF) == kFormBlock2 ? c.U16() : c.U32();
        block = c.p;
        c.Skip(blockLength);
        break;
      case kFormString:
        text = c.String(&textLength);
        break;
      default:
        return kLoadFormatError;
    }
    if (c.bad) return kLoadFormatError;  // past the entry
    if (int r = TakeAttribute(attribute, value, block, blockLength, text, textLength, e); r != 0) return r;
  }
  return c.bad ? kLoadFormatError : kLoadOk;
}

}  // namespace program
