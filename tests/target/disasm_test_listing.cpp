// Listing lines over a small code image: the columns, read errors, and the register-variable
// and symbol texts that the program model adds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "target/disassembler_decode.h"
#include "target/disassembler_listing.h"
#include "target/disassembler_text.h"

using namespace target;

namespace {

constexpr uint32_t kBase = 0x1000;

// Target code: halfwords from kBase; everything else cannot be read.
std::vector<uint16_t> gCode;

bool ReadCode(uint32_t address, uint16_t* value) {
  if (address < kBase || (address - kBase) / 2 >= gCode.size()) return false;
  *value = gCode[(address - kBase) / 2];
  return true;
}

class DisasmListing : public testing::Test {
 protected:
  void SetUp() override {
    DisasmHooks = DisassemblerHookTable{};
    DisasmHooks.ReadCodeHalfword = ReadCode;
    Listing.CodeAddress = kBase;
  }
  void TearDown() override { DisasmHooks = DisassemblerHookTable{}; }

  std::string NextLine() {
    char line[kListingLineSize];
    PrintListingLine(true, line, sizeof line);
    return line;
  }
};

TEST_F(DisasmListing, ColumnsAndAdvance) {
  gCode = {0xA064, 0xFFF6, 0x9A00, 0xF841, 0x0400, 0x8201, 0xF841, 0x4003};
  EXPECT_EQ(NextLine(), "00001000 A064FFF6    MOVEA\t-A,r4,r3");
  EXPECT_EQ(Listing.CodeAddress, 0x1004u);
  EXPECT_EQ(NextLine(), "00001004 9A00        NOP");
  EXPECT_EQ(Listing.CodeAddress, 0x1006u);
  // An undecodable extended instruction still takes both halfwords.
  EXPECT_EQ(NextLine(), "00001006 F8410400    ????");
  EXPECT_EQ(Listing.CodeAddress, 0x100Au);
  EXPECT_EQ(NextLine(), "0000100A 8201        ABC\t100A");
  EXPECT_EQ(NextLine(), "0000100C F8414003    SATADD3\tr1,r2,r3");
  EXPECT_EQ(Listing.CodeAddress, 0x1010u);
}

TEST_F(DisasmListing, ReadErrors) {
  // Nothing readable: "????" for the code, "???" and one halfword.
  Listing.CodeAddress = 0x800;
  EXPECT_EQ(NextLine(), "00000800 ????        ???");
  EXPECT_EQ(Listing.CodeAddress, 0x802u);

  // The last readable halfword: a 16-bit instruction lists, a 32-bit one cannot; its length
  // is known, its second half is not.
  gCode = {0x9A00};
  Listing.CodeAddress = kBase;
  EXPECT_EQ(NextLine(), "00001000 9A00        NOP");
  gCode = {0xA064};
  Listing.CodeAddress = kBase;
  EXPECT_EQ(NextLine(), "00001000 A064????    ???");
  EXPECT_EQ(Listing.CodeAddress, 0x1004u);

  // Without a memory hook nothing can be read.
  DisasmHooks.ReadCodeHalfword = nullptr;
  char text[16];
  EXPECT_EQ(GetInstructionText(kBase, text, sizeof text), 1);
  EXPECT_STREQ(text, "???");
}

const char* SymbolText(uint32_t address, uint32_t* distance) {
  if (address >= 0xFE0012A4 && address < 0xFE001300) {
    *distance = address - 0xFE0012A4;
    return *distance ? "_main+4" : "_main";
  }
  if (address >= 0x8000 && address < 0x9000) {
    *distance = address - 0x8000;
    return "_table+10";
  }
  return nullptr;
}

const char* VariableText(int reg, uint32_t address) {
  if (address != kBase) return nullptr;
  if (reg == 6) return "i";
  if (reg == 7) {
    static std::string longName(300, 'v');
    return longName.c_str();
  }
  return nullptr;
}

bool ReadRegister(int reg, uint32_t* value) {
  if (reg != 4) return false;
  *value = 0x8000;
  return true;
}

TEST_F(DisasmListing, SymbolAndVariableTexts) {
  DisasmHooks.AddressSymbolText = SymbolText;
  DisasmHooks.RegisterVariableText = VariableText;
  DisasmHooks.ReadGeneralRegister = ReadRegister;
  char text[kInstructionTextSize];

  // A branch target names the symbol only when it starts exactly there.
  gCode = {0xAE00, 0x02A4};  // JAL from 0x1000 to FE0012A4
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_STREQ(text, "JAL\tFE0012A4 _main ");
  gCode = {0xAE00, 0x02A8};
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_STREQ(text, "JAL\tFE0012A8");

  // A displacement from r4 names the data it reaches, at any distance.
  gCode = {0xCD44, 0x0010};
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_STREQ(text, "LD.W\t10[r4] _table+10 ,r10");
  gCode = {0xCD43, 0x0010};
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_STREQ(text, "LD.W\t10[r3],r10");
  gCode = {0xF881, 0x8000};  // no displacement: no symbol
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_STREQ(text, "BILD\t[r1],[r4]");

  // A register that holds a variable names it; a long name is cut to 245 characters.
  gCode = {0x00E6};
  GetInstructionText(kBase, text, sizeof text);
  EXPECT_EQ(std::string(text), "MOV\tr6 i ,r7 " + std::string(245, 'v') + " ");
}

}  // namespace
