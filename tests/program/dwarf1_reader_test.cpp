// The DWARF 1 reader on the board program's DWARF 1 fixtures (lines checked against
// addr2line) and on small hand-made files for the cases the fixtures do not show.
#include <strings.h>

#include "tests/fixtures/dwarf1_writer.h"
#include "tests/program/debug_formats_support.h"

namespace {

using namespace debugtest;
using namespace fixtures;
using program::kLoadFormatError;

// Loads DWARF 1 sections and compares what comes out with expected line tables, scope rows, type
// records and status codes. Input is either a prebuilt fixture or a small ELF image that Dwarf1Elf
// wraps around .debug and .line bytes. Well-formed bytes can come from WriteDwarf1; Attr, Entry
// and UnitWith build raw ones, so that one entry can be broken on purpose. ModuleLines, Scopes and
// SymbolChain read back what the last Load left behind, so they follow it. A test that loads more
// than once calls SetUp again in between, so that results do not add up across loads.
class Dwarf1Reader : public DebugFormatTest {};

std::vector<uint8_t> Dwarf1Elf(const std::vector<uint8_t>& debug, const std::vector<uint8_t>& line,
                               std::vector<ElfSection> more = {}) {
  // Only .text has the flags 6 (allocated and executable) and an address; the debug sections are
  // plain data. Its 0x40 bytes need not cover the ranges the units claim.
  ElfImage image;
  image.sections.push_back({".text", 1, 6, 0x1000, std::vector<uint8_t>(0x40, 0), 0});
  image.sections.push_back({".debug", 1, 0, 0, debug, 0});
  image.sections.push_back({".line", 1, 0, 0, line, 0});
  for (ElfSection& s : more) image.sections.push_back(s);
  return WriteElf(image);
}

std::vector<uint8_t> OneRowTable() { return WriteLineTable({0x1000, {{1, 0}}, 4}); }

// Raw entries for the files the writer would not make.
std::vector<uint8_t> Attr(uint16_t code, std::vector<uint8_t> value) {
  std::vector<uint8_t> a;
  // In DWARF 1 the low four bits of the code give the form of the value, so the caller must pass
  // bytes that fit it: four for a reference or address, a length first for a block, a closing 0
  // for a string.
  Put16(a, code);
  for (const uint8_t b : value) a.push_back(b);
  return a;
}
std::vector<uint8_t> U16(uint32_t v) {
  std::vector<uint8_t> b;
  Put16(b, v);
  return b;
}
std::vector<uint8_t> U32(uint32_t v) {
  std::vector<uint8_t> b;
  Put32(b, v);
  return b;
}
std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
std::vector<uint8_t> Entry(uint16_t tag, const std::vector<uint8_t>& attributes) {
  // The length counts its own four bytes and the two of the tag, hence the 6; an entry without
  // attributes has length 6.
  return Cat({U32(static_cast<uint32_t>(6 + attributes.size())), U16(tag), attributes});
}
// A unit at 0x1000-0x2000 with a line table, its children after it.
std::vector<uint8_t> UnitWith(const std::vector<uint8_t>& children) {
  const std::vector<uint8_t> attrs = Cat({Attr(D1_AT_name, {'u', '.', 'c', 0}), Attr(D1_AT_low_pc, U32(0x1000)),
                                          Attr(D1_AT_high_pc, U32(0x2000)), Attr(D1_AT_stmt_list, U32(0))});
  // Header 6, sibling attribute 6 and 24 bytes of other attributes make 36, so children start at
  // offset 36. The sibling is an offset from the start of .debug, which is why this unit must be
  // the first thing in the section.
  const uint32_t unitBytes = static_cast<uint32_t>(6 + 6 + attrs.size());
  return Cat({Entry(D1_TAG_compile_unit, Cat({Attr(D1_AT_sibling, U32(unitBytes + static_cast<uint32_t>(children.size()))), attrs})),
              children});
}

// Case is ignored because module names are listed in upper case: the "a.s" of the source info test
// comes back as "A.S".
bool SameFile(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

const std::vector<std::pair<uint32_t, uint32_t>> kBoardLines = {
    {0xFE000000, 3}, {0xFE000008, 4}, {0xFE00000C, 6}, {0xFE000010, 7}, {0xFE000014, 9}};

TEST_F(Dwarf1Reader, FixtureLinesMatchAddr2line) {
  const std::string path = FixturePath("dwarf1prog.elf");
  ASSERT_EQ(Load(ReadBytes(path)), 0);
  const auto modules = ModuleLines();
  // Asserted first, since begin() is dereferenced next.
  ASSERT_EQ(modules.size(), 1u);
  const std::string& module = modules.begin()->first;
  EXPECT_EQ(modules.begin()->second, kBoardLines);
  for (const auto& [address, line] : modules.begin()->second) {
    const auto [file, expected] = Addr2line(path, address);
    EXPECT_TRUE(SameFile(file, module)) << file << " " << module;
    EXPECT_EQ(line, expected) << std::hex << address;
  }
  // The CW tool chain's tables, one per function: the same lines in one module; a table
  // read before and one at base address 0 add nothing.
  SetUp();
  ASSERT_EQ(Load(ReadBytes(FixturePath("dwarf1prog_cw.elf")), program::kObjectCW), 0);
  // Compares the whole map, so the module name must match the first load too, not just the lines.
  EXPECT_EQ(ModuleLines(), modules);
  // The GCC tool chain's source info gives the lines their files.
  SetUp();
  ASSERT_EQ(Load(ReadBytes(FixturePath("dwarf1prog_srcinfo.elf")), program::kObjectGcc), 0);
  EXPECT_EQ(ModuleLines(), (std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>{
                               {"START.S", {kBoardLines[0], kBoardLines[1]}},
                               {"BOARDPROG.S", {kBoardLines[2], kBoardLines[3], kBoardLines[4]}}}));
}

TEST_F(Dwarf1Reader, FixtureScopesAndTypes) {
  ASSERT_EQ(Load(fixtures::Dwarf1Program()), 0);
  // The parameter with an empty location, second of main's, is register r7; the unit
  // without a line table keeps its entry but not its function.
  const std::vector<Scope> expected = {
      {1, 0xFE000000, 0x18, 0, "boardprog.s"},
      {2, 0xFE000000, 12, 0, ""},
      {2, 0xFE00000C, 12, 0, ""},
      {4, 8, 0, 0x82, "argc"},
      {5, 7, 0, 0x86, "flags"},
      {4, 0xFFFFFFFC, 0, 0x82, "total"},
      {5, 10, 0, 0x82, "idx"},
      {2, 0xFE000010, 4, 0, ""},
      {4, 12, 0, 0x81, "inner"},
      {255, 0, 0, 0, ""},
      {3, 0xFE001028, 0, 0x82, "hidden"},
      {1, 0xFE000100, 0x10, 0, "nolines.c"},
  };
  // The vectors are compared in order, so nesting is checked through the sequence: a function's
  // row, its parameters and locals, then an inner block with its own. The stack offset of "total",
  // 0xFFFFFFFC, is -4 as a signed number.
  EXPECT_EQ(Scopes(), expected);

  const std::vector<uint8_t> main = RecordBytes(SymbolChain("_main"));
  // The size is checked before byte 8 is read; the 2 there matches main's two parameters, argc and
  // flags.
  ASSERT_EQ(main.size(), 9u);
  EXPECT_EQ(main[8], 2);
  EXPECT_EQ(RecordBytes(SymbolChain("__start")), Cat({{'u', 0x80}, Ref(0x8F), {'d', 0}}));
  // An array whose bound is an expression is a pointer to its element.
  EXPECT_EQ(RecordBytes(SymbolChain("_vla")), Cat({{'z', 's'}, Ref(0x82)}));
  // Four bytes is the size of the pointer that stands in for the array.
  EXPECT_EQ(program::TypeSize(SymbolChain("_vla")), 4u);
  EXPECT_EQ(program::TypeSize(SymbolChain("_table")), 12u);
  EXPECT_EQ(RecordBytes(SymbolChain("_counter_pointer")), Cat({{'z', 's'}, Ref(0x80)}));
  // The enumerator past 16 bits takes a 32-bit leaf.
  EXPECT_EQ(RecordBytes(SymbolChain("_color")),
            Cat({{'{'}, Ref(0x82), {0x82, 6, 'c', 'o', 'l', 'o', 'r', 's', 0x82, 3, 'b', 'i', 'g', 0x90, 0x45, 0x23, 0x01, 0x00},
                 {0x82, 4, 'b', 'l', 'u', 'e', 0x88, 2, 0x82, 5, 'g', 'r', 'e', 'e', 'n', 0x88, 1, 0x82, 3, 'r', 'e', 'd', 0x88, 0}}));
  const uint32_t record = SymbolChain("_rec");
  EXPECT_EQ(program::TypeSize(record), 16u);
  // The last number of each tuple is the byte offset. The fields lo and hi take 20 bits each, 40
  // together, so they cannot share a 32-bit word and lie at 8 and 12; the word at 12 ends at 16,
  // the size checked above.
  EXPECT_EQ(Members(record), (std::map<std::string, std::tuple<int, int, uint32_t>>{
                                 {"id", {0, 0, 0}}, {"kind", {0, 0, 4}}, {"lo", {20, 0, 8}}, {"hi", {20, 0, 12}}}));
}

// The GCC tool chain's body bounds replace a function's range when they describe it better.
TEST_F(Dwarf1Reader, BodyBoundsOfTheGccToolChain) {
  struct Case {
    const char* what;
    uint16_t kind;
    uint32_t high, bodyBegin, bodyEnd, length;
  };
  // In the GCC rows the expected length is the body end minus the function's low address 0x1000,
  // not minus the body begin: for the third row 0x10F0 - 0x1000 = 0xF0, although the body itself
  // spans 0x1F0. The last row repeats the bounds of the second under another tool chain and keeps
  // 0x1100 - 0x1000 = 0x100.
  const Case cases[] = {
      {"body inside the range", program::kObjectGcc, 0x1100, 0x1000, 0x1100, 0x100},
      {"body end past the range", program::kObjectGcc, 0x1100, 0x1000, 0x1180, 0x180},
      {"body longer than the range", program::kObjectGcc, 0x1100, 0x0F00, 0x10F0, 0xF0},
      {"body far shorter than the range", program::kObjectGcc, 0x1100, 0x1000, 0x1050, 0x50},
      {"another tool chain", program::kObjectDefault, 0x1100, 0x1000, 0x1180, 0x100},
  };
  for (const Case& c : cases) {
    SetUp();
    // The unit needs its line table reference: a unit without one keeps its own row but loses its
    // functions, and there would be no second row to measure.
    D1Entry unit{D1_TAG_compile_unit, {D1Name("u.c"), D1U32(D1_AT_low_pc, 0x1000), D1U32(D1_AT_high_pc, 0x2000), D1U32(D1_AT_stmt_list, 0)}, {}, -1};
    unit.children.push_back({D1_TAG_global_subroutine,
                             {D1Name("f"), D1U32(D1_AT_low_pc, 0x1000), D1U32(D1_AT_high_pc, c.high),
                              D1U32(D1_AT_body_begin, c.bodyBegin), D1U32(D1_AT_body_end, c.bodyEnd)},
                             {},
                             -1});
    ASSERT_EQ(Load(Dwarf1Elf(WriteDwarf1({unit}), OneRowTable()), c.kind), 0) << c.what;
    const std::vector<Scope> scopes = Scopes();
    // Row 0 is the unit and row 1 the function, so the count guards the index below.
    ASSERT_EQ(scopes.size(), 2u) << c.what;
    EXPECT_EQ(scopes[1].length, c.length) << c.what;
  }
}

TEST_F(Dwarf1Reader, EntriesItRefuses) {
  struct Case {
    const char* what;
    std::vector<uint8_t> debug;
    std::vector<uint8_t> line;
  };
  const std::vector<uint8_t> table = OneRowTable();
  // Up to the vendor escape row, a sound unit holds one bad child, so the failure comes from that
  // child. The block of 100 has no bytes after its length; the atom's block holds the operation
  // and two of four address bytes; sibling 4 points back before the child at offset 36. The last
  // three rows keep the unit sound and break .line instead: a length of 4 does not even cover the
  // table's eight-byte header, 1000 exceeds the section, and offset 0 lies outside an empty one.
  std::vector<Case> cases = {
      {"an entry of length 0", UnitWith(U32(0)), table},
      {"an entry past the section", UnitWith(Cat({U32(100), U16(D1_TAG_local_variable)})), table},
      {"form 9", UnitWith(Entry(D1_TAG_local_variable, Attr(0x0039, {}))), table},
      {"an attribute cut in half", UnitWith(Entry(D1_TAG_local_variable, Cat({Attr(D1_AT_name, {'v', 0}), {0x38}}))), table},
      {"a block past its entry", UnitWith(Entry(D1_TAG_local_variable, Attr(D1_AT_location, U16(100)))), table},
      {"a string past its entry", UnitWith(Entry(D1_TAG_local_variable, Attr(D1_AT_name, {'a', 'b'}))), table},
      {"an atom past its block", UnitWith(Entry(D1_TAG_local_variable, Attr(D1_AT_location, {3, 0, D1_OP_ADDR, 0, 0}))), table},
      {"a sibling that is not ahead", UnitWith(Entry(D1_TAG_local_variable, Attr(D1_AT_sibling, U32(4)))), table},
      {"element values of 3 bytes",
       UnitWith(Entry(D1_TAG_enumeration_type, Cat({Attr(D1_AT_byte_size, U32(3)), Attr(D1_AT_element_list, Cat({U32(5), {1, 2, 3, 'a', 0}}))}))),
       table},
      {"an element name not ended in its list",
       UnitWith(Entry(D1_TAG_enumeration_type, Cat({Attr(D1_AT_byte_size, U32(1)), Attr(D1_AT_element_list, Cat({U32(3), {1, 'a', 'b'}}))}))),
       table},
      {"subscript format 5", UnitWith(Entry(D1_TAG_array_type, Attr(D1_AT_subscr_data, {1, 0, 5}))), table},
      {"a subscript item past its block", UnitWith(Entry(D1_TAG_array_type, Attr(D1_AT_subscr_data, {3, 0, 0, 7, 0}))), table},
      {"an element type given by its name",
       UnitWith(Entry(D1_TAG_array_type, Attr(D1_AT_subscr_data, Cat({U16(5), {D1_FMT_ET}, U16(D1_AT_name), {'a', 0}})))), table},
      {"a modified type without its base", UnitWith(Entry(D1_TAG_local_variable, Attr(D1_AT_mod_fund_type, {1, 0, 1}))), table},
      {"the vendor escape past the common types", UnitWith(Entry(D1_TAG_common_type, U32(600))), table},
      {"a line table of 4 bytes", UnitWith({}), Cat({U32(4), U32(0x1000)})},
      {"a line table past .line", UnitWith({}), Cat({U32(1000), U32(0x1000)})},
      {"a line table offset past .line", UnitWith({}), {}},
  };
  {
    // A sibling past its parent's end, inside the section.
    const size_t unitEnd = UnitWith(Entry(D1_TAG_lexical_block, Attr(D1_AT_sibling, U32(0)))).size();
    // The first build only measures: 36 bytes of unit and a 12-byte block give 48, whatever the
    // sibling's value. The second points the sibling at 52, past the parent's end, while the extra
    // four bytes stretch the section to 52, so that only the parent's bound is broken.
    cases.push_back({"a sibling outside its parent",
                     Cat({UnitWith(Entry(D1_TAG_lexical_block, Attr(D1_AT_sibling, U32(static_cast<uint32_t>(unitEnd + 4))))), U32(4)}),
                     table});
    // Structures nested past the 32 records that can wait for their end.
    const int depth = 35;
    const uint32_t entryBytes = 6 + 6 + 6;
    // The structures share one end, 36 + 35 * 18 = 666, so each one encloses those written after
    // it. The last starts at 648 and ends at 666 with nothing inside, which leaves 34 that are
    // open together.
    const uint32_t end = static_cast<uint32_t>(UnitWith({}).size()) + depth * entryBytes;
    std::vector<uint8_t> body;
    for (int i = 0; i < depth; ++i)
      body = Cat({body, Entry(D1_TAG_structure_type, Cat({Attr(D1_AT_sibling, U32(end)), Attr(D1_AT_byte_size, U32(4))}))});
    cases.push_back({"34 structures open at once", UnitWith(body), table});
  }
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Load(Dwarf1Elf(c.debug, c.line)), kLoadFormatError) << c.what;
  }
}

