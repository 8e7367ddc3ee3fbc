#pragma once
// The DWARF 2 reader: ".debug_info" (with ".debug_abbrev" and ".debug_loc") into scope
// entries, type records and symbols; ".debug_line" into modules and line entries. And the
// machinery the debug readers share: the loader map from entry offsets to type numbers,
// type-record storage and the record leaves.
//
// Every read is bounded by its unit, block or section; a reference, an abbreviation code or
// an index that points nowhere is a format error, never a read outside.
#include <cstdint>
#include <string>
#include <vector>

#include "program/elf_reader.h"

namespace program {

struct DwarfReaderWords {
  // Sections, read whole by ReadElfFile's hand-over.
  SectionBytes Info, Abbrev, Loc, Line;
  // Type numbers of the common type file: [CommonFirst, CommonLast], none when Last < First.
  uint32_t CommonFirst = 512, CommonLast = 511;
  // Object kind 4 with kept source directories: (stmt_list, comp_dir) per unit.
  std::vector<std::pair<uint32_t, std::string>> CompDirs;
  // Loader-map pages made ready for the current unit.
  uint32_t MapPages = 0;
  // The keys whose words were handed out while 0, so that the next unit zeroes only those;
  // MapKeysOverflow: too many to list, the next unit zeroes its pages whole.
  std::vector<uint32_t> MapKeysGiven;
  bool MapKeysOverflow = false;
};
extern DwarfReaderWords Dwarf;

// 0, 2 format error or 3 store full.
int ReadDwarf2();
// Errors end the line reading; what was read stays.
void ReadDwarf2Lines();
// Forgets the sections and the per-load lists.
void ResetDwarfReader();

// ---- Shared machinery ----------------------------------------------------------------------

// Makes the loader map cover keys [0, keys) with every word 0; false (store full) beyond 10a
// pages.
bool PrepareLoaderMap(uint32_t keys);
// The map word of a key, or null beyond the prepared pages.
uint32_t* LoaderMapEntry(uint32_t key);
// The type number of the entry at a key, allocating one when it has none (0 beyond the map).
uint32_t LoaderMapType(uint32_t key);
// A fresh type number (type count + 512).
uint32_t NewTypeNumber();
// Stores a record in the slot of number; 0, or 3 when the store is full.
int StoreTypeRecord(uint32_t number, const uint8_t* bytes, uint32_t length);
// Leaves its slots consistent for the evaluator's derived types after a load.
void FinishTypeTable();

// Record leaves, appended to out.
void EncodeLengthLeaf(std::vector<uint8_t>& out, uint32_t value);
void EncodeNameLeaf(std::vector<uint8_t>& out, const char* name, size_t length);
void EncodeTypeRef(std::vector<uint8_t>& out, uint32_t type, uint8_t tag = 0x83);
void EncodeU32(std::vector<uint8_t>& out, uint32_t value);

}  // namespace program
