// Instruction semantics of the simulator. Expected values are worked out by hand from the
// architecture's rules (two's complement arithmetic, the flag definitions), not taken from
// the simulator.
#include <gtest/gtest.h>

#include <cstring>

#include "board/cpu.h"
#include "tests/board/v830_asm.h"

namespace {

using board::Cpu;
using board::CpuEvent;
using namespace board::psw;

constexpr uint32_t kCode = 0x1000;
constexpr uint32_t kData = 0x2000;

// RAM at 0 and over the exception vectors, so that handlers can be placed there.
class BoardCpuTest : public ::testing::Test {
 protected:
  BoardCpuTest()
      : mem_({{0x00000000, 0x10000, true}, {0xFFFFFE00, 0x200, true}}), cpu_(mem_, io_) {
    cpu_.WriteSysreg(board::kPsw, 0);
  }

  void Load(const v830asm::Program& p, uint32_t at = kCode) {
    const auto bytes = p.bytes();
    mem_.Poke(at, bytes.data(), bytes.size());
  }
  // Loads the program at kCode and runs it up to its final HALT.
  CpuEvent RunProgram(const v830asm::Program& p, uint64_t max = 1000) {
    Load(p);
    cpu_.set_pc(kCode);
    cpu_.Wake();   // from the HALT that ended the previous program
    return cpu_.Run(max);
  }
  uint32_t Flags() const { return cpu_.sysreg(board::kPsw) & (kZ | kS | kOv | kCy); }
  void SetFloat(unsigned r, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    cpu_.set_reg(r, v);
  }
  float GetFloat(unsigned r) const {
    const uint32_t v = cpu_.reg(r);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }

