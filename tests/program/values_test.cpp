// Values as ? and VAL print them, the forms of the value formatter, and the variable
// listings, over the expression fixture on the board in this process. Every number printed
// here is one that eval_gdb_table.h holds, which gdb checks.
#include <gtest/gtest.h>

#include <string>

#include "engine/command_handlers.h"
#include "engine/coroutine.h"
#include "program/float_text.h"
#include "program/program_hooks.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "program/value_format.h"
#include "program/variable_listing.h"
#include "program/window_lines.h"
#include "tests/program/program_on_board.h"

using namespace program;

namespace {

// Print goes through the command handler as a typed line would, and Format calls the formatter
// directly, without the type prefix.
class Values : public programtest::ProgramOnBoard {
 protected:
  Result Print(const std::string& line) {
    // The offset just past the command word: 1 for "?", otherwise 3 for "VAL".
    const size_t word = line[0] == '?' ? 1 : 3;
    return Run(engine::CmdPrintValue, line.c_str(), word);
  }
  // FormatValue of an evaluated expression into a text.
  std::string Format(const char* expression, int form) {
    EvalValue v;
    EXPECT_EQ(EvalExpression(v, 0, expression, 0), 0) << expression;
    // Evaluation may leave the flag set, and the formatter should start without it.
    engine::Eng.ErrorFlag = 0;
    // Zeroed, so a formatter that prints nothing gives an empty string.
    char text[512] = {};
    engine::BeginOutputCapture(text, sizeof text);
    FormatValue(v, form);
    engine::EndOutputCapture();
    return text;
  }
};

TEST_F(Values, QuestionMarkPrintsTheTypeAndTheValueInFullForm) {
  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"? letter", "\n(char ) 'A'   65 (0x41)"},
      {"? newline", "\n(char ) '\\n'  10 (0xa)"},
      {"? minus", "\n(short ) -1 (0xffff)"},
      {"? small", "\n(uchar ) '\xC8'  200 (0xc8)"},
      {"? counter", "\n(int ) 7 (0x7)"},
      {"? big", "\n(uint ) 2147483649 (0x80000001)"},
      {"? 5", "\n(int ) 5 (0x5)"},
      {"? hue", "\n(enum color) BLUE (6)"},
      {"? origin", "\n(struct point ) @00020038 {x=ffff,y=9}"},
      {"? fl", "\n(struct flags ) @00020040 {a=5,b=11,c=9,d=7f}"},
      {"? table", "\n(int [4]) @00020010 {a,14,1e,28}"},
      {"? grid", "\n(int [2][3]) @00020020 {{1,2,3},{4,5,6}}"},
      {"? head", "\n(struct node *) *00020060"},
      {"? cursor", "\n(int *) *00020014"},
      {"? text", "\n(char *) *00002000 \"ab\""},
      {"? name", "\n(char [4]) @00020094 \"xy\""},
      {"? *text", "\n(char ) 'a'   97 (0x61)"},
      {"? &name", "\n(char [][4]) *00020094"},
      {"? first", "\n(struct node ) @00020060 {value=1,next=*00020048,pts={{x=7,y=8},{x=9,y=a}}}"},
      {"? ratio", "\n(float ) 1.500000e+000"},
      {"? scale", "\n(double ) 2.000000000000000e+000"},
      {"? fl.c == 9", "\n(int ) 1 (0x1)"},
  };
  // In the full form of a character the number ends in column 8, whatever the width of the quoted
  // part: 'A' takes three columns and gets three spaces before 65, '\n' takes four and gets two
  // before 10. "@" shows where an aggregate lies and "*" what a pointer holds, so cursor shows
  // 00020014, the second int of table at 00020010.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Result r = Print(c.line);
    EXPECT_EQ(r.output, c.output);
    // -1 stands for no message.
    EXPECT_EQ(r.message, -1);
  }
}

