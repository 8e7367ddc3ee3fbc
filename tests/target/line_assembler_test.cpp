// The line assembler on its own: every form of the opcode table listed by the disassembler and
// typed back gives the same words, immediates at and beyond their limits, the operand tokens,
// MOV's expansion, and the symbol texts the disassembler adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "target/disassembler_decode.h"
#include "target/disassembler_text.h"
#include "target/line_assembler.h"

using namespace target;

namespace {

constexpr uint32_t kAt = 0x10000000;  // far from 0, so that jumps both ways stay in range

std::string Listed(uint32_t address, uint16_t first, uint16_t second) {
  Decoder.First = first;
  Decoder.Second = second;
  char text[kInstructionTextSize];
  DisassembleLine(address, text, sizeof text);
  return text;
}

std::vector<uint16_t> Assembled(uint32_t address, const std::string& text) {
  Encoder.Location = address;
  if (!AssembleLine(text.c_str())) return {};
  uint16_t words[2 + kMaxExtraHalfwords];
  const int n = EncodedHalfwords(words);
  return std::vector<uint16_t>(words, words + n);
}

std::string Hex(const std::vector<uint16_t>& words) {
  std::string s;
  char part[8];
  for (uint16_t w : words) {
    std::snprintf(part, sizeof part, "%04X ", w);
    s += part;
  }
  return s.empty() ? "(refused)" : s;
}

// Field values of one encoding: bits or-ed into the first and second halfword.
struct Fields {
  uint16_t first, second;
};

// Canonical encodings of each operand handler: every operand field set, immediates and
// displacements at both ends of their range, every don't-care bit clear.
std::vector<Fields> FieldsOf(const OpcodeEntry& e) {
  const uint16_t r1 = 5, r2 = 7 << 5;
  switch (e.handler) {
    case 2: return {{r1 | r2, 0}};
    case 3: return {{r1, 0}};
    case 4: return {{0x10 | r2, 0}, {0x0F | r2, 0}};  // -16 and 15
    case 5: return {{0, 0}, {31, 0}};
    case 6: return {{r2 | 5, 0}, {r2 | 24, 0}};        // PSW, CHCW
    case 7: return {{5 | r2, 0}, {31 | r2, 0}};        // PSW, HCCW
    case 8: return {{0x100, 0}, {0x0FE, 0}, {0x101, 0}, {0x0FF, 0}};  // -256, 254, and with the A prefix
    case 9: return {{r1 | r2, 0}, {r1 | r2, 0x7FFF}, {r1 | r2, 0x8000}, {r1 | r2, 0xFFFF}};
    case 10: return {{0x200, 0}, {0x1FF, 0xFFFE}};      // -0x2000000 and 0x1FFFFFE
    case 11:
    case 12: return {{r1 | r2, 0x8000}, {r1 | r2, 0x7FFF}};
    case 14: return {{r2, 0}, {31 | r2, 0}};
    case 15:
    case 18:
    case 21: return {{r1 | r2, 9}};
    case 16:
    case 17: return {{r1 | r2, 0x200}, {r1 | r2, 0x1FF}};  // -512 and 511
    case 19: return {{r1 | r2, 0}, {r1 | r2, 31}};
    case 20: return {{r1, 0x200}, {r1, 0x1FF}};
    case 22: return {{r2, 9}};
    case 23: return {{r1 | r2, 0}, {r1 | r2, 0xFFFF}};
    default: return {{0, 0}};
  }
}

class LineAssembler : public ::testing::Test {
 protected:
  void SetUp() override {
    DisasmHooks = DisassemblerHookTable{};
    engine::Eng = engine::EngineWords{};
  }
  void TearDown() override { DisasmHooks = DisassemblerHookTable{}; }
};

// Each entry's canonical words are listed, the listing typed back (with a blank for the tab)
// gives the same words. A form an earlier entry shadows (BL under BC) lists as that entry;
// typed with its own mnemonic it lists the same text again.
TEST_F(LineAssembler, EveryFormListedAndTypedBackGivesTheSameWords) {
  int forms = 0;
  for (const OpcodeEntry* e = OpcodeTable; e->mask != 0; ++e) {
    for (const Fields& f : FieldsOf(*e)) {
      const uint16_t first = static_cast<uint16_t>(e->match | f.first);
      const uint16_t second = static_cast<uint16_t>((e->ext > 0 ? ExtOpcodeTable[e->ext].match : 0) | f.second);
      std::string text = Listed(kAt, first, second);
      int16_t ext = 0;
      const OpcodeEntry* decoded = FindOpcodeEntry(first, second, &ext);
      ASSERT_NE(decoded, nullptr) << e->mnemonic;
      std::string typed = text;
      if (size_t tab = typed.find('\t'); tab != std::string::npos) typed[tab] = ' ';
      std::vector<uint16_t> expected{first};
      if (ext != 0) expected.push_back(second);
      EXPECT_EQ(Hex(Assembled(kAt, typed)), Hex(expected)) << e->mnemonic << ": " << typed;
      if (decoded != e && decoded->match == e->match && decoded->ext == e->ext) {
        // Shadowed: the entry's own spelling assembles to what lists as the same text.
        const size_t blank = std::min(typed.find(' '), typed.size());
        std::string own = std::string(e->mnemonic, strnlen(e->mnemonic, sizeof e->mnemonic)) + typed.substr(blank);
        if (text[0] == 'A' && e->handler == 8) own = "A" + own;
        std::vector<uint16_t> words = Assembled(kAt, own);
        ASSERT_FALSE(words.empty()) << own;
        EXPECT_EQ(Listed(kAt, words[0], words.size() > 1 ? words[1] : 0), text) << own;
      }
      ++forms;
    }
  }
  EXPECT_GT(forms, 170);
}

// Every LDSR and STSR word, each system register number with and without a name, lists as
// text that assembles back to the same word.
TEST_F(LineAssembler, EverySystemRegisterTransferListedAndTypedBack) {
  for (const uint16_t opcode : {0x7000, 0x7400}) {
    for (uint16_t fields = 0; fields < 0x400; ++fields) {
      const uint16_t word = static_cast<uint16_t>(opcode | fields);
      std::string typed = Listed(kAt, word, 0);
      std::replace(typed.begin(), typed.end(), '\t', ' ');
      EXPECT_EQ(Hex(Assembled(kAt, typed)), Hex({word})) << typed;
    }
  }
}

TEST_F(LineAssembler, ValuesBeyondTheirRangeAreRefused) {
  struct Case {
    const char* text;
    bool accepted;
  } cases[] = {
      {"movea 7fff,r0,r1", true},     {"movea -8000,r0,r1", true},   {"movea 8000,r0,r1", false},
      {"addi -8001,r0,r1", false},    {"ori ffff,r0,r1", true},      {"ori -1,r0,r1", false},
      {"movhi 10000,r0,r1", false},   {"xori 0,r0,r1", true},        {"muli -8000,r0,r1", true},
      {"maci ffff,r0,r1", true},      {"muli -8001,r0,r1", false},   {"maci 10000,r0,r1", false},
      {"trap 1f", true},              {"trap 20", false},            {"trap -1", false},
      {"add f,r1", true},             {"add -10,r1", true},          {"add 10,r1", false},
      {"cmp -11,r1", false},          {"shl 1f,r1", true},           {"shl 20,r1", false},
      {"setf -1,r1", false},          {"ld.w 7fff[sp],r10", true},   {"ld.w 0x8000[sp],r10", false},
      {"st.b r1,-8001[r2]", false},   {"ldcp.w 1ff[r1],cpr2", true}, {"ldcp.w 200[r1],cpr2", false},
      {"ldcp.w fe00[r1],cpr2", true}, {"stcp.d cpr1,fdff[r2]", false}, {"dcwb -201[r1]", false},
      {"vshl.h 1f,cpr1,cpr2", true},  {"vsar.w 20,cpr1,cpr2", false}, {"smacir.h ffff,cpr5,cpr7", true},
      {"smacir.h 10000,cpr5,cpr7", false},
      // Register numbers.
      {"mov r31,r0", true},           {"mov r32,r0", false},          {"mov cpr1,r0", false},
      {"mov r1 r2", false},           {"nop r1", false},              {"bogus r1,r2", false},
      // The A prefix belongs to the conditional branches only.
      {"abr 10000000", true},         {"abdld [r1],[r2]", false},
      // A bit-string pattern reads these words first: they would not list as typed.
      {"smacir.h 5,cpr0,cpr0", false}, {"smacir.h 5,cpr3,cpr1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(!Assembled(kAt, c.text).empty(), c.accepted) << c.text;
}

TEST_F(LineAssembler, BranchesReachAsFarAsTheirFields) {
  struct Case {
    uint32_t at;
    const char* text;
    const char* words;
  } cases[] = {
      {0x1000, "bnz 1200", "(refused)"},
      {0x1000, "bnz 10fe", "94FE "},
      {0x1000, "bnz f00", "9500 "},
      {0x1000, "bnz eff", "(refused)"},
      {0x1000, "abnz 1000", "9401 "},
      {0x1000, "jal 1000", "AC00 0000 "},
      {0x1000, "jr 2000FFE", "A9FF FFFE "},
      {0x1000, "jr 2001000", "(refused)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Assembled(c.at, c.text)), c.words) << c.text;
}

TEST_F(LineAssembler, MovOfAWideValueBecomesMoveaOrMovhi) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"mov 0x12345678, r6", "BCC0 1234 A0C6 5678 "},
      {"mov 0x12340000, r6", "BCC0 1234 "},
      {"mov 0x1234ABCD, r6", "BCC0 1235 A0C6 ABCD "},  // the low half is sign-extended
      {"mov -20, r6", "A0C0 FFE0 "},
      {"mov -10, r6", "40D0 "},
      {"mov 7fff, r6", "A0C0 7FFF "},
      {"mov 8000, r6", "BCC0 0001 A0C6 8000 "},
      {"mov #5,r6", "40C5 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Assembled(0x1000, c.text)), c.words) << c.text;
}

TEST_F(LineAssembler, OperandTokens) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"MOV hp,lp", "03E2 "},
      {"mov ZERO,fp", "03A0 "},
      {"add gp, tp", "04A4 "},
      {"ldsr r7,psw", "70E5 "},
      {"stsr adtre0,r1", "7432 "},
      {"stsr adtre,r1", "7439 "},
      {"ld.b -8 [sp] , r10", "C143 FFF8 "},
      {"jmp\t[r31]", "181F "},
      {"mtcp.d r1,r2,cpr3", "F861 D002 "},
      {"ldsr r1,sr8", "7028 "},
      {"stsr SR27,r1", "743B "},
      {"ldsr r2,sr5", "7045 "},
      {"ldsr r1,8", "7028 "},  // a number where a system register stands (console radix 16)
      {"stsr 1E,r3", "747E "},
      {"ldsr r1,20", "(refused)"},
      {"ldsr r1,sr32", "(refused)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Hex(Assembled(0x1000, c.text)), c.words) << c.text;
}

// What the disassembler adds after a register, a branch target or a global-pointer operand
// is passed over.
TEST_F(LineAssembler, TheDisassemblersSymbolTextsArePassedOver) {
  DisasmHooks.RegisterVariableText = [](int reg, uint32_t) -> const char* { return reg == 6 ? "counter" : nullptr; };
  DisasmHooks.AddressSymbolText = [](uint32_t address, uint32_t* distance) -> const char* {
    *distance = address & 0xF;
    return "_table+4";
  };
  DisasmHooks.ReadGeneralRegister = [](int, uint32_t* value) {
    *value = 0x20000;
    return true;
  };
  const Fields forms[] = {{0x00E6, 0}, {0xCCC4, 0x0010}, {0xACC0, 0x0100}, {0xDCC4, 0x0008}};
  for (const Fields& f : forms) {
    std::string text = Listed(kAt, f.first, f.second);
    text[text.find('\t')] = ' ';
    ASSERT_NE(text.find(' ', text.find(' ') + 1), std::string::npos) << "no symbol text in " << text;
    std::vector<uint16_t> words = Assembled(kAt, text);
    ASSERT_FALSE(words.empty()) << text;
    EXPECT_EQ(words[0], f.first) << text;
  }
}

}  // namespace
