// Where a single step must stop, for each kind of V830 instruction.
#include <gtest/gtest.h>

#include "target/step_planner.h"

namespace {

// targets must be in the planner's order, the branch target before the next instruction. A
// backward offset is stored as a wrapped unsigned value, such as uint32_t(-4).
struct StepCase {
  const char* what;
  uint16_t first, second;
  std::vector<uint32_t> targets;  // relative to pc unless absolute
  bool absolute = false;
};

constexpr uint32_t kPc = 0x10000;

TEST(LinkStepPlanner, TargetsFollowTheInstruction) {
  uint32_t general[32] = {};
  general[5] = 0x2001;  // odd: a jump clears bit 0
  general[31] = 0x3000;
  // The three return addresses differ, so a plan built from the wrong register shows up in the
  // result.
  StepRegisters registers{general, 0x4000, 0x5000, 0x6000, 0};
  // In a conditional branch the low 9 bits are a signed displacement with bit 0 ignored: 0x95FC
  // holds 0x1FC, which is -4, and 0x8411 holds 0x11, taken as 0x10. When the target equals the
  // next instruction, as for BE +2, the plan has a single entry.
  const StepCase cases[] = {
      {"BE +2 (both ways the same)", 0x8402, 0, {2}},
      {"BNE -4", 0x95FC, 0, {uint32_t(-4), 2}},
      {"BR +0x10 (always)", 0x8A10, 0, {0x10}},
      {"NOP never branches", 0x9A00, 0, {2}},
      {"branch with bit 0 set keeps an even target", 0x8411, 0, {0x10, 2}},
      {"JR +0x1000", 0xA800, 0x1000, {0x1000}},
      {"JAL -8", 0xAFFF, 0xFFF8, {uint32_t(-8)}},
      {"JMP [r31]", 0x181F, 0, {0x3000}, true},
      {"JMP [r5] with reg2 bits set", 0x1A05, 0, {0x2000}, true},
      {"MOV r1, r2", 0x0041, 0, {2}},
      {"MOVEA (32-bit)", 0xA064, 0xFFF6, {4}},
      {"vector operation (32-bit)", 0x6C41, 0x6800, {4}},
      {"vector operation in the 7C range (32-bit)", 0x6C41, 0x7C40, {4}},
      {"break-point operation (16-bit)", 0x6C00, 0x0000, {2}},
      {"multiply-accumulate immediate (32-bit)", 0x7C24, 0x1234, {4}},
      {"bit-string operation (16-bit)", 0x7C0B, 0x1234, {2}},
      {"RETI returns through EIPC", 0x6400, 0, {0x4000}, true},
      {"BRKRET returns through DPC", 0x6401, 0, {0x6000}, true},
      {"TRAP comes back after itself", 0x6005, 0, {2}},
      {"a patched-in break is 16 bits whatever follows", kStepBreakHalfword, 0x6800, {2}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The first halfword goes into the low half, as a little-endian word read would give it: JR
    // +0x1000 becomes 0x1000A800.
    StepTargets plan = PlanStepTargets(kPc, uint32_t(c.second) << 16 | c.first, registers);
    // The count is asserted first, because the loop uses it to index c.targets.
    ASSERT_EQ(plan.count, static_cast<int>(c.targets.size()));
    for (int i = 0; i < plan.count; ++i) {
      // Unsigned addition wraps, so 0x10000 plus uint32_t(-4) gives 0xFFFC.
      EXPECT_EQ(plan.address[i], c.absolute ? c.targets[i] : kPc + c.targets[i]);
    }
  }
}

TEST(LinkStepPlanner, ReturnFromDuplexedExceptionUsesFepc) {
  uint32_t general[32] = {};
  // Bit 15 of the last word selects the return address: with it set, the 0x6400 that went to
  // 0x4000 above goes to 0x5000.
  StepRegisters registers{general, 0x4000, 0x5000, 0x6000, 1u << 15};
  StepTargets plan = PlanStepTargets(kPc, 0x6400, registers);
  ASSERT_EQ(plan.count, 1);
  EXPECT_EQ(plan.address[0], 0x5000u);
}

TEST(LinkStepPlanner, BreakHalfwordsAreSixteenBits) {
  for (uint16_t h : {kUserBreakHalfword, kStepBreakHalfword, kHardwareBreakHalfword}) {
    EXPECT_TRUE(IsBreakHalfword(h));
    // 0x6800 as second halfword makes 0x6C41 a 32-bit instruction, but must not lengthen a break.
    EXPECT_EQ(InstructionLength(h, 0x6800), 2);
  }
  // Sharing the upper bits is not enough; 0x6C00 is a break-point operation but not one of the
  // three patched-in halfwords.
  EXPECT_FALSE(IsBreakHalfword(0x6C00));
}

}  // namespace