TEST_F(Values, ListFormFollowsTheRadix) {
  // The radix governs the members of aggregates, where each value is printed once. The 17 in fl.b
  // is 11 in base 16.
  engine::Eng.Radix = 10;
  EXPECT_EQ(Print("? origin").output, "\n(struct point ) @00020038 {x=-1,y=9}");
  EXPECT_EQ(Print("? table").output, "\n(int [4]) @00020010 {10,20,30,40}");
  EXPECT_EQ(Format("fl", kFormList), "{a=5,b=17,c=9,d=127}");
  engine::Eng.Radix = 16;
  EXPECT_EQ(Format("origin", kFormList), "{x=ffff,y=9}");
  EXPECT_EQ(Format("minus", kFormList), "ffff");
  EXPECT_EQ(Format("name", kFormList), "\"xy\"");
  // A negative signed bit-field keeps its own width in hexadecimal.
  ASSERT_EQ(Print("VAL fl.c = -3").message, -1);
  // The field has six bits, so -3 is 64 - 3 = 61, or 0x3d; extending it to a full int would print
  // fffffffd.
  EXPECT_EQ(Format("fl.c", kFormList), "3d");
  EXPECT_EQ(Format("fl.c", kFormFull), "-3 (0x3d)");
}

// Both commands share one handler. VAL may store to the board, while "?" must stop with message 73
// before the write, so the memory is read again after each.
TEST_F(Values, ValWritesTheBoardAndQuestionMarkRefusesSideEffects) {
  Result r = Print("VAL counter=9");
  EXPECT_EQ(r.output, "\n(int ) 9 (0x9)");
  EXPECT_EQ(Dword(0x20000), 9u);
  r = Print("? counter=1");
  EXPECT_EQ(r.message, 73);
  EXPECT_EQ(Dword(0x20000), 9u);
  EXPECT_EQ(Print("? counter,zz").message, 0);  // a scope address that is none
}

TEST_F(Values, NamePatternsListTheMatchingGlobals) {
  // "*" stands for any run of characters and "?" for a single one. The listing puts the name
  // between type and value, which a plain expression doesn't show.
  EXPECT_EQ(Print("? c*").output, "\n(int )counter = 7 (0x7)\n(int *)cursor = *00020014");
  EXPECT_EQ(Print("? ?ext").output, "\n(char *)text = *00002000 \"ab\"");
  Result none = Print("? zz*");
  // Without a match nothing is printed, and message 74 is the sole sign of it.
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.message, 74);
  // A function has no size: it is no variable.
  EXPECT_EQ(Print("? main").message, 74);
}

TEST_F(Values, FunctionsEnumsWithoutNameAndZeroSizedElements) {
  EvalValue fn;
  fn.kind = kClassMemory;
  uint32_t address = 0;
  ASSERT_TRUE(GetSymbolValue("main", address));
  fn.location = address;
  // LookupSymbol returns the record index plus one, so one is taken off. The record's chain field
  // holds the type number.
  fn.type = SymbolRecord(LookupSymbol("main", kLookupAny) - 1)->chain;
  char text[128] = {};
  engine::BeginOutputCapture(text, sizeof text);
  FormatValue(fn, kFormFull);
  engine::EndOutputCapture();
  EXPECT_STREQ(text, "fnction @1000");

  ASSERT_EQ(Print("VAL hue = 4").message, -1);
  // No enumerator has the value 4, so the place of the name stays empty and the number alone is
  // shown.
  EXPECT_EQ(Format("hue", kFormFull), " (4)");

  // An array of elements without size shows no elements (and divides by nothing).
  Types.DebugFormat = kFormatCoff;
  // The size leaf is 0x0100 bits, or 32 bytes, and the element is void with size 0. Under COFF the
  // element count would be 32 / 0, so the formatter has to catch this case.
  const uint8_t record[] = {kTagArray, 0x85, 0x00, 0x01, kTypeRef, 0x8F, 0, 0, 0};
  EvalValue v;
  v.kind = kClassMemory;
  v.location = 0x20000;
  v.type = AddDerivedType(record, sizeof record);
  engine::BeginOutputCapture(text, sizeof text);
  FormatValue(v, kFormFull);
  engine::EndOutputCapture();
  EXPECT_STREQ(text, "@00020000 {}");
  // The format is a global, and the fixture's own expressions use DWARF records.
  Types.DebugFormat = kFormatDwarf;
}

