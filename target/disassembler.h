#pragma once
// What one V830 instruction is, for code that follows the flow of a program (single-step
// planning, the back-trace): its length and where it can go. Uses the disassembler's own
// tables and leaves its decoder state alone.
#include <cstdint>

enum class InstructionKind : uint8_t {
  kPlain,         // goes on with the next instruction
  kBranch,        // conditional branch: to target, or the next instruction
  kJump,          // BR, JR: always to target
  kCall,          // JAL: to target, the return address in r31
  kRegisterJump,  // JMP [reg]: to the register's value with bit 0 cleared
  kReturn,        // RETI: to FEPC while PSW.NP is set, else EIPC
  kDebugReturn,   // BRKRET: to DPC
  kTrap,          // TRAP: into the handler, back after the instruction
  kHalt,          // HALT, STBY: waits for an interrupt
  kBreak,         // BRKPNT: the debug trap
  kUndecodable,   // no known instruction
};

struct InstructionInfo {
  int length = 2;        // bytes: 2 or 4
  InstructionKind kind = InstructionKind::kPlain;
  uint32_t target = 0;   // kBranch, kJump, kCall: the even target address
  int reg = 0;           // kRegisterJump: the register
  int condition = 0;     // kBranch: the condition code (bits 12-9)
};

// Describes the instruction at address whose first halfword is first and whose next
// halfword is second (any value when the instruction turns out to be 16 bits).
InstructionInfo DescribeInstruction(uint32_t address, uint16_t first, uint16_t second);

// Length in bytes (2 or 4) of the instruction with these halfwords.
int DecodedInstructionLength(uint16_t first, uint16_t second);
