// The reader: the errors of broken files with their code, character and line (whatever the
// line ends, after skipped groups, and when an item opens), the tree and its navigation,
// the records of the second pass, help texts, the full stores, numbers and the string
// register.
#include "tests/iodef/iodef_fixture.h"

using namespace target;

namespace {

using namespace iodeftest;
using iodef::IoNode;

// Each line gets the end appended, the last one too, so the text finishes on a line end and line n
// of the list is line n of the file.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The search resumes behind the inserted text. Turning "\n" into "\r\n" would otherwise find the
// "\n" just put in and never finish. An empty from would also match without end, so callers must
// pass a non-empty one.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

class Reader : public IodefTest {};

// Each text is loaded three times, with its "\n" turned into LF, CR LF and CR, and must give the
// same code, character and line each time. The error has to show up in the load itself, since no
// item is opened here.
TEST_F(Reader, BrokenFilesGiveTheirCodeCharacterAndLine) {
  const std::string skipped = "#if 0\n#define A 1\n#if 1\nx\n#endif\n#endif\n";  // six lines
  struct Case {
    const char* what;
    std::string text;
    // Code 5 reports in value the character that was expected; the other codes leave it 0. Lines
    // count from 1, and code 61 (no item found at all) has no line to name and gives 0.
    uint16_t code, value, line;
  } cases[] = {
      {"empty", "", 61, 0, 0},
      {"every item in a false group", "#if 0\nR : \"r\" = {}, {};\n#endif\n", 61, 0, 0},
      {"comments only", "// x\n/* y\n*/\n", 61, 0, 0},
      {"group without items", "$A : \"x\" = { } ;", 3, 0, 1},
      {"size of no size", "R : \"r\" = {\n size bad;\n}, {};", 3, 0, 2},
      {"attribute without ';'", "R : \"r\" = {\n size byte\n}, {};", 5, ';', 3},
      {"missing '='", "R : \"r\" {}, {};", 5, '=', 1},
      {"missing ','", "R : \"r\" = {}\n{};", 5, ',', 2},
      {"missing ':'", "R \"r\" = {}, {};", 5, ':', 1},
      {"missing '('", "R : \"r\" = {}, {\nflag 0 \"F\" = 0 : \"a\";\n};", 5, '(', 2},
      {"bit without number", "R : \"r\" = {}, {\nflag (0, x) \"F\" = 0 : \"a\";\n};", 3, 0, 2},
      {"value entry without ';'", "R : \"r\" = {}, {\nflag (0) \"F\" = 0 : \"a\"\n};", 5, ';', 3},
      {"titles but no value", "R : \"r\" = {}, {\n flag (0) \"F\" = title : \"t\",\n ;\n};", 3, 0, 3},
      {"129-byte string", "R : \"" + std::string(129, 's') + "\" = {}, {};", 4, 0, 1},
      {"string not ended", "\nR : \"abc", 4, 0, 2},
      {"bracket not ended", "R : \"r\" = {}, {\nvalue (0) \"v\" = put:[%d\n};", 4, 0, 2},
      {"layout after a register", "R : \"r\" = {}, {};\n%L : \"l\" = {};", 3, 0, 2},
      {"layout not ended", "%L : \"l\" = {\n\"x\"", 5, '}', 2},
      {"valid with a name not N", "R : \"r\" = { valid 1 : X, 2; }, {};", 3, 0, 1},
      {"flag with a name not S", "R : \"r\" = {}, {\n\nflag : T (0) \"F\" = 0 : \"a\"; };", 3, 0, 3},
      {"a slash alone", "/R : \"r\" = {}, {};", 3, 0, 1},
      {"a double-byte character", "R : \"r\" = {}, {\n\x82\xA0\n};", 3, 0, 2},
      {"a lead byte takes no quote", "R : \"r\x82\" = {}, {};\nS : \"s\" = { size bad; }, {};", 3, 0, 2},
      {"a lead byte takes no line end", "// \x82\nR : \"r\" = { size bad; }, {};", 3, 0, 2},
      {"block comment", "/* a\nb */ R : \"r\" = { size bad; }, {};", 3, 0, 2},
      {"help without a string", "R : \"r\" = {}, {};\nhelp = ;", 3, 0, 2},
      {"help strings without ','", "R : \"r\" = {}, {};\nhelp = \"a\"\n\"b\";", 3, 0, 3},
      {"field help strings without ','", "R : \"r\" = {}, {\nflag (0) \"F\" = 0 : \"a\";\nhelp = \"a\" \"b\";\n};", 5, ',', 3},
      {"a token after the last item", "R : \"r\" = {}, {};\n}", 3, 0, 2},
      {"a display format with %s", "R : \"r\" = {}, {\nvalue (0) \"v\" = get:[H], put:[%s];\n};", 3, 0, 2},
      {"after skipped groups", skipped + "R : \"r\" = { size bad; }, {};", 3, 0, 7},
      {"a full symbol table", [] {
         std::string t;
         for (int i = 0; i < 100; ++i) t += "#define S" + std::to_string(i) + "\n";
         return t + "R : \"r\" = {}, {};";
       }(), 5, ':', 99},  // V831 and CPUID_0016 take two entries; "Symbol Area Full" is no item
  };
  for (const Case& c : cases) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(std::string(c.what) + (end[0] == '\n' ? " (LF)" : end[1] ? " (CR LF)" : " (CR)"));
      EXPECT_EQ(Load(Replace(c.text, "\n", end)), 0);
      // Both start at a value no case expects, so a call that leaves them unwritten fails the
      // checks below.
      uint16_t value = 0xFFFF, line = 0xFFFF;
      EXPECT_EQ(Error(&value, &line), c.code);
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(line, c.line);
      // Items read before the error must go as well: some cases have a complete register ahead of
      // the broken part, yet no line may remain visible.
      EXPECT_EQ(iodef::IoVisibleLines(), 0u);
    }
  }
}

