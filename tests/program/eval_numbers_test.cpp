// Command numbers: radixes and prefixes, operators on plain 32-bit numbers, registers,
// symbols, character constants and the error cases; and the define substitution of the C
// modes.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine_words.h"
#include "engine/interpreter.h"
#include "program/evaluator.h"
#include "program/symbol_store.h"
#include "target/register_table.h"
#include "tests/program/store_fixture.h"

using namespace target;

using namespace program;

namespace {

// Runs texts through EvalNumber and compares value or error. The radix, error word, registers and
// defines are globals shared by all tests, so SetUp clears the last three and TearDown puts the
// radix back to 16 after Eval has changed it. The final test fills DefineTable by hand and goes
// through SubstituteDefines and EvalExpression instead.
class EvalNumbers : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    engine::Eng.ErrorFlag = 0;
    RegisterValues = RegisterValueWords{};
    Evaluator = EvaluatorWords{};
    DefineTable = DefineTableWords{};
  }
  void TearDown() override {
    engine::Eng.ErrorFlag = 0;
    engine::Eng.Radix = 16;
    StoreTest::TearDown();
  }
  // The value, or -1 - error word when the evaluation failed.
  int64_t Eval(const std::string& text, int radix) {
    engine::Eng.Radix = static_cast<uint16_t>(radix);
    engine::Eng.ErrorFlag = 0;
    const char* end = nullptr;
    intptr_t value = EvalNumber(text.c_str(), &end);
    // The error word is taken before it is cleared, so one failing text does not spoil the next.
    int16_t error = static_cast<int16_t>(engine::Eng.ErrorFlag);
    engine::Eng.ErrorFlag = 0;
    if (error) return -1000 - error;
    // Cutting to 32 unsigned bits makes "-1" come back as 0xFFFFFFFF, so a value is never negative
    // and cannot be mistaken for an error.
    return static_cast<uint32_t>(value);
  }
};

// Eval's result for error word 1.
constexpr int64_t kSyntax = -1001;

TEST_F(EvalNumbers, CommandNumbers) {
  RegisterValues.Current[1] = 0x11;
  RegisterValues.Current[3] = 0x3000;  // sp
  RegisterValues.Current[kRegisterPc] = 0x1234;
  engine::Interp.LastLineError = 1;
  ASSERT_EQ(DefineSymbol("start", 0x400), 0);
  SortSymbolsIfDirty();
  // The radix applies to bare digits, while a prefix overrides it: "10+$10" in radix 10 is 10 + 16
  // = 26. Too many digits keep the low 32 bits, division by zero gives 0, and comparisons are
  // unsigned, so "-1<1" is 0. Inside VAL the C rules hold: 010 is octal 8, plus 1 gives 9.
  struct Case {
    const char* text;
    int radix;
    int64_t expected;
  } cases[] = {
      {"10", 16, 0x10},           {"10", 10, 10},
      {"10+$10", 16, 0x20},       {"10+$10", 10, 26},
      {"_10", 16, 10},            {"0x10", 10, 16},
      {"@101", 10, 5},            {"\\17", 16, 15},
      {"FF_FF", 16, 0xFFFF},      {"@1_0", 10, 2},
      {"1_0", 10, kSyntax},       {"12345678_9", 16, 0x23456789},
      {"7/0", 16, 0},             {"7%0", 16, 0},
      {"1 2", 16, kSyntax},       {"(1", 16, kSyntax},
      {"1)", 16, kSyntax},        {"(1+2)*3", 16, 9},
      {"1+~2", 16, kSyntax},      {"~2", 16, 0xFFFFFFFD},
      {"(~2)", 16, 0xFFFFFFFD},   {"-1", 16, 0xFFFFFFFF},
      {"3-5", 10, 0xFFFFFFFE},    {"-1<1", 16, 0},
      {"2<=2&&3>1", 16, 1},       {"1<<4|1", 16, 0x11},
      {"80000000>>1F", 16, 1},    {"6^3", 16, 5},
      {"'ab'", 16, 0x6162},       {"'\\n'", 16, 10},
      {"'\\x41'", 16, 0x41},      {"'\\101'", 16, 0x41},
      {"''", 16, kSyntax},        {"_R1+1", 16, 0x12},
      {"_sp", 16, 0x3000},        {"_pc", 16, 0x1234},
      {"_R1x", 16, kSyntax},      {"__ERR__", 16, 1},
      {"__RUN__", 16, 0},         {"start+1", 16, 0x401},
      {"ABC", 16, 0xABC},         {"XYZ", 16, kSyntax},
      {"VAL(3*4)", 16, 12},       {"VAL(010)+1", 16, 9},
      {"val(sizeof 5)", 16, 2},   {"VAL(3", 16, kSyntax},
      {"1?2:3", 16, kSyntax},     {"A=1", 16, kSyntax},
      {"1,2", 16, 2},             {"", 16, kSyntax},
      {"?1", 16, kSyntax},        {"\"1\"", 16, kSyntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
    EXPECT_EQ(Eval(c.text, c.radix), c.expected);
  }
}

TEST_F(EvalNumbers, TheEndIsLeftAfterTheExpression) {
  const char* text = "10+2";
  const char* end = nullptr;
  // Relies on radix 16, which this test does not set itself.
  EXPECT_EQ(EvalNumber(text, &end), 0x12);
  EXPECT_EQ(end, text + 4);
}

TEST_F(EvalNumbers, HostileTextsEndInAnErrorNotACrash) {
  std::string deep(100000, '(');
  deep += "1";
  // Nesting this deep must hit a limit and fail rather than exhaust the stack.
  EXPECT_EQ(Eval(deep, 16), kSyntax);
  std::string prefixes(100000, '!');
  EXPECT_EQ(Eval(prefixes + "1", 16), kSyntax);
  std::string digits(100000, '9');
  EXPECT_GE(Eval(digits, 10), 0);  // wraps, but reads them all
  std::string name(5000, 'G');
  EXPECT_EQ(Eval(name, 16), kSyntax);
  // A backslash with nothing after it stands for itself, 0x5C.
  EXPECT_EQ(Eval("'\\", 16), 0x5C);
  EXPECT_EQ(Eval("'", 16), kSyntax);
}

TEST_F(EvalNumbers, DefinesAreSubstitutedOnceBeforeACExpression) {
  EXPECT_STREQ(SubstituteDefines("a+b"), "a+b");
  // The length includes the closing zero: seven characters and one.
  DefineTable.Defines[0] = StoreText(8, "TWO 1+1");
  DefineTable.Defines[1] = StoreText(9, "FOUR TWO");
  // FOUR becomes TWO and is not expanded again; TWOS stays, as only whole names match.
  EXPECT_STREQ(SubstituteDefines("TWO*FOUR+TWOS"), "1+1*TWO+TWOS");
  EvalValue v;
  EXPECT_EQ(EvalExpression(v, 0, "(TWO)*3", 0), 0);
  // (1+1)*3 is 6; without the parentheses the pasted text would give 4.
  EXPECT_EQ(v.value, 6u);
  std::string longText(3000, '1');
  // Longer text is cut to 1022 characters.
  EXPECT_EQ(std::string(SubstituteDefines(longText.c_str())).size(), 1022u);
}

}  // namespace