// Where the walk ends without a failure: an entry past 64 KB, or an entry other than a unit
// at the outermost level; padding is passed over.
TEST_F(Dwarf1Reader, WalkEnds) {
  // The location block is 5 bytes long: one for the operation, four for the address 0x3000.
  const std::vector<uint8_t> variable =
      Entry(D1_TAG_local_variable, Cat({Attr(D1_AT_name, {'v', 0}), Attr(D1_AT_location, Cat({U16(5), D1Address(0x3000)}))}));
  struct Case {
    const char* what;
    std::vector<uint8_t> debug;
    size_t scopes;
  };
  // Two rows mean the unit and its variable, one means the unit alone. The length 0x10001 also
  // runs past the section, which is refused for a length of 100; here the load must succeed and
  // keep the variable read before it.
  const Case cases[] = {
      {"padding between entries", UnitWith(Cat({U32(4), U32(6), U16(0), variable})), 2},
      {"an entry longer than 64 KB", UnitWith(Cat({variable, U32(0x10001)})), 2},
      {"a variable at the outermost level", Cat({UnitWith({}), variable}), 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Load(Dwarf1Elf(c.debug, OneRowTable())), 0) << c.what;
    EXPECT_EQ(Scopes().size(), c.scopes) << c.what;
  }
}

