/*
 * Finds the table entry for an instruction's two halfwords and works out its operand values.
 * DecodeInstruction does this for the global Decoder, whose Address, First and Second must be set
 * beforehand: FindOpcodeEntry picks the entry, then the entry's handler number selects the
 * function that fills Operands. The handlers touch only the state they are given, so other code
 * can run them on a state of its own.
 */
#include "target/disassembler_decode.h"

#include <array>

DecoderState Decoder;

namespace {

uint32_t Reg1(uint16_t first) { return first & 0x1F; }
uint32_t Reg2(uint16_t first) { return (first >> 5) & 0x1F; }

// Bits above the field are masked off first, so callers may pass the whole halfword. For 5 bits,
// 1F becomes 1F ^ 10 = 0F, and minus 10 gives FFFFFFFF, which is -1; 0F stays 15.
uint32_t SignExtend(uint32_t value, int bits) {
  uint32_t sign = 1u << (bits - 1);
  return ((value & ((sign << 1) - 1)) ^ sign) - sign;
}

// A 10-bit displacement widened to 16 bits only (bits 16-31 stay zero).
uint32_t Extend10To16(uint16_t second) {
  uint32_t v = second & 0x3FFu;
  return (v & 0x200u) ? (v | 0xFC00u) : v;
}

// Unused operands are set to 0, so none is left over from the instruction before.
void Set(DecoderState& d, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  d.Operands[0] = a;
  d.Operands[1] = b;
  d.Operands[2] = c;
}

void NoOperands(DecoderState& d) { Set(d, 0); }
void Reg1Reg2(DecoderState& d) { Set(d, Reg1(d.First), Reg2(d.First)); }
void Imm5SignedReg2(DecoderState& d) { Set(d, SignExtend(d.First, 5), Reg2(d.First)); }
void Reg2Reg1(DecoderState& d) { Set(d, Reg2(d.First), Reg1(d.First)); }

void BranchTarget(DecoderState& d) {
  // Bit 0 of the halfword is not part of the distance: it is cleared here and kept in APrefix. At
  // address 1000, low nine bits of 1FE mean -2 and give FFE.
  uint32_t target = (d.Address + SignExtend(d.First, 9)) & ~1u;
  Set(d, target);
  d.AddressOperand = 1;
  d.APrefix = d.First & 1;
  d.LastBranchTarget = target;
}

// The mask F800 lets two opcodes through, A000 and A400. An immediate of FFFF becomes FFFFFFFF for
// these and stays 0000FFFF for the others.
void Imm16Reg1Reg2(DecoderState& d) {
  // MOVEA and ADDI take a signed immediate, the logical forms and MOVHI an unsigned one.
  uint32_t imm = (d.First & 0xF800) == 0xA000 ? SignExtend(d.Second, 16) : d.Second;
  Set(d, imm, Reg1(d.First), Reg2(d.First));
}

void JumpTarget(DecoderState& d) {
  // The distance has 26 bits: the low ten of the first halfword on top, the second halfword below.
  // At address 1000, 3FF and FFFE give FFFF0000 + FFFE + 1000, which wraps to FFE.
  uint32_t target = ((SignExtend(d.First & 0x3FFu, 10) << 16) + d.Second + d.Address) & ~1u;
  Set(d, target);
  d.AddressOperand = 1;
  d.LastBranchTarget = target;
}

// In this group the function name gives the order of the values in Operands, which the entry's
// text format has to match.
void Disp16Reg1Reg2(DecoderState& d) { Set(d, SignExtend(d.Second, 16), Reg1(d.First), Reg2(d.First)); }
void Reg2Disp16Reg1(DecoderState& d) { Set(d, Reg2(d.First), SignExtend(d.Second, 16), Reg1(d.First)); }
void Reg1Reg2Reg3(DecoderState& d) { Set(d, Reg1(d.First), Reg2(d.First), d.Second & 0x1Fu); }
void Disp10Reg1Reg2(DecoderState& d) { Set(d, Extend10To16(d.Second), Reg1(d.First), Reg2(d.First)); }
void Reg2Disp10Reg1(DecoderState& d) { Set(d, Reg2(d.First), Extend10To16(d.Second), Reg1(d.First)); }
void VectorOperands(DecoderState& d) { Set(d, d.Second & 0x1Fu, Reg1(d.First), Reg2(d.First)); }
void Disp10Reg1(DecoderState& d) { Set(d, Extend10To16(d.Second), Reg1(d.First)); }
void Reg1SecondReg2(DecoderState& d) { Set(d, Reg1(d.First), d.Second & 0x1Fu, Reg2(d.First)); }
void Reg2Second(DecoderState& d) { Set(d, Reg2(d.First), d.Second & 0x1Fu); }
void Imm16UnsignedReg1Reg2(DecoderState& d) { Set(d, d.Second, Reg1(d.First), Reg2(d.First)); }

// Every mask of OpcodeTable covers bits 15-10, so only the entries of one 6-bit opcode can
// pass the first-halfword test. This index lists them in table order.
struct OpcodeIndex {
  // Positions and table indexes are kept in bytes, so OpcodeTable has to stay below 256 entries.
  std::array<uint8_t, 64> start{};
  std::array<uint8_t, 64> count{};
  std::array<uint8_t, kOpcodeCount> entries{};
};

constexpr OpcodeIndex BuildOpcodeIndex() {
  OpcodeIndex index;
  int n = 0;
  for (int op = 0; op < 64; ++op) {
    index.start[op] = static_cast<uint8_t>(n);
    // The inner loop stops at the entry with mask 0 that ends the table. Going through it in order
    // for each opcode keeps the table's precedence, since the lookup takes the first match.
    for (int i = 0; OpcodeTable[i].mask != 0; ++i) {
      if ((OpcodeTable[i].match >> 10) == op) index.entries[n++] = static_cast<uint8_t>(i);
    }
    index.count[op] = static_cast<uint8_t>(n - index.start[op]);
  }
  return index;
}

const OpcodeIndex& Index() {
  // Built at the first lookup and then shared by all later ones.
  static const OpcodeIndex index = BuildOpcodeIndex();
  return index;
}

}  // namespace

