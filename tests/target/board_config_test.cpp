// The board configuration file: its reader, the memory map, the INIT sequence, and the
// INIT and MAP commands in an engine session on the board.
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "host/codepage.h"
#include "tests/target/client_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

using clienttest::TargetTest;

void WriteConfig(const std::string& text) {
  std::ofstream out(kBoardConfigFileName, std::ios::binary);
  out << text;
}

std::vector<uint32_t> Ranges() {
  int count = BoardConfig.MapWordCount == 0 ? 2 : BoardConfig.MapWordCount;
  return std::vector<uint32_t>(BoardConfig.MemoryMap, BoardConfig.MemoryMap + count);
}

class BoardConfigFile : public TargetTest {
 protected:
  // Reads text as the INIT command does; returns the lines reported as bad.
  std::vector<std::string> Read(const std::string& text) {
    WriteConfig(text);
    boxes_.boxes.clear();
    ReadTargetConfig(1);
    std::vector<std::string> bad;
    const std::string head = "環境ファイル(VXODEBUG.CFG)のフォーマットが異常です\nVXODEBUG.CFG:";
    for (const host::BoxRequest& box : boxes_.boxes) {
      std::string text = host::Cp932ToUtf8(box.text);
      EXPECT_EQ(text.rfind(head, 0), 0u) << text;
      bad.push_back(text.substr(std::min(text.size(), head.size())));
    }
    return bad;
  }
};

TEST_F(BoardConfigFile, KeysCommentsAndBlanks) {
  EXPECT_TRUE(Read("; only a comment\r\n\r\n   ; indented comment\r\n").empty());
  EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0, 0xFFFFFFFF}));
  EXPECT_EQ(BoardConfig.MapWordCount, 0);
  EXPECT_FALSE(BoardConfig.InitPc.given);

  EXPECT_TRUE(Read("MAP 0,FFFFF\r\nmap 1000000,10FFFFF ; second bank\r\n"
                   "\x81\x40INIT_SP\t3FF0\r\nbase_pio FFFFF000;no blank before the comment\r\nINIT_PC FE000000")
                  .empty());
  EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0, 0xFFFFF, 0x1000000, 0x10FFFFF}));
  EXPECT_EQ(BoardConfig.MemoryMap[4], 0u);  // the end pair
  EXPECT_EQ(BoardConfig.MemoryMap[5], 0u);
  EXPECT_TRUE(BoardConfig.InitSp.given);
  EXPECT_EQ(BoardConfig.InitSp.value, 0x3FF0u);
  EXPECT_EQ(BoardConfig.BasePio.value, 0xFFFFF000u);
  EXPECT_EQ(BoardConfig.InitPc.value, 0xFE000000u);  // the last line has no line end
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);

  // The end mark ends the file, wherever it stands.
  EXPECT_TRUE(Read("MAP 100,1FF\r\n\x1A" "FOO\r\n").empty());
  EXPECT_TRUE(Read("MAP 100,1FF\r\n  \x1A MAP 200,2FF\r\n").empty());
  EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0x100, 0x1FF}));
}

TEST_F(BoardConfigFile, BadLinesAreReportedOneByOne) {
  struct Case {
    std::string line;
  } cases[] = {{"MAP 10,5"}, {"MAP 0 FFFF"}, {"MAP 0,"}, {"FLASH_MEM 0,FFFF"}, {"FOO 1"}, {"INIT_PC"},
               {"INIT_SP 12X"}, {"MAP 0," + std::string(200, 'F')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A bad line does not make the good lines after it bad; the reading still ends in error.
    std::vector<std::string> bad = Read("MAP 0,FF\r\n" + c.line + "\r\nMAP 200,2FF\r\nINIT_PC 20\r\n");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], c.line.substr(0, 128));
    EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0, 0xFF, 0x200, 0x2FF}));
    EXPECT_EQ(BoardConfig.InitPc.value, 0x20u);
    EXPECT_EQ(engine::Eng.ErrorFlag, 1);
  }
  // A 21st range is refused with a message that names the limit.
  std::string text;
  for (int i = 0; i < 21; ++i) text += "MAP " + std::to_string(i) + "000," + std::to_string(i) + "0FF\r\n";
  WriteConfig(text);
  boxes_.boxes.clear();
  ReadTargetConfig(1);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(host::Cp932ToUtf8(boxes_.boxes[0].text), "環境ファイル(VXODEBUG.CFG)のMAPは20行までです\nVXODEBUG.CFG:MAP 20000,200FF");
  EXPECT_EQ(BoardConfig.MapWordCount, kMemoryMapWords);
  EXPECT_EQ(engine::Eng.ErrorFlag, 1);
  // English texts when the engine's options chose them.
  engine::Eng.JapaneseFlag = 0;
  WriteConfig("FOO\r\n");
  boxes_.boxes.clear();
  ReadTargetConfig(1);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "Wrong configuration file(VXODEBUG.CFG) format\nVXODEBUG.CFG:FOO");
}

