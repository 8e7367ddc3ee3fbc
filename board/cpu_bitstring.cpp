// Bit-string instructions. Their whole state lives in r26-r30, so a long string is done in
// pieces: the instruction runs again with PC unchanged until r28 reaches 0.
//   r26 destination bit offset, r27 source bit offset, r28 length in bits,
//   r29 destination word address (searches: bits skipped), r30 source word address.
#include <algorithm>

#include "board/cpu.h"

namespace board {
namespace {

constexpr uint32_t kBitsPerPiece = 1024;

// Search sub-ops 0-3: bit 0 downward, bit 1 looks for a 1.
void Advance(bool up, uint32_t& off, uint32_t& adr) {
  if (up) {
    if (++off == 32) {
      off = 0;
      adr += 4;
    }
  } else if (off == 0) {
    off = 31;
    adr -= 4;
  } else {
    --off;
  }
}

uint32_t Combine(unsigned sub, uint32_t d, uint32_t s) {
  switch (sub) {
    case 8: return d | s;         // ORBSU
    case 9: return d & s;         // ANDBSU
    case 10: return d ^ s;        // XORBSU
    case 11: return s;            // MOVBSU
    case 12: return d | (s ^ 1);  // ORNBSU
    case 13: return d & (s ^ 1);  // ANDNBSU
    case 14: return d ^ (s ^ 1);  // XORNBSU
    default: return s ^ 1;        // NOTBSU
  }
}

}  // namespace

void Cpu::ExecBitString(unsigned sub) {
  uint32_t soff = r_[27] & 31, len = r_[28], sadr = r_[30] & ~3u;
  if (sub <= 3) {
    const bool up = (sub & 1) == 0;
    const uint32_t want = (sub >> 1) & 1;
    uint32_t& p = sr_[kPsw];
    if (len == 0) {
      p |= psw::kZ;
      pc_ += 2;
      return;
    }
    uint32_t skipped = r_[29];
    const uint32_t todo = std::min(len, kBitsPerPiece);
    for (uint32_t i = 0; i < todo; ++i) {
      if (((mem_.Read32(sadr) >> soff) & 1) == want) {
        Advance(!up, soff, sadr);   // the bit before the hit, in the search direction
        r_[27] = soff;
        r_[28] = len;
        r_[29] = skipped;
        r_[30] = sadr;
        p &= ~psw::kZ;
        pc_ += 2;
        return;
      }
      ++skipped;
      --len;
      Advance(up, soff, sadr);
    }
    r_[27] = soff;
    r_[28] = len;
    r_[29] = skipped;
    r_[30] = sadr;
    if (len == 0) {
      p |= psw::kZ;
      pc_ += 2;
    }
    return;
  }

  uint32_t doff = r_[26] & 31, dadr = r_[29] & ~3u;
  const uint32_t todo = std::min(len, kBitsPerPiece);
  for (uint32_t i = 0; i < todo; ++i) {
    const uint32_t s = (mem_.Read32(sadr) >> soff) & 1;
    const uint32_t dw = mem_.Read32(dadr);
    const uint32_t d = (dw >> doff) & 1;
    const uint32_t nd = Combine(sub, d, s);
    mem_.Write32(dadr, (dw & ~(1u << doff)) | (nd << doff));
    Advance(true, soff, sadr);
    Advance(true, doff, dadr);
  }
  len -= todo;
  r_[26] = doff;
  r_[27] = soff;
  r_[28] = len;
  r_[29] = dadr;
  r_[30] = sadr;
  if (len == 0) pc_ += 2;
}

}  // namespace board
