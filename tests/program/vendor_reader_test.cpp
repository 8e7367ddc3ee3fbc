// The vendor debug sections: the board program's fixture, and the records and line records
// the reader must refuse.
#include "tests/fixtures/vendor_writer.h"
#include "tests/program/debug_formats_support.h"

namespace {

using namespace debugtest;
using namespace fixtures;
using program::kLoadFormatError;

// Fixes the object kind as the vendor one, so each test hands over only the bytes of a file and
// compares the load's result: 0 for a file that was taken, kLoadFormatError for a damaged one,
// kLoadAreaFull for one that does not fit.
class VendorReader : public DebugFormatTest {
 protected:
  int LoadVendor(const std::vector<uint8_t>& bytes) { return Load(bytes, program::kObjectVendor); }
};

// Wraps the three vendor sections byte for byte, so a case can damage them after the writer has
// built them and the damage still reaches the reader. The .text section is 0x40 zero bytes at
// 0x1000, the address the nested-block case gives its function.
std::vector<uint8_t> VendorElf(const VendorSections& v) {
  ElfImage image;
  image.sections.push_back({".text", 1, 6, 0x1000, std::vector<uint8_t>(0x40, 0), 0});
  image.sections.push_back({".vdebug", 1, 0, 0, v.debug, 0});
  image.sections.push_back({".vdbstrtab", 3, 0, 0, v.strings, 0});
  image.sections.push_back({".vline", 1, 0, 0, v.lines, 0});
  return WriteElf(image);
}

VendorAttr Value(uint16_t code, uint32_t value) { return {code, value, {}, -1}; }

TEST_F(VendorReader, FixtureScopesTypesAndLines) {
  ASSERT_EQ(LoadVendor(fixtures::VendorProgram()), 0);
  EXPECT_EQ(program::Types.DebugFormat, program::kFormatVendor);
  // The array parameter is a pointer to its element; the block that ended at once is not
  // there.
  const uint32_t buf = ScopeType("buf");
  // The order counts as well as the contents. The two 12-byte ranges at FE000000 and FE00000C
  // together fill the 0x18 bytes of the first row, and the 4-byte range at FE000010 lies inside
  // the second of them. Places such as 0xFFFFFFFC are negative numbers held unsigned, here -4.
  const std::vector<Scope> expected = {
      {1, 0xFE000000, 0x18, 0, "boardprog.s"},
      {2, 0xFE000000, 12, 0, ""},
      {2, 0xFE00000C, 12, 0, ""},
      {4, 8, 0, 0x82, "argc"},
      {4, 12, 0, buf, "buf"},
      {4, 0xFFFFFFFC, 0, 0x82, "total"},
      {5, 10, 0, 0x82, "idx"},
      {2, 0xFE000010, 4, 0, ""},
      {4, 0xFFFFFFF8, 0, 0x81, "inner"},
      {255, 0, 0, 0, ""},
      {3, 0xFE001028, 0, 0x82, "hidden"},
  };
  EXPECT_EQ(Scopes(), expected);
  std::vector<uint8_t> pointer{'z', 's'};
  for (uint8_t b : Ref(0x81)) pointer.push_back(b);
  EXPECT_EQ(RecordBytes(buf), pointer);

  EXPECT_EQ(ModuleLines(), (std::map<std::string, std::vector<std::pair<uint32_t, uint32_t>>>{
                               {"BOARDPROG.S", {{0xFE000000, 3}, {0xFE000008, 4}, {0xFE00000C, 6}, {0xFE000010, 7}, {0xFE000014, 9}}}}));
  EXPECT_EQ(RecordBytes(SymbolChain("_main"))[8], 2);
  // The structure's member types come first, then the names and places.
  const uint32_t record = SymbolChain("_rec");
  const std::vector<uint8_t> bytes = RecordBytes(record);
  // The header is 13 bytes, and each of the four member types takes five: 0x83 and four more. They
  // start at 13, 18, 23 and 28, so the next part must begin at 33 with 0x82. The length is
  // asserted first because these bytes are then indexed directly.
  const size_t header = 1 + 1 + 3 + 2 + 6;  // tag, size, count, name
  ASSERT_GT(bytes.size(), header + 20);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bytes[header + 5 * i], 0x83) << i;
  EXPECT_EQ(bytes[header + 20], 0x82);
  EXPECT_EQ(Members(record), (std::map<std::string, std::tuple<int, int, uint32_t>>{
                                 {"id", {0, 0, 0}}, {"kind", {0, 0, 4}}, {"lo", {20, 0, 8}}, {"hi", {20, 0, 12}}}));
  EXPECT_EQ(program::TypeSize(record), 16u);
  EXPECT_EQ(program::TypeSize(SymbolChain("_table")), 12u);
  EXPECT_EQ(RecordBytes(SymbolChain("_counter_pointer")), (std::vector<uint8_t>{'z', 's', 0x83, 0x80, 0, 0, 0}));
}

