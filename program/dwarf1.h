#pragma once
// The DWARF 1 reader: the ".debug" entries of an ELF file into scope entries, type records
// and symbol links; each unit's ".line" table into a module; and, for the GCC tool chain,
// ".debug_srcinfo" with ".debug_sfnames", which give the lines their real source files.
//
// Every read is bounded by its entry, block or section: a sibling, a block, a list or a line
// table that points outside is the format error, never a read outside.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace program {

struct Dwarf1ReaderWords {
  // Sections, read whole while the reader runs.
  std::vector<uint8_t> Debug, Line;
  // Object kind 5: the module kept open across a unit's function tables, and the tables
  // read so far.
  bool ModuleOpen = false;
  std::string ModuleName;
  std::set<uint32_t> TablesRead;
};
extern Dwarf1ReaderWords Dwarf1;

// 0, 2 format error or 3 store full.
int ReadDwarf1();
// One unit's line table at offset in ".line" into the module of name: 0, 2 or 3.
int ReadDwarf1LineTable(uint32_t offset, const char* name);
// The GCC tool chain's source info; an error ends it without failing the load.
void ReadSourceInfo();

// Wraps type in levels pointer records ('z' 's' and a reference): 0, or 3 when the store
// is full.
int PointerTypeChain(uint32_t& type, uint32_t levels);
// The type number of a fundamental type code.
uint32_t FundamentalType(uint32_t code);

}  // namespace program