TEST_F(Reader, AWellFormedFileLoadsWithoutError) {
  struct Case {
    const char* what;
    std::string text;
    // Visible lines after loading, not items: groups start closed, so a register inside one or two
    // groups still counts as one line. 0 marks the case that must fail, with code 3.
    int lines;
  } cases[] = {
      {"128-byte string", "R : \"" + std::string(128, 's') + "\" = {}, {};", 1},
      {"file ends inside a group after an item", "$G : \"g\" = {\nR : \"r\" = {}, {};", 1},
      {"file ends inside nested groups", "$G : \"g\" = {\n$H : \"h\" = {\nR : \"r\" = {}, {};", 1},
      {"long name", "R" + std::string(300, 'n') + " : \"r\" = {}, {};", 1},
      {"help first in a field list", "R : \"r\" = {}, { help = \"h\"; flag (0) \"F\" = 0 : \"a\"; };", 1},
      {"every attribute", "R : \"r\" = { read; write; default 1; size long; valid 1 : N, 2; address 1, 2; offset 3; }, {};", 1},
      {"layout, group and register", "%L : \"l\" = {};\n$G : \"g\" = { R : \"r\" = {}, {}; };\nS : \"s\" = {}, {};", 3},
      {"Shift-JIS text", "R : \"\x83\x5C\x83\x74\x83\x67\" = {}, {};\nhelp = \"\x95\x5C\";", 1},
      {"@# line", "@#\n R : \"r\" = {}, {};", 0},  // '#' reaches the reader: a syntax error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Load(c.text), c.lines);
    EXPECT_EQ(Error(), c.lines ? 0 : 3);
  }
  Load("R" + std::string(300, 'n') + " : \"r\" = {}, {};");
  // The name has 301 characters and is cut to 128: the R and 127 n. A long name is shortened,
  // where a string of 129 characters is an error.
  EXPECT_EQ(Text(iodef::IoNodeRecord(1)->name), "R" + std::string(127, 'n'));
}