TEST_F(VendorReader, RecordsItRefuses) {
  struct Case {
    const char* what;
    VendorSections sections;
  };
  const VendorRecord unit{V_UNIT, {VName("u.c")}};
  // Puts a unit record in front of the case's own records, so that a refusal comes from the
  // records under test and not from their lying outside a unit. The vector is taken by value, so
  // the insertion changes only the copy.
  auto records = [&](std::vector<VendorRecord> r) {
    r.insert(r.begin(), unit);
    return WriteVendor(r, {});
  };
  std::vector<Case> cases = {
      {"a block end with no block open", records({{V_BLOCK_END, {}}})},
      {"an end with no structure open", records({{V_AGGREGATE_END, {}}})},
      {"a structure inside a structure", records({{V_STRUCT, {Value(V_SIZE, 4)}}, {V_STRUCT, {Value(V_SIZE, 4)}}, {V_AGGREGATE_END, {}}})},
      {"attribute code 52", records({{V_LOCAL, {Value(52, 0)}}})},
  };
  // Built without the helper above, so it brings its own unit record. One block begins right after
  // the function and the loop opens 257 more inside it, 258 begins with no end among them.
  std::vector<VendorRecord> deep = {unit, {V_GLOBAL_FUNCTION, {Value(V_VALUE, 0x1000), Value(V_LENGTH, 4)}}, {V_BLOCK_BEGIN, {}}};
  for (int i = 0; i < 257; ++i) deep.push_back({V_BLOCK_BEGIN, {}});
  cases.push_back({"blocks nested 257 deep", WriteVendor(deep, {})});
  // Starts from a good unit and one good local record, then lets the case change the finished
  // sections. The bytes added by hand land after valid records, so the reader has to get through
  // those before it meets the damage.
  auto raw = [&](const char* what, auto change) {
    VendorSections v = records({{V_LOCAL, {VName("x"), Value(V_STATIC, 0x3000)}}});
    change(v);
    cases.push_back({what, v});
  };
  // The hand-made records are little-endian: two bytes of code, four bytes of length, then the
  // attributes. The length counts the six header bytes too, so 5 is already too small, and {20, 0,
  // 40, 0, 0, 0} claims 40 bytes where 6 are left.
  raw("a record shorter than its header", [](VendorSections& v) { v.debug.insert(v.debug.end(), {1, 0, 0}); });
  raw("a record of length 0", [](VendorSections& v) { v.debug.insert(v.debug.end(), {20, 0, 0, 0, 0, 0}); });
  raw("a record of length 5", [](VendorSections& v) { v.debug.insert(v.debug.end(), {20, 0, 5, 0, 0, 0}); });
  raw("a record past the section", [](VendorSections& v) { v.debug.insert(v.debug.end(), {20, 0, 40, 0, 0, 0}); });
  // Length 10 leaves four bytes after the header: two for attribute code 4 and only two for its
  // value.
  raw("an attribute past its record", [](VendorSections& v) { v.debug.insert(v.debug.end(), {20, 0, 10, 0, 0, 0, 4, 0, 1, 2}); });
  // The attribute's value is the bytes 0, 1, 0, 0, which is offset 256 in the string table.
  raw("a name past the string table", [](VendorSections& v) { v.debug.insert(v.debug.end(), {20, 0, 12, 0, 0, 0, 2, 0, 0, 1, 0, 0}); });
  raw("a name not ended in the string table", [](VendorSections& v) {
    v.strings.push_back('y');
    // The offset of the 'y' just added, the last byte of the table with no zero after it. It is
    // written as a single byte below, which holds only while the table is no longer than 256
    // bytes.
    const uint8_t at = static_cast<uint8_t>(v.strings.size() - 1);
    v.debug.insert(v.debug.end(), {20, 0, 12, 0, 0, 0, 2, 0, at, 0, 0, 0});
  });
  raw("a partial line record", [](VendorSections& v) { v.lines.resize(8, 0); });
  for (const Case& c : cases) {
    // The loop loads many files within one test, so the fixture is set up again before each one;
    // otherwise what an earlier load left behind could decide the next result.
    SetUp();
    EXPECT_EQ(LoadVendor(VendorElf(c.sections)), kLoadFormatError) << c.what;
  }
  // A function's line record outside every unit.
  SetUp();
  EXPECT_EQ(LoadVendor(fixtures::VendorProgram("stray")), kLoadFormatError);
}

// Running out of room has its own result, distinct from the format error that damaged records
// give.
TEST_F(VendorReader, AFullDebugAreaIsReported) {
  EXPECT_EQ(LoadVendor(fixtures::VendorProgram("full")), program::kLoadAreaFull);
}

}  // namespace