// The position is the handler number stored in OpcodeEntry. DescribeInstruction also tests some of
// these numbers directly, so the rows must not be reordered.
const OperandHandler OperandHandlerTable[kOperandHandlerCount] = {
    NoOperands,             // 0 (not used by the table)
    NoOperands,             // 1
    Reg1Reg2,               // 2
    Reg1Reg2,               // 3 JMP
    Imm5SignedReg2,         // 4
    Reg1Reg2,               // 5 TRAP
    Reg2Reg1,               // 6
    Reg1Reg2,               // 7 STSR
    BranchTarget,           // 8
    Imm16Reg1Reg2,          // 9
    JumpTarget,             // 10
    Disp16Reg1Reg2,         // 11
    Reg2Disp16Reg1,         // 12
    NoOperands,             // 13 (not used by the table)
    Reg1Reg2,               // 14 SETF and shifts by an unsigned 5-bit value
    Reg1Reg2Reg3,           // 15
    Disp10Reg1Reg2,         // 16
    Reg2Disp10Reg1,         // 17
    VectorOperands,         // 18
    VectorOperands,         // 19
    Disp10Reg1,             // 20
    Reg1SecondReg2,         // 21
    Reg2Second,             // 22
    Imm16UnsignedReg1Reg2,  // 23
    NoOperands,             // 24 BRKPNT
    NoOperands,             // 25 bit strings
};

const OpcodeEntry* FindOpcodeEntry(uint16_t first, uint16_t second, int16_t* extIndex) {
  const OpcodeIndex& index = Index();
  unsigned op = first >> 10;
  const uint8_t* e = index.entries.data() + index.start[op];
  const uint8_t* end = e + index.count[op];
  // Holds the ext of the last entry whose first halfword matched. When the second halfword then
  // rules it out, callers still get this value and can derive the length from it; 0 means no first
  // halfword matched.
  int16_t kept = 0;
  for (; e != end; ++e) {
    const OpcodeEntry& entry = OpcodeTable[*e];
    if ((first & entry.mask) != (entry.match & entry.mask)) continue;
    kept = entry.ext;
    // Only a positive ext calls for a test of the second halfword; on a mismatch the search goes
    // on, as several entries can share the first one.
    if (entry.ext > 0) {
      const ExtOpcodeEntry& x = ExtOpcodeTable[entry.ext];
      if ((second & x.mask) != (x.match & x.mask)) continue;
    }
    *extIndex = kept;
    return &entry;
  }
  *extIndex = kept;
  return nullptr;
}

void DecodeInstruction() {
  DecoderState& d = Decoder;
  // Cleared for each instruction because only the branch and jump handlers set AddressOperand and
  // APrefix. LastBranchTarget is left alone and keeps the latest target across other instructions.
  d.Error = 0;
  d.AddressOperand = 0;
  d.APrefix = 0;
  d.Entry = FindOpcodeEntry(d.First, d.Second, &d.ExtIndex);
  if (!d.Entry) {
    // The handler is not run, so Operands still hold the previous instruction's values; Error has
    // to be looked at first.
    d.Error = 1;
    d.Format = 0;
    return;
  }
  // A format or handler number outside its table falls back to 0, which for the handler means no
  // operands.
  d.Format = d.Entry->format < kOperandFormatCount ? d.Entry->format : 0;
  uint16_t handler = d.Entry->handler < kOperandHandlerCount ? d.Entry->handler : 0;
  OperandHandlerTable[handler](d);
}