// The first pass accepts these files and counts both items. The mistake, a help ahead of the first
// field of R, is found only when the second pass opens that item, and must still be reported with
// the line in the source file.
TEST_F(Reader, ErrorsFoundWhenAnItemOpensNameTheFilesLine) {
  const std::string item = "R : \"r\" = {}, {\n help = \"h\";\n flag (0) \"F\" = 0 : \"a\";\n};\n";
  for (const std::string& prefix : {std::string(), std::string("#if 0\n#if 1\n#endif\n#endif\n// x\n")}) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
      SCOPED_TRACE(prefix.size());
      ASSERT_EQ(Load(Replace(prefix + "S : \"s\" = {}, {};\n" + item, "\n", end)), 2);
      EXPECT_EQ(iodef::IoOpenItem(1, 0), 0);
      EXPECT_EQ(iodef::IoOpenItem(2, 0), -1);
      uint16_t line = 0;
      EXPECT_EQ(Error(nullptr, &line), 3);
      EXPECT_EQ(line, (prefix.empty() ? 0 : 5) + 3);
      // A failure while opening empties the tree just as a failed load does, so the first item,
      // which opened a moment ago, can no longer be opened.
      EXPECT_EQ(iodef::IoVisibleLines(), 0u);
      EXPECT_EQ(iodef::IoOpenItem(1, 0), -1) << "the error stays until the next load";
    }
  }
  // A group or a line without a node is error 2.
  ASSERT_EQ(Load("$G : \"g\" = { R : \"r\" = {}, {}; };"), 1);
  EXPECT_EQ(iodef::IoOpenItem(1, 0), -1);
  EXPECT_EQ(Error(), 2);
  ASSERT_EQ(Load("R : \"r\" = {}, {};"), 1);
  EXPECT_EQ(iodef::IoOpenItem(2, 0), -1);
  EXPECT_EQ(Error(), 2);
}