TEST_F(Values, AnUnknownTypeIsAnInternalErrorExceptInFetchForm) {
  EvalValue v;
  // The kinds are separate enumerators used as bits, so they are cast before being combined.
  v.kind = static_cast<uint16_t>(kClassMemory) | static_cast<uint16_t>(kValueScalar);
  v.type = 0x83;  // base index 3: no formatter
  // Fetching reports kFetchNone for a type it can't handle instead of aborting.
  FormatValue(v, kFormFetch);
  EXPECT_EQ(FetchSlot.Kind, kFetchNone);
  char text[64];
  engine::BeginOutputCapture(text, sizeof text);
  // GuardedCall catches the abort and returns false, so the test can go on and look at the message
  // number.
  EXPECT_FALSE(engine::GuardedCall([&] { FormatValue(v, kFormFull); }));
  EXPECT_EQ(engine::Hs.PendingMessage, 115);
  // Cleared so that the expected message isn't taken for one raised later.
  engine::Hs.PendingMessage = 0;
}

TEST_F(Values, FetchFormAndTheInspectStateDescribeTheValue) {
  struct Case {
    const char* expression;
    uint16_t fetchKind;
    uint32_t fetched;
    uint16_t inspectKind, itemCount;
    uint32_t elementSize, totalSize;
  };
  const Case cases[] = {
      {"counter", kFetchScalar, 7, kInspectPlain, 0, 0, 0},
      {"hue", kFetchScalar, 6, kInspectPlain, 0, 0, 0},
      {"text", kFetchAddress, 0x2000, kInspectPointer, 3, 0, 0},  // "ab" and its NUL
      {"head", kFetchAddress, 0x20060, kInspectPointer, 1, 0, 0},
      {"table", kFetchAddress, 0x20010, kInspectArray, 0, 4, 16},
      {"origin", kFetchNone, 0x20038, kInspectStruct, 2, 0, 0},
      {"ratio", kFetchNone, 0, kInspectPlain, 0, 0, 0},
  };
  // Each value goes through the formatter twice: the fetch form fills FetchSlot, the full form
  // fills InspectState. For table that means 4-byte elements and 16 bytes in total; for origin an
  // item count of 2, its members.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EvalValue v;
    ASSERT_EQ(EvalExpression(v, 0, c.expression, 0), 0);
    FormatValue(v, kFormFetch);
    EXPECT_EQ(FetchSlot.Kind, c.fetchKind);
    // With kFetchNone the value has no meaning, so the address listed for origin is not compared.
    if (c.fetchKind != kFetchNone) {
      EXPECT_EQ(FetchSlot.Value, c.fetched);
    }
    // The state outlives a call, so leftovers from the case before must go first.
    ClearInspectState();
    Format(c.expression, kFormFull);
    EXPECT_EQ(InspectState.Kind, c.inspectKind);
    EXPECT_EQ(InspectState.ItemCount, c.itemCount);
    EXPECT_EQ(InspectState.ElementSize, c.elementSize);
    EXPECT_EQ(InspectState.TotalSize, c.totalSize);
  }
}

