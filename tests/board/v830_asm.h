/*
 * Builds V830 machine code in memory by appending 16-bit halfwords to one list, with each emitter
 * returning the program so that calls chain. Named instructions pass their fields to a format
 * helper, which packs them and hands the result to raw. The list's length gives the current
 * address, which b_to uses to turn an absolute target into a displacement. There are no labels, so
 * a forward branch needs an address or distance worked out by the caller. Once the code is
 * complete, bytes() yields the image to load at the origin.
 */
#pragma once
// A tiny V830 encoder for tests and benchmarks, written from the instruction formats:
//   I    op[15:10] reg2[9:5] reg1[4:0]
//   II   op[15:10] reg2[9:5] imm5[4:0]
//   III  100 cond[12:9] disp9[8:0]
//   IV   op[15:10] disp[25:16] | disp[15:0]
//   V/VI op[15:10] reg2[9:5] reg1[4:0] | imm16
//   VII  111110 reg2 reg1 | sub[15:10] ... reg3[4:0]
// Halfwords are stored little-endian, the first at the lower address.
#include <cstdint>
#include <vector>

namespace v830asm {

// Operands are cut to their field width without a range check, so an oversized value encodes as a
// different one. Register arguments come source first, destination second: sub(1, 2) subtracts r1
// from r2 and encodes as 0x0841.
class Program {
 public:
  // The origin affects here() and b_to alone; the other emitters produce the same code at any
  // address.
  explicit Program(uint32_t origin = 0) : origin_(origin) {}

  // Address of the next instruction to be emitted, not of the last one.
  uint32_t here() const { return origin_ + static_cast<uint32_t>(2 * h_.size()); }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    for (uint16_t v : h_) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
  }
  Program& raw(uint16_t v) {
    h_.push_back(v);
    return *this;
  }

  // Format I.
  Program& I(unsigned op, unsigned r1, unsigned r2) { return raw(Enc(op, r1, r2)); }
  Program& mov(unsigned r1, unsigned r2) { return I(0x00, r1, r2); }
  Program& add(unsigned r1, unsigned r2) { return I(0x01, r1, r2); }
  Program& sub(unsigned r1, unsigned r2) { return I(0x02, r1, r2); }
  Program& cmp(unsigned r1, unsigned r2) { return I(0x03, r1, r2); }
  Program& shl(unsigned r1, unsigned r2) { return I(0x04, r1, r2); }
  Program& shr(unsigned r1, unsigned r2) { return I(0x05, r1, r2); }
  Program& jmp(unsigned r1) { return I(0x06, r1, 0); }
  Program& sar(unsigned r1, unsigned r2) { return I(0x07, r1, r2); }
  Program& mul(unsigned r1, unsigned r2) { return I(0x08, r1, r2); }
  Program& div(unsigned r1, unsigned r2) { return I(0x09, r1, r2); }
  Program& mulu(unsigned r1, unsigned r2) { return I(0x0A, r1, r2); }
  Program& divu(unsigned r1, unsigned r2) { return I(0x0B, r1, r2); }
  Program& or_(unsigned r1, unsigned r2) { return I(0x0C, r1, r2); }
  Program& and_(unsigned r1, unsigned r2) { return I(0x0D, r1, r2); }
  Program& xor_(unsigned r1, unsigned r2) { return I(0x0E, r1, r2); }
  Program& not_(unsigned r1, unsigned r2) { return I(0x0F, r1, r2); }

  // Format II.
  Program& movi(int imm5, unsigned r2) { return I(0x10, imm5 & 31, r2); }
  // Takes -16 to 15, as the processor sign-extends the five bits: -1 is stored as 31. The 16-bit
  // form is addi.
  Program& addi5(int imm5, unsigned r2) { return I(0x11, imm5 & 31, r2); }
  Program& setf(unsigned cond, unsigned r2) { return I(0x12, cond, r2); }
  Program& cmpi(int imm5, unsigned r2) { return I(0x13, imm5 & 31, r2); }
  Program& shli(unsigned n, unsigned r2) { return I(0x14, n, r2); }
  Program& shri(unsigned n, unsigned r2) { return I(0x15, n, r2); }
  // Op 0x16 with both register fields zero: 0x16 << 10 = 0x5800. The other fixed halfwords, reti,
  // halt and di, follow the same pattern.
  Program& ei() { return raw(0x5800); }
  Program& sari(unsigned n, unsigned r2) { return I(0x17, n, r2); }
  Program& trap(unsigned v) { return I(0x18, v, 0); }
  Program& reti() { return raw(0x6400); }
  Program& halt() { return raw(0x6800); }
  // The system register number goes in the low five bits and the general register in reg2, for
  // stsr as well despite its swapped arguments.
  Program& ldsr(unsigned r2, unsigned id) { return I(0x1C, id, r2); }
  Program& stsr(unsigned id, unsigned r2) { return I(0x1D, id, r2); }
  Program& di() { return raw(0x7800); }
  // sub is not masked; a value above 31 would spill into the reg2 field.
  Program& bitstring(unsigned sub) { return raw(static_cast<uint16_t>(0x7C00 | sub)); }