TEST_F(Reader, TreeLinesExpandCollapseAndNavigation) {
  ASSERT_EQ(Load(Lines({
                "%L : \"l\" = { \"x\" };",
                "$G1 : \"g1 title\" = {",
                "  R1 : \"r1\" = {}, {};",
                "  help = \"one\";",
                "  $G2 : \"g2\" = {",
                "    R2 : \"r2\" = {}, {};",
                "  };",
                "  R3 : \"r3\" = {}, {};",
                "};",
                "help = \"group help\", \"its second line\";",
                "R4 : \"r4\" = {}, {};",
            })),
            3);
  // Node ids are given from 1 in the order the items start in the file, at whatever depth, so G2
  // is 4 and its child R2 is 5. 0 is left to mean no node.
  enum : uint16_t { L = 1, G1, R1, G2, R2, R3, R4 };
  EXPECT_EQ(iodef::IoStores.HighestNode, R4);
  EXPECT_EQ(iodef::IoLineToNode(3), R4);
  EXPECT_EQ(iodef::IoLineToNode(4), 0);
  // Opening G1 adds its three direct children to the three lines, making 6. G2 stays closed, so R2
  // is not among them.
  EXPECT_EQ(iodef::IoExpandAt(2), 6u);
  const uint16_t expanded[] = {L, G1, R1, G2, R3, R4};
  for (uint32_t line = 1; line <= 6; ++line) EXPECT_EQ(iodef::IoLineToNode(line), expanded[line - 1]) << line;
  // Asking for the line of a hidden node changes the tree: its closed parents are opened so that
  // it has a line. The count therefore goes from 6 to 7.
  EXPECT_EQ(iodef::IoNodeToLine(R2), 5u);  // opens G2
  EXPECT_EQ(iodef::IoVisibleLines(), 7u);
  EXPECT_EQ(iodef::IoCollapseAt(2), 3u);
  EXPECT_EQ(iodef::IoNodeToLine(R3), 6u);
  EXPECT_EQ(iodef::IoNodeToLine(99), 0u);
  uint16_t id = 0;
  EXPECT_EQ(iodef::IoNodeAt(4, &id), iodef::IoNodeRecord(G2));
  EXPECT_EQ(id, G2);

  uint32_t index = 99;
  // The index is the place among siblings, from 0. R3 follows R1 and G2, so it is 2; R2 lies one
  // level deeper and is not counted. For a top-level item the parent is 0 and the index counts
  // top-level items.
  EXPECT_EQ(iodef::IoNodeParent(R3, &index), G1);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(iodef::IoNodeParent(R1, &index), G1);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(iodef::IoNodeParent(R4, &index), 0);
  EXPECT_EQ(index, 2u);
  // The second argument is the number of siblings to step: two steps from R1 pass G2 and reach R3,
  // a third runs off the end and gives 0.
  EXPECT_EQ(iodef::IoNodeNext(R1, 2), R3);
  EXPECT_EQ(iodef::IoNodeNext(R1, 3), 0);
  EXPECT_EQ(iodef::IoNodeChild(G1), R1);
  EXPECT_EQ(iodef::IoNodeChild(R1), 0);
  EXPECT_EQ(iodef::IoNodeChild(99), 0);

  char label[64];
  struct LabelCase {
    uint16_t id;
    int mode;
    const char* text;
  } labels[] = {
      {G1, 0, "*- G1"}, {G1, 1, " + G1"}, {G1, 2, "   G1"}, {R1, 0, "    *R1"}, {R2, 0, "       R2"},
      {G2, 0, "   - G2"}, {R1, 1, "   R1"}, {99, 0, ""},
  };
  // In mode 0 a star marks an item with help, '-' an open group, and names move two columns per
  // level. In mode 1 G1 shows '+' although it is open, and R1 loses both its star and its indent;
  // mode 2 shows no marks. An unknown id gives an empty label.
  for (const LabelCase& c : labels) EXPECT_STREQ(iodef::FormatIoNodeLabel(c.id, label, sizeof label, c.mode), c.text);
  iodef::IoCollapseAt(2);
  EXPECT_STREQ(iodef::FormatIoNodeLabel(G1, label, sizeof label, 0), "*+ G1");
  iodef::IoView.IoStateWord = iodef::kStateShowTitles;
  EXPECT_STREQ(iodef::FormatIoNodeLabel(G1, label, sizeof label, 0), "*+ g1 title");
  // Six bytes hold five characters and the terminator, which is just "*+ g1".
  EXPECT_STREQ(iodef::FormatIoNodeLabel(G1, label, 6, 0), "*+ g1");  // cut to the buffer

  EXPECT_EQ(HelpLines(iodef::IoNodeRecord(G1)->helpPosition), (std::vector<std::string>{"group help", "its second line"}));
  // The width is that of the longest help line: "its second line" has 15 characters, "group help"
  // only 10.
  EXPECT_EQ(iodef::IoNodeRecord(G1)->helpWidth, 15);
  EXPECT_EQ(iodef::IoNodeRecord(G1)->helpLines, 2);
  EXPECT_EQ(iodef::IoNodeRecord(G1)->helpRow, 3);
  EXPECT_EQ(HelpLines(iodef::IoNodeRecord(R1)->helpPosition), std::vector<std::string>{"one"});
  EXPECT_EQ(iodef::IoNodeRecord(R2)->helpPosition, 0u);
}

