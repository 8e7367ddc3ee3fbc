// C expressions over the globals of a gcc-built program as the load command brings it in: its
// bytes written to the board in this process, its types and symbols read from its DWARF 2.
// The table's values are what gdb prints with p/x for the same file; when gdb is installed a
// test checks the table against it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "program/elf_reader.h"
#include "program/evaluator.h"
#include "program/load_command.h"
#include "program/symbol_store.h"
#include "program/type_records.h"
#include "target/register_table.h"
#include "tests/program/eval_gdb_table.h"
#include "tests/target/client_fixture.h"

using namespace target;

using namespace program;
using evaltest::GdbCase;
using evaltest::kGdbTable;

namespace {

constexpr uint32_t kDataAddress = 0x20000;

class EvalOnBoard : public clienttest::OnBoard {
 protected:
  void SetUp() override {
    OnBoard::SetUp();
    engine::Eng.DebugAreaSize = 4;
    engine::Eng.ObjectKind = kObjectGcc;
    AllocSymbolTables();
    RegisterValues = RegisterValueWords{};
    Evaluator = EvaluatorWords{};
    LoadObjectFile(EVAL_FIXTURE, 0);
    ASSERT_EQ(engine::Eng.ErrorFlag, 0);
  }
  void TearDown() override {
    ResetSymbolTables();
    Types = TypeRecordWords{};
    OnBoard::TearDown();
  }
  // Evaluates; the error word is returned and the value left in v_.
  int16_t Eval(const char* text, int assign = 0) {
    engine::Eng.ErrorFlag = 0;
    int16_t error = EvalExpression(v_, 0, text, assign);
    engine::Eng.ErrorFlag = 0;
    return error;
  }
  uint32_t Dword(uint32_t offset) {
    auto b = Peek(kDataAddress + offset, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  EvalValue v_;
};

TEST_F(EvalOnBoard, ExpressionsGiveWhatGdbPrints) {
  for (const GdbCase& c : kGdbTable) {
    SCOPED_TRACE(c.expression);
    ASSERT_EQ(Eval(c.expression), 0);
    ASSERT_TRUE(v_.HoldsValue());
    uint32_t size = v_.type == kPlainNumber ? 4 : TypeSize(v_.type);
    uint32_t value = size == 1 ? v_.value & 0xFF : size == 2 ? v_.value & 0xFFFF : v_.value;
    EXPECT_EQ(value, c.value) << std::hex << value;
  }
}

// The same table against gdb on the fixture file, when gdb is there.
TEST_F(EvalOnBoard, GdbAgreesWithTheTable) {
  if (std::system("gdb --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gdb";
  std::string command = "gdb -batch -nx";
  for (const GdbCase& c : kGdbTable) command += std::string(" -ex 'p/x ") + c.expression + "'";
  command += std::string(" ") + EVAL_FIXTURE + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256];
  size_t i = 0;
  while (std::fgets(line, sizeof line, pipe) && i < std::size(kGdbTable)) {
    const char* equals = std::strstr(line, "= ");
    ASSERT_NE(equals, nullptr) << line;
    EXPECT_EQ(std::strtoul(equals + 2, nullptr, 16), kGdbTable[i].value) << kGdbTable[i].expression;
    ++i;
  }
  pclose(pipe);
  EXPECT_EQ(i, std::size(kGdbTable));
}

TEST_F(EvalOnBoard, ReadOnlyModeRefusesSideEffectsAndAssignModeWritesTheBoard) {
  for (const char* text : {"counter = 42", "counter += 1", "counter++", "--counter", "ratio = 2.5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Eval(text, 0), kEvalSideEffect);
  }
  EXPECT_EQ(Dword(0), 7u);

  struct Case {
    const char* text;
    uint32_t result;
    uint32_t offset, word;  // the dword of the data that must hold `word` afterwards
  } cases[] = {
      {"counter = 42", 42, 0x00, 42},
      {"counter++", 42, 0x00, 43},
      {"--counter", 42, 0x00, 42},
      {"table[1] += 5", 25, 0x14, 25},
      {"big = counter = 3", 3, 0x04, 3},
      {"small = 300", 0x2C, 0x0C, 0x412CFFFE},   // one byte: neg and letter around it kept
      {"neg = -3", 0xFFFFFFFD, 0x0C, 0x412CFFFD},
      {"fl.b = 35", 3, 0x40, 0x7F091D},          // masked to five bits, the other fields kept
      {"fl.c = -1", 0xFFFFFFFF, 0x40, 0x7F3F1D},
      {"cursor++", 0x20014, 0x7C, 0x20018},       // a pointer steps by its target's size
      {"head->next->value <<= 4", 0x20, 0x48, 0x20},
      {"*cursor = 7", 7, 0x18, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Eval(c.text, 1), 0);
    EXPECT_EQ(v_.value, c.result);
    EXPECT_EQ(Dword(c.offset), c.word) << std::hex << Dword(c.offset);
  }
  EXPECT_EQ(Eval("origin = 1", 1), kEvalSyntax);  // a struct takes no store
  EXPECT_EQ(Eval("3 = 1", 1), kEvalSyntax);
}

TEST_F(EvalOnBoard, FloatsAndDoublesTakeLiteralsAndEachOther) {
  ASSERT_EQ(Eval("ratio = 2.25", 1), 0);
  float f = 0;
  uint32_t bits = Dword(0x80);
  std::memcpy(&f, &bits, 4);
  EXPECT_EQ(f, 2.25f);
  ASSERT_EQ(Eval("scale = ratio", 1), 0);
  uint64_t dbits = Dword(0x88) | static_cast<uint64_t>(Dword(0x8C)) << 32;
  double d = 0;
  std::memcpy(&d, &dbits, 8);
  EXPECT_EQ(d, 2.25);
  ASSERT_EQ(Eval("scale = -1e3", 1), 0);
  dbits = Dword(0x88) | static_cast<uint64_t>(Dword(0x8C)) << 32;
  std::memcpy(&d, &dbits, 8);
  EXPECT_EQ(d, -1000.0);
  EXPECT_EQ(Eval("ratio = counter", 1), kEvalSyntax);  // an int is no float operand
  EXPECT_EQ(Eval("counter = ratio", 1), kEvalSyntax);  // a float holds no value to store
}

TEST_F(EvalOnBoard, OnlyTheTakenSideOfAConditionalOrALogicalOperatorRuns) {
  ASSERT_EQ(Eval("counter ? total++ : neg++", 1), 0);
  EXPECT_EQ(v_.value, 3u);
  EXPECT_EQ(Dword(0x08), 4u);          // total went up
  EXPECT_EQ(Dword(0x0C), 0x41C8FFFEu);  // neg did not
  ASSERT_EQ(Eval("!counter ? total++ : neg++", 1), 0);
  EXPECT_EQ(Dword(0x08), 4u);
  EXPECT_EQ(Dword(0x0C), 0x41C8FFFFu);
  ASSERT_EQ(Eval("0 && counter++ || big && total--", 1), 0);
  EXPECT_EQ(v_.value, 1u);
  EXPECT_EQ(Dword(0x00), 7u);
  EXPECT_EQ(Dword(0x08), 3u);
  ASSERT_EQ(Eval("counter ? 1 ? 2 : 3 : 4"), 0);
  EXPECT_EQ(v_.value, 2u);
  ASSERT_EQ(Eval("0 ? 1 : 0 ? 3 : 4"), 0);
  EXPECT_EQ(v_.value, 4u);
  EXPECT_EQ(Eval("sizeof(counter++)", 1), 0);
  EXPECT_EQ(Dword(0x00), 7u);
}

TEST_F(EvalOnBoard, DerivedTypeRecordsAreReused) {
  ASSERT_EQ(Eval("&counter"), 0);
  ASSERT_EQ(Eval("(int *[3])cursor"), 0);
  ASSERT_EQ(Eval("table + 1"), 0);
  ASSERT_EQ(Eval("(struct point *)&origin"), 0);
  const uint32_t count = Store.TypeCount;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(Eval("&counter"), 0);
    ASSERT_EQ(Eval("(int *[3])cursor"), 0);
    ASSERT_EQ(Eval("table + 1"), 0);
    ASSERT_EQ(Eval("(struct point *)&origin"), 0);
  }
  EXPECT_EQ(Store.TypeCount, count);
}

TEST_F(EvalOnBoard, CastsToArraysAndPointers) {
  ASSERT_EQ(Eval("sizeof(int *[3][4])"), 0);
  EXPECT_EQ(v_.value, 4u);
  ASSERT_EQ(Eval("sizeof *(int *[3][4])0"), 0);
  EXPECT_EQ(v_.value, 48u);
  ASSERT_EQ(Eval("((int *[][3])&grid)[1][1]"), 0);
  EXPECT_EQ(v_.value, 5u);
  ASSERT_EQ(Eval("sizeof(unsigned short)+sizeof(signed char)+sizeof(double)"), 0);
  EXPECT_EQ(v_.value, 11u);
  ASSERT_EQ(Eval("(unsigned char)-1 + (short)70000"), 0);
  EXPECT_EQ(v_.value, 0xFFu + 4464u);
  EXPECT_EQ(Eval("(int)origin"), kEvalSyntax);  // a struct converts to nothing
  EXPECT_EQ(Eval("(struct nosuch *)0"), kEvalSyntax);
}

TEST_F(EvalOnBoard, ErrorsOfCExpressions) {
  struct Case {
    const char* text;
    int16_t error;
  } cases[] = {
      {"nosuch", kEvalSyntax},     {"main", kEvalNoSize},     {"main(1)", kEvalSyntax},
      {"counter[1]", kEvalSyntax}, {"table[1", kEvalSyntax},  {"origin.z", kEvalSyntax},
      {"origin + 1", kEvalSyntax}, {"counter ? 1", kEvalSyntax}, {"1 : 2", kEvalSyntax},
      {"&_R1", kEvalSyntax},       {"*counter", kEvalSyntax}, {"(counter", kEvalSyntax},
      {"1 +", kEvalSyntax},        {"head->", kEvalSyntax},   {"+1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Eval(c.text), c.error);
  }
}

TEST_F(EvalOnBoard, RegistersAndCommandNumbersReadTheTarget) {
  RegisterValues.Current[6] = 5;
  ASSERT_EQ(Eval("_R6 + 1"), 0);
  EXPECT_EQ(v_.value, 6u);
  ASSERT_EQ(Eval("_r6 = head->value", 1), 0);
  EXPECT_EQ(RegisterValues.Current[6], 1u);
  engine::Eng.ErrorFlag = 0;
  const char* end = nullptr;
  EXPECT_EQ(EvalNumber("*20004+*(20000)", &end), static_cast<intptr_t>(0x80000008));
  EXPECT_EQ(EvalNumber("counter+1", &end), 0x20001);  // symbols are addresses
  EXPECT_EQ(EvalNumber("VAL(counter*2)", &end), 14);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
}

}  // namespace
