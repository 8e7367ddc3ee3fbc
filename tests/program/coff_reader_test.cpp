// The COFF reader on the board program's COFF fixture (checked against objdump) and on small
// files for the type words, block nesting and the files it must refuse.
#include "program/elf_reader_bytes.h"
#include "tests/program/debug_formats_support.h"

namespace {

using namespace debugtest;
using fixtures::CoffAux;
using fixtures::CoffImage;
using fixtures::CoffSymbol;
using program::kLoadFormatError;

// Adds nothing to DebugFormatTest; it only gives these tests their suite name. Its Load writes the
// bytes to p.out in the test directory and returns what ReadCoffFile answers, so 0 means the file
// was read.
class CoffReader : public DebugFormatTest {};

// C_BLOCK goes with both .bb and .eb and C_FCN with both .bf and .ef, so in the symbols built here
// only the name tells a start from an end.
enum : uint8_t { C_AUTO = 1, C_EXT = 2, C_STAT = 3, C_STRTAG = 10, C_ENTAG = 15, C_BLOCK = 100, C_FCN = 101, C_EOS = 102, C_FILE = 103 };

// Every symbol made here is put in section 1, even .file, so an image that uses it needs its code
// in the first section.
CoffSymbol Sym(const std::string& name, uint32_t value, uint16_t type, uint8_t storageClass, std::vector<CoffAux> aux = {}) {
  CoffSymbol s;
  s.name = name;
  s.value = value;
  s.section = 1;
  s.type = type;
  s.storageClass = storageClass;
  s.aux = std::move(aux);
  return s;
}

// The index the symbol at position gets (each auxiliary entry takes one).
uint32_t IndexOf(const CoffImage& image, size_t position) {
  // In a OneFunction image .file, _f and .bf have one auxiliary entry each, so positions 0, 1, 2
  // and 3 get indexes 0, 2, 4 and 6. A position equal to the symbol count gives the total number
  // of entries, which FilesItRefuses uses to find the string table.
  uint32_t index = 0;
  for (size_t i = 0; i < position; ++i) index += 1 + static_cast<uint32_t>(image.symbols[i].aux.size());
  return index;
}

// A name that is not found gives symbols.size(), which is no valid position, so callers pass names
// that the image holds.
size_t PositionOf(const CoffImage& image, const std::string& name, size_t from = 0) {
  for (size_t i = from; i < image.symbols.size(); ++i)
    if (image.symbols[i].name == name) return i;
  return image.symbols.size();
}

// Writes v low byte first into the first auxiliary entry, which the symbol must already have.
void SetAuxU32(CoffSymbol& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.aux[0][at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// One file with one function at 0x1000 whose .bf comes with line numbers, the body given.
CoffImage OneFunction(std::vector<CoffSymbol> body) {
  // Tests rely on the fixed positions: .file is 0, _f is 1, .bf is 2 and the body starts at 3.
  CoffImage image;
  image.symbols.push_back(Sym(".file", 0, 0, C_FILE, {fixtures::FileAux("one.c")}));
  CoffSymbol f = Sym("_f", 0x1000, 0x24, C_EXT, {fixtures::FunctionAux(0, 0x40, 0)});
  // Ties the function to the line numbers of section 0; tests set -1 here for a function without
  // any.
  f.lineSection = 0;
  image.symbols.push_back(f);
  image.symbols.push_back(Sym(".bf", 0x1000, 0, C_FCN, {fixtures::BlockAux(10, 0)}));
  for (CoffSymbol& s : body) image.symbols.push_back(s);
  fixtures::CoffSection text{".text", 0x1000, 0x1000, 0x20, std::vector<uint8_t>(0x40, 0), {{2, 0}, {0x1010, 2}}};
  image.sections.push_back(text);
  return image;
}

TEST_F(CoffReader, FixtureMatchesObjdump) {
  for (const std::string variant : {"", "lnno4"}) {
    // gtest runs SetUp once per test, so the loop repeats it to begin each variant from a new
    // set-up.
    SetUp();
    const CoffImage image = fixtures::CoffProgramImage(variant);
    WriteBytes(dir_.File("c.out"), fixtures::WriteCoff(image));
    const std::vector<ObjdumpSymbol> dumped = ObjdumpSymbols(dir_.File("c.out"));
    // objdump lists what the writer's tables say.
    ASSERT_EQ(dumped.size(), image.symbols.size()) << variant;
    // Rows and symbols are paired by position, which is why the size check above has to stop the
    // test on a mismatch.
    for (size_t i = 0; i < dumped.size(); ++i) {
      const CoffSymbol& s = image.symbols[i];
      EXPECT_EQ(dumped[i].index, IndexOf(image, i)) << s.name;
      EXPECT_EQ(dumped[i].storageClass, s.storageClass) << s.name;
      EXPECT_EQ(dumped[i].type, s.type) << s.name;
      EXPECT_EQ(dumped[i].value, s.value) << s.name;
      EXPECT_EQ(dumped[i].auxCount, s.aux.size()) << s.name;
      if (s.storageClass != C_FILE) {
        EXPECT_EQ(dumped[i].name, s.name);
      }
    }
    EXPECT_EQ(dumped[1].name, "boardprog.s");  // a file's name comes from its auxiliary entry
    if (variant.empty()) {
      const auto main = std::find_if(dumped.begin(), dumped.end(), [](const ObjdumpSymbol& s) { return s.name == "_main"; });
      ASSERT_NE(main, dumped.end());
      // These lines are relative to main's .bf line, 6: entry 2 becomes 6 + 2 - 1 = 7 and entry 4
      // becomes 9, the last two rows of the absolute list below.
      EXPECT_EQ(main->lines, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 0xFE000010}, {4, 0xFE000014}}));
    }

    ASSERT_EQ(Load(ReadBytes(dir_.File("c.out"))), 0) << variant;
    // Only externals (storage class 2) may reach the symbol table; a static goes to the scope list
    // instead, as "later" does in BlockNesting.
    EXPECT_EQ(StoreSymbols(), ObjdumpExternals(dumped)) << variant;
    const auto lines = StoreLines();
    EXPECT_EQ(lines, ObjdumpLines(dumped)) << variant;
    // The literal list is needed as well, because two empty lists would pass the comparison with
    // objdump.
    EXPECT_EQ(lines, (std::vector<std::pair<uint32_t, uint32_t>>{
                         {0xFE000000, 3}, {0xFE000008, 4}, {0xFE00000C, 6}, {0xFE000010, 7}, {0xFE000014, 9}}))
        << variant;
    // The module table holds the file name in upper case, while the scope list keeps it as
    // written.
    EXPECT_EQ(ModuleLines().count("BOARDPROG.S"), 1u) << variant;
  }
}

