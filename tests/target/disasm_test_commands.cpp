// The listing commands typed at the console: U, UX, V and the code address stack, with the
// code view, symbols and sources stood in for by small fakes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "target/disassembler_commands.h"
#include "target/disassembler_text.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

// The fakes' state.
int gViewMode = kViewDisassembly;
uint32_t gViewAddress = 0;
std::vector<uint32_t> gShown;

int ViewMode() { return gViewMode; }
uint32_t ViewAddress() { return gViewAddress; }
void ShowAt(uint32_t address) {
  gViewAddress = address;
  gShown.push_back(address);
}
bool Pc(uint32_t* pc) {
  *pc = 0x1002;
  return true;
}
bool Mapped(uint32_t address) { return address < 0x100000; }

// Code at 0x1000: NOP, MOVEA, JR, NOP ...
bool ReadCode(uint32_t address, uint16_t* value) {
  static const uint16_t code[] = {0x9A00, 0xA064, 0xFFF6, 0xA800, 0x0010, 0x9A00, 0x9A00, 0x9A00};
  if (address < 0x1000 || address >= 0x1000 + sizeof code) return false;
  *value = code[(address - 0x1000) / 2];
  return true;
}
const char* SymbolAt(uint32_t address) { return address == 0x1002 ? "_start" : nullptr; }
bool HasSource(uint32_t address) { return address == 0x1002; }
void PrintSource(uint32_t) { engine::PutString("   12: x = -10;"); }

class DisasmCommands : public testing::Test {
 protected:
  void SetUp() override {
    gViewMode = kViewDisassembly;
    gViewAddress = 0;
    gShown.clear();
    CodeAddressStack = CodeAddressStackState{};
    Listing = ListingState{};
    ListingHooks = ListingHookTable{};
    ListingHooks.CodeViewMode = ViewMode;
    ListingHooks.CodeViewAddress = ViewAddress;
    ListingHooks.ShowDisassemblyAt = ShowAt;
    ListingHooks.ReadProgramCounter = Pc;
    ListingHooks.IsMappedAddress = Mapped;
    ListingHooks.SymbolNameAt = SymbolAt;
    ListingHooks.HasSourceLineAt = HasSource;
    ListingHooks.PrintSourceLineAt = PrintSource;
    DisasmHooks = DisassemblerHookTable{};
    DisasmHooks.ReadCodeHalfword = ReadCode;
  }

