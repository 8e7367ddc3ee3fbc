#pragma once
// The COFF reader: the reader the load command calls for every tool chain but the vendor
// one. It hands ELF files to the ELF reader; of a COFF file it writes the sections to the
// target, adds the external symbols, and turns the symbol table's debug entries (files,
// functions, blocks, variables, structure, union and enumeration tags, typedefs) and the
// line numbers into scope entries, type records, modules and line entries.
//
// Every range the header gives (sections, line numbers, the symbol and string tables) is
// checked against the file first: a truncated or inconsistent file is the format error,
// and nothing is read outside the file or outside a table.
#include <cstdint>
#include <string>
#include <vector>

#include "program/elf_reader.h"

namespace program {

constexpr uint32_t kCoffFileHeaderBytes = 20;
constexpr uint32_t kCoffSectionBytes = 40;
constexpr uint32_t kCoffSymbolBytes = 18;
constexpr uint32_t kCoffLineBytes = 6;
constexpr uint32_t kCoffDownloadPiece = 2048;
constexpr int kMaxCoffLineRanges = 128;

// Section flags of sections that never go to the target.
enum : uint32_t { kStypDsect = 0x1, kStypNoLoad = 0x2, kStypInfo = 0x200 };

struct CoffFileHeader {
  uint16_t magic = 0;  // not examined
  uint16_t sectionCount = 0;
  uint32_t timeStamp = 0;
  uint32_t symbolOffset = 0;
  uint32_t symbolCount = 0;
  uint16_t optionalBytes = 0;
  uint16_t flags = 0;
};

struct CoffSectionHeader {
  char name[9] = {};
  uint32_t paddr = 0, vaddr = 0, size = 0, dataOffset = 0, lineOffset = 0;
  uint16_t lineCount = 0;
  uint32_t flags = 0;
};

struct CoffReaderWords {
  CoffFileHeader Header;
  std::vector<CoffSectionHeader> Sections;
  // Where line numbers lie: [offset, offset + size), at most 128 ranges.
  std::vector<FileRange> LineRanges;
  std::vector<std::vector<uint8_t>> LineBytes;  // each range's entries, read when first needed
  std::vector<uint8_t> Symbols;                 // the whole symbol table
  std::vector<uint8_t> Strings;                 // the string table, its size word included
  // The optional header is the PE one: a symbol of a section holds its offset in that section,
  // and a section loads at its virtual address.
  bool SectionRelativeSymbols = false;
  uint32_t ProgramCounter = 0xFFFFFFFF;         // what the load set the PC to (0xFFFFFFFF: nothing)
};
extern CoffReaderWords Coff;

// Loads the program file: flags kReadSymbols. A LoadError code.
int ReadCoffFile(const char* name, uint32_t flags);

// ---- Steps of ReadCoffFile, for the tests ---------------------------------------------------

// The file header, section headers and the ranges they give, checked against the file.
int ReadCoffHeader();
// The sections' bytes to the target by the load-address rule.
int ReadCoffSections();
// The symbol table into symbols, scope entries, type records, modules and lines: 0, 2 or 3.
int ReadCoffSymbols();

// ---- One symbol table entry ---------------------------------------------------------------

enum : uint8_t {
  kClassAuto = 1, kClassExternal = 2, kClassStatic = 3, kClassRegister = 4, kClassMemberOfStruct = 8,
  kClassArgument = 9, kClassStructTag = 10, kClassMemberOfUnion = 11, kClassUnionTag = 12, kClassTypedef = 13,
  kClassEnumTag = 15, kClassMemberOfEnum = 16, kClassRegisterParam = 17, kClassField = 18, kClassBlock = 100,
  kClassFunction = 101, kClassEndOfStruct = 102, kClassFile = 103,
};

struct CoffSymbol {
  uint32_t index = 0;
  const uint8_t* raw = nullptr;
  uint32_t value = 0;  // an address for a symbol of a section (its section's address added)
  int16_t section = 0;
  uint16_t type = 0;
  uint8_t storageClass = 0;
  uint8_t auxCount = 0;
  const uint8_t* aux = nullptr;  // the first auxiliary entry, null without one
};

// The symbol at index with its auxiliary entries inside the table; false when it is not.
// In a file with PE's optional header the value of a symbol of a section is made an address
// by adding the section's virtual address, as it is one already in the other files.
bool CoffSymbolAt(uint32_t index, CoffSymbol& symbol);
// The name as stored (inline, or from the string table); false for an offset past the
// string table or a name that is not ended inside it.
bool CoffRawName(const uint8_t* field, std::string& name, size_t inlineBytes = 8);
// The name the reader keeps: empty when it begins with '.', one leading '_' dropped unless
// the symbol is external.
std::string CoffSymbolName(const std::string& raw, bool external);

// ---- Types --------------------------------------------------------------------------------

// The type number of a type word with the symbol's auxiliary entry: the base type wrapped by
// its derived-type slots. 0, 2 (an array size past what a size leaf holds) or 3.
int CoffType(uint16_t typeWord, const CoffSymbol& symbol, uint32_t& type);
// The type number of the base type alone (a tag's number, else the basic type).
uint32_t CoffBaseType(uint16_t typeWord, const CoffSymbol& symbol);
// Bytes of a type word's base type (structures, unions and enumerations: their tag's size).
uint32_t CoffTypeSize(uint16_t typeWord, const CoffSymbol& symbol);
// Bytes of the whole type word, derived slots included; false past 32 bits of size.
bool CoffDerivedSize(uint16_t typeWord, const CoffSymbol& symbol, uint64_t& size);

}  // namespace program