TEST_F(CoffReader, FixtureScopesAndTypes) {
  ASSERT_EQ(Load(fixtures::CoffProgram()), 0);
  // The first file had no entries: only the second one is a unit.
  const std::vector<Scope> expected = {
      {1, 0xFE000000, 0x18, 0, "boardprog.s"},
      {2, 0xFE000000, 12, 0, ""},
      {2, 0xFE00000C, 12, 0, ""},
      {4, 8, 0, 0x82, "argc"},
      {5, 6, 0, 0x86, "flags"},
      {4, 0xFFFFFFFC, 0, 0x82, "total"},
      {5, 10, 0, 0x82, "idx"},
      {2, 0xFE000010, 4, 0, ""},
      {4, 0xFFFFFFF8, 0, 0x81, "inner"},
      {255, 0, 0, 0, ""},
      {3, 0xFE001028, 0, 0x82, "hidden"},
  };
  // Rows are kind, value, length, type and name, with the leading underscore dropped from symbol
  // names. The unit's length 0x18 is the sum of its two functions of 12 bytes. Frame offsets are
  // signed, so 0xFFFFFFFC is -4. The 255 row closes the blocks before the static that follows
  // them.
  EXPECT_EQ(Scopes(), expected);
  EXPECT_EQ(program::ProgramRange.start, 0xFE000000u);

  // main's record counts its two parameters.
  const std::vector<uint8_t> main = RecordBytes(SymbolChain("_main"));
  ASSERT_EQ(main.size(), 9u);
  EXPECT_EQ(main[0], 'u');
  EXPECT_EQ(main[8], 2);

  // Two 20-bit fields: the second starts the next word at bit 0; the size is the tag's.
  const uint32_t record = SymbolChain("_rec");
  // The variable must refer to the very record its tag names, not to an equal copy.
  EXPECT_EQ(record, program::FindStructByTag("record"));
  // The two fields need 40 bits and cannot share a 32-bit word, so they take the words at 8 and
  // 12, and the record ends at 16.
  EXPECT_EQ(program::TypeSize(record), 16u);
  EXPECT_EQ(Members(record), (std::map<std::string, std::tuple<int, int, uint32_t>>{
                                 {"id", {0, 0, 0}}, {"kind", {0, 0, 4}}, {"lo", {20, 0, 8}}, {"hi", {20, 0, 12}}}));
  EXPECT_TRUE(program::IsUnionRecord(program::FindStructByTag("number")));
  EXPECT_EQ(program::TypeSize(SymbolChain("_table")), 12u);
  std::vector<uint8_t> pointer{'z', 's'};
  for (uint8_t b : Ref(0x80)) pointer.push_back(b);
  EXPECT_EQ(RecordBytes(SymbolChain("_counter_pointer")), pointer);
  const std::vector<uint8_t> colors = RecordBytes(SymbolChain("_color"));
  const std::vector<uint8_t> enumeration{'{', 0x82, 6, 'c', 'o', 'l', 'o', 'r', 's', 0x82, 3, 'r', 'e', 'd', 0x88, 0,
                                         0x82, 5, 'g', 'r', 'e', 'e', 'n', 0x88, 1, 0x82, 4, 'b', 'l', 'u', 'e', 0x88, 2};
  EXPECT_EQ(colors, enumeration);
}