  std::string Run(const std::vector<std::string>& lines) {
    EngineDriver driver(EngineDriver::Options{});
    EXPECT_TRUE(driver.Start());
    for (const std::string& line : lines) EXPECT_TRUE(driver.TypeLine(line));
    EXPECT_TRUE(driver.Quit());
    return driver.TranscriptUtf8();
  }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(DisasmCommands, UnassembleMovesTheView) {
  gViewAddress = 0x2000;
  std::string out = Run({"U 1000", "U", "U .", "U 200000", "U 12+"});
  EXPECT_EQ(gShown, (std::vector<uint32_t>{0x1000, 0x1000, 0x1002})) << out;
  EXPECT_TRUE(Contains(out, ">U 200000\nバス／アドレス／マップエラー")) << out;
  EXPECT_TRUE(Contains(out, ">U 12+\n アドレス指定が誤りです")) << out;
}

TEST_F(DisasmCommands, UnassembleWithoutAddressOutsideDisassemblyUsesThePc) {
  gViewMode = kViewSource;
  gViewAddress = 0x2000;
  Run({"U"});
  EXPECT_EQ(gShown, (std::vector<uint32_t>{0x1002}));
}

TEST_F(DisasmCommands, MixedListingWithLabelsAndSource) {
  std::string out = Run({"UX 1000,1006"});
  EXPECT_TRUE(Contains(out,
                       ">UX 1000,1006\n"
                       "00001000 9A00        NOP\n"
                       "_start:\n"
                       "   12: x = -10;\n"
                       "00001002 A064FFF6    MOVEA\t-A,r4,r3\n"
                       "00001006 A8000010    JR\t1016"))
      << out;
  // The next listing goes on after the last instruction.
  EXPECT_EQ(Listing.CodeAddress, 0x100Au);
}

// A listing copied to a file with ">" holds what the console showed, tabs included; only the
// line ends differ (CR LF in the file, which ends with one Ctrl-Z).
TEST_F(DisasmCommands, OutputFileCopyEqualsTheConsole) {
  std::string out = Run({"> list.txt", "UX 1000,1006", ">"});
  const size_t from = out.find(">UX 1000,1006\n");
  const size_t to = out.find(">>", from);
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  const std::string shown = out.substr(from, to - from);
  ASSERT_NE(shown.find("MOVEA\t-A,r4,r3"), std::string::npos) << shown;

  std::ifstream in("list.txt", std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file.back(), '\x1A');
  file.pop_back();
  std::string copied;
  for (size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) copied += file[i];
  const size_t at = copied.find(">UX 1000,1006\n");
  ASSERT_NE(at, std::string::npos) << copied;
  EXPECT_EQ(copied.substr(at, copied.rfind(">>") - at), shown);
}

TEST_F(DisasmCommands, MixedListingPageAndErrors) {
  // A page is the console rows less one; labels and source lines count.
  std::string out = Run({"UX 1000", "UX FFFF0,100010", "UX 1000,FFF"});
  size_t from = out.find(">UX 1000\n");
  ASSERT_NE(from, std::string::npos) << out;
  std::string page = out.substr(from, out.find(">UX FFFF0") - from);
  int lines = 0;
  for (char c : page) lines += c == '\n';
  EXPECT_EQ(lines, 24 + 1) << page;
  EXPECT_TRUE(Contains(page, "00001010 ????        ???")) << page;
  // Reaching an unmapped address stops the listing with the map error.
  EXPECT_TRUE(Contains(out, "000FFFFE ????        ???\nバス／アドレス／マップエラー")) << out;
  EXPECT_TRUE(Contains(out, ">UX 1000,FFF\n アドレス指定が誤りです")) << out;
}

TEST_F(DisasmCommands, AddressStackKeepsTheEightNewest) {
  std::vector<std::string> lines = {"U 100"};
  for (int i = 2; i <= 10; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "UPUSH %X00", i);
    lines.push_back(line);
  }
  lines.push_back("UEND");
  for (int i = 0; i < 9; ++i) lines.push_back("UPOP");
  std::string out = Run(lines);
  // Pushed: 100 ... 900 (the view's address before each move); 100 was dropped.
  std::vector<uint32_t> expected = {0x100};
  for (uint32_t a = 0x200; a <= 0xA00; a += 0x100) expected.push_back(a);
  expected.push_back(0x900);  // UEND
  for (uint32_t a = 0x900; a >= 0x200; a -= 0x100) expected.push_back(a);
  EXPECT_EQ(gShown, expected) << out;
  EXPECT_EQ(CodeAddressStack.Count, 0);
  EXPECT_TRUE(Contains(out, ">UPOP\n コマンド エラー")) << out;
}

TEST_F(DisasmCommands, StackCommandsNeedAnEntry) {
  std::string out = Run({"UEND", "UPOP"});
  EXPECT_TRUE(Contains(out, ">UEND\n コマンド エラー")) << out;
  EXPECT_TRUE(Contains(out, ">UPOP\n コマンド エラー")) << out;
}

TEST_F(DisasmCommands, StackCommandsNeedDisassembly) {
  gViewMode = kViewSource;
  std::string out = Run({"UPUSH", "UEND"});
  EXPECT_TRUE(Contains(out, ">UPUSH\n コマンド エラー")) << out;
  EXPECT_EQ(CodeAddressStack.Count, 0);
  EXPECT_TRUE(Contains(out, ">UEND\n コマンド エラー")) << out;
}

int gShowResult = 0;
std::string gLocation;
int ShowLocation(char** text) {
  gLocation = *text;
  return gShowResult;
}
TEST_F(DisasmCommands, ViewShowsSourceOrReportsWhyNot) {
  ListingHooks.ShowSourceLocation = ShowLocation;
  gShowResult = 12;
  std::string out = Run({"V main.c#12", "V"});
  EXPECT_EQ(gLocation, "main.c#12");
  EXPECT_TRUE(Contains(out, ">V main.c#12\n 指定ファイルがオープンできません")) << out;
  // In disassembly, without source at the PC.
  EXPECT_TRUE(Contains(out, ">V\n データ指定が誤りです")) << out;
}

}  // namespace
