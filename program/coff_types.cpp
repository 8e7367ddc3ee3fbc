// COFF type words: the base type in the low four bits (structures, unions and enumerations
// through their tag's loader-map number), wrapped by up to six derived-type slots: pointer,
// function and array. Array sizes are worked out in 64 bits.
#include <vector>

#include "program/coff_reader.h"
#include "program/dwarf2.h"
#include "program/elf_reader_bytes.h"
#include "program/type_records.h"

namespace program {

namespace {

enum : uint8_t { kDerivedNone = 0, kDerivedPointer = 1, kDerivedFunction = 2, kDerivedArray = 3 };
enum : uint16_t { kBaseStruct = 8, kBaseUnion = 9, kBaseEnum = 10 };
constexpr int kDerivedSlots = 6;
constexpr int kDimensions = 4;
// A size leaf holds a size in bits in 32 bits.
constexpr uint64_t kMaxTypeBytes = 0xFFFFFFFFull / 8;

constexpr uint32_t kBaseTypes[16] = {0, 0x82, 0x80, 0x81, 0x82, 0x82, 0x88, 0x89, 0, 0, 0, 0, 0x84, 0x85, 0x86, 0x86};
constexpr uint32_t kBaseSizes[16] = {0, 0, 1, 2, 4, 4, 4, 8, 0, 0, 0, 0, 1, 2, 4, 4};

uint8_t DerivedSlot(uint16_t typeWord, int slot) { return static_cast<uint8_t>((typeWord >> (4 + 2 * slot)) & 3); }

bool IsTagBase(uint16_t typeWord) {
  const uint16_t base = typeWord & 0xF;
  return base == kBaseStruct || base == kBaseUnion || base == kBaseEnum;
}

// The array dimension of a slot: its index counts the array slots below it.
uint32_t Dimension(uint16_t typeWord, int slot, const CoffSymbol& symbol) {
  int index = 0;
  for (int lower = 0; lower < slot; ++lower)
    if (DerivedSlot(typeWord, lower) == kDerivedArray) ++index;
  // A missing auxiliary entry or a dimension past the four it holds counts as 0.
  if (!symbol.aux || index >= kDimensions) return 0;
  return GetU16(symbol.aux + 8 + 2 * index);
}

int StoreNew(const std::vector<uint8_t>& record, uint32_t& type) {
  type = NewTypeNumber();
  return StoreTypeRecord(type, record.data(), static_cast<uint32_t>(record.size()));
}

}  // namespace

uint32_t CoffTypeSize(uint16_t typeWord, const CoffSymbol& symbol) {
  if (!IsTagBase(typeWord)) return kBaseSizes[typeWord & 0xF];
  if (!symbol.aux) return 0;
  // The size the tag's own auxiliary entry gives; the symbol's own entry holds the size of
  // the whole variable (an array of structures, say).
  CoffSymbol tag;
  if (CoffSymbolAt(GetU32(symbol.aux), tag) && tag.aux &&
      (tag.storageClass == kClassStructTag || tag.storageClass == kClassUnionTag || tag.storageClass == kClassEnumTag))
    return GetU16(tag.aux + 6);
  return GetU16(symbol.aux + 6);
}

bool CoffDerivedSize(uint16_t typeWord, const CoffSymbol& symbol, uint64_t& size) {
  size = CoffTypeSize(typeWord, symbol);
  for (int slot = kDerivedSlots - 1; slot >= 0; --slot) {
    switch (DerivedSlot(typeWord, slot)) {
      case kDerivedPointer: size = 4; break;
      case kDerivedFunction: size = 0; break;
      case kDerivedArray:
        size *= Dimension(typeWord, slot, symbol);
        if (size > kMaxTypeBytes) return false;
        break;
      default: break;
    }
  }
  return true;
}

uint32_t CoffBaseType(uint16_t typeWord, const CoffSymbol& symbol) {
  if (!IsTagBase(typeWord)) return kBaseTypes[typeWord & 0xF];
  return symbol.aux ? LoaderMapType(GetU32(symbol.aux) / 2) : 0x82;
}

int CoffType(uint16_t typeWord, const CoffSymbol& symbol, uint32_t& type) {
  type = CoffBaseType(typeWord, symbol);
  uint64_t size = CoffTypeSize(typeWord, symbol);
  for (int slot = kDerivedSlots - 1; slot >= 0; --slot) {
    const uint8_t derived = DerivedSlot(typeWord, slot);
    if (derived == kDerivedNone) continue;
    std::vector<uint8_t> record;
    if (derived == kDerivedPointer) {
      record = {kTagPointer, kPointerPlain};
      EncodeTypeRef(record, type);
      size = 4;
    } else if (derived == kDerivedFunction) {
      record = {kTagFunction, 0x80};
      EncodeTypeRef(record, type);
      record.push_back('d');
      record.push_back(0);
      size = 0;
    } else {
      size *= Dimension(typeWord, slot, symbol);
      if (size > kMaxTypeBytes) return kLoadFormatError;
      if (size == 0) {
        type = 0;
        continue;
      }
      record.push_back(kTagArray);
      uint8_t leaf[5];
      const int n = EncodeSizeLeaf(leaf, static_cast<uint32_t>(size));
      record.insert(record.end(), leaf, leaf + n);
      EncodeTypeRef(record, type);
    }
    if (int r = StoreNew(record, type); r != 0) return r;
  }
  return kLoadOk;
}

}  // namespace program