  // Format III: displacement from this instruction.
  Program& b(unsigned cond, int disp) {
    // Reaches -256 to 254 bytes. For b(kT, -4) the parts are 0x8000 | 0xA00 | 0x1FC = 0x8BFC.
    return raw(static_cast<uint16_t>(0x8000 | (cond & 15) << 9 | (disp & 0x1FF)));
  }
  // Unsigned subtraction wraps, which the cast turns into a backward distance: from 0xFE000004 to
  // 0xFE000000 gives 0xFFFFFFFC, or -4.
  Program& b_to(unsigned cond, uint32_t target) {
    return b(cond, static_cast<int>(target - here()));
  }

  // Format IV.
  Program& jr(int disp) { return IV(0x2A, disp); }
  Program& jal(int disp) { return IV(0x2B, disp); }

  // Formats V and VI.
  Program& V(unsigned op, unsigned r1, unsigned r2, uint32_t imm16) {
    raw(Enc(op, r1, r2));
    return raw(static_cast<uint16_t>(imm16));
  }
  Program& movea(int imm, unsigned r1, unsigned r2) { return V(0x28, r1, r2, imm); }
  Program& addi(int imm, unsigned r1, unsigned r2) { return V(0x29, r1, r2, imm); }
  Program& ori(uint32_t imm, unsigned r1, unsigned r2) { return V(0x2C, r1, r2, imm); }
  Program& andi(uint32_t imm, unsigned r1, unsigned r2) { return V(0x2D, r1, r2, imm); }
  Program& xori(uint32_t imm, unsigned r1, unsigned r2) { return V(0x2E, r1, r2, imm); }
  Program& movhi(uint32_t imm, unsigned r1, unsigned r2) { return V(0x2F, r1, r2, imm); }
  Program& ld_b(int disp, unsigned r1, unsigned r2) { return V(0x30, r1, r2, disp); }
  Program& ld_h(int disp, unsigned r1, unsigned r2) { return V(0x31, r1, r2, disp); }
  Program& ld_w(int disp, unsigned r1, unsigned r2) { return V(0x33, r1, r2, disp); }
  // Stores name the data register first, as assembly does, yet the fields match the loads: reg1 is
  // the base, reg2 the data.
  Program& st_b(unsigned r2, int disp, unsigned r1) { return V(0x34, r1, r2, disp); }
  Program& st_h(unsigned r2, int disp, unsigned r1) { return V(0x35, r1, r2, disp); }
  Program& st_w(unsigned r2, int disp, unsigned r1) { return V(0x37, r1, r2, disp); }
  Program& in_w(int disp, unsigned r1, unsigned r2) { return V(0x3B, r1, r2, disp); }
  Program& out_w(unsigned r2, int disp, unsigned r1) { return V(0x3F, r1, r2, disp); }
  Program& caxi(int disp, unsigned r1, unsigned r2) { return V(0x3A, r1, r2, disp); }
  // A full 32-bit constant: MOVHI then MOVEA with the carry of the sign-extended low half.
  Program& li(uint32_t value, unsigned r) {
    const uint32_t low = value & 0xFFFF;
    // MOVEA subtracts 0x10000 in effect when bit 15 of the low half is set, so the high half is
    // raised by one. For 0x12348765, MOVHI loads 0x12350000 and adding 0xFFFF8765 gives the value
    // back. The mask handles 0xFFFF8000, whose high half wraps to 0.
    const uint32_t high = ((value >> 16) + (low >> 15)) & 0xFFFF;
    movhi(high, 0, r);
    return movea(static_cast<int>(low), r, r);
  }

  // Format VII: floating point and the three-operand group.
  Program& ext(unsigned sub, unsigned r1, unsigned r2, unsigned r3 = 0) {
    raw(Enc(0x3E, r1, r2));
    return raw(static_cast<uint16_t>(sub << 10 | (r3 & 31)));
  }

 private:
  static uint16_t Enc(unsigned op, unsigned r1, unsigned r2) {
    return static_cast<uint16_t>(op << 10 | (r2 & 31) << 5 | (r1 & 31));
  }
  Program& IV(unsigned op, int disp) {
    const uint32_t d = static_cast<uint32_t>(disp) & 0x3FFFFFF;
    // The top ten displacement bits share the first halfword with the op: jr(-4) becomes 0xABFF,
    // 0xFFFC.
    raw(static_cast<uint16_t>(op << 10 | d >> 16));
    return raw(static_cast<uint16_t>(d));
  }

  uint32_t origin_;
  std::vector<uint16_t> h_;
};

// Condition numbers.
enum Cond : unsigned {
  // Adding 8 to a condition in this row gives its opposite in the next, such as kZ = 2 and kNZ =
  // 10.
  kV = 0, kC = 1, kZ = 2, kNH = 3, kN = 4, kT = 5, kLT = 6, kLE = 7,
  kNV = 8, kNC = 9, kNZ = 10, kH = 11, kP = 12, kF = 13, kGE = 14, kGT = 15,
};

}  // namespace v830asm