TEST_F(Reader, SecondPassBuildsFieldsAndValueNames) {
  // The base applies to offset, not to address: R2 with offset 0x10 gets 0x410, while R1 keeps
  // 0x100. The second address of R2 stays 0x20, without the base.
  BoardConfig.BasePio = {0x400, true};
  ASSERT_EQ(Load(Lines({
                "R1 : \"r1\" = { address 0x100; size word; default 010; valid 0xF : n, 3; }, {",
                "  flag (0-1, 4) \"MODE\" = title : \"t1\", \"t2\", 0 : \"off\", 1 : \"on\", 3 : \"both\";",
                "  help = \"h1\", \"longer h2\";",
                "  flag : S (7) \"A_VERY_LONG_FIELD_NAME\" = 0 : \"x\", 1 : \"y\";",
                "  value (8-15) \"V\" = put:[%-4x], get:[H:8-15];",
                "  value (0-0xFFFFFFFF) \"W\" = put:[%08lx];",
                "  value (31-33, 40) \"X\" = get:[D];",
                "};",
                "R2 : \"r2\" = { offset 0x10, 0x20; size byte; }, { value (3-1) \"Y\" = put:[<%o>%%]; };",
            })),
            2);
  const IoNode* r1 = iodef::IoNodeRecord(1);
  EXPECT_EQ(r1->address1, 0x100u);
  EXPECT_EQ(r1->size, 2);
  // A leading zero does not mean octal here: 010 is ten, unlike in a preprocessor condition, where
  // 010 == 8 holds.
  EXPECT_EQ(r1->value, 10u);
  EXPECT_EQ(r1->valid1, 0xFu);
  EXPECT_EQ(r1->valid2, 3u);
  EXPECT_EQ(r1->flags, iodef::kNodeNotRead | iodef::kNodeStale);
  const IoNode* r2 = iodef::IoNodeRecord(2);
  EXPECT_EQ(r2->address1, 0x410u);
  EXPECT_EQ(r2->address2, 0x20u);
  EXPECT_EQ(r2->flags, iodef::kNodeTwoAddresses);

  ASSERT_EQ(iodef::IoOpenItem(1, 1), 0);
  EXPECT_EQ(iodef::Io.CurrentItem.fieldCount, 5);
  // The longest name, A_VERY_LONG_FIELD_NAME with 22 characters, decides the result, which is 7.
  EXPECT_EQ(iodef::Io.CurrentItem.nameExcess, 22 + 5 - 20);
  struct FieldCase {
    uint16_t kind;
    uint32_t mask;
    uint16_t row, titleRow, firstValue, endValue;
    const char* name;
    const char* put;
    const char* get;
  } fields[] = {
      {iodef::kFieldFlag, 0x13, 6, 4, 0, 3, "MODE", "", ""},
      {iodef::kFieldFlagS, 0x80, 7, 0, 3, 5, "A_VERY_LONG_FIELD_NAME", "", ""},
      {iodef::kFieldValue, 0xFF00, 8, 0, 0, 0, "V", "%-4lX", "H:8-15"},
      {iodef::kFieldValue, 0xFFFFFFFF, 9, 0, 0, 0, "W", "%08lX", ""},
      {iodef::kFieldValue, 0x80000000, 10, 0, 0, 0, "X", "", "D"},
  };
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const iodef::IoField* f = iodef::IoFieldRecord(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, fields[i].kind);
    // Bits 0-1 and 4 give 0x13. Bits past 31 are dropped without an error: 0-0xFFFFFFFF gives a
    // full mask, and 31-33 with 40 leaves bit 31 alone.
    EXPECT_EQ(f->mask, fields[i].mask);
    EXPECT_EQ(f->row, fields[i].row);
    // The two titles of MODE take rows 4 and 5 and push its own row to 6. A field without titles
    // has 0 here.
    EXPECT_EQ(f->titleRow, fields[i].titleRow);
    // The value names of a field are the range from firstValue up to but not including endValue: 0
    // to 3 for MODE, then 3 to 5. A value field has an empty range.
    EXPECT_EQ(f->firstValue, fields[i].firstValue);
    EXPECT_EQ(f->firstValue2, fields[i].firstValue);
    EXPECT_EQ(f->endValue, fields[i].endValue);
    EXPECT_EQ(Text(f->name), fields[i].name);
    EXPECT_EQ(f->putFormat ? Text(f->putFormat) : "", fields[i].put);
    EXPECT_EQ(f->getFormat ? Text(f->getFormat) : "", fields[i].get);
  }
  EXPECT_EQ(iodef::IoFieldRecord(5), nullptr);
  const iodef::IoField* mode = iodef::IoFieldRecord(0);
  // The titles lie one after another in a single text, each led by its own length byte.
  EXPECT_EQ(Text(mode->titles), "\x02t1\x02t2");
  EXPECT_EQ(mode->helpRow, 7);
  EXPECT_EQ(mode->helpLines, 2);
  EXPECT_EQ(mode->helpWidth, 9);
  EXPECT_EQ(mode->helpColumn, 6);
  EXPECT_EQ(HelpLines(mode->helpPosition), (std::vector<std::string>{"h1", "longer h2"}));
  struct NameCase {
    uint16_t column, row;
    uint32_t value;
    const char* text;
    // Index of the next value name of the same field, 0 at the end. That is unambiguous because
    // entry 0 can only be the first of a list, never a successor.
    uint16_t next;
  } names[] = {{0, 6, 0, "off", 1}, {5, 6, 1, "on", 2}, {9, 6, 3, "both", 0}, {0, 7, 0, "x", 4}, {3, 7, 1, "y", 0}};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const iodef::IoValueName* v = iodef::IoValueNameRecord(i);
    ASSERT_NE(v, nullptr);
    // A name starts two columns after the end of the one before: "off" at 0 ends at 3, so "on" is
    // at 5 and "both" at 9. Each field starts again at column 0.
    EXPECT_EQ(v->column, names[i].column);
    EXPECT_EQ(v->row, names[i].row);
    EXPECT_EQ(v->value, names[i].value);
    EXPECT_EQ(Text(v->text), names[i].text);
    EXPECT_EQ(v->next, names[i].next);
  }
  EXPECT_EQ(iodef::IoValueNameRecord(5), nullptr);

  // Opening another item replaces the fields; the tree's texts stay.
  ASSERT_EQ(iodef::IoOpenItem(2, 1), 0);
  ASSERT_EQ(iodef::Io.CurrentItem.fieldCount, 1);
  // A range written backwards, 3-1, covers the same bits as 1-3: 0xE.
  EXPECT_EQ(iodef::IoFieldRecord(0)->mask, 0xEu);
  EXPECT_EQ(Text(iodef::IoFieldRecord(0)->putFormat), "<%lo>%%");
  // r1 and r2 were fetched before any item was opened, so this also checks that node records stay
  // in place when the fields are replaced.
  EXPECT_EQ(Text(r1->name), "R1");
  EXPECT_EQ(Text(r2->title), "r2");
}

