// The register table on its own: names and aliases, how a register is printed, the window's
// rows, and the transfers to the link's register cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "target/monitor_link_state.h"
#include "target/register_table.h"
#include "target/vxe_interface.h"

using namespace target;

namespace {

// The register table and the link state are globals shared by the whole process, so both are reset
// on each side of a test. A value left in either would decide whether a later write counts as a
// change.
class RegisterTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegisterTable();
    ResetMonitorLinkState();
  }
  void TearDown() override {
    ResetRegisterTable();
    ResetMonitorLinkState();
  }
};

TEST_F(RegisterTableTest, NamesAndAliasesAreFoundAsWholeWords) {
  struct Case {
    const char* text;
    int reg;
    int length;
  } cases[] = {
      {"sp", 3, 2},       {"SP=5", 3, 2},      {"r1", 1, 2},      {"R10", 10, 3},    {"r31", 31, 3},
      {"lp", 31, 2},      {"pc 1000", 32, 2},  {"PSW", 38, 3},    {"eipsw", 34, 5},  {"hccw", 43, 4},
      {"16", 41, 2},      {"R3X", -1, 0},      {"PCX", -1, 0},    {"xyz", -1, 0},    {"", -1, 0},
  };
  // A failed lookup gives -1, and the length is compared only for a match. A bare number is not a
  // general register: "16" gives index 41, not r16.
  for (const Case& c : cases) {
    int length = 0;
    EXPECT_EQ(FindRegisterName(c.text, &length), c.reg) << c.text;
    if (c.reg >= 0) {
      EXPECT_EQ(length, c.length) << c.text;
    }
  }
}

TEST_F(RegisterTableTest, BitFieldRegistersShowEachFieldMostSignificantBitFirst) {
  // The digit A fills bits 19-16 (IL), 8 sets bit 15 (NP), and 5 sets bits 2 and 0 (O and Z).
  RegisterValues.Current[kRegisterPsw] = 0x000A8005;  // IL 1010, NP, C clear, O set, Z set
  char text[200];
  FormatRegisterText(kRegisterPsw, 0, text, sizeof text);
  EXPECT_STREQ(text, " PSW(5)          000A8005   IL:1010 NP:1 EP:0 ID:0 DP:0 SAT:0 C:0 O:1 S:0 Z:1");
  RegisterValues.Current[3] = 0xFE0F7FF0;
  FormatRegisterText(3, 1, text, sizeof text);
  EXPECT_STREQ(text, " R3(sp)  = FE0F7FF0  ");
  FormatRegisterText(kRegisterEcr, 1, text, sizeof text);
  EXPECT_STREQ(text, "ECR(4)          = 00000000  ");
}

TEST_F(RegisterTableTest, WindowRowsFollowTheGroupsSwitchedOn) {
  // Without extra groups the rows are r0-r31 and the PC, indices 0-32, so row 33 is past the end
  // and is refused.
  EXPECT_EQ(LayoutRegisterRows(), 33);
  char text[200];
  EXPECT_FALSE(FormatRegisterRow(33, text, sizeof text));
  // These groups add 12 and 2 rows, 47 in all. The header takes row 33, so a system register sits
  // one row below its index: HCCW, index 43, is on row 44. An empty header still returns true, so
  // only the return value tells it from a row past the end.
  RegisterValues.RowGroups = 1 | 4 | 16;
  EXPECT_EQ(LayoutRegisterRows(), 33 + 12 + 2);
  ASSERT_TRUE(FormatRegisterRow(33, text, sizeof text));
  EXPECT_STREQ(text, "");  // the header row
  ASSERT_TRUE(FormatRegisterRow(34, text, sizeof text));
  EXPECT_EQ(std::string(text).rfind("EIPC(0)", 0), 0u);
  ASSERT_TRUE(FormatRegisterRow(44, text, sizeof text));
  EXPECT_EQ(std::string(text).rfind("HCCW(31)", 0), 0u);
  // This option adds the signed decimal value, padded to 11 characters, enough for -2147483648.
  RegisterValues.DisplayOptions = 1;
  RegisterValues.Current[5] = static_cast<uint32_t>(-2);
  ASSERT_TRUE(FormatRegisterRow(5, text, sizeof text));
  EXPECT_STREQ(text, " R5(tp)  = FFFFFFFE  (         -2)");
}

