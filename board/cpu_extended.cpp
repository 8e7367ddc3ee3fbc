// The 0xF800 group (second halfword selects the operation) and the 0x6C00 vector group.
#include "board/cpu.h"

namespace board {
namespace {

// Yields -512 to 511: 0x1FF stays 511, while 0x3FF becomes 0x1FF - 0x200, which is -1 modulo 2^32.
// The mask drops the sub-opcode bits, so callers may pass the whole second halfword.
constexpr uint32_t Sext10(uint32_t v) { return ((v & 0x3FF) ^ 0x200) - 0x200; }

// Widening to 64 bits lets the sums and products below be formed without signed overflow, before
// they are saturated or split.
int64_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

// Returns false, with PC and registers untouched, when the sub-opcode is not handled. Handled
// cases that break out of the switch share the 4-byte PC step at the end; the float group returns
// directly because ExecFloat moves PC itself and is the one user of event.
bool Cpu::ExecExtended(uint16_t first, uint16_t second, CpuEvent* event) {
  const unsigned r1 = first & 31, r2 = (first >> 5) & 31, r3 = second & 31;
  const unsigned sub = second >> 10;
  uint32_t& p = sr_[kPsw];
  switch (sub) {
    case 0x00: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x0B:
      return ExecFloat(sub, r1, r2, event);

    // CY and OV come from the wrapped 32-bit result, Z and S from the saturated one. For
    // 0x7FFFFFFF + 1 the wrapped value is 0x80000000, so OV is set and CY is clear, while S
    // follows the clamped 0x7FFFFFFF and stays clear.
    case 0x10: case 0x11: {  // SATADD3, SATSUB3: reg3 = sat(reg2 op reg1)
      const uint32_t a = r_[r2], b = r_[r1];
      const bool add = sub == 0x10;
      const uint32_t wrapped = add ? a + b : a - b;
      const bool cy = add ? wrapped < a : a < b;
      const bool ov = add ? (((a ^ wrapped) & (b ^ wrapped)) >> 31) != 0
                          : (((a ^ b) & (a ^ wrapped)) >> 31) != 0;
      const uint32_t res = Saturate(add ? Signed(a) + Signed(b) : Signed(a) - Signed(b));
      p = (p & ~(psw::kZ | psw::kS | psw::kOv | psw::kCy)) | (res == 0 ? psw::kZ : 0) |
          ((res >> 31) ? psw::kS : 0) | (ov ? psw::kOv : 0) | (cy ? psw::kCy : 0);
      set_reg(r3, res);
      break;
    }
    case 0x12: case 0x13: {  // MIN3, MAX3
      const int32_t a = static_cast<int32_t>(r_[r1]), b = static_cast<int32_t>(r_[r2]);
      set_reg(r3, static_cast<uint32_t>(sub == 0x12 ? (a < b ? a : b) : (a > b ? a : b)));
      break;
    }
    // The count is 0 to 31, and the 64-bit pair makes a count of 0 need no special case. With reg3
    // = 0x12345678, reg2 = 0x9ABCDEF0 and a count of 8, SHLD3 gives 0x3456789A and SHRD3 gives
    // 0x789ABCDE.
    case 0x18: case 0x19: {  // SHLD3, SHRD3 over reg3:reg2
      const unsigned c = r_[r1] & 31;
      const uint64_t pair = static_cast<uint64_t>(r_[r3]) << 32 | r_[r2];
      set_reg(r3, sub == 0x18 ? static_cast<uint32_t>((pair << c) >> 32)
                              : static_cast<uint32_t>(pair >> c));
      break;
    }
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: {  // MACT3, MAC3, MULT3, MUL3
      // The product's magnitude is at most 2^62, so adding a 32-bit accumulator still fits in 64
      // bits. The accumulator is reg3, read before it is overwritten.
      const int64_t prod = Signed(r_[r2]) * Signed(r_[r1]);
      const int64_t high = prod >> 32;
      uint32_t res;
      switch (sub) {
        case 0x1C: res = Saturate(Signed(r_[r3]) + high); break;
        case 0x1D: res = Saturate(Signed(r_[r3]) + prod); break;
        case 0x1E: res = static_cast<uint32_t>(high); break;
        default: res = Saturate(prod); break;
      }
      set_reg(r3, res);
      break;
    }
    case 0x20: case 0x21: case 0x22: case 0x23: {  // BILD, BDLD, BIST, BDST: 16 bytes
      // Internal instruction RAM is addressed from 0xFE000000, internal data RAM from 0.
      const uint32_t internal = r_[r2] + ((sub == 0x20 || sub == 0x22) ? 0xFE000000u : 0u);
      const uint32_t external = r_[r1];
      const bool load = sub <= 0x21;
      for (uint32_t i = 0; i < 16; ++i) {
        if (load)
          mem_.Write8(internal + i, mem_.Read8(external + i));
        else
          mem_.Write8(external + i, mem_.Read8(internal + i));
      }
      break;
    }
    case 0x30: case 0x31: case 0x32: case 0x33: {  // LDCP.W, LDCP.D, STCP.W, STCP.D
      // The reg2 field is a number in cpr_ here, not a general register.
      const unsigned c = r2;
      const uint32_t adr = r_[r1] + Sext10(second);
      // The word load replaces the low half and keeps the upper one. Addresses are rounded down:
      // with reg1 = 0x1000 and an offset field of 0x3FC (-4), a word access uses 0xFFC and a
      // doubleword access starts at 0xFF8, low word first.
      if (sub == 0x30) {
        cpr_[c] = (cpr_[c] & 0xFFFFFFFF00000000ull) | mem_.Read32(adr & ~3u);
      } else if (sub == 0x31) {
        const uint32_t a = adr & ~7u;
        cpr_[c] = static_cast<uint64_t>(mem_.Read32(a + 4)) << 32 | mem_.Read32(a);
      } else if (sub == 0x32) {
        mem_.Write32(adr & ~3u, static_cast<uint32_t>(cpr_[c]));
      } else {
        const uint32_t a = adr & ~7u;
        mem_.Write32(a, static_cast<uint32_t>(cpr_[c]));
        mem_.Write32(a + 4, static_cast<uint32_t>(cpr_[c] >> 32));
      }
      break;
    }
    case 0x34:  // MTCP.D rL, rH, c
      cpr_[r2] = static_cast<uint64_t>(r_[r3]) << 32 | r_[r1];
      break;
    case 0x35:  // MFCPH.W c, r
      set_reg(r1, static_cast<uint32_t>(cpr_[r2] >> 32));
      break;
    case 0x36:  // MFCPL.W c, r
      set_reg(r1, static_cast<uint32_t>(cpr_[r2]));
      break;
    // Accepted as no-ops, yet they still reach the PC step, so code that maintains caches runs on.
    case 0x38: case 0x39: case 0x3A:  // ICINV, DCINV, DCWB: no caches on this board
      break;
    default:
      return false;
  }
  pc_ += 4;
  return true;
}

// Bits 6 to 15 of the second halfword pick the operation and bit 5 is ignored. Whole 64-bit
// registers are combined, the PSW is not touched, and PC moves only when the operation is known.
bool Cpu::ExecVector(uint16_t first, uint16_t second) {
  const unsigned d = (first >> 5) & 31, b = first & 31, a = second & 31;
  switch (second & 0xFFC0) {
    case 0x7CC0: cpr_[d] = cpr_[b]; break;              // MOVCP.D
    case 0x7D00: cpr_[d] = ~cpr_[b]; break;             // NOTCP.D
    case 0x7D40: cpr_[d] = cpr_[b] | cpr_[a]; break;    // ORCP.D
    case 0x7D80: cpr_[d] = cpr_[b] & cpr_[a]; break;    // ANDCP.D
    case 0x7DC0: cpr_[d] = cpr_[b] ^ cpr_[a]; break;    // XORCP.D
    default: return false;                              // lane arithmetic: not on this board
  }
  pc_ += 4;
  return true;
}

}  // namespace board
