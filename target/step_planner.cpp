#include "target/step_planner.h"

namespace {

constexpr uint32_t kPswNp = 1u << 15;  // set while a duplexed exception is handled

int32_t SignExtend(uint32_t value, int bits) {
  uint32_t sign = 1u << (bits - 1);
  return static_cast<int32_t>((value ^ sign) - sign);
}

// A second halfword that makes a 0x6C-group first halfword a 32-bit vector operation.
bool IsVectorSecondHalfword(uint16_t second) {
  return (second & 0xF800) == 0x6800 || (second & 0xFC00) == 0x7C00;
}

// The 16-bit bit-string operations of the 0x7C group (the rest of the group is 32 bits).
bool IsBitStringOperation(uint16_t first) {
  uint16_t sub = first & 0x1F;
  return sub <= 0x03 || (sub >= 0x08 && sub <= 0x0F);
}

}  // namespace

bool IsBreakHalfword(uint32_t halfword) {
  return halfword == kUserBreakHalfword || halfword == kStepBreakHalfword || halfword == kHardwareBreakHalfword;
}

int InstructionLength(uint16_t first, uint16_t second) {
  if (first >= 0xA000) return 4;
  if (IsBreakHalfword(first)) return 2;
  switch (first & 0xFC00) {
    case 0x6C00: return IsVectorSecondHalfword(second) ? 4 : 2;
    case 0x7C00: return IsBitStringOperation(first) ? 2 : 4;
    default: return 2;
  }
}

StepTargets PlanStepTargets(uint32_t pc, uint32_t word, const StepRegisters& registers) {
  StepTargets plan;
  auto add = [&plan](uint32_t address) {
    if (plan.count == 0 || plan.address[0] != address) plan.address[plan.count++] = address;
  };
  uint16_t h = static_cast<uint16_t>(word);
  uint16_t second = static_cast<uint16_t>(word >> 16);
  uint32_t next = pc + static_cast<uint32_t>(InstructionLength(h, second));

  if ((h & 0xE000) == 0x8000) {
    // Conditional branch: condition in bits 9-12, displacement in bits 0-8 (bit 0 is not
    // part of the displacement).
    uint32_t condition = h & 0x1E00;
    if (condition == 0x1A00) {
      add(next);  // never branches
      return plan;
    }
    add(pc + static_cast<uint32_t>(SignExtend(h & 0x1FE, 9)));
    if (condition != 0x0A00) add(next);
    return plan;
  }
  switch (h & 0xFC00) {
    case 0xA800:  // jump
    case 0xAC00:  // jump and link
      add(pc + static_cast<uint32_t>(SignExtend((static_cast<uint32_t>(h) << 16 | second) & 0x3FFFFFE, 26)));
      return plan;
    case 0x1800:  // jump through a register
      add(registers.general[h & 0x1F] & ~1u);
      return plan;
    default: break;
  }
  if ((h & 0xFC01) == 0x6400) {  // return from an exception
    add(((registers.psw & kPswNp) != 0 ? registers.fepc : registers.eipc) & ~1u);
    return plan;
  }
  if ((h & 0xFC01) == 0x6401) {  // return from a debug trap
    add(registers.dpc & ~1u);
    return plan;
  }
  add(next);
  return plan;
}
