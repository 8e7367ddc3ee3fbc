// Prologue decoding of the back-trace, by compiler kind: allocations, stores to the stack,
// frame-pointer set-ups and the skips of kind 3.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "target/frame_prologue.h"
#include "tests/board/v830_asm.h"

namespace {

using v830asm::Program;
// Assembles short V830 function starts with Program and compares what DecodePrologue finds in
// them: the stack allocation, the registers stored and whether a frame pointer was set up. Cases
// builds the table, and the first test runs each row through DecodePrologue, which fetches code
// through the ReadFrom callback. The same instructions appear under several compiler kinds,
// because the kind decides which of them still belong to the prologue. A second test feeds long
// repeated sequences to check that decoding stays bounded.
constexpr uint32_t kStart = 0x1000;
constexpr unsigned kSp = 3;

struct Code {
  std::vector<uint8_t> bytes;
};

// Joins two bytes, low byte first. Outside the program it returns 0xFFFF, which the rows that end
// inside their prologue rely on to finish it.
uint16_t ReadFrom(uint32_t address, void* context) {
  const auto& code = *static_cast<const Code*>(context);
  const uint32_t at = address - kStart;
  // at wraps to a huge value for an address below kStart, so that test comes first; at + 1 makes
  // sure the high byte exists too.
  if (address < kStart || at + 1 >= code.bytes.size()) return 0xFFFF;
  return static_cast<uint16_t>(code.bytes[at] | code.bytes[at + 1] << 8);
}

// A frameRegister of 3, the stack pointer itself, stands for no special choice, and the set-up
// words are then built for r29.
PrologueOptions Options(uint16_t kind, uint16_t frameRegister = 3) {
  const uint16_t f = frameRegister == 3 ? 29 : frameRegister;
  // The two words are ADDI from r3 and MOV from r3 with the destination in bits 9-5. For r29, 32 *
  // 29 is 0x3A0, giving 0xA7A3 and 0x03A3.
  return {kind, frameRegister, static_cast<uint16_t>(0xA403 + 32 * f), static_cast<uint16_t>(0x0003 + 32 * f)};
}

struct Case {
  std::string name;
  PrologueOptions options;
  Program code;
  bool allocates;
  // Signed change of the stack pointer in bytes, negative when the frame grows downward.
  int32_t delta;
  uint32_t allocationAt;                          // offset from the start
  std::vector<std::pair<int, int32_t>> stores;    // register, offset
  bool framePointer;
};

// An instruction that does not belong to the prologue ends it, so a store placed after one must be
// missing from the expected list.
std::vector<Case> Cases() {
  std::vector<Case> c;
  auto code = [] { return Program(kStart); };
  c.push_back({"ADDI -16 then r31 at 12", Options(kKindXG), code().addi(-16, kSp, kSp).st_w(31, 12, kSp).st_w(29, 8, kSp).add(1, 2),
               true, -16, 0, {{31, 12}, {29, 8}}, false});
  c.push_back({"ADD -8", Options(kKindXG), code().addi5(-8, kSp).st_w(6, 0, kSp), true, -8, 0, {{6, 0}}, false});
  c.push_back({"ADD 8 gives a frame above", Options(kKindXG), code().addi5(8, kSp), true, 8, 0, {}, false});
  // MOV r6,r10 ends the prologue at once, so the store of r31 behind it is not listed.
  c.push_back({"no allocation", Options(kKindXG), code().mov(6, 10).st_w(31, 12, kSp), false, 0, 0, {}, false});
  // The two low bits of a word store's offset are dropped: -6 becomes -8.
  c.push_back({"store offsets lose their low bits", Options(kKindXG), code().addi(-32, kSp, kSp).st_w(31, -6, kSp),
               true, -32, 0, {{31, -8}}, false});
  // -XC: the frame-pointer set-ups are passed over and noted.
  c.push_back({"-XC ADDI sp to r29 after the stores", Options(kKindXC),
               code().addi(-24, kSp, kSp).st_w(31, 20, kSp).st_w(29, 16, kSp).addi(16, kSp, 29).st_w(28, 12, kSp),
               true, -24, 0, {{31, 20}, {29, 16}, {28, 12}}, true});
  c.push_back({"-XC MOV sp to r29", Options(kKindXC), code().addi5(-8, kSp).st_w(31, 4, kSp).mov(kSp, 29), true, -8, 0, {{31, 4}}, true});
  c.push_back({"-XC MOV sp to r28", Options(kKindXC), code().addi5(-8, kSp).mov(kSp, 28).st_w(31, 4, kSp), true, -8, 0, {{31, 4}}, true});
  c.push_back({"-XC ADDI sp to r28", Options(kKindXC), code().addi5(-8, kSp).addi(4, kSp, 28).st_w(31, 4, kSp), true, -8, 0, {{31, 4}}, true});
  // Same code as the -XC row for r28, but here the MOV ends the prologue and the later store is
  // lost.
  c.push_back({"-XG ends at MOV sp to r28", Options(kKindXG), code().addi5(-8, kSp).mov(kSp, 28).st_w(31, 4, kSp), true, -8, 0, {}, false});
  c.push_back({"-XCR5 set-up of r5", Options(kKindXC, 5), code().addi5(-8, kSp).st_w(5, 0, kSp).mov(kSp, 5), true, -8, 0, {{5, 0}}, true});
  // -XN: forward BR and JR skips, and MOVEA with SUB.
  c.push_back({"-XN BR skip", Options(kKindXN), code().b(v830asm::kT, 6).raw(0).raw(0).addi(-16, kSp, kSp).st_w(31, 12, kSp),
               true, -16, 6, {{31, 12}}, false});
  // JR takes 4 bytes and the two raw halfwords 4 more, so the allocation starts at 8. That is the
  // MOVEA which loads 24 into r1, not the SUB at 12.
  c.push_back({"-XN JR skip then MOVEA and SUB", Options(kKindXN),
               code().jr(8).raw(0).raw(0).movea(24, 0, 1).sub(1, kSp).st_w(31, 20, kSp), true, -24, 8, {{31, 20}}, false});
  // A branch to itself must not be followed as a skip, or decoding would make no progress.
  c.push_back({"-XN BR of 0 is a loop", Options(kKindXN), code().b(v830asm::kT, 0).addi(-16, kSp, kSp), false, 0, 0, {}, false});
  c.push_back({"-XN backward BR is no skip", Options(kKindXN), code().b(v830asm::kT, -4).addi(-16, kSp, kSp), false, 0, 0, {}, false});
  c.push_back({"-XN JR of 0 is a loop", Options(kKindXN), code().jr(0).addi(-16, kSp, kSp), false, 0, 0, {}, false});
  c.push_back({"-XG takes BR as code", Options(kKindXG), code().b(v830asm::kT, 6).raw(0).raw(0).addi(-16, kSp, kSp), false, 0, 0, {}, false});
  c.push_back({"-XG takes MOVEA and SUB as code", Options(kKindXG), code().movea(24, 0, 1).sub(1, kSp), false, 0, 0, {}, false});
  return c;
}

TEST(FramePrologue, DecodesAllocationsStoresAndSetUps) {
  for (Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Code code{c.code.bytes()};
    const PrologueFacts f = DecodePrologue(kStart, c.options, ReadFrom, &code);
    EXPECT_EQ(f.allocates, c.allocates);
    EXPECT_EQ(f.delta, c.delta);
    // Without an allocation there is no meaningful address to compare.
    if (c.allocates) {
      EXPECT_EQ(f.allocationAt, kStart + c.allocationAt);
    }
    std::vector<std::pair<int, int32_t>> stores;
    for (int i = 0; i < f.storeCount; ++i) stores.emplace_back(f.stores[i].reg, f.stores[i].offset);
    // Compared in order, so stores must be reported as they stand in the code.
    EXPECT_EQ(stores, c.stores);
    EXPECT_EQ(f.framePointerSet, c.framePointer);
  }
}

TEST(FramePrologue, EndlessChainsOfSkipsAndStoresStayBounded) {
  Program skips(kStart);
  // BR 2 lands on the next BR, making a chain of 200 skips with no allocation at its end.
  for (int i = 0; i < 200; ++i) skips.b(v830asm::kT, 2);
  Code code{skips.bytes()};
  EXPECT_FALSE(DecodePrologue(kStart, Options(kKindXN), ReadFrom, &code).allocates);

  Program stores(kStart);
  stores.addi5(-8, kSp);
  for (int i = 0; i < 100; ++i) stores.st_w(31, 4, kSp);
  Code many{stores.bytes()};
  const PrologueFacts f = DecodePrologue(kStart, Options(kKindXG), ReadFrom, &many);
  // Needs a kPrologueStoreLimit of at most 100, the number of stores written above.
  EXPECT_EQ(f.storeCount, kPrologueStoreLimit);
}

}  // namespace
