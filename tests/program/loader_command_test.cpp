// The load commands in an engine session on the board in this process: what L puts into the
// store and into board memory (checked against readelf and objcopy), LS and LP, the reload
// question, failed loads, and the source of a loaded module found through OVSRC.
#include <filesystem>
#include <regex>

#include "program/source_files.h"
#include "tests/fixtures/coff_writer.h"
#include "tests/program/listed_rows.h"
#include "tests/program/loader_support.h"
#include "tests/target/client_fixture.h"
#include "tools/engine_driver.h"

namespace {

using namespace loadertest;
using listedrows::ListedGlobals;
using listedrows::ListedLines;
namespace fs = std::filesystem;

// Types load commands into a real engine session and checks three places where a load shows: the
// transcript, the board's memory and the program's own global tables. SetUp clears those globals
// and starts the board before the engine driver, and TearDown stops them in the opposite order.
// Command returns just the text that one typed line added, while Peek reads the board directly, so
// a fault in the engine's own memory reads cannot hide a bad load. Expected values come from
// readelf and objcopy run on the same files, or from images built in the test.
class LoadCommand : public clienttest::TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    // These words are process-wide, so they are reset here or one test would see the last file,
    // hooks and open sources of the test before it.
    program::Load = program::LoadWords{};
    program::LoadHooks = program::LoadHookTable{};
    program::SourceFiles = program::SourceFileWords{};
    pc_ = 0xFFFFFFFF;
    // Must follow the reset of LoadHooks, which would clear it. The lambda captures nothing and
    // can reach pc_ because that is static; pc_ still at FFFFFFFF later means that no load set the
    // program counter.
    program::LoadHooks.SetProgramCounter = [](uint32_t v) { pc_ = v; };
    board_ = std::make_unique<linktest::InProcessBoard>();
    // The path exists once the board does, and it must be in the environment before the driver
    // starts the engine.
    setenv("VXO_COM1", board_->path().c_str(), 1);
    const char* bin = std::getenv("VXO_BIN");
    fs::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG", fs::copy_options::overwrite_existing);
    for (const char* f : {"sample.elf", "boardprog.elf"}) fs::copy_file(FixturePath(f), f, fs::copy_options::overwrite_existing);
    EngineDriver::Options options;
    options.board = true;
    options.engineOptions = "-COM1:1152";
    options.consoleRows = 150;
    driver_ = std::make_unique<EngineDriver>(options);
    ASSERT_TRUE(driver_->Start());
  }
  void TearDown() override {
    // SetUp can fail before the driver is made, for example when copy_file throws on a missing
    // fixture, and TearDown still runs then.
    if (driver_) {
      EXPECT_TRUE(driver_->Quit());
    }
    driver_.reset();
    board_.reset();
    // One test sets OVSRC; left in place it would steer the source search of later tests in this
    // process.
    unsetenv("OVSRC");
    TargetTest::TearDown();
  }
  // The transcript from the command on.
  std::string Command(const std::string& line) {
    // The mark is a byte offset into the UTF-8 transcript, so what earlier commands printed cannot
    // satisfy a later check.
    const size_t mark = driver_->TranscriptUtf8().size();
    EXPECT_TRUE(driver_->TypeLine(line));
    return driver_->TranscriptUtf8().substr(mark);
  }
  std::vector<uint8_t> Peek(uint32_t address, size_t count) {
    std::vector<uint8_t> out;
    board_->Inspect([&](board::Board& b) {
      for (size_t i = 0; i < count; ++i) out.push_back(b.memory().Read8(address + static_cast<uint32_t>(i)));
    });
    return out;
  }
  // Each loadable section's bytes as objcopy writes them, with its address.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ObjcopySections(const std::string& file) {
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
    std::istringstream headers(loadertest::Run("readelf -SW " + file));
    std::string row;
    // Takes PROGBITS rows whose flags contain A. Debug sections have no A flag and .bss is NOBITS,
    // so neither is compared. Group 1 is the name and group 2 the address in hex.
    std::regex section(R"(\]\s+(\S+)\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+(\S*A\S*))");
    while (std::getline(headers, row)) {
      std::smatch m;
      if (!std::regex_search(row, m, section)) continue;
      // With one section selected, the binary output starts at that section's first byte, so
      // offset 0 of section.bin belongs at the address from the row. The next round overwrites the
      // file, hence the read at once.
      loadertest::Run("objcopy -I elf32-little -O binary -j " + m[1].str() + " " + file + " section.bin");
      out.push_back({static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)), ReadBytes("section.bin")});
    }
    return out;
  }
  void ExpectJapaneseSourceLines(const std::string& encoding) {
    const std::string program = "named_" + encoding + ".elf";
    fs::copy_file(FixturePath("boardprog_" + encoding + ".elf"), program, fs::copy_options::overwrite_existing);
    // The bytes spell テスト in UTF-8. In CP932 the same name is 83 65 83 58 83 67; upper-casing byte
    // by byte would turn 65 into 45 and 67 into 47, giving ウスエ, and the listing below would not
    // match.
    fs::copy_file(FixturePath("boardprog_" + encoding + ".c"), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.c");
    const std::string loaded = Command("L " + program);
    EXPECT_EQ(loaded.find("変換できません"), std::string::npos) << loaded;
    const std::string listed = Command("UX FE000000,FE000014");
    EXPECT_NE(listed.find("テスト.C:0003:        li      counter, r1\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("テスト.C:0009:        jr      loop\n"), std::string::npos) << listed;
  }
  static inline uint32_t pc_ = 0;
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

TEST_F(LoadCommand, LoadMatchesReadelfAndObjcopy) {
  // Both files go through one session, so the second pass also shows that L replaces the first
  // program's lines and globals instead of adding to them.
  for (const std::string file : {"sample.elf", "boardprog.elf"}) {
    const std::string out = Command("L " + file);
    EXPECT_NE(out.find("Load "), std::string::npos) << out;
    const std::string lineListing = Command("X %%LINE%%");
    const auto lines = ListedLines(lineListing);
    EXPECT_FALSE(lines.empty()) << file;
    if (file == "sample.elf") {
      EXPECT_NE(lineListing.find("\n SAMPLE_MAIN.C\n"), std::string::npos) << lineListing;
    }
    EXPECT_EQ(lines, ReadelfLines(file)) << file;
    const auto globals = ListedGlobals(Command("X %%GLOBAL%%"));
    EXPECT_EQ(globals, ReadelfGlobals(file)) << file;
    uint32_t start = 0;
    for (const auto& [value, name] : globals)
      if (name == "_start") start = value;
    EXPECT_EQ(pc_, start) << file;
    const auto sections = ObjcopySections(file);
    // Guards the loop below, which would pass without comparing anything if the readelf rows
    // stopped matching.
    EXPECT_GE(sections.size(), 2u) << file;
    for (const auto& [address, bytes] : sections) EXPECT_EQ(Peek(address, bytes.size()), bytes) << file << " at " << address;
  }
  // The board program's .bss (NOBITS) was never written.
  EXPECT_EQ(Peek(0xFE001010, 4), std::vector<uint8_t>(4, 0));
}

// A program with a section outside the memory map (RAM 0-3FFFFF, FE000000-FE0FFFFF, ROM
// FFF00000-FFFFFFFF) or past FFFFFFFF is refused before any of its sections is written, by
// sections (ELF), by program headers (object kind 5) and from a COFF file alike.
TEST_F(LoadCommand, ProgramsOutsideTheMapAreRefusedBeforeAnyByteIsWritten) {
  const std::vector<uint8_t> data(16, 0xA5), text(512, 0x5A);
  // Each .text is 512 bytes: from 003FFF00 it ends at 003FFF00 + 1FF = 004000FF, past the RAM,
  // while from FFFFFF00 the end passes FFFFFFFF and gives the address error instead of the map
  // error.
  struct Case {
    uint32_t address;
    const char* message;  // nullptr: the program loads
  } cases[] = {
      {0x00002000, nullptr},
      {0x003FFF00, "\nバス／アドレス／マップエラー 003FFF00-004000FF"},
      {0x80000000, "\nバス／アドレス／マップエラー 80000000-800001FF"},
      {0xFFFFFF00, "\n アドレス指定が誤りです"},
  };
  struct Form {
    const char* file;
    uint16_t objectKind;
  } forms[] = {{"map.elf", program::kObjectDefault}, {"map.elf", program::kObjectCW}, {"map.out", program::kObjectDefault}};
  for (const Case& c : cases) {
    fixtures::ElfImage elf;
    elf.entry = c.address;
    // This section is valid and comes first, so a loader that checked and wrote section by section
    // would leave its A5 bytes at 1000 before refusing .text.
    elf.sections.push_back({".data", 1, 3, 0x1000, data, 0});
    elf.sections.push_back({".text", 1, 6, c.address, text, 0});
    WriteBytes("map.elf", fixtures::WriteElf(elf));
    fixtures::CoffImage coff;
    coff.sections.push_back({".data", 0x1000, 0x1000, 0x40, data, {}});
    coff.sections.push_back({".text", c.address, c.address, 0x20, text, {}});
    WriteBytes("map.out", fixtures::WriteCoff(coff));
    for (const Form& f : forms) {
      const std::string label = std::string(f.file) + " kind " + std::to_string(f.objectKind) + " at " + std::to_string(c.address);
      // The accepted case leaves A5 at 1000; without clearing it, the later refused cases would
      // look as if they had written.
      board_->Inspect([](board::Board& b) {
        const std::vector<uint8_t> zeros(16, 0);
        b.LoadImage(0x1000, zeros.data(), zeros.size());
      });
      // The engine runs in this process, so the kind is set directly, and again for each form
      // because it stays set between commands.
      engine::Eng.ObjectKind = f.objectKind;
      const std::string out = Command(std::string("LP ") + f.file);
      if (!c.message) {
        EXPECT_EQ(Peek(0x1000, 16), data) << label << out;
        EXPECT_EQ(Peek(c.address, 512), text) << label << out;
        continue;
      }
      EXPECT_NE(out.find(c.message), std::string::npos) << label << out;
      EXPECT_EQ(Peek(0x1000, 16), std::vector<uint8_t>(16, 0)) << label << out;
    }
  }
}

// The three commands share one session and their order matters: LP is checked against the symbols
// LS left, and LA adds to those same symbols.
TEST_F(LoadCommand, SymbolsOnlyAndProgramOnly) {
  Command("LS boardprog.elf");
  EXPECT_EQ(Peek(0xFE000000, 8), std::vector<uint8_t>(8, 0));  // nothing written
  EXPECT_EQ(ListedGlobals(Command("X %%GLOBAL%%")), ReadelfGlobals("boardprog.elf"));
  // Still the value from SetUp: loading symbols alone does not touch the program counter.
  EXPECT_EQ(pc_, 0xFFFFFFFFu);

  // LP writes the other program and keeps the symbols.
  Command("LP sample.elf");
  EXPECT_EQ(ListedGlobals(Command("X %%GLOBAL%%")), ReadelfGlobals("boardprog.elf"));
  const auto sections = ObjcopySections("sample.elf");
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(Peek(sections[0].first, sections[0].second.size()), sections[0].second);

  // LA adds the sample's symbols to the board program's.
  Command("LA sample.elf");
  auto both = ReadelfGlobals("boardprog.elf");
  // The set merges a pair that both programs define alike, as ListedGlobals does for the listing.
  for (const auto& s : ReadelfGlobals("sample.elf")) both.insert(s);
  EXPECT_EQ(ListedGlobals(Command("X %%GLOBAL%%")), both);
}

TEST_F(LoadCommand, ReloadAsksFirst) {
  EXPECT_NE(Command("L").find("指定ファイルがありません"), std::string::npos);
  Command("L boardprog.elf");
  // Zero serves as a marker: a load that really runs sets the counter back to FE000000, so the
  // value tells whether each answer caused one.
  program::Elf.ProgramCounter = 0;
  ASSERT_TRUE(driver_->TypeLine("L"));
  EXPECT_NE(driver_->TranscriptUtf8().find("prog.elf\nSure ? (Y/N) "), std::string::npos) << driver_->TranscriptUtf8();
  ASSERT_TRUE(driver_->SendKey('n', 0, 0));
  // Lets the engine act on the key before the counter is read.
  driver_->RunUntilWaiting(false);
  EXPECT_EQ(program::Elf.ProgramCounter, 0u);  // not loaded again
  ASSERT_TRUE(driver_->TypeLine("L"));
  ASSERT_TRUE(driver_->SendKey('Y', 0, 0));
  driver_->RunUntilWaiting(false);
  EXPECT_EQ(program::Elf.ProgramCounter, 0xFE000000u) << driver_->TranscriptUtf8();
}

TEST_F(LoadCommand, FailedLoadsLeaveEmptyTables) {
  WriteBytes("notelf.elf", std::vector<uint8_t>(64, 'x'));
  std::vector<uint8_t> cut = ReadBytes("sample.elf");
  // The first half keeps the ELF identification, so this file gets past the check that stops
  // notelf.elf and fails further on.
  cut.resize(cut.size() / 2);
  WriteBytes("cut.elf", cut);
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"L missing", "指定ファイルがありません"},
      {"L notelf.elf", "デバッグ情報のフォーマットが不正です"},
      {"L cut.elf", "デバッグ情報のフォーマットが不正です"},
  };
  for (const Case& c : cases) {
    // Loaded anew for each case, so the tables are full beforehand and the zeros below prove that
    // the failed load emptied them, even when the file was not found.
    Command("L boardprog.elf");
    ASSERT_GT(program::Store.SymbolCount, 0u);
    EXPECT_NE(Command(c.command).find(c.message), std::string::npos) << c.command;
    EXPECT_EQ(program::Store.SymbolCount, 0u) << c.command;
    EXPECT_EQ(program::Modules.Count, 0) << c.command;
    EXPECT_EQ(program::Load.LastLoadFile[0], 0) << c.command;
  }
}

TEST_F(LoadCommand, SourceFoundInTheSecondOvsrcDirectory) {
  fs::create_directories("bin");
  fs::create_directories("first");
  fs::create_directories("second");
  // The program moves to bin and its source goes only to second, so neither the program's own
  // directory nor first can supply it.
  fs::copy_file("boardprog.elf", "bin/boardprog.elf");
  fs::copy_file(FixturePath("boardprog.s"), "second/boardprog.s");
  const std::string here = fs::current_path().string();
  setenv("OVSRC", (here + "/first;" + here + "/second").c_str(), 1);
  Command("L bin/boardprog.elf");
  ASSERT_EQ(program::Modules.Count, 1);
  char module[64];
  program::FetchText(program::ModuleRecord(0)->name, module, sizeof module);
  intptr_t h = program::OpenSourceFile(module);
  EXPECT_GE(h, 0) << module;
  // A position of 0 means the opened path begins with the second directory.
  EXPECT_EQ(std::string(program::SourceFiles.OpenFiles[0].Path).find(here + "/second/"), 0u)
      << program::SourceFiles.OpenFiles[0].Path;
  program::CloseSourceFiles();
}

// A source named in Japanese in the line table, in CP932 (whose second bytes include the
// letters 'e' and 'g', which must not be upper-cased) or in UTF-8: the listing shows its
// lines from the file beside the program, which the system names in UTF-8.
TEST_F(LoadCommand, Cp932SourceNameFindsItsFile) { ExpectJapaneseSourceLines("cp932"); }
// In UTF-8 each byte of the Japanese name is above 7F, so ASCII upper-casing changes just the
// extension.
TEST_F(LoadCommand, Utf8SourceNameFindsItsFile) { ExpectJapaneseSourceLines("utf8"); }

}  // namespace