TEST_F(CoffReader, ElfFilesGoToTheElfReader) {
  const std::string path = FixturePath("boardprog.elf");
  engine::Eng.ObjectKind = program::kObjectDefault;
  // The fixture is already a file, so the reader is called directly and the test sets ObjectKind
  // itself, as Load otherwise does.
  ASSERT_EQ(program::ReadCoffFile(path.c_str(), program::kReadSymbols), 0);
  EXPECT_EQ(StoreSymbols(), ReadelfGlobals(path));
  EXPECT_EQ(program::Types.DebugFormat, program::kFormatDwarf);
  EXPECT_EQ(program::ReadCoffFile(dir_.File("missing.out").c_str(), program::kReadSymbols), program::kLoadNoFile);
}

// Type words: the base and its derived slots, from the highest down; array dimensions by the
// array slots below; sizes in 64 bits.
TEST_F(CoffReader, TypeWords) {
  // No file is read in this test, so the loader map and the debug format are set by hand before
  // CoffType is called.
  ASSERT_TRUE(program::PrepareLoaderMap(16));
  program::Types.DebugFormat = program::kFormatCoff;
  struct Case {
    const char* what;
    // The low four bits are the base type and each two bits above them a slot: 1 pointer, 2
    // function, 3 array. The lowest slot is the outermost type. 0x94 has base 4 (int), then slots
    // 1 and 2, which makes a pointer to a function returning int.
    uint16_t word;
    std::vector<uint16_t> dimensions;  // empty: no auxiliary entry
    int result;
    uint32_t size;      // TypeSize of the type
    uint8_t outerTag;   // 0: a basic type
  };
  const std::vector<Case> cases = {
      {"unsigned int", 0x0E, {}, 0, 4, 0},
      {"struct without its tag", 0x08, {}, 0, 4, 0},
      {"pointer to int", 0x14, {}, 0, 4, 'z'},
      {"function returning int", 0x24, {}, 0, 0, 'u'},
      {"pointer to function returning int", 0x94, {}, 0, 4, 'z'},
      {"int[2][3]", 0xF4, {2, 3}, 0, 24, 'x'},
      {"short array without its auxiliary entry", 0x33, {}, 0, 0, 0},
      {"five array slots: the fifth dimension is missing", 0x3FF4, {1, 1, 1, 1}, 0, 0, 0},
      {"int[65535][65535][2]: past 32 bits", 0x3F4, {65535, 65535, 2}, kLoadFormatError, 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t aux[18] = {};
    // Dimensions are 16-bit words, low byte first, from byte 8 of the 18-byte entry. The bound
    // lets at most five of them in, the last at bytes 16 and 17.
    for (size_t i = 0; i < c.dimensions.size() && 9 + 2 * i < sizeof aux; ++i) {
      aux[8 + 2 * i] = static_cast<uint8_t>(c.dimensions[i]);
      aux[9 + 2 * i] = static_cast<uint8_t>(c.dimensions[i] >> 8);
    }
    // The qualifier matters: plain CoffSymbol is the fixture writer's type here, and CoffType
    // takes the reader's own.
    program::CoffSymbol s;
    s.aux = c.dimensions.empty() ? nullptr : aux;
    uint32_t type = 0xFFFF;
    EXPECT_EQ(program::CoffType(c.word, s, type), c.result) << c.what;
    // A refused word leaves no type to examine; the size and tag in its row are only fillers.
    if (c.result != 0) continue;
    EXPECT_EQ(program::TypeSize(type), c.size) << c.what;
    EXPECT_EQ(program::TypeRecordTag(type), c.outerTag) << c.what;
  }
  // The pointer to a function wraps the function record.
  program::CoffSymbol none;
  uint32_t type = 0;
  ASSERT_EQ(program::CoffType(0x94, none, type), 0);
  program::RecordCursor c;
  ASSERT_TRUE(program::FetchTypeRecord(type, c));
  // Steps over the 'z' and the byte after it, which stand before the reference to the target type.
  c.p += 2;
  EXPECT_EQ(program::TypeRecordTag(program::ReadTypeRef(c)), 'u');
}

// Blocks nest ten deep at most; a stray .eb or .ef changes nothing; a static after the
// function closes the block chain.
TEST_F(CoffReader, BlockNesting) {
  std::vector<CoffSymbol> body;
  // The function's own block counts towards the ten, so only levels 0 to 8 of these eleven get a
  // scope.
  for (uint32_t level = 0; level < 11; ++level) body.push_back(Sym(".bb", 0x1002 + level, 0, C_BLOCK, {fixtures::BlockAux(11, 0)}));
  body.push_back(Sym("_deep", static_cast<uint32_t>(-4), 4, C_AUTO));
  // Closes from the innermost level out, at 0x1026 for level 10 up to 0x1030 for level 0. The ends
  // of levels 10 and 9 must be matched with their unrecorded starts; otherwise they would close
  // recorded blocks too early.
  for (uint32_t level = 11; level-- > 0;) body.push_back(Sym(".eb", 0x1030 - level, 0, C_BLOCK, {fixtures::BlockAux(20, 0)}));
  body.push_back(Sym(".ef", 0x103F, 0, C_FCN, {fixtures::BlockAux(21, 0)}));
  // This and the next symbol lie past the function's end at 0x103F, so any effect would show in
  // the 0x40 lengths checked below.
  body.push_back(Sym(".eb", 0x1050, 0, C_BLOCK, {fixtures::BlockAux(22, 0)}));
  body.push_back(Sym(".ef", 0x1060, 0, C_FCN, {fixtures::BlockAux(22, 0)}));
  body.push_back(Sym("_later", 0x2000, 4, C_STAT));
  ASSERT_EQ(Load(fixtures::WriteCoff(OneFunction(body))), 0);
  const std::vector<Scope> scopes = Scopes();
  ASSERT_EQ(scopes.size(), 1u + 10u + 1u + 1u + 1u);
  EXPECT_EQ(scopes[0], (Scope{1, 0x1000, 0x40, 0, "one.c"}));
  EXPECT_EQ(scopes[1], (Scope{2, 0x1000, 0x40, 0, ""}));
  // An .eb address is the last one inside its block, hence the + 1: level 0 runs from 0x1002
  // through 0x1030, a length of 0x2F.
  for (uint32_t level = 0; level < 9; ++level)
    EXPECT_EQ(scopes[2 + level], (Scope{2, 0x1002 + level, 0x1030 - level + 1 - (0x1002 + level), 0, ""})) << level;
  EXPECT_EQ(scopes[11], (Scope{4, 0xFFFFFFFC, 0, 0x82, "deep"}));
  EXPECT_EQ(scopes[12].kind, 255);
  EXPECT_EQ(scopes[13], (Scope{3, 0x2000, 0, 0x82, "later"}));
  EXPECT_EQ(StoreLines(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x1000, 10}, {0x1010, 11}}));
}