TEST_F(BoardConfigFile, LongFilesAreReadAcrossTheBuffer) {
  // Long comment lines, and the MAP lines falling across the reader's 1 KB refills.
  std::string text;
  for (int i = 0; i < 30; ++i) text += ";" + std::string(150 + i, '-') + "\r\n";
  for (int i = 0; i < 20; ++i) text += "MAP " + std::to_string(i) + "00000," + std::to_string(i) + "0FFFF ; bank\r\n";
  EXPECT_TRUE(Read(text).empty());
  ASSERT_EQ(BoardConfig.MapWordCount, kMemoryMapWords);
  EXPECT_EQ(BoardConfig.MemoryMap[38], 0x1900000u);
  EXPECT_EQ(BoardConfig.MemoryMap[39], 0x190FFFFu);
}

TEST_F(BoardConfigFile, MissingFileOnInitKeepsTheMap) {
  EXPECT_TRUE(Read("MAP 100,1FF\r\n").empty());
  std::remove(kBoardConfigFileName);
  ReadTargetConfig(1);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(host::Cp932ToUtf8(boxes_.boxes[0].text), "環境ファイル(VXODEBUG.CFG)が見つかりません");
  EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0x100, 0x1FF}));
}

TEST_F(BoardConfigFile, AtStartUpAMissingFileOrABadLineEndsTheProgram) {
  EXPECT_EXIT(ReadTargetConfig(0), ::testing::ExitedWithCode(255), "");
  WriteConfig("MAP 0,FF\r\nMAP 5,1\r\n");
  EXPECT_EXIT(ReadTargetConfig(0), ::testing::ExitedWithCode(255), "");
  WriteConfig("MAP 0,FF\r\n");
  ReadTargetConfig(0);
  EXPECT_EQ(Ranges(), (std::vector<uint32_t>{0, 0xFF}));
}

TEST_F(BoardConfigFile, InitSequenceTakesPcAndStackFromTheFileOrTheFirstRange) {
  static uint32_t registers[33];
  InitHooks.SetRegister = [](int index, uint32_t value) { registers[index] = value; };
  host::UseFakeClock();  // the re-initialise of a link with no board behind it gives up at once
  WriteConfig("MAP 0,FFFFF\r\nmap 1000000,10FFFFF ; second\r\n");
  target::InitTarget(0);
  EXPECT_EQ(registers[32], 0u);
  EXPECT_EQ(registers[3], 0x100u);
  WriteConfig("MAP 400000,4FFFFF\r\nINIT_PC FE000000\r\n");
  target::InitTarget(0);
  EXPECT_EQ(registers[32], 0xFE000000u);
  EXPECT_EQ(registers[3], 0x400100u);
}

// Mutated copies of a good file: the reader never fails, and the map stays well formed.
TEST_F(BoardConfigFile, MutatedFilesNeverBreakTheReader) {
  const std::string good =
      "; board\r\nMAP 0,3FFFFF\r\n\x81\x40MAP FE000000,FE0FFFFF ; bank\r\nINIT_PC FE000000\r\nINIT_SP FE0F7FF0\r\n";
  std::mt19937 random(6);
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
      size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0: text.insert(at, 1, static_cast<char>(random() % 256)); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = static_cast<char>(random() % 256); break;
      }
    }
    if (round % 50 == 0) text += std::string(2000, static_cast<char>(random() % 256));
    Read(text);
    ASSERT_EQ(BoardConfig.MapWordCount % 2, 0);
    ASSERT_LE(BoardConfig.MapWordCount, kMemoryMapWords);
    for (int i = 0; i < BoardConfig.MapWordCount; i += 2) ASSERT_LE(BoardConfig.MemoryMap[i], BoardConfig.MemoryMap[i + 1]);
  }
}

