// The ELF and DWARF 2 readers on the compiled fixture (checked against readelf) and on small
// hand-made files for the cases a compiler does not produce.
#include "tests/program/loader_support.h"

namespace {

using namespace loadertest;
using program::kLoadFormatError;

enum : uint32_t {
  TAG_array = 0x01, TAG_formal_parameter = 0x05, TAG_member = 0x0d, TAG_pointer = 0x0f, TAG_compile_unit = 0x11,
  TAG_structure = 0x13, TAG_subrange = 0x21, TAG_base_type = 0x24, TAG_subprogram = 0x2e, TAG_variable = 0x34,
  AT_location = 0x02, AT_name = 0x03, AT_byte_size = 0x0b, AT_bit_offset = 0x0c, AT_bit_size = 0x0d,
  AT_low_pc = 0x11, AT_high_pc = 0x12, AT_upper_bound = 0x2f, AT_data_member_location = 0x38, AT_encoding = 0x3e,
  AT_external = 0x3f, AT_declaration_ref = 0x47, AT_type = 0x49,
  FORM_addr = 0x01, FORM_string = 0x08, FORM_block1 = 0x0a, FORM_data1 = 0x0b, FORM_flag = 0x0c,
  FORM_ref_addr = 0x10, FORM_ref4 = 0x13,
};

class Readers : public LoaderTest {};

// Names a type's members: name -> (width, position) for bit-fields, (0, offset) otherwise.
std::map<std::string, std::pair<int, uint32_t>> Members(uint32_t type) {
  std::map<std::string, std::pair<int, uint32_t>> out;
  program::AggregateRecord r;
  if (!program::ReadAggregateRecord(type, r)) return out;
  program::MemberInfo m;
  while (program::NextMember(r.members, m)) {
    std::string name(m.name.View());
    if (m.placement == program::MemberPlacement::BitField)
      out[name] = {m.bitWidth, m.bitPosition};
    else
      out[name] = {0, m.offset};
  }
  return out;
}

TEST_F(Readers, CompiledFixtureMatchesReadelf) {
  const std::string path = FixturePath("sample.elf");
  ASSERT_EQ(LoadFile(path), 0);
  EXPECT_EQ(StoreSymbols(), ReadelfGlobals(path));
  const auto lines = StoreLines();
  EXPECT_GT(lines.size(), 10u);
  EXPECT_EQ(lines, ReadelfLines(path));
  EXPECT_EQ(program::Modules.Count, 2);
  EXPECT_EQ(program::Elf.ProgramCounter, 0xFFFFFFFFu);  // a symbols-only load leaves the PC alone
}

TEST_F(Readers, CompiledFixtureTypesAndScopes) {
  ASSERT_EQ(LoadFile(FixturePath("sample.elf")), 0);
  // Bit-fields in 1-, 2- and 4-byte units count their position from the unit's low bit.
  const uint32_t flags8 = program::FindStructByTag("flags8");
  EXPECT_EQ(Members(flags8), (std::map<std::string, std::pair<int, uint32_t>>{{"low", {3, 0}}, {"high", {5, 3}}}));
  EXPECT_EQ(Members(program::FindStructByTag("flags16")),
            (std::map<std::string, std::pair<int, uint32_t>>{{"a", {4, 0}}, {"b", {9, 4}}, {"c", {3, 13}}}));
  auto record = Members(program::FindStructByTag("record"));
  EXPECT_EQ(record["id"], std::make_pair(0, 0u));
  EXPECT_EQ(record["flags"], std::make_pair(0, 4u));
  EXPECT_EQ(record["bits"], std::make_pair(7, 0u));
  // Arrays of arrays, and the sizes that follow from them.
  const uint32_t shape = program::FindStructByTag("shape");
  EXPECT_EQ(program::TypeSize(shape), 36u);
  EXPECT_TRUE(program::IsUnionRecord(program::FindStructByTag("number")));

  // main is linked to its symbol; the static function twice becomes a unit static.
  uint32_t n = program::LookupSymbol("main", program::kLookupExact);
  ASSERT_NE(n, 0u);
  const uint32_t mainType = program::SymbolRecord(n - 1)->chain;
  ASSERT_GE(mainType, 512u);
  EXPECT_EQ(program::TypeRecordTag(mainType), program::kTagFunction);
  bool twiceStatic = false, sumFrame = false, hiddenStatic = false;
  int units = 0, blocks = 0, ends = 0;
  for (uint32_t i = 0; i < program::Scopes.Count; ++i) {
    const program::ScopeEntry& e = *program::ScopeRecord(i);
    char name[64] = {};
    program::FetchText(e.name, name, sizeof name);
    units += e.kind == program::kScopeUnit;
    blocks += e.kind == program::kScopeBlock;
    ends += e.kind == program::kScopeEnd;
    if (e.kind == program::kScopeStatic && !std::strcmp(name, "twice")) twiceStatic = true;
    if (e.kind == program::kScopeStatic && !std::strcmp(name, "hidden_total")) hiddenStatic = true;
    if (e.kind == program::kScopeFrame && !std::strcmp(name, "sum")) sumFrame = e.type == 0x82 || e.type >= 512;
  }
  // global_shape is declared extern in the header and defined in sample_types.c: the
  // definition takes its declaration's type and is linked to its symbol.
  n = program::LookupSymbol("global_shape", program::kLookupExact);
  ASSERT_NE(n, 0u);
  const uint32_t globalShape = program::SymbolRecord(n - 1)->chain;  // that unit's own struct shape
  ASSERT_GE(globalShape, 512u);
  EXPECT_EQ(program::TypeSize(globalShape), 36u);
  EXPECT_EQ(Members(globalShape), Members(shape));
  EXPECT_EQ(units, 2);
  EXPECT_EQ(blocks, ends);  // every block is closed
  EXPECT_GE(blocks, 7);     // six functions and the inner block of add_values
  EXPECT_TRUE(twiceStatic);
  EXPECT_TRUE(hiddenStatic);
  EXPECT_TRUE(sumFrame);
}

// Type records of entries a compiler writes rarely or never.
TEST_F(Readers, HandMadeTypeRecords) {
  Abbrevs a;
  a.Add(1, TAG_compile_unit, true, {AT_name, FORM_string})
      .Add(2, TAG_base_type, false, {AT_encoding, FORM_data1, AT_byte_size, FORM_data1})
      .Add(3, TAG_pointer, false, {AT_byte_size, FORM_data1})
      .Add(4, TAG_structure, false, {AT_name, FORM_string})
      .Add(5, TAG_structure, true, {AT_name, FORM_string, AT_byte_size, FORM_data1})
      .Add(6, TAG_member, false, {AT_name, FORM_string, AT_type, FORM_ref4, AT_byte_size, FORM_data1, AT_bit_size,
                                  FORM_data1, AT_bit_offset, FORM_data1, AT_data_member_location, FORM_block1})
      .Add(7, TAG_array, true, {AT_type, FORM_ref4})
      .Add(8, TAG_subrange, false, {AT_upper_bound, FORM_data1});
  Unit u;
  u.Uleb(1).Str("types.c");
  struct Case {
    uint8_t encoding, size;
    uint32_t expected;
  };
  const std::vector<Case> bases = {{7, 1, 0x04}, {5, 1, 0}, {5, 2, 0x81}, {7, 4, 0x86}, {4, 8, 0x89}, {8, 1, 0x84}, {2, 1, 0x8E}};
  std::vector<uint32_t> baseAt;
  for (const Case& c : bases) {
    baseAt.push_back(u.Here());
    u.Uleb(2).U8(c.encoding).U8(c.size);
  }
  const uint32_t pointerAt = u.Here();
  u.Uleb(3).U8(4);
  const uint32_t declarationAt = u.Here();
  u.Uleb(4).Str("opaque");
  const uint32_t structAt = u.Here();
  u.Uleb(5).Str("bits16").U8(2);
  u.Uleb(6).Str("lo").U32(baseAt[2]).U8(2).U8(4).U8(12).U8(2).U8(0x23).U8(0);
  u.Uleb(6).Str("hi").U32(baseAt[2]).U8(2).U8(12).U8(0).U8(2).U8(0x23).U8(0);
  u.U8(0);
  const uint32_t arrayAt = u.Here();
  u.Uleb(7).U32(baseAt[3]).Uleb(8).U8(1).Uleb(8).U8(4).U8(0);
  u.U8(0);
  ASSERT_EQ(LoadFile(dir_.File("t.elf")), program::kLoadNoFile);
  WriteBytes(dir_.File("t.elf"), ElfWith(u.Done(), a.Done()));
  ASSERT_EQ(LoadFile(dir_.File("t.elf")), 0);

  auto numberAt = [](uint32_t offset) { return *program::LoaderMapEntry(offset); };
  // The loader map of the last unit is still there to look entries up.
  for (size_t i = 0; i < bases.size(); ++i)
    EXPECT_EQ(RecordBytes(numberAt(baseAt[i])), Ref(bases[i].expected)) << "base type " << i;
  std::vector<uint8_t> pointer{'z', 's'};
  for (uint8_t b : Ref(0x82)) pointer.push_back(b);
  EXPECT_EQ(RecordBytes(numberAt(pointerAt)), pointer);
  EXPECT_EQ(RecordBytes(numberAt(declarationAt)), Ref(0x86));
  EXPECT_EQ(Members(numberAt(structAt)),
            (std::map<std::string, std::pair<int, uint32_t>>{{"lo", {4, 0}}, {"hi", {12, 4}}}));
  const uint32_t array = numberAt(arrayAt);
  EXPECT_EQ(program::TypeSize(array), 2u * 5u * 4u);
}

// A variable defined through its declaration reference (0x47) takes the type, name and DW_AT_external of
// its declaration: an external one is linked to its symbol, another becomes a unit static.
TEST_F(Readers, DefinitionsTakeTheirDeclaration) {
  Abbrevs a;
  a.Add(1, TAG_compile_unit, true, {})
      .Add(2, TAG_base_type, false, {AT_encoding, FORM_data1, AT_byte_size, FORM_data1})
      .Add(3, TAG_variable, false, {AT_name, FORM_string, AT_type, FORM_ref4, AT_external, FORM_flag})
      .Add(4, TAG_variable, false, {AT_declaration_ref, FORM_ref4, AT_location, FORM_block1});
  Unit u;
  u.Uleb(1);
  const uint32_t intAt = u.Here();
  u.Uleb(2).U8(5).U8(4);
  const uint32_t charAt = u.Here();
  u.Uleb(2).U8(6).U8(1);
  const uint32_t sharedAt = u.Here();
  u.Uleb(3).Str("shared").U32(intAt).U8(1);
  const uint32_t keptAt = u.Here();
  u.Uleb(3).Str("kept").U32(charAt).U8(0);
  u.Uleb(4).U32(sharedAt).U8(5).U8(0x03).U32(0x2000);
  u.Uleb(4).U32(keptAt).U8(5).U8(0x03).U32(0x2004);
  u.U8(0);
  WriteBytes(dir_.File("decl.elf"),
             ElfWith(u.Done(), a.Done(), {{"shared", 0x2000, 4, 1, 1, ""}, {"other", 0x2004, 4, 1, 1, ""}}));
  ASSERT_EQ(LoadFile(dir_.File("decl.elf")), 0);
  auto numberAt = [](uint32_t offset) { return *program::LoaderMapEntry(offset); };
  const uint32_t n = program::LookupSymbol("shared", program::kLookupExact);
  ASSERT_NE(n, 0u);
  EXPECT_EQ(program::SymbolRecord(n - 1)->chain, numberAt(intAt));
  // "kept" is no symbol's name and not external: a static of the unit with char's type.
  EXPECT_EQ(program::SymbolRecord(program::LookupSymbol("other", program::kLookupExact) - 1)->chain, 0u);
  int statics = 0;
  for (uint32_t i = 0; i < program::Scopes.Count; ++i) {
    const program::ScopeEntry& e = *program::ScopeRecord(i);
    if (e.kind != program::kScopeStatic) continue;
    ++statics;
    char name[16] = {};
    program::FetchText(e.name, name, sizeof name);
    EXPECT_STREQ(name, "kept");
    EXPECT_EQ(e.value, 0x2004);
    EXPECT_EQ(e.type, numberAt(charAt));
  }
  EXPECT_EQ(statics, 1);
}

// Entries that end the load with the format error.
TEST_F(Readers, MalformedDebugInformation) {
  struct Case {
    const char* what;
    Abbrevs abbrevs;
    std::vector<uint8_t> entries;  // after the unit header
  };
  auto unitWith = [](std::vector<uint8_t> entries) {
    Unit u;
    u.Raw(std::move(entries));
    return u.Done();
  };
  std::vector<Case> cases;
  cases.push_back({"attribute code 100", Abbrevs().Add(1, TAG_variable, false, {100, FORM_data1}), {1, 0}});
  cases.push_back({"form 0x17", Abbrevs().Add(1, TAG_variable, false, {AT_name, 0x17}), {1, 0}});
  cases.push_back({"DW_OP_deref", Abbrevs().Add(1, TAG_variable, false, {AT_location, FORM_block1}), {1, 1, 0x06}});
  cases.push_back({"encoding 9", Abbrevs().Add(1, TAG_base_type, false, {AT_encoding, FORM_data1}), {1, 9}});
  cases.push_back({"undefined abbreviation", Abbrevs().Add(1, TAG_variable, false, {}), {2}});
  cases.push_back({"escape without a common type file", Abbrevs().Add(1, TAG_variable, false, {}),
                   {0xFF, 0xFF, 0x7F, 0x00, 0x02, 0x00, 0x00}});
  cases.push_back({"string past the unit", Abbrevs().Add(1, TAG_variable, false, {AT_name, FORM_string}), {1, 'a', 'b'}});
  cases.push_back({"block past the unit", Abbrevs().Add(1, TAG_variable, false, {AT_location, FORM_block1}), {1, 200, 3}});
  for (Case& c : cases) {
    SetUp();
    WriteBytes(dir_.File("bad.elf"), ElfWith(unitWith(c.entries), c.abbrevs.Done()));
    EXPECT_EQ(LoadFile(dir_.File("bad.elf")), kLoadFormatError) << c.what;
  }
  // A unit whose length runs past the section.
  std::vector<uint8_t> longUnit = unitWith({0});
  longUnit[0] = 0xF0;
  SetUp();
  WriteBytes(dir_.File("bad.elf"), ElfWith(longUnit, Abbrevs().Done()));
  EXPECT_EQ(LoadFile(dir_.File("bad.elf")), kLoadFormatError);
}

// Each unit keys its entries from its own start: a ref_addr into another unit does not find
// that unit's entry.
TEST_F(Readers, UnitsKeyTheirOwnOffsets) {
  Abbrevs a;
  a.Add(1, TAG_compile_unit, true, {})
      .Add(2, TAG_base_type, false, {AT_encoding, FORM_data1, AT_byte_size, FORM_data1})
      .Add(3, TAG_variable, false, {AT_name, FORM_string, AT_type, FORM_ref_addr})
      .Add(4, TAG_variable, false, {AT_name, FORM_string, AT_type, FORM_ref4});
  Unit first;
  first.Uleb(1).Uleb(2).U8(8).U8(1);  // a byte type first, so that int lies past the second unit's entries' starts
  const uint32_t intAt = first.Here();
  first.Uleb(2).U8(5).U8(4).Uleb(4).Str("same").U32(intAt).U8(0);
  Unit second;
  second.Uleb(1).Uleb(3).Str("other").U32(intAt).U8(0);
  std::vector<uint8_t> info = first.Done();
  const uint32_t secondStart = static_cast<uint32_t>(info.size());
  for (uint8_t b : second.Done()) info.push_back(b);
  WriteBytes(dir_.File("two.elf"), ElfWith(info, a.Done()));
  ASSERT_EQ(LoadFile(dir_.File("two.elf")), 0);
  // Records: uchar, int, "same" (a reference to int and its name), and "other" referring to
  // a number of its own unit's key that no entry fills.
  std::vector<std::vector<uint8_t>> records;
  for (uint32_t t = 512; t < 512 + program::Store.TypeCount; ++t) records.push_back(RecordBytes(t));
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[1], Ref(0x82));
  EXPECT_EQ(std::vector<uint8_t>(records[2].begin(), records[2].begin() + 5), Ref(513));
  EXPECT_TRUE(records[3].empty());
  EXPECT_EQ(std::vector<uint8_t>(records[4].begin(), records[4].begin() + 5), Ref(515));
  EXPECT_GT(secondStart, intAt);
}