// A function without line numbers: its symbols up to the .bf end index are passed over.
TEST_F(CoffReader, FunctionWithoutLinesIsPassedOver) {
  CoffImage image = OneFunction({Sym("_skipped", 8, 4, C_AUTO), Sym(".ef", 0x103F, 0, C_FCN, {fixtures::BlockAux(12, 0)}),
                                 Sym("_kept", 0x2000, 4, C_STAT)});
  image.symbols[1].lineSection = -1;
  // Byte 12 of the .bf entry holds the index to go on from. Position 5 is _kept, at 2 + 2 + 2 + 1
  // + 2 = 9. Since the function is passed over, the unit keeps start and length 0.
  SetAuxU32(image.symbols[2], 12, IndexOf(image, 5));
  ASSERT_EQ(Load(fixtures::WriteCoff(image)), 0);
  EXPECT_EQ(Scopes(), (std::vector<Scope>{{1, 0, 0, 0, "one.c"}, {3, 0x2000, 0, 0x82, "kept"}}));
  EXPECT_TRUE(StoreLines().empty());
}

TEST_F(CoffReader, FilesItRefuses) {
  const std::vector<uint8_t> good = fixtures::CoffProgram();
  // The file header holds the symbol table's offset at byte 8. It is 20 bytes long and the
  // optional header 28, so the section headers of 40 bytes each begin at 48; a symbol entry takes
  // 18.
  const uint32_t symbolsAt = program::GetU32(good.data() + 8);
  auto patch32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto patch16 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  const CoffImage image = fixtures::CoffProgramImage();
  // This name is longer than the eight bytes an entry has for it, so the entry holds a string
  // table offset at byte 4, which two cases below overwrite.
  const size_t longName = PositionOf(image, "_counter_pointer");
  const size_t last = image.symbols.size() - 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case changes its own copy of a file that loads, so a refusal can only come from that
  // change.
  auto add = [&](const char* what, auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    cases.push_back({what, b});
  };
  add("256 sections", [&](auto& b) { patch16(b, 2, 256); });
  add("an optional header of 27 bytes", [&](auto& b) { patch16(b, 16, 27); });
  add("an optional header of 4096 bytes", [&](auto& b) { patch16(b, 16, 4096); });
  add("a symbol table past the file", [&](auto& b) { patch32(b, 12, 0x10000000); });
  add("a section past the file", [&](auto& b) { patch32(b, 48 + 40 + 16, 0x100000); });
  add("line numbers past the file", [&](auto& b) { patch16(b, 48 + 34, 60000); });
  add("auxiliary entries past the table", [&](auto& b) { b[symbolsAt + 18 * IndexOf(image, last) + 17] = 3; });
  add("a name past the string table", [&](auto& b) { patch32(b, symbolsAt + 18 * IndexOf(image, longName) + 4, 0x7FFF); });
  // Offsets count from the start of the string table, whose first four bytes are its size, so 2
  // points into that size.
  add("a name in the size word", [&](auto& b) { patch32(b, symbolsAt + 18 * IndexOf(image, longName) + 4, 2); });
  add("a string table longer than the file", [&](auto& b) { patch32(b, symbolsAt + 18 * IndexOf(image, image.symbols.size()), 0x10000); });
  add("a file cut inside the string table's size", [&](auto& b) { b.resize(symbolsAt + 18 * IndexOf(image, image.symbols.size()) + 2); });
  {
    // A tag inside a tag: the structure's member end is missing.
    CoffImage nested = image;
    nested.symbols.erase(nested.symbols.begin() + static_cast<std::ptrdiff_t>(PositionOf(nested, ".eos")));
    cases.push_back({"a tag inside a tag", fixtures::WriteCoff(nested)});
    CoffImage stray = image;
    stray.symbols.push_back(Sym(".eos", 4, 0, C_EOS, {fixtures::TagAux(0, 4)}));
    cases.push_back({"a member end without a tag", fixtures::WriteCoff(stray)});
    CoffImage many;
    for (int i = 0; i < 129; ++i) many.sections.push_back({".t", 0, 0, 0x20, {0, 0}, {{0, 1}}});
    cases.push_back({"129 line ranges", fixtures::WriteCoff(many)});
    // Index 2 is _f, behind the .bf at 4, so following it would lead back over symbols already
    // read. The function must have no line numbers for this: BlockNesting loads with an end index
    // of 0 because its function has them.
    for (uint32_t end : {2u, 100000u}) {
      CoffImage back = OneFunction({Sym(".ef", 0x103F, 0, C_FCN, {fixtures::BlockAux(12, 0)})});
      back.symbols[1].lineSection = -1;
      SetAuxU32(back.symbols[2], 12, end);
      cases.push_back({end == 2 ? "a .bf end index that is not ahead" : "a .bf end index past the table", fixtures::WriteCoff(back)});
    }
  }
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Load(c.bytes), kLoadFormatError) << c.what;
  }
}

// Running out of room has its own result, distinct from the format error that the damaged files
// give.
TEST_F(CoffReader, AFullDebugAreaIsReported) {
  EXPECT_EQ(Load(fixtures::CoffProgram("full")), program::kLoadAreaFull);
}

}  // namespace
