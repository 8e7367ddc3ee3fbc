#pragma once
// The state of one pass over a COFF symbol table, shared by the symbol reader and the line
// reader.
#include <cstdint>
#include <string>
#include <vector>

namespace program {

constexpr int kMaxCoffBlockLevels = 10;

struct CoffFunction {
  bool known = false;       // a function symbol with a line-number pointer came last
  uint32_t start = 0;
  uint32_t record = 0;      // its function record, which takes the parameter count
  uint32_t linePointer = 0;
  uint32_t parameters = 0;
};

struct CoffOpenBlock {
  uint32_t scope;  // index of its scope entry
  bool function;   // opened by .bf
};

// The structure, union or enumeration whose members are being read.
struct CoffOpenTag {
  enum Pass : uint8_t { None, Types, Names, Enumerators } pass = None;
  uint32_t number = 0;       // the tag's type number
  uint32_t firstMember = 0;  // symbol after the tag's auxiliary entries
  std::vector<uint8_t> head, types, names;
  size_t countAt = 0;        // the member count in the head
  uint32_t members = 0;
  uint32_t offset = 0, bitPosition = 0;  // running placement of bit-fields
};

struct CoffSymbolPassWords {
  // The unit of the last C_FILE.
  bool unitOpen = false;
  uint32_t unitScope = 0;
  uint32_t unitsBefore = 0, blockBefore = 0;  // the scope list's links before the unit came
  std::string unitName;
  bool moduleBegun = false;  // its module is open
  CoffFunction function;
  std::vector<CoffOpenBlock> blocks;
  int deeperBlocks = 0;      // .bb levels past the ten kept
  bool inFunction = false;   // between .bf and .ef
  bool chainOpen = false;    // a block entry came since the last end entry
  CoffOpenTag tag;
};
extern CoffSymbolPassWords CoffPass;

// The line range a line pointer lies in, or -1.
int CoffLineRangeOf(uint32_t pointer);
// The function's line numbers from its line pointer on, lines counted from firstLine:
// 0, or 3 when the store is full.
int ReadCoffLines(const CoffFunction& function, int64_t firstLine);

}  // namespace program
