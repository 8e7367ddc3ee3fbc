// Running, stepping and stopping programs on the board in this process through the engine's
// console: pass counts, steps and steps over calls, G to an address, Esc, stop causes,
// register edits, pausing for an access, and a board that never answers a break.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "board/board.h"
#include "commands/event_dispatch.h"
#include "engine/interpreter.h"
#include "target/breakpoints.h"
#include "target/monitor_link_state.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "tests/board/v830_asm.h"
#include "tests/target/engine_on_board.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

using v830asm::Program;

constexpr uint32_t kLoop = 0xFE000100;    // add 1,r10 ; br kLoop
constexpr uint32_t kCall = 0xFE000200;    // jal kSub ; add 1,r11 ; br self
constexpr uint32_t kSub = 0xFE000300;     // add 1,r12 ; jmp [lp]
constexpr uint32_t kTrap = 0xFE000400;    // trap 0
constexpr uint32_t kBranch = 0xFE000500;  // mov 3,r13 ; add -1,r13 ; bnz back ; br self

std::vector<Program> Programs() {
  Program loop(kLoop);
  loop.addi5(1, 10).b_to(v830asm::kT, kLoop);
  Program call(kCall);
  call.jal(static_cast<int>(kSub - kCall)).addi5(1, 11).b(v830asm::kT, 0);
  Program sub(kSub);
  sub.addi5(1, 12).jmp(31);
  Program trap(kTrap);
  trap.trap(0).b(v830asm::kT, 0);
  Program branch(kBranch);
  branch.movi(3, 13).addi5(-1, 13).b_to(v830asm::kNZ, kBranch + 2).b(v830asm::kT, 0);
  return {loop, call, sub, trap, branch};
}

class RunControlOnBoard : public boardtest::EngineOnBoard {
 protected:
  void StartWith(const board::BoardOptions& options) {
    StartBoard(options);
    board_->Inspect([](board::Board& b) {
      for (const Program& p : Programs()) {
        const std::vector<uint8_t> bytes = p.bytes();
        b.LoadImage(p.here() - static_cast<uint32_t>(bytes.size()), bytes.data(), bytes.size());
      }
    });
    StartEngine();
  }
  void SetUp() override { StartWith({}); }
  uint16_t BoardHalfword(uint32_t address) {
    uint16_t value = 0;
    board_->Inspect([&](board::Board& b) { value = b.memory().Read16(address); });
    return value;
  }
  bool BoardRunning() {
    bool running = false;
    board_->Inspect([&](board::Board& b) { running = b.Running(); });
    return running;
  }
  static bool NoLinkSlots() {
    for (const BreakSlot& s : MonitorLink.VxoBreakTable)
      if (s.kind == kSlotUser || s.kind == kSlotStep) return false;
    return true;
  }
};

TEST_F(RunControlOnBoard, RegistersAreShownSetAndEdited) {
  Type("R");
  EXPECT_NE(After("R").find("\nR 0- 7:00000000 00000000 00000000 FE0F7FF0 "), std::string::npos) << After("R");
  EXPECT_NE(After("R").find("\n    PC:FE000000"), std::string::npos);
  Type("_pc=FE000100");
  Type("R");
  EXPECT_NE(After("R").find("\n    PC:FE000100"), std::string::npos);
  EXPECT_EQ(MonitorLink.VxoRegCache[kPcSlot][0], 0xFE000100u);
  Type("R sp");
  EXPECT_NE(After("R sp").find("\nR3  =(dec)  -32538640   (hex)FE0F7FF0   "), std::string::npos) << After("R sp");
  Type("100");
  EXPECT_EQ(RegisterValue(3), 0x100u);
  EXPECT_NE(After("R sp").find("(hex)FE0F7FF0   100\nR4  =(dec)          0   (hex)00000000   "), std::string::npos);
  Type(".");
  EXPECT_EQ(RegisterValue(4), 0u);
  Type("STAT");
  EXPECT_NE(After("STAT").find("\n PSW(5)          000000"), std::string::npos) << After("STAT");
  EXPECT_NE(After("STAT").find("   IL:0000 NP:0 EP:0 ID:0 DP:0 SAT:0 C:0 O:0 S:0 Z:0\n"), std::string::npos);
  EXPECT_EQ(Count(After("STAT"), "\n "), 11u);
  Type("_psw=zz");
  EXPECT_NE(After("_psw=zz").find("データ指定が誤りです"), std::string::npos);
}