// The stored format must hold exactly one integer conversion, made long: an 'l' is added if there
// is none, not doubled if there is, and x becomes X. "%%" is text and does not count. Strings,
// "%n", "*", a precision, "ll", a four-digit width, and none or two conversions are refused.
TEST_F(Reader, DisplayFormatsTakeOneIntegerConversion) {
  struct Case {
    const char* format;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"%d", "%ld"},   {"%u", "%lu"},   {"%x", "%lX"},     {"%X", "%lX"},       {"%o", "%lo"},
      {"%08lx", "%08lX"}, {"%-4x", "%-4lX"}, {"0x%#x h", "0x%#lX h"}, {"%%%d", "%%%ld"},
      {"%s", nullptr}, {"%n", nullptr}, {"%d %d", nullptr}, {"text", nullptr}, {"%5.2d", nullptr},
      {"%1234d", nullptr}, {"%", nullptr}, {"%lld", nullptr}, {"%*d", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Load(std::string("R : \"r\" = {}, {\nvalue (0) \"v\" = put:[") + c.format + "];\n};");
    if (!c.stored) {
      uint16_t line = 0;
      // The refusal comes from the load, at the line of the format, so such a format never waits
      // until the item is opened.
      EXPECT_EQ(Error(nullptr, &line), 3);
      EXPECT_EQ(line, 2);
      continue;
    }
    ASSERT_EQ(Error(), 0);
    ASSERT_EQ(iodef::IoOpenItem(1, 1), 0);
    EXPECT_EQ(Text(iodef::IoFieldRecord(0)->putFormat), c.stored);
  }
}

TEST_F(Reader, LayoutItemFields) {
  ASSERT_EQ(Load("%L : \"l\" = { \"ab\" str(2, 3), \"c\" CR strd(0, 4) str(1, 1) 99 };"), 1);
  ASSERT_EQ(iodef::IoOpenItem(1, 0), 0);
  // Of the six elements besides CR, the bare 99 makes no field, which leaves five.
  EXPECT_EQ(iodef::Io.CurrentItem.fieldCount, 5);
  // The selection starts on index 1, the first str field, and not on the text at index 0.
  EXPECT_EQ(iodef::Io.CurrentItem.selectedField, 1);
  struct Case {
    uint16_t kind, column, row, length, offset;
  } cases[] = {{iodef::kFieldText, 1, 0, 2, 0}, {iodef::kFieldStr, 3, 0, 3, 2}, {iodef::kFieldText, 6, 0, 1, 0},
               {iodef::kFieldStrd, 1, 1, 4, 0}, {iodef::kFieldStr, 5, 1, 1, 1}};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const iodef::IoField* f = iodef::IoFieldRecord(i);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, cases[i].kind);
    // Columns count from 1 and add up the lengths: "ab" at 1, three characters of str at 3, "c" at
    // 6. CR goes to column 1 of the next row. The arguments of str are offset, then length, so
    // str(2, 3) has offset 2 and length 3.
    EXPECT_EQ(f->column, cases[i].column);
    EXPECT_EQ(f->row, cases[i].row);
    EXPECT_EQ(f->length, cases[i].length);
    EXPECT_EQ(f->offset, cases[i].offset);
  }
  EXPECT_EQ(Text(iodef::IoFieldRecord(0)->name), "ab");
}