// The source info stops at entries that go backwards; the lines read before stay.
TEST_F(Dwarf1Reader, SourceInfoStopsAtBackwardEntries) {
  std::vector<uint8_t> info(20, 0);
  for (uint32_t v : {8u, 0u, 28u, 0u, 18u, 0u, 58u, 0xFFFFFFFFu}) Put32(info, v);
  std::vector<uint8_t> names;
  PutString(names, "a.s");
  const std::vector<uint8_t> line = WriteLineTable({0x1000, {{3, 0}, {4, 8}, {6, 12}, {7, 16}, {9, 20}}, 24});
  ASSERT_EQ(Load(Dwarf1Elf(UnitWith({}), line, {{".debug_srcinfo", 1, 0, 0, info, 0}, {".debug_sfnames", 1, 0, 0, names, 0}}),
                 program::kObjectGcc),
            0);
  EXPECT_EQ(ModuleLines(), (std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>{{"A.S", {{0x1000, 3}, {0x1008, 4}}}}));
}

TEST_F(Dwarf1Reader, AFullDebugAreaIsReported) {
  // Running out of room has its own status, distinct from the format error of malformed input.
  EXPECT_EQ(Load(fixtures::Dwarf1Program("full")), program::kLoadAreaFull);
}

}  // namespace