// The loop's branch is reached once per turn; with a pass count of 3 the third arrival stops,
// whether the run goes on in the background (G) or waits for a stop address (G address).
TEST_F(RunControlOnBoard, PassCountStopsOnTheThirdArrival) {
  for (const char* go : {"G", "G FE000102"}) {
    engine::SetHistoryViewState(1);  // a history window showing trace data
    Type("BC *");
    Type("BP FE000102,3");
    Type("_pc=FE000100");
    Type("_r10=0");
    Type(go);
    ASSERT_TRUE(WaitForReport()) << go;
    EXPECT_EQ(RegisterValue(10), 3u) << go;
    EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000102u) << go;
    EXPECT_NE(After(go).find("\nﾌﾞﾚｰｸ No.= 1"), std::string::npos) << After(go);
    EXPECT_EQ(BreakPoints.Count, 1) << go;
    EXPECT_EQ(BoardHalfword(0xFE000102), 0x8BFE) << go;
    // The run made the history stale; the wait for input after it asked for the refresh.
    EXPECT_EQ(engine::GetHistoryViewState(), 0) << go;
  }
}

TEST_F(RunControlOnBoard, TraceStepsFollowTheBranchAndStopAtABreakpoint) {
  Type("_pc=FE000500");
  Type("T 5");
  const std::string steps = After("T 5");
  EXPECT_EQ(Count(steps, "\n    PC:"), 5u) << steps;
  EXPECT_NE(steps.find("PC:FE000502\nFE000502 "), std::string::npos) << steps;
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000502u);
  EXPECT_EQ(RegisterValue(13), 1u);

  Type("_pc=FE000500");
  Type("BP FE000504");
  Type("T 5");
  EXPECT_EQ(Count(After("T 5"), "\n    PC:"), 2u);
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000504u);
  EXPECT_NE(After("T 5").find("ﾌﾞﾚｰｸ No.= 1"), std::string::npos);
}

TEST_F(RunControlOnBoard, StepOverACallRunsItAndStopsAfterIt) {
  Type("_pc=FE000200");
  Type("P");
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000204u);
  EXPECT_EQ(RegisterValue(12), 1u);
  EXPECT_EQ(RegisterValue(31), 0xFE000204u);
  EXPECT_TRUE(NoLinkSlots());
  EXPECT_EQ(BoardHalfword(0xFE000204), Programs()[1].bytes()[4] | Programs()[1].bytes()[5] << 8);
  Type("_pc=FE000200");
  Type("T");
  EXPECT_EQ(RegisterValue(kRegisterPc), kSub);
}

TEST_F(RunControlOnBoard, GoToAnAddressStopsThereWithoutARecordLeft) {
  Type("_pc=FE000200");
  Type("G FE000204");
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000204u);
  EXPECT_EQ(BreakPoints.Count, 0);
  EXPECT_TRUE(NoLinkSlots());
  EXPECT_EQ(After("G FE000204").find("ﾌﾞﾚｰｸ No."), std::string::npos);
  Type("G =FE000100,FE000102");
  EXPECT_EQ(RegisterValue(kRegisterPc), 0xFE000102u);
  Type("G FE000100 junk");
  EXPECT_NE(After("G FE000100 junk").find("コマンドのフォーマットが不正です"), std::string::npos);
}

TEST_F(RunControlOnBoard, EscOrTheEscCommandStopsABackgroundRun) {
  for (int viaCommand = 0; viaCommand < 2; ++viaCommand) {
    Type("_pc=FE000100");
    Type("G");
    driver_->RunFor(100);
    ASSERT_EQ(target::Run.RunState, kRunRunning);
    Type("T");
    EXPECT_NE(After("T").find("ターゲット実行中は使用できません"), std::string::npos);
    if (viaCommand)
      Type("ESC");
    else
      ASSERT_TRUE(driver_->SendKey(27, 0, 0));
    ASSERT_TRUE(WaitForReport());
    EXPECT_NE(driver_->TranscriptUtf8().rfind("\n強制ブレーク"), std::string::npos);
    EXPECT_FALSE(BoardRunning());
    EXPECT_GT(RegisterValue(10), 0u);
    Type("_r10=0");
  }
}

