// Machinery the debug readers share: the loader map from entry offsets to type numbers,
// fresh type numbers, type-record storage and the record leaves.
#include <cstring>

#include "program/dwarf2.h"
#include "program/symbol_store.h"

namespace program {

DwarfReaderWords Dwarf;

namespace {

constexpr uint32_t kMapWordsPerPage = kPageBytes / 4;

// Makes the slot pages cover type number t; new pages start empty.
bool CoverSlot(uint32_t slot) {
  while (slot / kTypeSlotsPerPage >= Store.TypePageCount) {
    if (GrowTypeTable() != 0) return false;
    std::memset(Store.TypePages[Store.TypePageCount - 1], 0, kPageBytes);
  }
  return true;
}

}  // namespace

void ResetDwarfReader() {
  Dwarf.Info.clear();
  Dwarf.Abbrev.clear();
  Dwarf.Loc.clear();
  Dwarf.Line.clear();
  Dwarf.Info.shrink_to_fit();
  Dwarf.Line.shrink_to_fit();
  Dwarf.CommonFirst = kFirstTypeRecord;
  Dwarf.CommonLast = kFirstTypeRecord - 1;
  Dwarf.CompDirs.clear();
}

bool PrepareLoaderMap(uint32_t keys) {
  const uint32_t pages = keys / kMapWordsPerPage + 1;
  if (pages > Store.LoaderMapPageLimit) return false;
  while (Store.LoaderMapPageCount < pages) {
    if (!AddLoaderMapPage()) return false;
  }
  // Only words handed out can be other than 0: they are zeroed, not the pages whole (new
  // pages come zeroed).
  if (Dwarf.MapKeysOverflow) {
    for (uint32_t i = 0; i < Store.LoaderMapPageCount; ++i) std::memset(Store.LoaderMapPages[i], 0, kPageBytes);
  } else {
    for (uint32_t key : Dwarf.MapKeysGiven) {
      const uint32_t page = key / kMapWordsPerPage;
      if (page < Store.LoaderMapPageCount) Store.LoaderMapPages[page][key % kMapWordsPerPage] = 0;
    }
  }
  Dwarf.MapKeysGiven.clear();
  Dwarf.MapKeysOverflow = false;
  Dwarf.MapPages = pages;
  return true;
}

uint32_t* LoaderMapEntry(uint32_t key) {
  const uint32_t page = key / kMapWordsPerPage;
  if (page >= Dwarf.MapPages || page >= Store.LoaderMapPageCount) return nullptr;
  uint32_t* word = &Store.LoaderMapPages[page][key % kMapWordsPerPage];
  if (*word == 0 && !Dwarf.MapKeysOverflow) {
    if (Dwarf.MapKeysGiven.size() < static_cast<size_t>(Dwarf.MapPages) * kMapWordsPerPage / 4) {
      Dwarf.MapKeysGiven.push_back(key);
    } else {
      Dwarf.MapKeysOverflow = true;
    }
  }
  return word;
}

uint32_t NewTypeNumber() { return kFirstTypeRecord + Store.TypeCount++; }

uint32_t LoaderMapType(uint32_t key) {
  uint32_t* word = LoaderMapEntry(key);
  if (!word) return 0;
  if (*word == 0) *word = NewTypeNumber();
  return *word;
}

int StoreTypeRecord(uint32_t number, const uint8_t* bytes, uint32_t length) {
  if (number < kFirstTypeRecord) return 0;
  const uint32_t slot = number - kFirstTypeRecord;
  if (!CoverSlot(slot)) return 3;
  uint32_t& word = Store.TypePages[slot / kTypeSlotsPerPage][slot % kTypeSlotsPerPage];
  TextHandle handle = StoreText(length, bytes);
  if (!handle) return 3;
  word = handle;
  return 0;
}

void FinishTypeTable() {
  if (Store.TypeCount == 0) return;
  if (!CoverSlot(Store.TypeCount - 1)) return;
  // The evaluator adds its records after the loaded ones: the offset of the next free slot,
  // or a full page when the count ends one.
  const uint32_t used = Store.TypeCount % kTypeSlotsPerPage;
  Store.TypePageOffset = static_cast<uint16_t>(used == 0 ? kPageBytes : used * 4);
}

void EncodeU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void EncodeTypeRef(std::vector<uint8_t>& out, uint32_t type, uint8_t tag) {
  out.push_back(tag);
  EncodeU32(out, type);
}

void EncodeLengthLeaf(std::vector<uint8_t>& out, uint32_t value) {
  if (value < 256) {
    out.push_back(0x88);
    out.push_back(static_cast<uint8_t>(value));
  } else if (value > 0xFFFF) {
    out.push_back(0x90);
    EncodeU32(out, value);
  } else {
    out.push_back(0x89);
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
  }
}

void EncodeNameLeaf(std::vector<uint8_t>& out, const char* name, size_t length) {
  if (length > 255) length = 255;
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), name, name + length);
}

}  // namespace program