  board::Memory mem_;
  board::IoSpace io_;
  Cpu cpu_;
};

struct ArithCase {
  const char* what;
  uint32_t a;       // reg2
  uint32_t b;       // reg1
  uint32_t result;
  uint32_t flags;
};

TEST_F(BoardCpuTest, AddFlagsAtEdgeValues) {
  const ArithCase cases[] = {
      {"small", 1, 2, 3, 0},
      {"signed overflow", 0x7FFFFFFF, 1, 0x80000000, kS | kOv},
      {"carry to zero", 0xFFFFFFFF, 1, 0, kZ | kCy},
      {"both", 0x80000000, 0x80000000, 0, kZ | kCy | kOv},
      {"minus one twice", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, kS | kCy},
  };
  for (const ArithCase& c : cases) {
    cpu_.set_reg(1, c.b);
    cpu_.set_reg(2, c.a);
    RunProgram(v830asm::Program(kCode).add(1, 2).halt());
    EXPECT_EQ(cpu_.reg(2), c.result) << c.what;
    EXPECT_EQ(Flags(), c.flags) << c.what;
  }
}

TEST_F(BoardCpuTest, SubAndCmpFlagsAtEdgeValues) {
  const ArithCase cases[] = {
      {"equal", 5, 5, 0, kZ},
      {"borrow", 0, 1, 0xFFFFFFFF, kS | kCy},
      {"negative overflow", 0x80000000, 1, 0x7FFFFFFF, kOv},
      {"positive minus negative", 0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, kS | kOv | kCy},
  };
  for (const ArithCase& c : cases) {
    cpu_.set_reg(1, c.b);
    cpu_.set_reg(2, c.a);
    cpu_.set_reg(3, c.a);
    RunProgram(v830asm::Program(kCode).sub(1, 2).cmp(1, 3).halt());
    EXPECT_EQ(cpu_.reg(2), c.result) << c.what;
    EXPECT_EQ(cpu_.reg(3), c.a) << c.what << ": CMP writes nothing";
    EXPECT_EQ(Flags(), c.flags) << c.what;
  }
}

TEST_F(BoardCpuTest, ShiftFlagsAtEdgeValues) {
  struct ShiftCase {
    const char* what;
    unsigned op;   // 0x04 SHL, 0x05 SHR, 0x07 SAR
    uint32_t value, count, result, flags;
  };
  const ShiftCase cases[] = {
      {"shl out of the top", 0x04, 0x80000001, 1, 2, kCy},
      {"shl by 0 clears CY", 0x04, 0x12345678, 0, 0x12345678, 0},
      {"shl count uses 5 bits", 0x04, 1, 33, 2, 0},
      {"shl to negative", 0x04, 0x40000000, 1, 0x80000000, kS},
      {"shr to zero", 0x05, 1, 1, 0, kZ | kCy},
      {"shr 31", 0x05, 0x80000000, 31, 1, 0},
      {"sar keeps sign", 0x07, 0x80000000, 31, 0xFFFFFFFF, kS},
      {"sar carry", 0x07, 0xFFFFFFFF, 1, 0xFFFFFFFF, kS | kCy},
  };
  for (const ShiftCase& c : cases) {
    cpu_.set_reg(3, 0x80000000);
    cpu_.set_reg(4, c.count);
    cpu_.set_reg(5, c.value);
    // An ADD that sets Z, CY and OV first, so the shift has to set every flag itself.
    RunProgram(v830asm::Program(kCode).add(3, 3).I(c.op, 4, 5).halt());
    EXPECT_EQ(cpu_.reg(5), c.result) << c.what;
    EXPECT_EQ(Flags(), c.flags) << c.what;
  }
}

TEST_F(BoardCpuTest, ImmediateShiftAndSignExtendedImmediates) {
  cpu_.set_reg(5, 0x00000003);
  RunProgram(v830asm::Program(kCode)
                 .shli(30, 5)        // 0xC0000000, CY = 0 (bit 2 of 3 is 0)
                 .movi(-1, 6)        // imm5 sign-extended
                 .cmpi(-1, 6)        // Z
                 .setf(v830asm::kZ, 7)
                 .movea(-2, 0, 8)    // 0xFFFFFFFE
                 .movhi(0x1234, 8, 9)
                 .ori(0x8000, 0, 10)  // zero-extended
                 .halt());
  EXPECT_EQ(cpu_.reg(5), 0xC0000000u);
  EXPECT_EQ(cpu_.reg(6), 0xFFFFFFFFu);
  EXPECT_EQ(cpu_.reg(7), 1u);
  EXPECT_EQ(cpu_.reg(8), 0xFFFFFFFEu);
  EXPECT_EQ(cpu_.reg(9), 0x1233FFFEu);
  EXPECT_EQ(cpu_.reg(10), 0x00008000u);
}

TEST_F(BoardCpuTest, MultiplyAndDivide) {
  cpu_.set_reg(1, 0x10000);
  cpu_.set_reg(2, 0x10000);
  RunProgram(v830asm::Program(kCode).mul(1, 2).halt());
  EXPECT_EQ(cpu_.reg(2), 0u);
  EXPECT_EQ(cpu_.reg(30), 1u);
  EXPECT_EQ(Flags(), kZ | kOv);

  cpu_.set_reg(1, 2);
  cpu_.set_reg(2, static_cast<uint32_t>(-7));
  RunProgram(v830asm::Program(kCode).div(1, 2).halt());
  EXPECT_EQ(cpu_.reg(2), static_cast<uint32_t>(-3));
  EXPECT_EQ(cpu_.reg(30), static_cast<uint32_t>(-1)) << "remainder takes the dividend's sign";
  EXPECT_EQ(Flags(), kS);

  cpu_.set_reg(1, 0xFFFFFFFF);
  cpu_.set_reg(2, 0x80000000);
  RunProgram(v830asm::Program(kCode).div(1, 2).halt());
  EXPECT_EQ(cpu_.reg(2), 0x80000000u);
  EXPECT_EQ(cpu_.reg(30), 0u);
  EXPECT_EQ(Flags() & (kOv | kS | kZ), kOv | kS);

  cpu_.set_reg(1, 0xFFFFFFFF);
  cpu_.set_reg(30, 0x80000000);
  RunProgram(v830asm::Program(kCode).divu(1, 30).halt());
  EXPECT_EQ(cpu_.reg(30), 0u) << "the quotient is written after the remainder";
}

TEST_F(BoardCpuTest, DivideByZeroRaisesWithStateUnchanged) {
  cpu_.set_reg(1, 0);
  cpu_.set_reg(2, 1234);
  cpu_.set_reg(30, 99);
  Load(v830asm::Program(kCode).movi(0, 0).div(1, 2));
  cpu_.set_pc(kCode);
  EXPECT_EQ(cpu_.Run(10), CpuEvent::kException);
  EXPECT_EQ(cpu_.pc(), 0xFFFFFF80u);
  EXPECT_EQ(cpu_.sysreg(board::kEcr) & 0xFFFF, 0xFF80u);
  EXPECT_EQ(cpu_.sysreg(board::kEipc), kCode + 2) << "restore PC is the DIV itself";
  EXPECT_EQ(cpu_.reg(2), 1234u);
  EXPECT_EQ(cpu_.reg(30), 99u);
  EXPECT_EQ(cpu_.sysreg(board::kPsw) & (kEp | kId), kEp | kId);
}

TEST_F(BoardCpuTest, CaxiSwapsOnlyWhenEqualAndAlwaysLoads) {
  mem_.Write32(kData, 5);
  cpu_.set_reg(1, kData + 1);   // the low two address bits are ignored
  cpu_.set_reg(2, 5);
  cpu_.set_reg(30, 9);
  RunProgram(v830asm::Program(kCode).caxi(-1, 1, 2).halt());
  EXPECT_EQ(mem_.Read32(kData), 9u);
  EXPECT_EQ(cpu_.reg(2), 5u);
  EXPECT_EQ(Flags(), kZ);

  mem_.Write32(kData, 7);
  cpu_.set_reg(1, kData);
  cpu_.set_reg(2, 5);
  RunProgram(v830asm::Program(kCode).caxi(0, 1, 2).halt());
  EXPECT_EQ(mem_.Read32(kData), 7u);
  EXPECT_EQ(cpu_.reg(2), 7u);
  EXPECT_EQ(Flags(), kS | kCy) << "flags of 5 - 7";
}

TEST_F(BoardCpuTest, BitStringMoveAcrossAWordBoundary) {
  // Source bits 28..35: 0xA in the top nibble of the first word, 0xB in the low nibble of the
  // next, so the 8-bit string is 0xBA. It lands at destination bits 30..37.
  mem_.Write32(kData, 0xA0000000);
  mem_.Write32(kData + 4, 0x0000000B);
  mem_.Write32(0x3000, 0x0000FFFF);
  mem_.Write32(0x3004, 0xFFFFFF00);
  cpu_.set_reg(26, 30);
  cpu_.set_reg(27, 28);
  cpu_.set_reg(28, 8);
  cpu_.set_reg(29, 0x3000);
  cpu_.set_reg(30, kData);
  RunProgram(v830asm::Program(kCode).bitstring(0x0B).halt());   // MOVBSU
  EXPECT_EQ(mem_.Read32(0x3000), 0x8000FFFFu);   // bits 30, 31 = 0, 1 (low bits of 0xBA)
  EXPECT_EQ(mem_.Read32(0x3004), 0xFFFFFF2Eu);   // bits 0..5 = 0xBA >> 2, the rest kept
  EXPECT_EQ(cpu_.reg(28), 0u);
  EXPECT_EQ(cpu_.reg(26), 6u);
  EXPECT_EQ(cpu_.reg(29), 0x3004u);
  EXPECT_EQ(cpu_.reg(27), 4u);
  EXPECT_EQ(cpu_.reg(30), kData + 4);
  EXPECT_TRUE(cpu_.halted()) << "the instruction finished and PC moved on";
}

TEST_F(BoardCpuTest, BitStringSearchAcrossAWordBoundary) {
  mem_.Write32(kData, 0);
  mem_.Write32(kData + 4, 0x10);   // the first 1 from bit 4 upward: second word, bit 4
  cpu_.set_reg(27, 4);
  cpu_.set_reg(28, 64);
  cpu_.set_reg(29, 0);
  cpu_.set_reg(30, kData);
  cpu_.WriteSysreg(board::kPsw, kZ);
  RunProgram(v830asm::Program(kCode).bitstring(0x02).halt());   // SCH1BSU
  EXPECT_EQ(cpu_.reg(29), 32u) << "28 + 4 bits skipped";
  EXPECT_EQ(cpu_.reg(28), 32u);
  EXPECT_EQ(cpu_.reg(30), kData + 4) << "points at the bit before the hit";
  EXPECT_EQ(cpu_.reg(27), 3u);
  EXPECT_EQ(Flags() & kZ, 0u);

  // Nothing found: length 0 and Z set.
  cpu_.set_reg(27, 0);
  cpu_.set_reg(28, 4);
  cpu_.set_reg(29, 0);
  cpu_.set_reg(30, kData);
  RunProgram(v830asm::Program(kCode).bitstring(0x02).halt());
  EXPECT_EQ(cpu_.reg(28), 0u);
  EXPECT_EQ(cpu_.reg(29), 4u);
  EXPECT_EQ(Flags() & kZ, kZ);
}

TEST_F(BoardCpuTest, TrapAndRetiRoundTrip) {
  cpu_.set_report_exceptions(false);
  // Handler for TRAP 0-15: record PSW and ECR, then return.
  Load(v830asm::Program(0xFFFFFFA0).stsr(board::kPsw, 12).stsr(board::kEcr, 13).reti(),
       0xFFFFFFA0);
  // Handler for TRAP 16-31.
  Load(v830asm::Program(0xFFFFFFB0).movi(1, 14).reti(), 0xFFFFFFB0);
  cpu_.WriteSysreg(board::kPsw, kCy | kZ);
  EXPECT_EQ(RunProgram(v830asm::Program(kCode).trap(5).movi(7, 11).trap(17).halt()),
            CpuEvent::kHalt);
  EXPECT_EQ(cpu_.reg(11), 7u) << "returned to the instruction after the TRAP";
  EXPECT_EQ(cpu_.reg(12), kCy | kZ | kEp | kId) << "handler runs with EP and ID set";
  EXPECT_EQ(cpu_.reg(13) & 0xFFFF, 0xFFA5u);
  EXPECT_EQ(cpu_.reg(14), 1u) << "TRAP 17 uses the second vector";
  EXPECT_EQ(cpu_.sysreg(board::kEipc), kCode + 6);
  EXPECT_EQ(Flags(), kCy | kZ) << "RETI restored the PSW";
  EXPECT_EQ(cpu_.sysreg(board::kPsw) & (kEp | kId), 0u);
}

TEST_F(BoardCpuTest, InvalidOpcodeRaisesAndNeverAborts) {
  const uint16_t invalid[][2] = {
      {0xF800, 0xFC00},   // an unused floating-point sub-op
      {0x7C04, 0x0000},   // outside the bit-string patterns of its group
      {0x6C00, 0x6980},   // vector lane arithmetic, not on this board
  };
  for (const auto& code : invalid) {
    cpu_.WriteSysreg(board::kPsw, 0);
    v830asm::Program p(kCode);
    p.raw(code[0]).raw(code[1]);
    EXPECT_EQ(RunProgram(p), CpuEvent::kException) << std::hex << code[0];
    EXPECT_EQ(cpu_.sysreg(board::kEcr) & 0xFFFF, 0xFF90u);
    EXPECT_EQ(cpu_.sysreg(board::kEipc), kCode) << "restore PC is the instruction";
    EXPECT_EQ(cpu_.pc(), 0xFFFFFF90u);
  }
  // A jump into unmapped memory raises it at the target address.
  cpu_.WriteSysreg(board::kPsw, 0);
  cpu_.set_pc(0x80000000);
  EXPECT_EQ(cpu_.Run(10), CpuEvent::kException);
  EXPECT_EQ(cpu_.sysreg(board::kEipc), 0x80000000u);
  EXPECT_EQ(cpu_.sysreg(board::kEcr) & 0xFFFF, 0xFF90u);

  // The same while NP = 1 is a debug trap.
  cpu_.WriteSysreg(board::kPsw, kNp);
  v830asm::Program p(kCode);
  p.raw(0xF800).raw(0xFC00);
  EXPECT_EQ(RunProgram(p), CpuEvent::kDebugTrap);
  EXPECT_EQ(cpu_.sysreg(board::kDpc), kCode);
  EXPECT_EQ(cpu_.pc(), 0xFFFFFFE0u);
}

TEST_F(BoardCpuTest, BreakValuesStopBeforeExecuting) {
  for (uint16_t patch : {0x6C24, 0x6C34, 0x6C44}) {
    v830asm::Program p(kCode);
    p.movi(3, 4).raw(patch).movi(5, 4);
    cpu_.set_reg(4, 0);
    EXPECT_EQ(RunProgram(p), CpuEvent::kBreak);
    EXPECT_EQ(cpu_.pc(), kCode + 2);
    EXPECT_EQ(cpu_.reg(4), 3u);
  }
  // A vector-group op with a known second halfword runs as one 32-bit instruction.
  cpu_.set_cpr(1, 0x1122334455667788ull);
  v830asm::Program p(kCode);
  p.raw(0x6C00 | 2 << 5 | 1).raw(0x7CC0).halt();   // MOVCP.D cpr1 -> cpr2
  EXPECT_EQ(RunProgram(p), CpuEvent::kHalt);
  EXPECT_EQ(cpu_.cpr(2), 0x1122334455667788ull);
}

// Instructions run once and then rewritten run as rewritten, however the bytes change: by
// the program's own store (first or second halfword), by the host, by a fill; and a break
// patched over a run instruction stops there.
TEST_F(BoardCpuTest, RewrittenInstructionsRunAsRewritten) {
  enum Way { kOwnStore, kPoke, kWrite16, kFill };
  struct Case {
    const char* what;
    Way way;
    uint32_t at;
    uint16_t halfword;
    uint32_t expected;
  } cases[] = {
      {"own store, first halfword", kOwnStore, kCode, 0x40A2 /* MOV 2,r5 */, 2},
      {"own store, second halfword", kOwnStore, kCode + 2, 0x5678, 0x5678},
      {"host copy", kPoke, kCode + 2, 0x0BCD, 0x0BCD},
      {"monitor store", kWrite16, kCode, 0x40A7 /* MOV 7,r5 */, 7},
      {"fill", kFill, kCode + 2, 0x0042, 0x0042},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v830asm::Program p(kCode);
    p.movea(0x1234, 0, 5).halt();                       // 1000: the instruction rewritten
    EXPECT_EQ(RunProgram(p), CpuEvent::kHalt);
    EXPECT_EQ(cpu_.reg(5), 0x1234u);
    switch (c.way) {
      case kOwnStore: {
        v830asm::Program patcher(0x1100);
        patcher.movea(c.halfword, 0, 8).movea(c.at, 0, 9).st_h(8, 0, 9);
        patcher.jr(static_cast<int>(kCode - patcher.here()));
        Load(patcher, 0x1100);
        cpu_.set_pc(0x1100);
        cpu_.Wake();
        EXPECT_EQ(cpu_.Run(1000), CpuEvent::kHalt);
        break;
      }
      case kPoke: {
        const uint8_t bytes[] = {static_cast<uint8_t>(c.halfword), static_cast<uint8_t>(c.halfword >> 8)};
        mem_.Poke(c.at, bytes, 2);
        break;
      }
      case kWrite16: mem_.Write16(c.at, c.halfword); break;
      case kFill: mem_.Fill(c.at, c.at + 2, c.halfword, 2); break;
    }
    if (c.way != kOwnStore) {
      cpu_.set_pc(kCode);
      cpu_.Wake();
      EXPECT_EQ(cpu_.Run(1000), CpuEvent::kHalt);
    }
    EXPECT_EQ(cpu_.reg(5), c.expected);
  }
  v830asm::Program p(kCode);
  p.movi(1, 4).addi5(1, 4).halt();
  EXPECT_EQ(RunProgram(p), CpuEvent::kHalt);
  mem_.Write16(kCode + 2, 0x6C24);
  cpu_.set_pc(kCode);
  cpu_.Wake();
  EXPECT_EQ(cpu_.Run(1000), CpuEvent::kBreak);
  EXPECT_EQ(cpu_.pc(), kCode + 2);
  EXPECT_EQ(cpu_.reg(4), 1u);
}

TEST_F(BoardCpuTest, BranchesJumpsAndLinks) {
  v830asm::Program p(kCode);
  p.movi(0, 5)              // 1000
      .cmpi(0, 5)           // 1002: Z
      .b(v830asm::kNZ, 8)   // 1004: not taken
      .b(v830asm::kZ, 6)    // 1006: taken to 100C
      .movi(1, 6)           // 1008: skipped
      .halt()               // 100A
      .jal(8)               // 100C: to 1014, r31 = 1010
      .halt()               // 1010
      .halt()               // 1012
      .movea(0x1021, 0, 7)  // 1014
      .jmp(7);              // 1018: to 1020 (bit 0 dropped)
  p.raw(0x9A00).raw(0x9A00).halt();   // 101A..101E (NOP never branches)
  p.halt();                            // 1020
  EXPECT_EQ(RunProgram(p), CpuEvent::kHalt);
  EXPECT_EQ(cpu_.reg(6), 0u);
  EXPECT_EQ(cpu_.reg(31), 0x1010u);
  EXPECT_EQ(cpu_.pc(), 0x1022u);
}

TEST_F(BoardCpuTest, SystemRegisterWriteRules) {
  cpu_.set_reg(5, 0xFFFFFFFF);
  RunProgram(v830asm::Program(kCode)
                 .ldsr(5, board::kPsw)
                 .ldsr(5, board::kEcr)
                 .ldsr(5, board::kEipc)
                 .ldsr(5, board::kTkcw)
                 .stsr(board::kPsw, 6)
                 .stsr(10, 7)   // reserved
                 .halt());
  EXPECT_EQ(cpu_.reg(6), board::psw::kMask);
  EXPECT_EQ(cpu_.sysreg(board::kEcr), 0x0000FFF0u) << "ECR is read-only";
  EXPECT_EQ(cpu_.sysreg(board::kEipc), 0xFFFFFFFEu);
  EXPECT_EQ(cpu_.sysreg(board::kTkcw), 0xE0u);
  EXPECT_EQ(cpu_.reg(7), 0u);
}

TEST_F(BoardCpuTest, LoadsStoresAndIo) {
  mem_.Write32(kData, 0x80FF7F81);
  cpu_.set_reg(1, kData);
  cpu_.set_reg(9, 0xCAFEBABE);
  RunProgram(v830asm::Program(kCode)
                 .ld_b(0, 1, 2)      // 0x81 sign-extended
                 .ld_h(1, 1, 3)      // address bit 0 dropped: 0x7F81
                 .ld_w(2, 1, 4)      // bits 1-0 dropped
                 .st_h(9, 8, 1)
                 .out_w(9, 0x10, 0)
                 .in_w(0x10, 0, 10)
                 .movhi(0x8000, 0, 11)
                 .ld_w(0, 11, 12)    // unmapped
                 .halt());
  EXPECT_EQ(cpu_.reg(2), 0xFFFFFF81u);
  EXPECT_EQ(cpu_.reg(3), 0x00007F81u);
  EXPECT_EQ(cpu_.reg(4), 0x80FF7F81u);
  EXPECT_EQ(mem_.Read32(kData + 8), 0x0000BABEu);
  EXPECT_EQ(cpu_.reg(10), 0xCAFEBABEu);
  EXPECT_EQ(cpu_.reg(12), 0xFFFFFFFFu);
  ASSERT_GE(io_.log().size(), 2u);
  EXPECT_TRUE(io_.log()[0].write);
  EXPECT_EQ(io_.log()[0].address, 0x10u);
}

TEST_F(BoardCpuTest, FloatingPoint) {
  SetFloat(1, 2.25f);
  SetFloat(2, 1.5f);
  RunProgram(v830asm::Program(kCode).ext(0x04, 1, 2).halt());   // ADDF.S
  EXPECT_EQ(GetFloat(2), 3.75f);
  EXPECT_EQ(Flags(), 0u);

  SetFloat(1, 4.0f);
  SetFloat(2, 1.0f);
  RunProgram(v830asm::Program(kCode).ext(0x05, 1, 2).halt());   // SUBF.S: 1 - 4
  EXPECT_EQ(GetFloat(2), -3.0f);
  EXPECT_EQ(Flags(), kS | kCy);

  SetFloat(3, 2.5f);
  SetFloat(4, -2.7f);
  RunProgram(v830asm::Program(kCode).ext(0x03, 3, 5).ext(0x0B, 4, 6).halt());
  EXPECT_EQ(cpu_.reg(5), 2u) << "CVT.SW rounds to even";
  EXPECT_EQ(cpu_.reg(6), static_cast<uint32_t>(-2)) << "TRNC.SW truncates";

  struct Trap {
    const char* what;
    unsigned sub;
    float a, b;   // reg2, reg1
    uint16_t code;
  };
  const Trap traps[] = {
      {"x / 0", 0x07, 1.0f, 0.0f, 0xFF68},
      {"0 / 0", 0x07, 0.0f, 0.0f, 0xFF70},
      {"reserved operand", 0x04, 1.0f, __builtin_nanf(""), 0xFF60},
      {"out of range", 0x03, 0.0f, 3e9f, 0xFF70},
  };
  for (const Trap& t : traps) {
    cpu_.WriteSysreg(board::kPsw, 0);
    SetFloat(2, t.a);
    SetFloat(1, t.b);
    const uint32_t before = cpu_.reg(2);
    v830asm::Program p(kCode);
    p.ext(t.sub, 1, 2);
    EXPECT_EQ(RunProgram(p), CpuEvent::kException) << t.what;
    EXPECT_EQ(cpu_.sysreg(board::kEcr) & 0xFFFF, t.code) << t.what;
    EXPECT_EQ(cpu_.reg(2), before) << t.what << ": reg2 unchanged";
    EXPECT_EQ(cpu_.sysreg(board::kEipc), kCode) << t.what;
  }
}

TEST_F(BoardCpuTest, V830SaturatingOperations) {
  cpu_.set_reg(1, 1);
  cpu_.set_reg(2, 0x7FFFFFFF);
  cpu_.set_reg(4, 0x10000);
  RunProgram(v830asm::Program(kCode)
                 .ext(0x10, 1, 2, 3)   // SATADD3 r1, r2, r3
                 .ext(0x1E, 4, 4, 5)   // MULT3: high word of 0x10000^2
                 .ext(0x12, 1, 2, 6)   // MIN3
                 .halt());
  EXPECT_EQ(cpu_.reg(3), 0x7FFFFFFFu);
  EXPECT_EQ(cpu_.sysreg(board::kPsw) & kSat, kSat);
  EXPECT_EQ(cpu_.sysreg(board::kPsw) & kOv, kOv);
  EXPECT_EQ(cpu_.reg(5), 1u);
  EXPECT_EQ(cpu_.reg(6), 1u);
}

// Straight runs of instructions run as one block when the budget allows; the full decoder
// runs them one at a time. Both must leave the same registers, flags and
// memory after any number of instructions: every flag-setting operation on edge values,
// read back by each branch condition and each SETF (also after LDSR set them all), after
// operations whose flags nothing reads, with
// results written to r0 and a store
// that rewrites the next instruction of its own block.
TEST(BoardCpuBlocks, BlocksAndSingleStepsAgreeAfterAnyBudget) {
  struct Machine {
    board::Memory mem{{{0x00000000, 0x10000, true}}};
    board::IoSpace io;
    Cpu cpu{mem, io};
  };
  v830asm::Program p(kCode);
  const uint32_t pairs[][2] = {{0, 0}, {0x7FFFFFFF, 1}, {0x80000000, 0xFFFFFFFF}, {5, 7}, {0xFFFFFFFF, 1}};
  int record = 0;
  auto readFlags = [&] {
    for (unsigned c = 0; c < 16; ++c) {
      p.b(c, 6).movea(static_cast<int>(c * 37 + 1), 9, 9);   // skipped when taken
      p.setf(c, 8).st_b(8, static_cast<int>(kData + record++), 0);
    }
  };
  p.movi(15, 5).ldsr(5, board::kPsw);   // every flag, Z and S together
  readFlags();
  for (unsigned op = 0; op < 17; ++op) {
    for (const auto& pair : pairs) {
      p.li(pair[0], 6).li(pair[1], 7);
      p.add(6, 13).shli(1, 13).xor_(7, 13).addi5(3, 13);   // flags set again before any use
      switch (op) {
        case 0: p.add(7, 6); break;
        case 1: p.sub(7, 6); break;
        case 2: p.cmp(7, 6); break;
        case 3: p.shli(1, 6); break;
        case 4: p.shri(1, 6); break;
        case 5: p.sari(31, 6); break;
        case 6: p.or_(7, 6); break;
        case 7: p.and_(7, 6); break;
        case 8: p.xor_(7, 6); break;
        case 9: p.not_(6, 6); break;
        case 10: p.addi5(-1, 6); break;
        case 11: p.addi(-1, 6, 6); break;
        case 12: p.cmpi(-1, 6); break;
        case 13: p.ori(0x8000, 6, 6); break;
        case 14: p.xori(0xFFFF, 6, 6); break;
        case 15: p.andi(0x8001, 6, 0); break;   // result dropped, flags kept
        default: p.add(6, 0); break;            // r0 read and written
      }
      readFlags();
    }
  }
  // Rewrites the MOV at `patched` (MOV 1,r10 becomes MOV 2,r10) from the same block.
  p.li(0x4142, 11).movea(0, 0, 10);
  const uint32_t patched = p.here() + 8;
  p.movea(static_cast<int>(patched), 0, 12).st_h(11, 0, 12).movi(1, 10).add(10, 10).halt();
  const std::vector<uint8_t> image = p.bytes();
  const uint64_t total = image.size();   // more than the instructions, so the HALT ends the run

  auto start = [&](Machine& m) {
    m.mem.Poke(kCode, image.data(), image.size());
    m.cpu.set_pc(kCode);
    m.cpu.WriteSysreg(board::kPsw, 0);
  };
  auto same = [&](Machine& a, Machine& b, uint64_t budget) {
    SCOPED_TRACE(budget);
    EXPECT_EQ(a.cpu.pc(), b.cpu.pc());
    EXPECT_EQ(a.cpu.sysreg(board::kPsw), b.cpu.sysreg(board::kPsw));
    for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(a.cpu.reg(i), b.cpu.reg(i)) << "r" << i;
    std::vector<uint8_t> da(record), db(record);
    a.mem.Peek(kData, da.data(), da.size());
    b.mem.Peek(kData, db.data(), db.size());
    EXPECT_EQ(da, db);
  };
  Machine stepped;
  stepped.cpu.set_full_decoder_only(true);
  start(stepped);
  std::vector<Machine> runs(1);
  uint64_t steps = 0;
  for (; steps < total && stepped.cpu.Step() == CpuEvent::kBudget; ++steps) {
    // Budgets that end inside blocks and at their ends.
    if (steps % 7 == 3) {
      Machine whole;
      start(whole);
      uint64_t done = 0;
      ASSERT_EQ(whole.cpu.Run(steps + 1, &done), CpuEvent::kBudget);
      EXPECT_EQ(done, steps + 1);
      same(whole, stepped, steps + 1);
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_TRUE(stepped.cpu.halted());
  Machine whole;
  start(whole);
  uint64_t done = 0;
  EXPECT_EQ(whole.cpu.Run(total, &done), CpuEvent::kHalt);
  EXPECT_EQ(done, steps + 1);
  same(whole, stepped, total);
  EXPECT_EQ(whole.cpu.reg(10), 4u) << "the rewritten MOV ran";
}

}  // namespace