TEST_F(RunControlOnBoard, AnExceptionTrapShowsItsTextWithTheCause) {
  Type("_pc=FE000400");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  const std::string text = driver_->TranscriptUtf8();
  EXPECT_NE(text.find("\nエクセプション・トラップ発生 code="), std::string::npos) << text;
  EXPECT_EQ(text.find("ﾌﾞﾚｰｸ No."), std::string::npos);
}

// A register assignment while the program runs stops it for the write and starts it again.
TEST_F(RunControlOnBoard, AnAssignmentWhileRunningPausesAndResumes) {
  Type("_pc=FE000100");
  Type("G");
  driver_->RunFor(50);
  ASSERT_EQ(target::Run.RunState, kRunRunning);
  Type("_r20=1234");
  EXPECT_EQ(target::Run.RunState, kRunRunning);
  // Showing the registers of a running target is refused, never stale values; K shows no frame.
  for (const char* line : {"R", "STAT"}) {
    Type(line);
    EXPECT_NE(After(line).find("ターゲット実行中は使用できません"), std::string::npos) << line << After(line);
  }
  Type("K");
  EXPECT_EQ(Output("K"), "");
  EXPECT_EQ(target::Run.RunState, kRunRunning);
  // The resume is on its way to the board; give a loaded machine a moment to deliver it.
  bool running = BoardRunning();
  for (int waited = 0; !running && waited < 2000; waited += 10) {
    driver_->RunFor(10);
    running = BoardRunning();
  }
  EXPECT_TRUE(running);
  Type("ESC");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(RegisterValue(20), 0x1234u);
  EXPECT_EQ(RegisterValue(kRegisterPc) & ~2u, 0xFE000100u);
}

class RunControlHungBoard : public RunControlOnBoard {
 protected:
  void SetUp() override {
    board::BoardOptions options;
    options.hang = true;
    StartWith(options);
  }
};

// The board ignores the break: a background run resets the link after ten unanswered polls,
// a waiting run is given up by the watchdog. Either way the patched instruction comes back.
TEST_F(RunControlHungBoard, TheLinkIsResetAndNoBreakPatchStays) {
  for (const char* go : {"G", "G FE000180"}) {
    Type("BP FE000102,1000");
    Type("_pc=FE000100");
    Type(go);
    driver_->RunFor(100);
    ASSERT_TRUE(driver_->SendKey(27, 0, 0)) << go;
    ASSERT_TRUE(WaitForReport(30000)) << go;
    EXPECT_FALSE(BoardRunning()) << go;
    EXPECT_EQ(BoardHalfword(0xFE000102), 0x8BFE) << go;
    EXPECT_EQ(BoardHalfword(0xFE000180), 0) << go;
    Type("BC *");
  }
}

// A pause for an access whose break the board never answers ends in a link reset. The board
// had stopped at the breakpoint without saying so: the registers shown afterwards are the
// ones it reported when the link came back, never the reset PC and stack pointer beside
// registers read.
TEST_F(RunControlHungBoard, APauseThatResetsTheLinkShowsTheRegistersReadBack) {
  Type("BP FE000102");
  Type("_pc=FE000100");
  Type("_r10=41");
  Type("_r3=1234");
  Type("G");
  driver_->RunFor(100);
  Type("D FE000100,FE00010F");
  ASSERT_TRUE(WaitForReport(30000));
  EXPECT_FALSE(BoardRunning());
  EXPECT_EQ(Pc(), 0xFE000102u);          // the loop's add ran once, then the break
  EXPECT_EQ(RegisterValue(10), 0x42u);
  EXPECT_EQ(RegisterValue(3), 0x1234u);
  // No stop byte came: the place is shown, but counts as no breakpoint arrival.
  EXPECT_EQ(After("D FE000100,FE00010F").find("ﾌﾞﾚｰｸ No."), std::string::npos) << After("D FE000100,FE00010F");
  Type("R");
  EXPECT_NE(After("R").find("PC:FE000102"), std::string::npos) << After("R");
  EXPECT_EQ(BoardHalfword(0xFE000102), 0x8BFE);
}

}  // namespace