TEST_F(Reader, FullStoresAreSyntaxErrorsAtTheirLine) {
  {
    std::string text;
    for (int i = 0; i < 8192; ++i) text += "R : \"r\" = {}, {};\n";
    Load(text);
    uint16_t line = 0;
    EXPECT_EQ(Error(nullptr, &line), 3);
    EXPECT_EQ(line, 8192) << "node ids end at 8191";
  }
  {
    std::string text = "R : \"r\" = {}, {\n";
    for (int i = 0; i < 10081; ++i) text += "flag (0) \"F\" = 0 : \"a\";\n";
    ASSERT_EQ(Load(text + "};"), 1);
    EXPECT_EQ(iodef::IoOpenItem(1, 1), -1);
    uint16_t line = 0;
    EXPECT_EQ(Error(nullptr, &line), 3);
    EXPECT_EQ(line, 1 + 10081) << "16 pages of 630 fields";
  }
  {
    std::string text = "R : \"r\" = {}, {\nflag (0) \"F\" =\n";
    // These entries fill the 16 * 2048 places exactly, and the "b" entry after them is the first
    // that does not fit. Two lines come before the first entry, hence 2 + 32769.
    for (int i = 0; i < 32768; ++i) text += "0 : \"a\",\n";
    ASSERT_EQ(Load(text + "1 : \"b\";\n};"), 1);
    EXPECT_EQ(iodef::IoOpenItem(1, 1), -1);
    uint16_t line = 0;
    EXPECT_EQ(Error(nullptr, &line), 3);
    EXPECT_EQ(line, 2 + 32769) << "16 pages of 2048 value names";
  }
  {
    // 128-byte names and titles: 254 texts to a page, so 16 pages hold 2032 items.
    std::string text;
    const std::string name(128, 'n');
    // An item stores two texts, so 16 * 254 = 4064 texts serve 2032 items and item 2033 fails.
    // 2100 items stay well below the node limit, so the text store is what fills first.
    for (int i = 0; i < 2100; ++i) text += name + " : \"" + name + "\" = {}, {};\n";
    Load(text);
    uint16_t line = 0;
    EXPECT_EQ(Error(nullptr, &line), 3);
    EXPECT_EQ(line, 2033);
  }
}

TEST_F(Reader, DeepGroupsAreRefusedAtTheirLine) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "$G : \"g\" = {\n";
  Load(text + "R : \"r\" = {}, {};");
  uint16_t line = 0;
  EXPECT_EQ(Error(nullptr, &line), 3);
  // One group opens per line, so the group that would make the depth kMaxGroupDepth is the one
  // refused; one fewer still fits.
  EXPECT_EQ(line, iodef::kMaxGroupDepth);
}

TEST_F(Reader, HelpEndsEvenAfterAnError) {
  ASSERT_EQ(Load("R : \"r\" = {}, {};\nhelp = \"a\", \"b\";"), 1);
  const uint32_t help = iodef::IoNodeRecord(1)->helpPosition;
  char small[3];
  iodef::IoHelpStart(help);
  // 0 means more lines follow; 1 comes with the last line.
  EXPECT_EQ(iodef::IoHelpNextLine(small, sizeof small), 0);
  EXPECT_STREQ(small, "a");
  iodef::Io.Error = 3;  // set by anything meanwhile
  EXPECT_EQ(iodef::IoHelpNextLine(small, sizeof small), 1);
  iodef::IoHelpStart(help);
  // Without the error this first line would give 0, as above. Giving 1 lets a caller that reads
  // until 1 finish even though Io.Error is set.
  EXPECT_EQ(iodef::IoHelpNextLine(small, sizeof small), 1);
  // A position that holds no help list ends at once.
  iodef::Io.Error = 0;
  EXPECT_EQ(HelpLines(0), std::vector<std::string>{""});
}