// The INIT and MAP commands and the '&' monitor loop in an engine session on the board.
TEST_F(TargetTest, InitAndMapInASessionOnTheBoard) {
  linktest::InProcessBoard board;
  setenv("VXO_COM1", board.path().c_str(), 1);
  const char* bin = std::getenv("VXO_BIN");
  std::ifstream boardFile(std::string(bin != nullptr ? bin : ".") + "/VXODEBUG.CFG", std::ios::binary);
  ASSERT_TRUE(boardFile.good());
  WriteConfig(std::string(std::istreambuf_iterator<char>(boardFile), {}));

  EngineDriver::Options options;
  options.board = true;
  options.engineOptions = "-COM1:1152";
  EngineDriver driver(options);
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("MAP"));
  EXPECT_NE(driver.TranscriptUtf8().find(">MAP\nMAP: [ 0] 00000000 - 003FFFFF\n"
                                         "     [ 1] FE000000 - FE0FFFFF\n"
                                         "     [ 2] FFF00000 - FFFFFFFF\n"),
            std::string::npos)
      << driver.TranscriptUtf8();
  EXPECT_EQ(BoardConfig.StartPc, 0xFE000000u);
  EXPECT_EQ(BoardConfig.StartSp, 0xFE0F7FF0u);

  // INIT reads the file again: the bad line is reported alone and the command stops.
  static int breakpointsCleared = 0;
  InitHooks.ClearBreakPoints = [] { ++breakpointsCleared; };
  WriteConfig("MAP 0,FFFF\r\nMAP 2,1\r\nMAP 20000,2FFFF\r\n");
  ASSERT_TRUE(driver.TypeLine("INIT"));
  EXPECT_EQ(breakpointsCleared, 0);
  EXPECT_NE(driver.Boxes().find("VXODEBUG.CFG:MAP 2,1\n"), std::string::npos) << driver.Boxes();
  EXPECT_EQ(driver.Boxes().find("MAP 20000"), std::string::npos) << driver.Boxes();
  ASSERT_TRUE(driver.TypeLine("MAP"));
  EXPECT_NE(driver.TranscriptUtf8().find(">MAP\nMAP: [ 0] 00000000 - 0000FFFF\n     [ 1] 00020000 - 0002FFFF\n"),
            std::string::npos)
      << driver.TranscriptUtf8();
  WriteConfig("MAP 0,FFFF\r\n");
  ASSERT_TRUE(driver.TypeLine("INIT"));
  EXPECT_EQ(breakpointsCleared, 1);

  // A file with no key line (empty, or only comments) is taken, and the console says that it
  // holds no settings; the map is the whole address space again.
  const std::string noSettings = "環境ファイル(VXODEBUG.CFG)に設定がありません";
  EXPECT_EQ(driver.TranscriptUtf8().find(noSettings), std::string::npos);
  for (const char* text : {"", "; only a comment\r\n\r\n"}) {
    WriteConfig(text);
    ASSERT_TRUE(driver.TypeLine("INIT"));
    ASSERT_TRUE(driver.TypeLine("MAP"));
    EXPECT_NE(driver.TranscriptUtf8().rfind(">INIT\n" + noSettings + "\n>MAP\nMAP: [ 0] 00000000 - FFFFFFFF\n"),
              std::string::npos)
        << driver.TranscriptUtf8();
  }
  EXPECT_EQ(breakpointsCleared, 3);
  EXPECT_TRUE(driver.Boxes().find(noSettings) == std::string::npos);

  // A bare '&' prompts with '#' for monitor commands until a line begins with '&'.
  ASSERT_TRUE(driver.TypeLine("&"));
  ASSERT_TRUE(driver.TypeLine("LOGON"));
  ASSERT_TRUE(driver.TypeLine("&"));
  EXPECT_EQ(MonitorLink.log.logSwitch, 1);
  EXPECT_NE(driver.TranscriptUtf8().find(">&#LOGON\n#&\n"), std::string::npos) << driver.TranscriptUtf8();
  EXPECT_TRUE(driver.Quit());
}

// An empty file at start-up: the program starts, and the note follows the banner.
TEST_F(TargetTest, AnEmptyFileAtStartUpIsToldAfterTheBanner) {
  linktest::InProcessBoard board;
  setenv("VXO_COM1", board.path().c_str(), 1);
  WriteConfig("");
  EngineDriver::Options options;
  options.board = true;
  options.engineOptions = "-COM1:1152";
  EngineDriver driver(options);
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("MAP"));
  const std::string out = driver.TranscriptUtf8();
  EXPECT_NE(out.find("(simulated)\n\n\n環境ファイル(VXODEBUG.CFG)に設定がありません\n>\n>MAP\nMAP: [ 0] 00000000 - FFFFFFFF\n"),
            std::string::npos)
      << out;
  EXPECT_TRUE(driver.Quit());
}

}  // namespace