// The link's register cache stands for the target: a write that changes nothing must not
// reach it, a changed value must, and a read brings both copies in line.
TEST_F(RegisterTableTest, OnlyChangedRegistersAreWrittenToTheLink) {
  // The cache is made to differ from the table on purpose: if the unchanged register were written
  // anyway, 0x2222 would replace 0x1111.
  MonitorLink.VxoRegCache[3][0] = 0x1111;
  RegisterValues.Current[3] = RegisterValues.Previous[3] = 0x2222;
  EXPECT_EQ(WriteRegisters(3), 0u);
  EXPECT_EQ(MonitorLink.VxoRegCache[3][0], 0x1111u);

  // Now only Current differs from Previous. Register -1 covers the whole table, and the write also
  // updates Previous, so the same value does not count as changed again.
  RegisterValues.Current[3] = 0x3333;
  EXPECT_EQ(WriteRegisters(-1), 0u);
  EXPECT_EQ(MonitorLink.VxoRegCache[3][0], 0x3333u);
  EXPECT_EQ(RegisterValues.Previous[3], 0x3333u);

  MonitorLink.VxoRegCache[kPcSlot][0] = 0xFE000100;
  MonitorLink.VxoRegCache[kSystemSlot + 31][0] = 0xABCD;  // HCCW
  EXPECT_EQ(ReadRegisters(-1), 0u);
  EXPECT_EQ(RegisterValues.Current[kRegisterPc], 0xFE000100u);
  EXPECT_EQ(RegisterValues.Previous[kRegisterPc], 0xFE000100u);
  EXPECT_EQ(RegisterValues.Current[43], 0xABCDu);
}

TEST_F(RegisterTableTest, ClearIncrementAndDecrementWriteAndReadBack) {
  RegisterValues.Current[7] = RegisterValues.Previous[7] = 5;
  EXPECT_EQ(RegisterOption(0, kRegIncrement, kRegOpTransfer, 7), 0);
  EXPECT_EQ(MonitorLink.VxoRegCache[7][0], 6u);
  EXPECT_EQ(RegisterOption(0, kRegDecrement, kRegOpTransfer, 7), 0);
  EXPECT_EQ(RegisterOption(0, kRegDecrement, kRegOpTransfer, 7), 0);
  EXPECT_EQ(RegisterValue(7), 4u);
  EXPECT_EQ(RegisterOption(0, kRegClear, kRegOpTransfer, 7), 0);
  EXPECT_EQ(MonitorLink.VxoRegCache[7][0], 0u);
  // With no operation chosen the transfer returns kSystemRegisterRows, so a nonzero result here is
  // not a failure.
  EXPECT_EQ(RegisterOption(0, 0, kRegOpTransfer, 7), kSystemRegisterRows);
}

TEST_F(RegisterTableTest, TheEditDialogRefusesReadOnlyRegisters) {
  // Being static, the counter can be used in the lambda without a capture. It keeps its value
  // between runs of the test, hence the assignment below.
  static int opened = 0;
  opened = 0;
  RegisterHooks.EditRegisterDialog = [](int, int, const char*) {
    ++opened;
    return false;
  };
  for (int reg : {0, kRegisterEcr, 39, 40}) EXPECT_EQ(RegisterOption(0, 0, kRegOpEditDialog, reg), 0);
  EXPECT_EQ(opened, 0);
  RegisterOption(0, 0, kRegOpEditDialog, 3);
  // The 256 makes 5 count from index 33, giving 38 (PSW) instead of r5.
  RegisterOption(0, 256, kRegOpEditDialog, 5);  // PSW counted among the system registers
  EXPECT_EQ(opened, 2);
  // Restores the default hooks so that later tests do not call this lambda.
  RegisterHooks = RegisterHookTable{};
}

}  // namespace
