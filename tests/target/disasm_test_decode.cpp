// Decoding V830 instructions: hand-encoded instruction words against their expected text,
// and sweeps over every first halfword.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "target/disassembler.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_text.h"

namespace {

// Checks the V830 decoder in two ways: tables of hand-encoded words compared with exact text,
// length and kind, and sweeps that hold the decoder to a separately written length rule. The words
// reach it through the global Decoder, which Decode fills before calling DisassembleLine. That
// state outlives the call, and some tests read it back afterwards. DescribeInstruction takes its
// words as arguments instead, so the sweeps can compare both routes. Lengths are halfwords on the
// text route and bytes on the describe route.
struct Decoded {
  std::string text;
  int halfwords;
};

// First and Second have to be set before the call, because DisassembleLine takes only the address
// and reads the words from Decoder. The text is copied into a std::string, so the local buffer may
// go out of scope.
Decoded Decode(uint32_t address, uint16_t first, uint16_t second) {
  Decoder.First = first;
  Decoder.Second = second;
  char text[kInstructionTextSize];
  int n = DisassembleLine(address, text, sizeof text);
  return {text, n};
}

// Words encoded by hand from the instruction formats (opcode in bits 15-10, reg2 in 9-5,
// reg1 in 4-0; second halfword at address + 2), not produced by the decoder.
struct WordCase {
  // Matters only to rows whose operand is relative to the instruction, such as branches, JR and
  // JAL; the other rows use 0.
  uint32_t address;
  uint16_t first, second;
  const char* text;
  // Rows with 1 and a nonzero second word, such as 0x7C0B 0x1234, also check that a short
  // instruction ignores the halfword after it.
  int halfwords;
};

// Numbers in the text are hexadecimal without a prefix, with a minus sign where the field is
// signed. 0x4C30 has 0x10 in bits 4-0, which as a signed 5-bit value is -16 and prints as -10, and
// bits 9-5 give r1. In 0x95FC the low nine bits are 0x1FC, or -4, so from 0x1000 the target is
// FFC.
const WordCase kWordCases[] = {
    // Format I and II.
    {0, 0x00E6, 0, "MOV\tr6,r7", 1},
    {0, 0x04C5, 0, "ADD\tr5,r6", 1},  // bytes C5 04
    {0, 0x181F, 0, "JMP\t[r31]", 1},
    {0, 0x2C3E, 0, "DIVU\tr30,r1", 1},
    {0, 0x3C00, 0, "NOT\tr0,r0", 1},
    {0, 0x415F, 0, "MOV\t-1,r10", 1},
    {0, 0x4C30, 0, "CMP\t-10,r1", 1},
    {0, 0x443F, 0, "ADD\t-1,r1", 1},
    {0, 0x4882, 0, "SETF\t2,r4", 1},
    {0, 0x507F, 0, "SHL\t1F,r3", 1},  // shift counts are unsigned
    {0, 0x601F, 0, "TRAP\t1F", 1},
    {0, 0x70E5, 0, "LDSR\tr7,PSW", 1},
    {0, 0x7500, 0, "STSR\tEIPC,r8", 1},
    {0, 0x743F, 0, "STSR\tHCCW,r1", 1},
    {0, 0x7430, 0, "STSR\tDPC,r1", 1},
    {0, 0x7428, 0, "STSR\tsr8,r1", 1},  // a reserved number is listed by number
    {0, 0x707E, 0, "LDSR\tr3,sr30", 1},
    // No operands.
    {0, 0x6400, 0, "RETI", 1},
    {0, 0x6401, 0, "BRKRET", 1},
    {0, 0x6800, 0, "HALT", 1},
    {0, 0x6801, 0, "STBY", 1},
    {0, 0x7800, 0, "DI", 1},
    {0, 0x5800, 0, "EI", 1},
    {0, 0x7C0B, 0x1234, "MOVBSU", 1},
    {0, 0x7C03, 0, "SCH1BSD", 1},
    {0, 0x7C0F, 0, "NOTBSU", 1},
    {0, 0x6C24, 0x0000, "BRKPNT", 1},
    {0, 0x6C34, 0x1234, "BRKPNT", 1},
    // Format III: synonyms print their first spelling; bit 0 gives the A prefix.
    {0x1000, 0x9A00, 0, "NOP", 1},
    {0x1000, 0x8200, 0, "BC\t1000", 1},
    {0x1000, 0x8400, 0, "BZ\t1000", 1},
    {0x1000, 0x95FC, 0, "BNZ\tFFC", 1},
    {0x1000, 0x95FD, 0, "ABNZ\tFFC", 1},
    {0x1000, 0x8A10, 0, "BR\t1010", 1},
    {0x1000, 0x9EFF, 0, "ABGT\t10FE", 1},
    {0x1000, 0x9300, 0, "BNC\tF00", 1},
    // Format V: MOVEA and ADDI sign-extend, the others do not.
    {0, 0xA064, 0xFFF6, "MOVEA\t-A,r4,r3", 2},
    {0, 0xB064, 0xFFF6, "ORI\tFFF6,r4,r3", 2},
    {0, 0xA464, 0x8000, "ADDI\t-8000,r4,r3", 2},
    {0, 0xB464, 0xFFFF, "ANDI\tFFFF,r4,r3", 2},
    {0, 0xB864, 0x0000, "XORI\t0,r4,r3", 2},
    {0, 0xBCC0, 0x1234, "MOVHI\t1234,r0,r6", 2},  // mov 0x12345678,r6
    {0, 0xA0C6, 0x5678, "MOVEA\t5678,r6,r6", 2},
    {0, 0xC841, 0xFFFF, "MULI\tFFFF,r1,r2", 2},
    {0, 0xD841, 0x0010, "MACI\t10,r1,r2", 2},
    // Format IV: 26-bit displacements from the instruction's own address.
    {0x10000, 0xA800, 0x1000, "JR\t11000", 2},
    {0x10000, 0xAFFF, 0xFFF8, "JAL\tFFF8", 2},
    {0, 0xA801, 0x0000, "JR\t10000", 2},
    {0x100, 0xABFF, 0xFFFE, "JR\tFE", 2},
    {0, 0xAA00, 0x0000, "JR\tFE000000", 2},
    {0x2000, 0xA800, 0x0003, "JR\t2002", 2},  // bit 0 of the target is cleared
    // Format VI.
    {0, 0xCD43, 0x0008, "LD.W\t8[r3],r10", 2},
    {0, 0xC0C5, 0xFFFC, "LD.B\t-4[r5],r6", 2},
    {0, 0xC4C5, 0x7FFF, "LD.H\t7FFF[r5],r6", 2},
    {0, 0xD4E3, 0x0002, "ST.H\tr7,2[r3]", 2},
    {0, 0xDCE3, 0x8000, "ST.W\tr7,-8000[r3]", 2},
    {0, 0xD0E3, 0x0000, "ST.B\tr7,0[r3]", 2},
    {0, 0xE841, 0x0000, "CAXI\t0[r1],r2", 2},
    {0, 0xEC41, 0x0004, "IN.W\t4[r1],r2", 2},
    {0, 0xE041, 0x0004, "IN.B\t4[r1],r2", 2},
    {0, 0xF022, 0x0010, "OUT.B\tr1,10[r2]", 2},
    {0, 0xFC22, 0x0000, "OUT.W\tr1,0[r2]", 2},
    // Format VII: floating point and the V830 extensions.
    {0, 0xF841, 0x0000, "CMPF.S\tr1,r2", 2},
    {0, 0xF841, 0x0800, "CVT.WS\tr1,r2", 2},
    {0, 0xF841, 0x0C00, "CVT.SW\tr1,r2", 2},
    {0, 0xF841, 0x1000, "ADDF.S\tr1,r2", 2},
    {0, 0xF841, 0x1C00, "DIVF.S\tr1,r2", 2},
    {0, 0xF841, 0x2C00, "TRNC.SW\tr1,r2", 2},
    {0, 0xF841, 0x4003, "SATADD3\tr1,r2,r3", 2},
    {0, 0xF841, 0x4403, "SATSUB3\tr1,r2,r3", 2},
    {0, 0xF841, 0x7C1F, "MUL3\tr1,r2,r31", 2},
    {0, 0xF841, 0x6403, "SHRD3\tr1,r2,r3", 2},
    {0, 0xF841, 0x8000, "BILD\t[r1],[r2]", 2},
    {0, 0xF841, 0x8400, "BDLD\t[r1],[r2]", 2},
    {0, 0xF841, 0x8800, "BIST\t[r2],[r1]", 2},
    {0, 0xF841, 0x8C00, "BDST\t[r2],[r1]", 2},
    {0, 0xF841, 0x0400, "????", 2},
    {0, 0xF841, 0xFC00, "????", 2},
    // Coprocessor transfers and cache operations: the 10-bit displacement is widened to 16 bits only.
    {0, 0xF841, 0xC3F0, "LDCP.W\tFFF0[r1],cpr2", 2},
    {0, 0xF841, 0xC410, "LDCP.D\t10[r1],cpr2", 2},
    {0, 0xF841, 0xC808, "STCP.W\tcpr2,8[r1]", 2},
    {0, 0xF841, 0xD005, "MTCP.D\tr1,r5,cpr2", 2},
    {0, 0xF841, 0xD405, "MFCPH.W\tcpr2,r5", 2},
    {0, 0xF841, 0xD805, "MFCPL.W\tcpr2,r5", 2},
    {0, 0xF801, 0xE004, "ICINV\t4[r1]", 2},
    {0, 0xF801, 0xE7FF, "DCINV\tFFFF[r1]", 2},
    {0, 0xF801, 0xE800, "DCWB\t0[r1]", 2},
    // Vector forms: A = second bits 4-0, B = first bits 4-0, D = first bits 9-5.
    {0, 0x6C41, 0x6803, "VSATADD.B\tcpr3,cpr1,cpr2", 2},
    {0, 0x6C41, 0x6B05, "VSHL.H\t5,cpr1,cpr2", 2},
    {0, 0x6C41, 0x6B45, "VSHR.H\t5,cpr1,cpr2", 2},
    {0, 0x6C41, 0x6E40, "VSFTADD.HW\tcpr1,cpr2", 2},
    {0, 0x6C41, 0x7C00, "SMACR.H\tcpr0,cpr1,cpr2", 2},
    {0, 0x6C41, 0x7CC0, "MOVCP.D\tcpr1,cpr2", 2},
    {0, 0x6C41, 0x7FC0, "ITLVL.B\tcpr0,cpr1,cpr2", 2},
    {0, 0x6C41, 0x1234, "BRKPNT", 1},
    {0, 0x7C24, 0x1234, "SMACIR.H\t1234,cpr4,cpr1", 2},
    {0, 0x7C30, 0xFFFF, "SMACIR.H\tFFFF,cpr16,cpr1", 2},
};

TEST(DisasmDecode, HandEncodedWordsGiveTheirText) {
  for (const WordCase& c : kWordCases) {
    // Names the row by its two words in hex, since the expectations below are the same lines for
    // every row.
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " " << c.second);
    Decoded d = Decode(c.address, c.first, c.second);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.halfwords, c.halfwords);
  }
}

