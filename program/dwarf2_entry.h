#pragma once
// What the DWARF 2 unit reader hands to the entry writer: one debugging information entry
// with the attribute values the writer uses.
#include <cstddef>
#include <cstdint>

namespace program {

constexpr uint32_t kNoValue = 0xFFFFFFFF;

struct DwarfEntry {
  uint32_t offset = 0;  // from the start of its unit: the loader-map key
  uint32_t tag = 0;
  bool children = false;

  int16_t kind = 4;           // storage from the location: 3 static, 4 frame, 5 register
  int32_t value = 0;          // address, offset, register number or member offset
  uint32_t baseRegister = 0;  // frame offsets relative to a register: its number + 1
  bool hasLocation = false;         // DW_AT_location
  bool hasMemberLocation = false;   // DW_AT_data_member_location
  uint32_t type = kNoValue;
  bool ownType = false;                // the type came from DW_AT_type
  uint32_t declarationRef = kNoValue;  // the declaration reference (0x47): the key of the declaration
  const char* name = nullptr;
  size_t nameLength = 0;
  bool placeholderName = false;  // an abstract origin or a declaration link gives the name
  uint32_t size = 0;             // byte size, upper bound, or count - 1
  bool hasSize = false;
  uint32_t bitSize = 0;          // bit size, or the constant value
  bool hasBitSize = false;
  uint32_t bitOffset = 0;
  uint32_t encoding = 0;
  bool external = false;
  uint32_t inlineValue = 0;
  uint32_t virtuality = 0;
  uint32_t lowPc = kNoValue, highPc = kNoValue;
  uint32_t stmtList = 0;
  bool hasStmtList = false;
  const char* compDir = nullptr;
};

// The entry writer (dwarf2_entries.cpp). Each returns 0, 2 (format error) or 3 (store full).
void BeginDwarfUnit();
int WriteDwarfEntry(DwarfEntry& entry);
// The code 0 that ends the children of the innermost open entry.
int EndDwarfChildren();
// The escape code: the entry is a reference to a type of the common type file.
int WriteCommonTypeReference(uint32_t offset, uint32_t type);
// Closes what the unit left open.
int EndDwarfUnit();

}  // namespace program
