// COFF programs and ELF programs with DWARF 1 or the vendor sections, loaded with L in an
// engine session on the board in this process: what goes into board memory (checked against
// objcopy), the lists of X (checked against objdump, nm and addr2line), and the values a stop at
// main shows; and the messages of files the readers refuse or the debug area cannot hold.
#include <filesystem>
#include <regex>

#include "target/register_table.h"
#include "target/run_control.h"
#include "tests/program/debug_formats_support.h"
#include "tests/program/listed_rows.h"
#include "tests/target/client_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

using namespace debugtest;
using listedrows::ListedGlobals;
using listedrows::ListedLines;
namespace fs = std::filesystem;

class DebugFormatCommand : public clienttest::TargetTest {
 protected:
  void SetUp() override { TargetTest::SetUp(); }
  void Start(const std::string& engineOptions = "") {
    program::Load = program::LoadWords{};
    board_ = std::make_unique<linktest::InProcessBoard>();
    setenv("VXO_COM1", board_->path().c_str(), 1);
    const char* bin = std::getenv("VXO_BIN");
    fs::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG", fs::copy_options::overwrite_existing);
    for (const char* f : {"coffprog.out", "peprog.cof", "dwarf1prog.elf", "vendorprog.elf", "vendorprog_stray.elf", "boardprog.s"})
      fs::copy_file(FixturePath(f), f, fs::copy_options::overwrite_existing);
    EngineDriver::Options options;
    options.board = true;
    options.engineOptions = "-COM1:1152" + (engineOptions.empty() ? "" : " " + engineOptions);
    options.consoleRows = 150;
    driver_ = std::make_unique<EngineDriver>(options);
    ASSERT_TRUE(driver_->Start());
    InstallRunControlHooks();
  }
  void TearDown() override {
    if (driver_) {
      EXPECT_TRUE(driver_->Quit());
    }
    driver_.reset();
    board_.reset();
    TargetTest::TearDown();
  }
  std::string Command(const std::string& line) {
    const size_t mark = driver_->TranscriptUtf8().size();
    EXPECT_TRUE(driver_->TypeLine(line));
    return driver_->TranscriptUtf8().substr(mark);
  }
  // Runs from the start PC to the breakpoint at main.
  void RunToMain() {
    Command("BP main");
    Command("G");
    for (uint32_t waited = 0; waited < 15000 && !(target::Run.RunState == kRunIdle && !target::Run.TargetStarted); waited += 10)
      driver_->RunFor(10);
    ASSERT_EQ(RegisterValue(kRegisterPc), fixtures::kBoardMain);
  }
  // What a PRINTF line printed.
  std::string Printed(const std::string& line) {
    Command(line);
    const std::string out = EngineDriver::OutputOf(driver_->TranscriptUtf8(), line);
    return out.substr(out.find_first_not_of('\n') == std::string::npos ? out.size() : out.find_first_not_of('\n'));
  }
  std::vector<uint8_t> Peek(uint32_t address, size_t count) {
    std::vector<uint8_t> out;
    board_->Inspect([&](board::Board& b) {
      for (size_t i = 0; i < count; ++i) out.push_back(b.memory().Read8(address + static_cast<uint32_t>(i)));
    });
    return out;
  }
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

TEST_F(DebugFormatCommand, CoffProgram) {
  Start();
  Command("L coffprog.out");
  // The sections objcopy writes are in board memory; the one flagged as information is not.
  for (const char* section : {".text", ".data"}) {
    loadertest::Run(std::string("objcopy -O binary -j ") + section + " coffprog.out section.bin");
    const std::vector<uint8_t> bytes = ReadBytes("section.bin");
    ASSERT_FALSE(bytes.empty()) << section;
    const uint32_t address = section[1] == 't' ? fixtures::kBoardText : fixtures::kBoardData;
    EXPECT_EQ(Peek(address, bytes.size()), bytes) << section;
  }
  EXPECT_EQ(Peek(0, 4), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(RegisterValue(kRegisterPc), fixtures::kBoardText);  // __start

  const std::vector<ObjdumpSymbol> dumped = ObjdumpSymbols("coffprog.out");
  EXPECT_EQ(ListedGlobals(Command("X %%GLOBAL%%")), ObjdumpExternals(dumped));
  const std::string lines = Command("X %%LINE%%");
  EXPECT_NE(lines.find(" BOARDPROG.S\n"), std::string::npos) << lines;
  EXPECT_EQ(ListedLines(lines), ObjdumpLines(dumped));
  const std::string scopes = Command("X %%LOCAL%%");
  for (const char* row : {"t:1        c:0        s:18", "   t:2     c:0        s:C ", "t:4 c:82       s:0    n:0     00000008 argc",
                          "t:5 c:86       s:0    n:0     00000006 flags", "t:5 c:82       s:0    n:0     0000000A idx"})
    EXPECT_NE(scopes.find(row), std::string::npos) << row << "\n" << scopes;
  EXPECT_EQ(scopes.find("empty.c"), std::string::npos);

  RunToMain();
  EXPECT_EQ(Printed("PF '&d &d &x &x',VAL(rec.id),VAL(rec.kind),VAL(rec.lo),VAL(rec.hi)"), "1000 -2 12345 ABCDE");
  EXPECT_EQ(Printed("PF '&d &d',VAL(SIZEOF(rec)),VAL(counter)"), "16 41");
}

// nm's defined symbols of a file: (address, name).
std::set<std::pair<uint32_t, std::string>> NmGlobals(const std::string& path) {
  std::set<std::pair<uint32_t, std::string>> out;
  std::istringstream in(loadertest::Run("nm " + path));
  std::regex row(R"(^([0-9a-f]{8}) [A-Za-z] (\S+)$)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, row)) out.insert({static_cast<uint32_t>(std::stoul(m[1].str(), nullptr, 16)), m[2].str()});
  }
  return out;
}

// The PE form of COFF keeps a symbol's offset in its section: the listed symbols are nm's
// addresses, and a command names the variable where it lies.
TEST_F(DebugFormatCommand, PeProgram) {
  Start();
  Command("L peprog.cof");
  const auto expected = NmGlobals("peprog.cof");
  ASSERT_EQ(expected.count({0x10000, "accumulate"}), 1u);
  ASSERT_EQ(expected.count({0x11000, "counter"}), 1u);
  EXPECT_EQ(ListedGlobals(Command("X %%GLOBAL%%")), expected);
  EXPECT_NE(Command("D counter").find("00011000  11 00 00 00 02 00 00 00"), std::string::npos);

  // Linked in the high RAM bank, its sections go where they were linked, not to the size the
  // header's other address field holds.
  loadertest::Run("objcopy -O pe-i386 -R .comment --strip-debug " + FixturePath("sample_i386.elf") + " high.cof");
  loadertest::Run("objcopy -O binary -j .text high.cof text.bin");
  const std::vector<uint8_t> text = ReadBytes("text.bin");
  ASSERT_FALSE(text.empty());
  board_->Inspect([](board::Board& b) {
    for (uint32_t a = 0; a < 0x400; ++a) b.memory().Write8(a, 0xEE);
  });
  Command("L high.cof");
  EXPECT_EQ(Peek(0xFE000000, text.size()), text);
  EXPECT_EQ(Peek(0, 0x400), std::vector<uint8_t>(0x400, 0xEE));
}

TEST_F(DebugFormatCommand, Dwarf1Program) {
  Start();
  Command("L dwarf1prog.elf");
  const std::string lines = Command("X %%LINE%%");
  const auto listed = ListedLines(lines);
  ASSERT_EQ(listed.size(), 5u) << lines;
  for (const auto& [address, line] : listed) {
    const auto [file, expected] = Addr2line("dwarf1prog.elf", address);
    EXPECT_EQ(line, expected) << std::hex << address;
    EXPECT_EQ(file, "boardprog.s");
  }
  EXPECT_NE(lines.find(" BOARDPROG.S\n"), std::string::npos) << lines;
  EXPECT_NE(Command("X %%LOCAL%%").find("t:5 c:86       s:0    n:0     00000007 flags"), std::string::npos);
  RunToMain();
  EXPECT_EQ(Printed("PF '&d &x &d',VAL(SIZEOF(vla)),VAL(color),VAL(rec.kind)"), "4 12345 -2");
}

constexpr const char* kDebugNotRead = "デバッグ情報は読み込まれませんでした";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(DebugFormatCommand, VendorProgram) {
  Start("-XN");
  EXPECT_EQ(Occurrences(Command("L vendorprog.elf"), kDebugNotRead), 0u);
  EXPECT_EQ(ListedLines(Command("X %%LINE%%")).size(), 5u);
  RunToMain();
  EXPECT_EQ(Printed("PF '&d &d &x &x',VAL(rec.id),VAL(rec.kind),VAL(rec.lo),VAL(rec.hi)"), "1000 -2 12345 ABCDE");
  // A line record outside every unit: the format error, and nothing kept.
  EXPECT_NE(Command("L vendorprog_stray.elf").find("デバッグ情報のフォーマットが不正です"), std::string::npos);
  EXPECT_EQ(program::Store.SymbolCount, 0u);
  EXPECT_EQ(program::Modules.Count, 0);
}

// The vendor's debug sections without the option that reads them: the load says once that
// they were not read; a file with other debug information says nothing.
TEST_F(DebugFormatCommand, VendorProgramWithoutItsOption) {
  Start();
  const std::string loaded = Command("L vendorprog.elf");
  EXPECT_EQ(Occurrences(loaded, kDebugNotRead), 1u) << loaded;
  EXPECT_EQ(program::Modules.Count, 0);
  EXPECT_EQ(Occurrences(Command("L dwarf1prog.elf"), kDebugNotRead), 0u);
}

// With the smallest debug area each reader runs out of room: message 45 and empty tables.
class SmallDebugArea : public DebugFormatCommand {
 protected:
  void LoadFull(const std::string& option, const std::vector<uint8_t>& bytes) {
    Start("-B1 " + option);
    WriteBytes("full.elf", bytes);
    EXPECT_NE(Command("L full.elf").find("デバッグ情報領域がいっぱいです"), std::string::npos);
    EXPECT_EQ(program::Store.SymbolCount, 0u);
    EXPECT_EQ(program::Scopes.Count, 0u);
    EXPECT_EQ(program::Modules.Count, 0);
  }
};

TEST_F(SmallDebugArea, Coff) { LoadFull("", fixtures::CoffProgram("full")); }
TEST_F(SmallDebugArea, Dwarf1) { LoadFull("", fixtures::Dwarf1Program("full")); }
TEST_F(SmallDebugArea, Vendor) { LoadFull("-XN", fixtures::VendorProgram("full")); }

}  // namespace