// Line programs: the form the reader takes, and programs it stops at without failing.
TEST_F(Readers, LinePrograms) {
  auto program = [](uint8_t opcodeBase, uint8_t lineRange, uint32_t address) {
    std::vector<uint8_t> header{1, 1, static_cast<uint8_t>(-5), lineRange, opcodeBase};
    for (int i = 1; i < opcodeBase; ++i) header.push_back(0);
    header.push_back(0);
    fixtures::PutString(header, "a.s");
    header.insert(header.end(), {0, 0, 0, 0});
    std::vector<uint8_t> body{0, 5, 2};
    fixtures::Put32(body, address);
    body.insert(body.end(), {1, 3, 4, 2, 2, 1, 0, 1, 1});  // copy, line 5, 2 on, copy, end
    std::vector<uint8_t> line;
    fixtures::Put32(line, static_cast<uint32_t>(6 + header.size() + body.size()));
    fixtures::Put16(line, 2);
    fixtures::Put32(line, static_cast<uint32_t>(header.size()));
    line.insert(line.end(), header.begin(), header.end());
    line.insert(line.end(), body.begin(), body.end());
    return line;
  };
  struct Case {
    const char* what;
    uint8_t opcodeBase, lineRange;
    uint32_t address;
    uint16_t kind;
    size_t lines;
  };
  const Case cases[] = {
      {"plain", 10, 14, 0x1000, program::kObjectDefault, 2},
      {"opcode base 13", 13, 14, 0x1000, program::kObjectDefault, 0},
      {"line range 0", 10, 0, 0x1000, program::kObjectDefault, 0},
      {"address 0, GCC tool chain", 10, 14, 0, program::kObjectGcc, 0},
      {"address 0, default tool chain", 10, 14, 0, program::kObjectDefault, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    fixtures::ElfImage image;
    image.sections.push_back({".debug_line", 1, 0, 0, program(c.opcodeBase, c.lineRange, c.address), 0});
    WriteBytes(dir_.File("l.elf"), fixtures::WriteElf(image));
    EXPECT_EQ(LoadFile(dir_.File("l.elf"), c.kind), 0) << c.what;
    EXPECT_EQ(StoreLines().size(), c.lines) << c.what;
  }
}

// Every byte of the store and its counts after a load.
std::vector<uint8_t> StoreImage() {
  std::vector<uint8_t> image;
  for (uint16_t b = 0; b < program::Store.BlockCount; ++b) {
    const uint32_t n = b + 1 == program::Store.BlockCount ? program::Store.BlockUsed : program::kBlockBytes;
    image.insert(image.end(), program::Store.Blocks[b], program::Store.Blocks[b] + n);
  }
  for (uint32_t count : {program::Store.SymbolCount, program::Store.TypeCount, program::Scopes.Count,
                         static_cast<uint32_t>(program::Modules.Count)})
    fixtures::Put32(image, count);
  return image;
}

// A program read through a mapping of its file and read by copying gives the same store, byte
// for byte, under each tool chain.
TEST_F(Readers, MappedAndCopiedFilesLoadAlike) {
  struct Restore {
    uint64_t from = program::LoaderFile.MapFromBytes;
    ~Restore() { program::LoaderFile.MapFromBytes = from; }
  } restore;
  for (const char* name : {"sample.elf", "dwarf1prog.elf", "vendorprog.elf"}) {
    for (uint16_t kind : {program::kObjectDefault, program::kObjectGcc, program::kObjectVendor}) {
      std::vector<uint8_t> images[2];
      int results[2];
      for (int mapped = 0; mapped < 2; ++mapped) {
        SetUp();
        program::LoaderFile.MapFromBytes = mapped ? 0 : UINT64_MAX;
        results[mapped] = LoadFile(FixturePath(name), kind);
        images[mapped] = StoreImage();
      }
      EXPECT_EQ(results[0], results[1]) << name << " kind " << kind;
      EXPECT_TRUE(images[0] == images[1]) << name << " kind " << kind;
      if (std::string(name) == "sample.elf" && kind == program::kObjectDefault) {
        EXPECT_GT(program::Store.SymbolCount, 0u);
      }
    }
  }
}

TEST_F(Readers, FilesThatAreNotProgramsOrAreCut) {
  EXPECT_EQ(LoadFile(dir_.File("missing.elf")), program::kLoadNoFile);
  WriteBytes(dir_.File("text.elf"), std::vector<uint8_t>(100, 'x'));
  EXPECT_EQ(LoadFile(dir_.File("text.elf")), kLoadFormatError);
  std::vector<uint8_t> bytes = ReadBytes(FixturePath("sample.elf"));
  for (size_t cut : {size_t{20}, bytes.size() / 2, bytes.size() - 1}) {
    SetUp();
    WriteBytes(dir_.File("cut.elf"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(LoadFile(dir_.File("cut.elf")), kLoadFormatError) << cut;
  }
}

// The start PC: the first of ___start, __start and _start; nothing without .text or a symbol.
TEST_F(Readers, StartSymbols) {
  static uint32_t pc;
  struct Case {
    std::vector<std::string> names;
    uint32_t expected;
  };
  const Case cases[] = {
      {{"_start", "__start"}, 0x200},
      {{"_start", "__start", "___start"}, 0x300},
      {{"_start"}, 0x100},
      {{}, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SetUp();
    program::Load.LoadFlags = program::kLoadAll;
    pc = 0xFFFFFFFF;
    program::LoadHooks.SetProgramCounter = [](uint32_t v) { pc = v; };
    fixtures::ElfImage image;
    image.sections.push_back({".text", 1, 0, 0x100, std::vector<uint8_t>(4, 0), 0});  // not allocated
    const std::map<std::string, uint32_t> values = {{"_start", 0x100}, {"__start", 0x200}, {"___start", 0x300}};
    for (const std::string& name : c.names) image.symbols.push_back({name, values.at(name), 0, 1, 2, ".text"});
    WriteBytes(dir_.File("s.elf"), fixtures::WriteElf(image));
    ASSERT_EQ(LoadFile(dir_.File("s.elf")), 0);
    EXPECT_EQ(pc, c.expected) << c.names.size();
  }
}

// The GCC tool chain's common type file: taken when its header fits the store; a header that
// does not, or a file cut short, is the format error.
TEST_F(Readers, CommonTypeFile) {
  auto commonFile = [](uint16_t typePages, uint32_t typeCount, uint16_t textPages, size_t cut) {
    std::vector<uint8_t> f;
    fixtures::Put16(f, typeCount * 4);
    fixtures::Put16(f, typePages);
    fixtures::Put16(f, 8192);
    fixtures::Put32(f, typeCount);
    fixtures::Put16(f, 0);
    fixtures::Put16(f, textPages);
    f.resize(256 + 0x8000u * (typePages + textPages - 2), 0);
    f.resize(f.size() - cut);
    return f;
  };
  Abbrevs a;
  a.Add(1, TAG_variable, false, {AT_name, FORM_string});
  Unit u;
  u.Raw({0xFF, 0xFF, 0x7F}).U32(513);  // the escape: a reference to common type 513
  WriteBytes(dir_.File("g.elf"), ElfWith(u.Done(), a.Done()));

  struct Case {
    const char* what;
    uint16_t typePages;
    uint32_t typeCount;
    uint16_t textPages;
    size_t cut;
    int expected;
  };
  const Case cases[] = {
      {"fits", 1, 4, 2, 0, 0},
      {"fits, escape beyond it", 1, 1, 2, 0, kLoadFormatError},
      {"more type pages than the store has", 200, 4, 2, 0, kLoadFormatError},
      {"count beyond its pages", 1, 9000, 2, 0, kLoadFormatError},
      {"cut short", 1, 4, 3, 100, kLoadFormatError},
  };
  for (const Case& c : cases) {
    SetUp();
    WriteBytes(dir_.File("__elfcom.elf"), commonFile(c.typePages, c.typeCount, c.textPages, c.cut));
    EXPECT_EQ(LoadFile(dir_.File("g.elf"), program::kObjectGcc), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(program::Store.TypeCount, c.typeCount + 1) << c.what;
      EXPECT_EQ(RecordBytes(512 + c.typeCount), Ref(513)) << c.what;
    }
  }
}

}  // namespace