TEST(DisasmDecode, TableShape) {
  // The end entry, and every entry's mask covering the 6-bit opcode (the decoder indexes on it).
  EXPECT_EQ(OpcodeTable[kOpcodeCount].mask, 0);
  for (int i = 0; i < kOpcodeCount; ++i) {
    SCOPED_TRACE(i);
    // The mask may cover more than bits 15-10, as RETI and BRKRET differ only in bit 0, but it may
    // not leave one of those six out.
    EXPECT_EQ(OpcodeTable[i].mask & 0xFC00, 0xFC00);
    // handler, format and ext are indexes into other tables, so each must stay below its table's
    // count.
    EXPECT_LT(OpcodeTable[i].handler, kOperandHandlerCount);
    EXPECT_LT(OpcodeTable[i].format, kOperandFormatCount);
    EXPECT_LT(OpcodeTable[i].ext, kExtOpcodeCount);
  }
  // BRKPNT has to come after the vector forms of the 0x6C00 group, because it takes the words they
  // leave: 0x6C41 0x6803 is VSATADD.B, but 0x6C41 0x1234 is BRKPNT.
  EXPECT_STREQ(OpcodeTable[kOpcodeCount - 1].mnemonic, "BRKPNT");
  // No entry repeats another: the decoder takes the first, so a repeat is never reached.
  for (int i = 0; i < kOpcodeCount; ++i)
    for (int j = i + 1; j < kOpcodeCount; ++j) {
      const OpcodeEntry &a = OpcodeTable[i], &b = OpcodeTable[j];
      // The string_view makes this a comparison of characters, not of pointers. Synonyms such as
      // BC and BL may share match and ext, as their mnemonics differ.
      EXPECT_FALSE(std::string_view(a.mnemonic) == b.mnemonic && a.match == b.match && a.ext == b.ext)
          << a.mnemonic << " at " << i << " and " << j;
    }
}

