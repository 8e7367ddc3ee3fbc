/*
 * Works out where a single step from a given pc can land, which is where the step has to stop. The
 * decoder supplies the length and kind of the instruction, and PlanStepTargets turns them into one
 * or two addresses, using only the register values it is handed. A break halfword is recognised
 * first and is not passed to the decoder.
 */
#include "target/step_planner.h"

#include "target/disassembler.h"

namespace {

constexpr uint32_t kPswNp = 1u << 15;  // set while a duplexed exception is handled

}  // namespace

bool IsBreakHalfword(uint32_t halfword) {
  return halfword == kUserBreakHalfword || halfword == kStepBreakHalfword || halfword == kHardwareBreakHalfword;
}

int InstructionLength(uint16_t first, uint16_t second) {
  // A break the link patched in stands for a 16-bit instruction, whatever follows it.
  if (IsBreakHalfword(first)) return 2;
  return DecodedInstructionLength(first, second);
}

StepTargets PlanStepTargets(uint32_t pc, uint32_t word, const StepRegisters& registers) {
  StepTargets plan;
  auto add = [&plan](uint32_t address) {
    // A branch to the very next instruction gives one address: at 0x1000, a 2-byte branch to
    // 0x1002 leaves count at 1.
    if (plan.count == 0 || plan.address[0] != address) plan.address[plan.count++] = address;
  };
  const uint16_t first = static_cast<uint16_t>(word);
  const uint16_t second = static_cast<uint16_t>(word >> 16);
  const uint32_t next = pc + static_cast<uint32_t>(InstructionLength(first, second));
  if (IsBreakHalfword(first)) {
    add(next);
    return plan;
  }
  const InstructionInfo info = DescribeInstruction(pc, first, second);
  switch (info.kind) {
    case InstructionKind::kBranch:
      add(info.target);
      add(next);
      break;
    case InstructionKind::kJump:
    case InstructionKind::kCall:
      add(info.target);
      break;
    case InstructionKind::kRegisterJump:
      add(registers.general[info.reg] & ~1u);
      break;
    case InstructionKind::kReturn:
      // NP selects fepc over eipc; bit 0 is cleared because instructions start on even addresses.
      add(((registers.psw & kPswNp) != 0 ? registers.fepc : registers.eipc) & ~1u);
      break;
    case InstructionKind::kDebugReturn:
      add(registers.dpc & ~1u);
      break;
    default:
      add(next);
      break;
  }
  return plan;
}
