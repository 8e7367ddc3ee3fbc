/*
 * Classifies an instruction by looking it up in the decoder's tables and reading its handler
 * number, with the mnemonic deciding where one handler serves several kinds. For pc-relative
 * branches and jumps it runs the decoder's own operand handler on a local state, so targets agree
 * with the listing and the global decoder state stays untouched.
 */
#include "target/disassembler.h"

#include <cstring>

#include "target/disassembler_decode.h"

namespace {

// The comparison is bounded by the field's size, so a mnemonic that fills it without a terminator
// is still compared correctly.
bool Named(const OpcodeEntry& entry, const char* name) {
  return std::strncmp(entry.mnemonic, name, sizeof entry.mnemonic) == 0;
}

InstructionKind KindOf(const OpcodeEntry& entry) {
  switch (entry.handler) {
    case 3: return InstructionKind::kRegisterJump;
    case 5: return InstructionKind::kTrap;
    case 24: return InstructionKind::kBreak;
    case 1:
      if (Named(entry, "RETI")) return InstructionKind::kReturn;
      if (Named(entry, "BRKRET")) return InstructionKind::kDebugReturn;
      if (Named(entry, "HALT") || Named(entry, "STBY")) return InstructionKind::kHalt;
      return InstructionKind::kPlain;
    default: return InstructionKind::kPlain;
  }
}

}  // namespace

InstructionInfo DescribeInstruction(uint32_t address, uint16_t first, uint16_t second) {
  InstructionInfo info;
  int16_t ext = 0;
  const OpcodeEntry* entry = FindOpcodeEntry(first, second, &ext);
  // Set before the test for a missing entry, so an undecodable instruction has a length to step
  // over as well.
  info.length = 2 * HalfwordsForExtIndex(ext);
  if (!entry) {
    info.kind = InstructionKind::kUndecodable;
    return info;
  }
  info.kind = KindOf(*entry);
  if (entry->handler == 8 || entry->handler == 10) {
    // The operand handlers compute the targets; run them on a private state.
    DecoderState d;
    d.Address = address;
    d.First = first;
    d.Second = second;
    OperandHandlerTable[entry->handler](d);
    info.target = d.Operands[0];
    if (entry->handler == 8) {
      // Condition 5 is the unconditional BR: 8A00 shifted right by 9 is 45 hex, whose low four
      // bits are 5.
      info.condition = (first >> 9) & 0xF;
      info.kind = info.condition == 5 ? InstructionKind::kJump : InstructionKind::kBranch;
    } else {
      info.kind = Named(*entry, "JAL") ? InstructionKind::kCall : InstructionKind::kJump;
    }
  } else if (info.kind == InstructionKind::kRegisterJump) {
    info.reg = first & 0x1F;
  }
  return info;
}

int DecodedInstructionLength(uint16_t first, uint16_t second) {
  int16_t ext = 0;
  FindOpcodeEntry(first, second, &ext);
  return 2 * HalfwordsForExtIndex(ext);
}