// The V810 length rule (bits 15-13 >= 101 means 32 bits), with the V831's 32-bit vector
// forms in the 0x6C00 group and the multiply-accumulate immediate in the 0x7C00 group.
int ExpectedHalfwords(uint16_t first, uint16_t second) {
  // 0xA000 is 101 in bits 15-13 with the rest clear, so one comparison covers 101, 110 and 111.
  if (first >= 0xA000) return 2;
  // The second halfword decides here: 0x6800-0x6FFF and 0x7C00-0x7FFF are vector forms of two
  // halfwords, and with any other value the first halfword stands alone.
  if ((first & 0xFC00) == 0x6C00) return ((second & 0xF800) == 0x6800 || (second & 0xFC00) == 0x7C00) ? 2 : 1;
  if ((first & 0xFC00) == 0x7C00) {
    unsigned sub = first & 0x1F;
    // The low five bits decide: 0x7C0B gives 11 and one halfword, while 0x7C24 gives 4 and takes
    // the next halfword as its immediate.
    return (sub <= 3 || (sub >= 8 && sub <= 15)) ? 1 : 2;
  }
  return 1;
}

// A failed ASSERT returns from this helper only, so callers must test HasFatalFailure to stop
// their loops. The address lies 16 bytes below the top of the address space, so a forward
// displacement of 0x10 or more wraps past zero.
void CheckOne(uint16_t first, uint16_t second) {
  Decoded d = Decode(0xFFFFFFF0, first, second);
  ASSERT_FALSE(d.text.empty());
  ASSERT_EQ(d.halfwords, ExpectedHalfwords(first, second)) << std::hex << first << " " << second;
  if (d.text == "????") {
    // Only the 0xF800 group may list as unknown; every other first halfword must have an entry,
    // whatever follows it.
    ASSERT_EQ(first & 0xFC00, 0xF800) << std::hex << first << " " << second;
  }
  InstructionInfo info = DescribeInstruction(0xFFFFFFF0, first, second);
  ASSERT_EQ(info.length, 2 * d.halfwords);
  // Both routes must agree in both directions: the kind is kUndecodable exactly when the text is
  // the unknown marker.
  ASSERT_EQ(info.kind == InstructionKind::kUndecodable, d.text == "????");
}

