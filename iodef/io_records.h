#pragma once
// The records the I/O definition reader builds: a node for every item of the tree, and for
// the one item open at a time its fields and the names of their values, in 32 KB pages
// (512 nodes, 630 fields or 2048 value names to a page).
#include <cstdint>

namespace iodef {

// IoNode flags.
enum : uint16_t {
  kNodeGroup = 0x01,
  kNodeTwoAddresses = 0x02,
  kNodeLayout = 0x04,
  kNodeNotRead = 0x10,
  kNodeStale = 0x20,
};

// IoField kinds.
enum : uint16_t {
  kFieldFlagS = 1,
  kFieldFlag = 2,
  kFieldValue = 3,
  kFieldStr = 4,
  kFieldText = 5,
  kFieldStrd = 6,
};

// The fields of each record as the window reads them; 32-bit fields first, so that no
// record carries padding beyond its last halfword.

struct IoNode {
  uint32_t address1;
  uint32_t address2;      // second I/O address (kNodeTwoAddresses)
  uint32_t value;         // default value; in the window's copy, the current value
  uint32_t name;          // string handle
  uint32_t title;         // string handle
  uint32_t valid1;        // readable bits
  uint32_t valid2;        // writable bits
  uint32_t position;      // file position of the item's name
  uint32_t helpPosition;  // 0 = no help
  uint16_t flags;
  uint16_t size;          // 1, 2 or 4; 0 when not given
  uint16_t next;
  uint16_t child;
  uint16_t back;
  uint16_t collapsed;
  uint16_t depth;
  uint16_t helpColumn;
  uint16_t helpRow;
  uint16_t helpWidth;
  uint16_t helpLines;
  uint16_t fieldCount;
  uint16_t selectedField;
  uint16_t nameExcess;
};

struct IoField {
  uint32_t mask;
  uint32_t name;          // string handle
  uint32_t titles;        // string handle: length byte and text per line, then a 0 byte
  uint32_t helpPosition;
  uint32_t putFormat;     // string handle
  uint32_t getFormat;     // string handle
  uint16_t kind;
  uint16_t column;
  uint16_t row;
  uint16_t titleRow;
  uint16_t offset;
  uint16_t firstValue;
  uint16_t endValue;
  uint16_t helpColumn;
  uint16_t helpRow;
  uint16_t helpWidth;
  uint16_t helpLines;
  uint16_t length;
  uint16_t firstValue2;
};

struct IoValueName {
  uint32_t value;
  uint32_t text;          // string handle
  uint16_t column;
  uint16_t row;
  uint16_t next;
};

static_assert(sizeof(IoNode) == 64);
static_assert(sizeof(IoField) == 52);
static_assert(sizeof(IoValueName) == 16);

constexpr uint32_t kIoPageBytes = 32768;
constexpr uint32_t kIoMaxPages = 16;
constexpr uint32_t kNodesPerPage = kIoPageBytes / sizeof(IoNode);            // 512
constexpr uint32_t kFieldsPerPage = kIoPageBytes / sizeof(IoField);          // 630
constexpr uint32_t kValueNamesPerPage = kIoPageBytes / sizeof(IoValueName);  // 2048

// IoDefError codes.
enum : uint16_t {
  kIoErrNoFile = 1,
  kIoErrInternal = 2,
  kIoErrSyntax = 3,
  kIoErrTooLong = 4,
  kIoErrMissing = 5,
  kIoErrNoItem = 61,
};

}  // namespace iodef
