// Prologue decoding for the back-trace.
#include "target/frame_prologue.h"

namespace {

constexpr uint16_t kAddiSpSp = 0xA463;       // ADDI imm16, sp, sp
constexpr uint16_t kAddImm5SpFirst = 0x4460; // ADD imm5, sp: 0x4460 to 0x447F
constexpr uint16_t kAddImm5SpLast = 0x447F;
constexpr uint16_t kMoveaR0R1 = 0xA020;      // MOVEA imm16, r0, r1
constexpr uint16_t kSubR1Sp = 0x0861;        // SUB r1, sp
constexpr uint16_t kJrWord = 0xA800;         // JR with a displacement below 0x10000
constexpr uint16_t kBrPrefix = 0x45;         // first >> 9 of BR
constexpr uint16_t kStoreMask = 0xFC1F;      // ST.W reg, disp16[sp]
constexpr uint16_t kStoreToSp = 0xDC03;
constexpr uint16_t kAddiSpR28 = 0xA783;      // ADDI imm16, sp, r28
constexpr uint16_t kMovSpR28 = 0x0383;       // MOV sp, r28
// Bounds of the decoding: skips followed, instructions after the allocation.
constexpr int kSkipLimit = 16;
constexpr int kInstructionLimit = 64;

int32_t SignExtend5(uint16_t v) { return (v & 0x10) ? static_cast<int32_t>(v & 0x1F) - 32 : static_cast<int32_t>(v & 0xF); }
int32_t SignExtend16(uint16_t v) { return static_cast<int16_t>(v); }

}  // namespace

PrologueFacts DecodePrologue(uint32_t start, const PrologueOptions& options, HalfwordReader read, void* context) {
  PrologueFacts f;
  uint32_t at = start;
  // Kind 3 may jump over code at the start of a function; only forward skips are followed.
  if (options.kind == kKindXN) {
    for (int skips = 0; skips < kSkipLimit; ++skips) {
      const uint16_t first = read(at, context);
      uint32_t skip = 0;
      if ((first >> 9) == kBrPrefix) {
        if (first & 0x100) break;  // a backward branch
        skip = first & 0xFF;
      } else if (first == kJrWord) {
        skip = read(at + 2, context);
      } else {
        break;
      }
      if (skip == 0) {
        f.afterAllocation = at;
        return f;  // a function that is one endless loop
      }
      at += skip & ~1u;
    }
  }
  f.afterAllocation = at;
  const uint16_t first = read(at, context);
  if (first == kAddiSpSp) {
    f.allocates = true;
    f.delta = SignExtend16(read(at + 2, context));
    f.allocationAt = at;
    at += 4;
  } else if (first >= kAddImm5SpFirst && first <= kAddImm5SpLast) {
    f.allocates = true;
    f.delta = SignExtend5(first);
    f.allocationAt = at;
    at += 2;
  } else if (options.kind == kKindXN && first == kMoveaR0R1 && read(at + 4, context) == kSubR1Sp) {
    f.allocates = true;
    f.delta = -static_cast<int32_t>(read(at + 2, context));
    f.allocationAt = at;
    at += 6;
  }
  f.afterAllocation = at;

  for (int n = 0; n < kInstructionLimit; ++n) {
    const uint16_t op = read(at, context);
    if ((op & kStoreMask) == kStoreToSp) {
      if (f.storeCount < kPrologueStoreLimit) {
        PrologueStore& s = f.stores[f.storeCount++];
        s.reg = static_cast<uint8_t>((op >> 5) & 31);
        s.offset = SignExtend16(read(at + 2, context)) & ~3;
        s.address = at;
      }
      at += 4;
    } else if (op == options.addPattern || (options.kind == kKindXC && op == kAddiSpR28)) {
      f.framePointerSet = true;
      at += 4;
    } else if (op == options.movPattern || (options.kind == kKindXC && op == kMovSpR28)) {
      f.framePointerSet = true;
      at += 2;
    } else {
      break;
    }
  }
  return f;
}