TEST(DisasmDecode, EveryFirstHalfwordDecodes) {
  // The counter is wider than the halfword because a uint16_t would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (uint32_t first = 0; first <= 0xFFFF; ++first) {
    for (uint16_t second : {0x0000, 0xFFFF, 0x8000}) {
      CheckOne(static_cast<uint16_t>(first), second);
      // Stops at the first bad word; otherwise one wrong table entry could report thousands of
      // failures.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DisasmDecode, EverySecondLevelPatternDecodesInBothGroups) {
  for (uint32_t low = 0; low < 0x400; ++low) {
    for (uint16_t group : {0x6C00, 0xF800}) {
      uint16_t first = static_cast<uint16_t>(group | low);
      // Starts at 1 because ext 0 marks an entry without a second-level pattern.
      for (int x = 1; x < kExtOpcodeCount; ++x) {
        // Each pattern with all don't-care bits clear and with all set.
        CheckOne(first, ExtOpcodeTable[x].match);
        // The complement is computed as an int and sets the upper bits too; the cast cuts it back
        // to the halfword.
        CheckOne(first, static_cast<uint16_t>(ExtOpcodeTable[x].match | ~ExtOpcodeTable[x].mask));
        if (HasFatalFailure()) return;
      }
    }
  }
  // Every second halfword behind one first halfword of each group.
  for (uint32_t second = 0; second <= 0xFFFF; ++second) {
    // 0x6C41 changes length with the second halfword, 0xFBFF has all its register bits set, and
    // 0x7C24 is two halfwords long for every immediate.
    CheckOne(0x6C41, static_cast<uint16_t>(second));
    CheckOne(0xFBFF, static_cast<uint16_t>(second));
    CheckOne(0x7C24, static_cast<uint16_t>(second));
    if (HasFatalFailure()) return;
  }
}

TEST(DisasmDecode, TextIsCutToTheBuffer) {
  Decoder.First = 0x6C41;
  Decoder.Second = 0x6803;
  char text[8];
  // Filled with a nonzero character so that a missing terminator would show.
  std::memset(text, 'x', sizeof text);
  // Eight bytes hold seven characters and the terminator. The returned length describes the
  // instruction and does not shrink with the text.
  EXPECT_EQ(DisassembleLine(0, text, sizeof text), 2);
  EXPECT_STREQ(text, "VSATADD");
}

struct KindCase {
  const char* what;
  uint32_t address;
  uint16_t first, second;
  InstructionKind kind;
  // In bytes, unlike WordCase, which counts halfwords.
  int length;
  // 0 where the instruction word itself gives no target, as for JMP [r31].
  uint32_t target;
};

TEST(DisasmDecode, DescribeGivesLengthKindAndTarget) {
  using K = InstructionKind;
  // NOP and BR share the conditional branch format but have kinds of their own. In 0x8411 the
  // displacement field reads 0x11; bit 0 is the A prefix, so the target is 0x100 + 0x10 = 0x110.
  const KindCase cases[] = {
      {"MOV", 0x100, 0x00E6, 0, K::kPlain, 2, 0},
      {"NOP never branches", 0x100, 0x9A00, 0, K::kPlain, 2, 0},
      {"BNE -4", 0x100, 0x95FC, 0, K::kBranch, 2, 0xFC},
      {"ABE +0x10 keeps an even target", 0x100, 0x8411, 0, K::kBranch, 2, 0x110},
      {"BR", 0x100, 0x8A10, 0, K::kJump, 2, 0x110},
      {"JR", 0x10000, 0xA800, 0x1000, K::kJump, 4, 0x11000},
      {"JAL", 0x10000, 0xAFFF, 0xFFF8, K::kCall, 4, 0xFFF8},
      {"JMP [r31]", 0x100, 0x181F, 0, K::kRegisterJump, 2, 0},
      {"RETI", 0x100, 0x6400, 0, K::kReturn, 2, 0},
      {"BRKRET", 0x100, 0x6401, 0, K::kDebugReturn, 2, 0},
      {"TRAP", 0x100, 0x6005, 0, K::kTrap, 2, 0},
      {"HALT", 0x100, 0x6800, 0, K::kHalt, 2, 0},
      {"STBY", 0x100, 0x6801, 0, K::kHalt, 2, 0},
      {"BRKPNT", 0x100, 0x6C34, 0, K::kBreak, 2, 0},
      {"vector operation", 0x100, 0x6C41, 0x6800, K::kPlain, 4, 0},
      {"multiply-accumulate immediate", 0x100, 0x7C24, 0x1234, K::kPlain, 4, 0},
      {"unknown extended operation", 0x100, 0xF841, 0x0400, K::kUndecodable, 4, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstructionInfo info = DescribeInstruction(c.address, c.first, c.second);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.length, c.length);
    EXPECT_EQ(DecodedInstructionLength(c.first, c.second), c.length);
    EXPECT_EQ(info.target, c.target);
  }
  // Bits 9-5 hold 16 and bits 4-0 hold 5, so this also shows that the jump register comes from the
  // low field.
  EXPECT_EQ(DescribeInstruction(0, 0x1A05, 0).reg, 5);
  // The condition is bits 12-9: 0x95FC shifted right by 9 is 0x4A, whose low four bits are 10.
  EXPECT_EQ(DescribeInstruction(0, 0x95FC, 0).condition, 10);
}

// A caller may describe another instruction between decoding a line and using Decoder. The JAL
// differs from the MOVEA in address, words and entry, so a leak into any of the three would show.
TEST(DisasmDecode, DescribeLeavesTheDecoderStateAlone) {
  Decode(0x2000, 0xA064, 0xFFF6);
  DescribeInstruction(0x100, 0xAFFF, 0xFFF8);
  EXPECT_EQ(Decoder.Address, 0x2000u);
  EXPECT_EQ(Decoder.First, 0xA064);
  EXPECT_STREQ(Decoder.Entry->mnemonic, "MOVEA");
}

TEST(DisasmDecode, BranchesRecordTheirTarget) {
  Decode(0x1000, 0x8A10, 0);
  EXPECT_EQ(Decoder.LastBranchTarget, 0x1010u);
  // The 26-bit field is 0x3FFFFF8, or -8, giving 0x10000 - 8 = 0xFFF8.
  Decode(0x10000, 0xAFFF, 0xFFF8);
  EXPECT_EQ(Decoder.LastBranchTarget, 0xFFF8u);
}

// Case is ignored and the alias ends at a character such as a comma or bracket. A letter, digit,
// underscore or apostrophe after it makes it a different word, and -1 means no alias.
TEST(DisasmDecode, RegisterAliases) {
  const struct {
    const char* text;
    int reg;
  } cases[] = {
      {"hp", 2}, {"SP", 3}, {"gP,", 4}, {"tp]", 5}, {"lp", 31}, {"sp1", -1}, {"sp_", -1},
      {"sp'", -1}, {"spx", -1}, {"r3", -1}, {"s", -1}, {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LookupRegisterAlias(c.text), c.reg) << c.text;
}

TEST(DisasmDecode, HexHelpers) {
  // Exactly eight characters, filled completely by FE0012A4, so there is no room for a terminator
  // and the strings below are built with explicit lengths.
  char out[8];
  EXPECT_EQ(FormatHexTrimmed(0, out), 1);
  EXPECT_EQ(out[0], '0');
  ASSERT_EQ(FormatHexTrimmed(0xFE0012A4, out), 8);
  EXPECT_EQ(std::string(out, 8), "FE0012A4");
  ASSERT_EQ(FormatHexTrimmed(0x100, out), 3);
  EXPECT_EQ(std::string(out, 3), "100");
  // Fixed at four digits: the leading zero stays, unlike in the trimmed form.
  FormatHex16(0x0A0B, out);
  EXPECT_EQ(std::string(out, 4), "0A0B");
}

}  // namespace
