#pragma once
// Where one V830 instruction can go next: the addresses at which a single step must stop.
#include <cstdint>

// The break halfwords the link patches into target memory.
constexpr uint16_t kUserBreakHalfword = 0x6C24;
constexpr uint16_t kStepBreakHalfword = 0x6C34;
constexpr uint16_t kHardwareBreakHalfword = 0x6C44;

bool IsBreakHalfword(uint32_t halfword);

// Length in bytes (2 or 4) of the instruction whose first two halfwords are given, by the
// disassembler's decoder; a break halfword counts as 16 bits.
int InstructionLength(uint16_t first, uint16_t second);

// The registers a step target may depend on.
struct StepRegisters {
  const uint32_t* general;  // r0-r31
  uint32_t eipc, fepc, dpc, psw;
};

struct StepTargets {
  int count = 0;
  uint32_t address[2] = {};
};

// The one or two addresses the instruction `word` (first halfword in the low 16 bits) at pc
// can reach.
StepTargets PlanStepTargets(uint32_t pc, uint32_t word, const StepRegisters& registers);
