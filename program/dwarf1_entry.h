#pragma once
// What the DWARF 1 attribute reader hands to the entry writer: one entry with the values
// the writer uses. Pointers point into the ".debug" copy and stay inside the entry.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace program {

constexpr uint32_t kDwarf1NoValue = 0xFFFFFFFF;
constexpr uint32_t kDwarf1MapDivisor = 10;  // loader-map key = entry offset / 10

struct Dwarf1Entry {
  uint32_t offset = 0, length = 0;
  uint16_t tag = 0;
  bool hasSibling = false;
  uint32_t sibling = 0;

  bool hasLocation = false, emptyLocation = false;
  int16_t kind = 4;  // 3 static, 4 frame, 5 register
  int32_t value = 0;
  const char* name = nullptr;
  size_t nameLength = 0;
  bool hasType = false;
  uint32_t type = 0;
  bool hasByteSize = false, hasBitOffset = false;
  uint32_t byteSize = 0, bitOffset = 0, bitSize = 0;
  // Array dimensions from the subscript data (elements each), outermost first.
  std::vector<uint32_t> dimensions;
  bool hasSubscripts = false, arrayIsPointer = false;
  uint32_t elementType = 0x82;
  const uint8_t* elements = nullptr;  // the element list
  size_t elementsLength = 0;
  bool hasStmtList = false;
  uint32_t stmtList = 0;
  uint32_t lowPc = kDwarf1NoValue, highPc = kDwarf1NoValue;
  const char* compDir = nullptr;
  uint32_t bodyBegin = kDwarf1NoValue, bodyEnd = kDwarf1NoValue;
  bool declaredElsewhere = false;  // the entry's type (and name) come from another entry
  bool notWritten = false;     // a member that is not written into its structure
  uint32_t commonType = 0;     // the vendor escape's type of the common type file
};

// Reads the entry at offset (its length already checked to lie in the section) with all its
// attributes; types are resolved through the loader map as they come. 0, 2 or 3.
int ParseDwarf1Entry(uint32_t offset, uint32_t length, Dwarf1Entry& entry);

}  // namespace program