// Needs no board and so uses no fixture, which is why it sets the console width itself.
TEST(ValueText, EscapedCharactersAndFloats) {
  struct CharCase {
    uint8_t c;
    const char* text;
  };
  const CharCase chars[] = {{'A', "A"}, {'\\', "\\\\"}, {7, "\\a"}, {13, "\\r"}, {0, "\\0"},
                            {0xB1, "\xB1"}, {0x7F, "\\x7f"}, {0x81, "\\x81"}, {0xFF, "\\xff"}};
  engine::Scr.ConsoleColumns = 80;
  for (const CharCase& c : chars) {
    char text[16] = {};
    engine::BeginOutputCapture(text, sizeof text);
    const int width = PrintEscapedChar(c.c);
    engine::EndOutputCapture();
    EXPECT_STREQ(text, c.text) << int{c.c};
    // The returned width counts printed columns, escape included: "\x7f" counts as 4 and the raw
    // byte 0xB1 as 1.
    EXPECT_EQ(width, static_cast<int>(std::strlen(c.text)));
  }
  struct FloatCase {
    uint32_t low, high;
    int digits;
    const char* text;
  };
  const FloatCase floats[] = {
      {0x3FC00000, 0, 6, "1.500000e+000"},
      {0xBF800000, 0, 6, "-1.000000e+000"},
      {0, 0x3FF00000, 15, "1.000000000000000e+000"},
      {0x8800759C, 0x7E37E43C, 15, "1.000000000000000e+300"},
      {0, 0xBFE00000, 15, "-5.000000000000000e-001"},
      {0x00000001, 0, 6, "1.401298e-045"},
  };
  // With 6 digits the low word alone is a single-precision number: 0x3FC00000 is 1.5. With 15
  // digits both words form a double, low word first, so {0, 0x3FF00000} is 1.0. The exponent is
  // printed with three digits.
  for (const FloatCase& f : floats) {
    const uint32_t words[2] = {f.low, f.high};
    char text[kFloatTextSize];
    FormatFloat(words, text, f.digits);
    EXPECT_STREQ(text, f.text);
  }
}

// The Local window: frame variables of a block found through the back-trace's frame.
class LocalLines : public Values {
 protected:
  void SetUp() override {
    // The board and its symbols must be there first, because the type of p is taken from the
    // global origin.
    Values::SetUp();
    // A unit and a function around address 0x1000 with an int and a struct point in its frame.
    const uint32_t pointType = LookupTypeOf("origin");
    // Entries nest by order: the unit opens, the block opens inside it, the frame variables belong
    // to that block, and the end entry closes the list.
    const ScopeEntry entries[] = {
        {kScopeUnit, 0x1000, 0, 0x100, 0, StoreName("f.c"), 0},
        {kScopeBlock, 0x1000, 0, 0x100, 0, StoreName("f"), 0},
        {kScopeFrame, -8, 0x82, 0, 0, StoreName("a"), 0},
        {kScopeFrame, -16, pointType, 0, 0, StoreName("p"), 0},
        {kScopeEnd, 0, 0, 0, 0, 0, 0},
    };
    first_ = Scopes.Count;
    for (const ScopeEntry& e : entries) ASSERT_EQ(AddScopeEntry(e), 0);
    block_ = first_ + 2;  // index + 1 of the block entry
    // Replaces the back-trace, so no stopped program with a real stack is needed.
    FindActiveFrameHook = FrameOfF;
    Poke(0x30000 - 8, {5, 0, 0, 0});
    // p lies at 0x2FFF0. Its x is the short FE FF, which is -2; y starts 4 bytes in and is 3.
    Poke(0x30000 - 16, {0xFE, 0xFF, 0, 0, 3, 0, 0, 0});
  }
  void TearDown() override {
    // The hook is a global and would otherwise feed this made-up frame to later tests.
    FindActiveFrameHook = nullptr;
    WindowLines.LocationDisplay = 0;
    Values::TearDown();
  }
  // Static so it can be assigned to the hook, which passes no fixture object; block_ is static for
  // the same reason.
  static bool FrameOfF(uint32_t, ActiveFrame& frame) {
    frame.innermostBlock = block_;
    frame.frameBase = 0x30000;
    Scopes.OutermostBlock = 0;  // no enclosing block
    return true;
  }
  uint32_t LookupTypeOf(const char* name) { return SymbolRecord(LookupSymbol(name, kLookupAny) - 1)->chain; }
  std::string Line(uint16_t n) {
    char text[kWindowLineSize];
    return GetLocalLineText(n, text) == 0 ? text : "<none>";
  }
  uint32_t first_ = 0;
  static inline uint32_t block_ = 0;
};