TEST_F(Reader, NumbersFollowTheRadixAskedFor) {
  engine::Eng.Radix = 10;
  struct Case {
    const char* text;
    int radix;
    int result;
    uint32_t value;
  } cases[] = {{"1F", 16, 0, 0x1F}, {"10", 16, 0, 0x10}, {"10", 10, 0, 10}, {"123", 0, 0, 123}, {"", 16, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t value = 0;
    EXPECT_EQ(iodef::IoDefParseNumber(c.text, &value, c.radix), c.result);
    // A failed parse, here the empty text, promises nothing about value, so it is not compared.
    if (c.result == 0) {
      EXPECT_EQ(value, c.value);
    }
    // The radix asked for holds for one call only: parsing "10" as 16 must leave the engine's
    // radix at 10.
    EXPECT_EQ(engine::Eng.Radix, 10);
  }
  uint32_t value = 0;
  // A value set beforehand shows whether the failing parse of "zz!" writes to the engine's flag.
  engine::Eng.ErrorFlag = 7;
  EXPECT_EQ(iodef::IoDefParseNumber("zz!", &value, 16), 1);
  EXPECT_EQ(engine::Eng.ErrorFlag, 7) << "the guard keeps the engine's flag";
}

TEST_F(Reader, StringRegisterIsBounded) {
  char buffer[16];
  EXPECT_EQ(iodef::IoDefGetString(0, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "12345678");
  const std::string wide(1000, 'w');
  iodef::IoDefSetString(0, wide.c_str());
  // The register keeps one byte for the terminator, so of 1000 characters kStringRegisterSize - 1
  // remain.
  EXPECT_EQ(std::string(iodef::Io.StringRegister), std::string(iodef::kStringRegisterSize - 1, 'w'));
  // The size passed in is the limit, not the real size of the array: 4 gives three characters and
  // the terminator.
  iodef::IoDefGetString(0, buffer, 4);
  EXPECT_STREQ(buffer, "www");
}

TEST_F(Reader, BoardIdsChooseTheDefinitionFile) {
  struct Case {
    uint16_t id;
    const char* file;
  } cases[] = {{16, "VXOV831.IO"}, {19, "VXOV831.IO"}, {0, "VXOV851.IO"}, {1, "VXOV830.IO"},
               {28, "VXOV832.IO"}, {83, "VXOV850EME2.IO"}, {255, "VXOV830.IO"}};
  // Several ids may share a file: 16 and 19 do, as do 1 and 255.
  for (const Case& c : cases) EXPECT_STREQ(iodef::IoDefinitionFileNameFor(c.id), c.file) << c.id;
  EXPECT_STREQ(iodef::IoDefFileName(), "VXOV831.IO");  // the link reports board id 16
  // A missing file is error 1, with its text.
  EXPECT_EQ(iodef::IoDefOpen(), 0);
  EXPECT_EQ(iodef::IoDefGetError(nullptr, nullptr), 1);
  // The texts come back in code page 932, so the UTF-8 literal is converted before comparing. Code
  // 0 has an empty text.
  EXPECT_STREQ(iodef::IoDefErrorText(1), host::Utf8ToCp932("I/O定義ファイルが見つかりません").c_str());
  EXPECT_STREQ(iodef::IoDefErrorText(61), host::Utf8ToCp932("対応するI/Oウインドウがありません").c_str());
  EXPECT_STREQ(iodef::IoDefErrorText(0), "");
  // The program directory is where the file is looked for.
  fs::create_directory("prog");
  WriteFile("prog/VXOV831.IO", "R : \"r\" = {}, {};");
  iodef::IoDef.ProgramDirectory = "prog/";
  // The file exists only under prog, so a result of 1, its one visible line, shows that the
  // directory was used.
  EXPECT_EQ(iodef::IoDefOpen(), 1);
}

}  // namespace
