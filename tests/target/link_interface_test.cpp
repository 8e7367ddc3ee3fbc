// The target-access calls that need no board: error texts, environment, breakpoint table
// and register cache.
#include <cstring>

#include <gtest/gtest.h>

#include "host/codepage.h"
#include "target/monitor_link_state.h"
#include "target/monitor_session.h"
#include "target/vxe_interface.h"
#include "tests/target/link_fixture.h"

namespace {

class LinkInterface : public ::testing::Test {
 protected:
  void SetUp() override { ResetMonitorLinkState(); }
  void TearDown() override { ResetMonitorLinkState(); }
  std::string Text(int code) {
    char text[kVxeErrorTextSize];
    // The buffer starts without any terminator, so the returned text ends properly only if the
    // call wrote one.
    std::memset(text, 'x', sizeof text);
    VxeGetErrorString(1, code, text, sizeof text);
    return text;
  }
  linktest::ScratchFolder folder_;
};

TEST_F(LinkInterface, ErrorTextsInBothLanguages) {
  // The texts for codes 176 and 177 append this register, hence "code=0000FF90" in the table
  // below.
  CachedRegister(kSystemSlot + 4) = 0xFF90;  // ECR
  // Codes 173 and 179 share one text. A code with no text of its own prints its number in English,
  // even with Japanese selected, as -5 shows.
  struct Case {
    int code;
    bool japanese;
    std::string text;
  } cases[] = {
      {1, false, "Communication error."},
      {20, false, "Communication sequence failed"},
      {177, false, "Exception trap detected code=0000FF90"},
      {176, false, "Unknown Exception detected code=0000FF90"},
      {173, false, "Force Break"},
      {179, false, "Force Break"},
      {172, false, "H/W Break"},
      {174, false, "S/W Break"},
      {26, false, "SysCall trap detected"},
      {0, false, "UnKnown error.(0)"},
      {27, false, "UnKnown error.(27)"},
      {14, true, host::Utf8ToCp932("モニタプログラムに接続できません")},
      {4, true, host::Utf8ToCp932("ORVALE(VXEシリーズ)ドライバ(VxoDev)が\n開始していません")},
      {9, true, host::Utf8ToCp932("PCIデバイスにｱｸｾｽできません")},
      {-5, true, "UnKnown error.(-5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The language is read from the link state at the time of the call, so it is set anew for each
    // case.
    MonitorLink.japanese = c.japanese;
    EXPECT_EQ(Text(c.code), c.text);
  }
  char small[8];
  MonitorLink.japanese = false;
  VxeGetErrorString(1, 1, small, sizeof small);
  // Eight bytes hold seven characters and the terminator.
  EXPECT_STREQ(small, "Communi");
  MonitorLink.japanese = true;  // a cut never splits a double-byte character
  VxeGetErrorString(1, 1, small, sizeof small);
  // Three double-byte characters fill six bytes. The seventh could hold only half of the next
  // character, so it is left out.
  EXPECT_EQ(std::string(small), host::Utf8ToCp932("通信異"));
}

TEST_F(LinkInterface, FailureTextsLeaveATraceInTheErrorLog) {
  MonitorLink.log.errorLogSwitch = 1;
  Text(23);  // a stop kind is no failure
  // ReadFile gives the same empty string whether the log is empty or was never created.
  EXPECT_EQ(linktest::ReadFile("VxoMon.err"), "");
  Text(2);
  std::string errors = linktest::ReadFile("VxoMon.err");
  // One failure text leaves a whole group in the log: the opening line, the text itself and the
  // closing line, the last two carrying the code 2.
  EXPECT_NE(errors.find("VxeGetErr... - 00000000"), std::string::npos) << errors;
  EXPECT_NE(errors.find("  INFO  Receive timeout  - 00000002"), std::string::npos) << errors;
  EXPECT_NE(errors.find("} END   VxeGetErr... noo - 00000002"), std::string::npos) << errors;
}

TEST_F(LinkInterface, EnvironmentNamesTheBoard) {
  // The sevens and the 0xAB fill make sure the zeros checked below were written by the call.
  VxeEnv env{7, 7, 7};
  uint8_t data[kVxeEnvDataSize];
  std::memset(data, 0xAB, sizeof data);
  EXPECT_EQ(VxeGetEnv(1, &env, data), 0u);
  EXPECT_EQ(env.boardId, 16);
  EXPECT_EQ(env.word0, 0);
  EXPECT_EQ(env.word1, 0);
  for (uint8_t b : data) EXPECT_EQ(b, 0);
  EXPECT_EQ(VxeTrace(1, 1), 0u);
  EXPECT_EQ(VxeSetEnv(1, &env), 0u);
}

TEST_F(LinkInterface, BreakpointTableRules) {
  VxeAddress a{0, 0, 0x1000};
  EXPECT_EQ(VxeSetBreakpoint(1, &a), 0u);
  EXPECT_EQ(VxeSetBreakpoint(1, &a), 17u);  // duplicate: nothing changes
  int used = 0;
  for (const BreakSlot& s : MonitorLink.VxoBreakTable) used += s.kind != kSlotFree;
  EXPECT_EQ(used, 1);
  EXPECT_EQ(MonitorLink.VxoBreakTable[31].address, 0x1000u);  // slots are taken from the top

  VxeAddress hw{kVxeHardwareBreakKind, 0, 0x1000};
  EXPECT_EQ(VxeSetBreakpoint(1, &hw), 0u);  // the hardware kind may share an address
  // The hardware breakpoint has its own fields in the link state. Removing it leaves the software
  // one at 0x1000, which needs its own removal.
  EXPECT_EQ(MonitorLink.hardwareBreakAddress, 0x1000u);
  EXPECT_EQ(VxeRemoveBreakPoint(1, &hw), 0u);
  EXPECT_EQ(MonitorLink.hardwareBreakKind, 0u);
  EXPECT_EQ(VxeRemoveBreakPoint(1, &a), 0u);
  // -1 means that no slot holds the address, so the fill below starts from an empty table.
  EXPECT_EQ(VxoFindBreakSlot(0x1000, 0, kFindByAddress), -1);

  for (uint32_t i = 0; i < kBreakSlotCount; ++i) {
    // Steps of 2 keep the addresses distinct, because a duplicate would be refused with 17 as
    // well.
    VxeAddress b{0, 0, 0x2000 + 2 * i};
    EXPECT_EQ(VxeSetBreakpoint(1, &b), 0u);
  }
  // 0x3000 is not in the table yet, so the 17 here can only mean that the table is full.
  VxeAddress more{0, 0, 0x3000};
  EXPECT_EQ(VxeSetBreakpoint(1, &more), 17u);  // a full table is reported, not ignored
}

TEST_F(LinkInterface, RegisterCacheByIndexAndInTableOrder) {
  EXPECT_EQ(VxeSetReg(1, 32, 0xFE000010), 0u);
  // The index used for setting differs from the position in the full list: system slot 31 comes
  // out at 43 and system slot 16 at 41, while index 32 stays where it is.
  EXPECT_EQ(VxeSetReg(1, kSystemSlot + 31, 0x55), 0u);  // HCCW
  EXPECT_EQ(VxeSetReg(1, kSystemSlot + 16, 0x66), 0u);  // DPC
  uint32_t all[kVxeRegisterCount] = {};
  EXPECT_EQ(VxeReadAllReg(1, all), 0u);
  EXPECT_EQ(all[32], 0xFE000010u);
  EXPECT_EQ(all[41], 0x66u);
  EXPECT_EQ(all[43], 0x55u);
  uint64_t wide = 0;
  EXPECT_EQ(VxeGetReg64(1, 32, &wide), 0u);
  // The value is zero-extended; with sign extension the set top bit would give 0xFFFFFFFFFE000010.
  EXPECT_EQ(wide, 0xFE000010u);
  // Starts at 1 to show that an index out of range stores 0 while still reporting success.
  uint32_t value = 1;
  EXPECT_EQ(VxeGetReg(1, 999, &value), 0u);  // out of range reads nothing
  EXPECT_EQ(value, 0u);

  MonitorLink.VxeStatus = kLinkRunning;  // refused while the target runs
  value = 0x1234;
  EXPECT_NE(VxeGetReg(1, 32, &value), 0u);
  // A refused read leaves the caller's variable as it was, unlike the index out of range above.
  EXPECT_EQ(value, 0x1234u);
}

}  // namespace