TEST_F(LocalLines, FrameVariablesWithPlacesMarkersAndChildren) {
  WindowLines.LocationDisplay = 1;
  uint16_t top = 0, cursor = 0;
  ASSERT_EQ(RefreshLocals(top, cursor), 2);
  // The location is the offset from the frame base in hex: -8 is FP-0008 and -16 is FP-0010.
  EXPECT_EQ(Line(0), "  [FP-0008] a = 5 (0x5)");
  EXPECT_EQ(Line(1), "+ [FP-0010] p = @0002FFF0 {x=fffe,y=3}");
  // A first argument of 0 just asks whether the line can expand; 1 switches it.
  EXPECT_EQ(ToggleLocalItem(0, 1), kItemExpandable);
  EXPECT_EQ(ToggleLocalItem(1, 0), 0);  // a plain value does not expand
  EXPECT_EQ(ToggleLocalItem(1, 1), 1);
  ASSERT_EQ(RefreshLocals(top, cursor), 4);
  EXPECT_EQ(Line(1), "- [FP-0010] p = @0002FFF0 {x=fffe,y=3}");
  EXPECT_EQ(Line(2), "    [FP-0010] p.x = -2 (0xfffe)");
  // y is 4 bytes into p, so its place is -16 + 4 = -12, shown as FP-000c.
  EXPECT_EQ(Line(3), "    [FP-000c] p.y = 3 (0x3)");
  char text[kWindowLineSize];
  // The flag in the line number asks for the item's expression alone, without place or value.
  ASSERT_EQ(GetLocalLineText(kItemTextLine | 3, text), 0);
  EXPECT_STREQ(text, "p.y");
  EXPECT_EQ(GetLocalLineText(4, text), -1);

  // Listing mode and list mode use the same variables.
  EXPECT_EQ(Print("? ?").output, "\n(int )a = 5 (0x5)\n(struct point )p = @0002FFF0 {x=fffe,y=3}");
  engine::EngineFlags.ListMode = 2;
  char list[128] = {};
  engine::BeginOutputCapture(list, sizeof list);
  PrintFunctionArguments(block_, "");
  engine::EndOutputCapture();
  // The list mode is global and would change the form of later output.
  engine::EngineFlags.ListMode = 0;
  EXPECT_STREQ(list, "a=5,p={x=fffe,y=3}");
}

TEST_F(LocalLines, ExpandedItemsComeBackWithTheirFunction) {
  uint16_t top = 0, cursor = 0;
  RefreshLocals(top, cursor);
  ToggleLocalItem(1, 1);
  ASSERT_EQ(RefreshLocals(top, cursor), 4);
  // Both are passed by reference: RefreshLocals reads the window position from them and writes it
  // back. These values differ from 0, so their return can be told from a reset.
  top = 2;
  cursor = 3;
  // Another function: no frame at all.
  FindActiveFrameHook = [](uint32_t, ActiveFrame&) { return false; };
  EXPECT_EQ(RefreshLocals(top, cursor), 0);
  EXPECT_EQ(top, 0);
  // Back: its expansion and its window position return.
  FindActiveFrameHook = FrameOfF;
  // top came back as 0 from the empty window, so the 2 and 3 must have been kept with the
  // function, as was the expansion that makes four lines of two variables.
  EXPECT_EQ(RefreshLocals(top, cursor), 4);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(cursor, 3);
}

}  // namespace
