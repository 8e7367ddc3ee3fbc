// The breakpoint commands typed at the console, with the board in this process behind the
// link: the link's breakpoint table must always hold exactly the enabled records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "program/program_hooks.h"
#include "program/symbol_store.h"
#include "target/breakpoints.h"
#include "target/monitor_link_state.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "tests/board/v830_asm.h"
#include "tests/target/engine_on_board.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

// The user breakpoints the link holds.
std::set<uint32_t> LinkBreaks() {
  std::set<uint32_t> out;
  for (const BreakSlot& s : MonitorLink.VxoBreakTable)
    if (s.kind == kSlotUser) out.insert(s.address);
  return out;
}

class BreakPointCommands : public boardtest::EngineOnBoard {
 protected:
  void SetUp() override { Start(""); }
  static std::vector<uint32_t> Addresses() {
    std::vector<uint32_t> out;
    for (int i = 0; i < BreakPoints.Count; ++i) out.push_back(BreakPoints.Records[i].address);
    return out;
  }
  static std::set<uint32_t> EnabledRecords() {
    std::set<uint32_t> out;
    for (int i = 0; i < BreakPoints.Count; ++i)
      if (BreakPoints.Records[i].state == kBreakEnabled) out.insert(BreakPoints.Records[i].address);
    return out;
  }
};

TEST_F(BreakPointCommands, SetReplaceListAndRemove) {
  Type("BP 1000");
  Type("BP 2000,3,R");
  Type("BP 1000,5");  // replaces the first: one record, new pass count, now last
  Type("BP 3000,,PF 'hit'");
  ASSERT_EQ(Addresses(), (std::vector<uint32_t>{0x2000, 0x1000, 0x3000}));
  EXPECT_EQ(BreakPoints.Records[1].passCount, 5);
  EXPECT_EQ(BreakPoints.Records[2].passCount, 1);
  EXPECT_STREQ(target::BreakPointCommandText(3), "PF 'hit'");
  EXPECT_STREQ(target::BreakPointCommandText(1), "R");
  EXPECT_EQ(target::BreakPointCommandText(2), nullptr);
  Type("BP");
  EXPECT_EQ(After("BP"),
            "\nNO E/D Address\t      Pass\t\t    Command"
            "\n 1  E  00002000          3                 : R"
            "\n 2  E  00001000          5                 : "
            "\n 3  E  00003000          1                 : PF 'hit'\n>");
  Type("BP 2000,0");
  EXPECT_EQ(Addresses(), (std::vector<uint32_t>{0x1000, 0x3000}));
  EXPECT_EQ(LinkBreaks(), EnabledRecords());
}

TEST_F(BreakPointCommands, BadFieldsGiveTheirMessagesAndChangeNothing) {
  Type("BP 1000");
  struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"BP 2000,x", "データ指定が誤りです"},
      {"BP 2000,70000", "データ指定が誤りです"},
      {"BP zz", "アドレス指定が誤りです"},
      {"BE 2", "指定された設定がありません"},
      {"BD 0", "指定された設定がありません"},
      {"BC 1,x", "指定された設定がありません"},
      {"BE", "指定された設定がありません"},
  };
  for (const auto& c : cases) {
    Type(c.line);
    EXPECT_NE(After(c.line).find(c.message), std::string::npos) << c.line << After(c.line);
    EXPECT_EQ(Addresses(), (std::vector<uint32_t>{0x1000})) << c.line;
    EXPECT_EQ(LinkBreaks(), EnabledRecords()) << c.line;
  }
}

TEST_F(BreakPointCommands, TheSixteenthIsRefused) {
  for (int i = 1; i <= 15; ++i) Type("BP " + std::to_string(0x1000 + 2 * i));
  ASSERT_EQ(BreakPoints.Count, 15);
  Type("BP 4000");
  EXPECT_NE(After("BP 4000").find("ﾌﾞﾚｰｸﾎﾟｲﾝﾄが設定できません（最大15ポイント）"), std::string::npos);
  EXPECT_EQ(BreakPoints.Count, 15);
  EXPECT_EQ(LinkBreaks().size(), 15u);
  EXPECT_EQ(LinkBreaks().count(0x4000), 0u);
}

TEST_F(BreakPointCommands, EnableDisableAndClearByNumber) {
  for (const char* a : {"1000", "2000", "3000", "4000"}) Type(std::string("BP ") + a);
  Type("BD 2,3");
  EXPECT_EQ(EnabledRecords(), (std::set<uint32_t>{0x1000, 0x4000}));
  EXPECT_EQ(LinkBreaks(), EnabledRecords());
  Type("BE *");
  EXPECT_EQ(EnabledRecords().size(), 4u);
  EXPECT_EQ(LinkBreaks(), EnabledRecords());
  Type("BD 4");
  Type("BC 1,3");
  EXPECT_EQ(Addresses(), (std::vector<uint32_t>{0x2000, 0x4000}));
  EXPECT_EQ(LinkBreaks(), (std::set<uint32_t>{0x2000}));
  Type("BC *");
  EXPECT_EQ(BreakPoints.Count, 0);
  EXPECT_TRUE(LinkBreaks().empty());
}

// BS writes breakpoints by symbol, so that BL after a reload finds the function at its new
// address; a disabled one comes back disabled.
TEST_F(BreakPointCommands, SaveAndLoadFollowTheSymbols) {
  ASSERT_EQ(program::DefineSymbol("_main", 0x1000), 0);
  ASSERT_EQ(program::DefineSymbol("_work", 0x1100), 0);
  ASSERT_EQ(program::DefineSymbol("_end", 0x2000), 0);
  program::SortSymbolsIfDirty();
  Type("BP 1000");
  Type("BP 1108,2,R");
  Type("BP 9000");
  Type("BD 1");
  Type("BS");
  EXPECT_NE(After("BS").find("Save Break Point"), std::string::npos);
  EXPECT_EQ(std::string(target::StoreBreakPointText(nullptr)), "D main,1\r\nE work+0x8,2,R\r\nE 0x9000,1\r\n");

  ASSERT_EQ(program::DeleteSymbol("_main"), 0);
  ASSERT_EQ(program::DefineSymbol("_main", 0x1200), 0);
  program::SortSymbolsIfDirty();
  Type("BC *");
  Type("BL");
  ASSERT_EQ(Addresses(), (std::vector<uint32_t>{0x1200, 0x1108, 0x9000}));
  EXPECT_EQ(BreakPoints.Records[0].state, kBreakDisabled);
  EXPECT_EQ(BreakPoints.Records[1].passCount, 2);
  EXPECT_STREQ(target::BreakPointCommandText(2), "R");
  EXPECT_EQ(LinkBreaks(), (std::set<uint32_t>{0x1108, 0x9000}));
  EXPECT_NE(After("BL").find("\n 1  D  00001200"), std::string::npos) << After("BL");
}

TEST_F(BreakPointCommands, NothingToSaveOrLoad) {
  Type("BS");
  EXPECT_NE(After("BS").find("コマンド エラー"), std::string::npos);
  Type("BL");
  EXPECT_NE(After("BL").find("コマンド エラー"), std::string::npos);
  EXPECT_EQ(target::StoreBreakPointText(nullptr), nullptr);
}

// The saved text also comes from the project file: any bytes must be read safely, and what
// BL sets must stay within the table and match the link.
TEST_F(BreakPointCommands, LoadSurvivesAnySavedText) {
  const std::string seeds[] = {
      "E 0x1000,1\r\nD 0x2000,3,R\r\n",
      "E",
      "\r\n\r\nE ,,,\r\nX 0x3000\nE 0x4000,99999\rE 0x5000,1,",
      std::string(3000, 'E') + " 0x6000",
      "E 0x7000,1," + std::string(5000, 'A') + "\r\n",
  };
  std::mt19937 random(7);
  std::vector<std::string> texts(std::begin(seeds), std::end(seeds));
  for (int round = 0; round < 40; ++round) {
    std::string t = seeds[round % 5];
    for (int k = 0; k < 6 && !t.empty(); ++k) {
      const size_t at = random() % t.size();
      t[at] = static_cast<char>(random() % 256);
    }
    std::replace(t.begin(), t.end(), '\0', '\n');
    texts.push_back(t);
  }
  texts.push_back(std::string(20, 'E') + " 0x1,1\r\n" + std::string(20, ','));
  for (int i = 0; i < 20; ++i) texts.back() += "E 0x" + std::to_string(8000 + 2 * i) + "\r\n";
  for (const std::string& text : texts) {
    Type("BC *");
    target::StoreBreakPointText(text.c_str());
    Type("BL");
    EXPECT_LE(BreakPoints.Count, kBreakPointLimit);
    EXPECT_EQ(LinkBreaks(), EnabledRecords());
  }
}

// A function whose start the symbols give: a 32-bit MOVEA, then a loop of 16-bit
// instructions. A breakpoint is set only where a break can work: on an instruction's first
// halfword, in mapped memory that takes the patch.
constexpr uint32_t kFunction = 0xFE000100;  // movea 0x1234,r0,r10
constexpr uint32_t kLoop = 0xFE000104;      // add 1,r11 ; br kLoop

class BreakPointPlaces : public boardtest::EngineOnBoard {
 protected:
  void SetUp() override {
    StartBoard();
    v830asm::Program function(kFunction);
    function.movea(0x1234, 0, 10).addi5(1, 11).b_to(v830asm::kT, kLoop);
    program_ = function.bytes();
    PutBoardBytes(kFunction, program_);
    StartEngine();
    ASSERT_EQ(program::DefineSymbol("_func", kFunction), 0);
    ASSERT_EQ(program::DefineSymbol("_next", kFunction + 0x100), 0);  // where _func ends
    program::SortSymbolsIfDirty();
  }
  std::vector<uint8_t> program_;
};

TEST_F(BreakPointPlaces, OnesThatCannotWorkAreRefusedAndNeverListed) {
  const std::vector<uint8_t> rom = BoardBytes(0xFFF00000, 2);
  struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"BP FE000109", "アドレス指定が誤りです"},  // was planted at FE000108
      {"BP FE000102", "命令の途中にはﾌﾞﾚｰｸﾎﾟｲﾝﾄを設定できません"},  // the MOVEA's operand
      {"BP 80000000", "バス／アドレス／マップエラー"},
      {"BP FFF00000", "ブレークポイントが設定できません"},  // ROM: the patch does not read back
      {"G FE000102", "命令の途中にはﾌﾞﾚｰｸﾎﾟｲﾝﾄを設定できません"},
  };
  for (const auto& c : cases) {
    Type("_pc=FE000100");
    Type(c.line);
    EXPECT_NE(After(c.line).find(c.message), std::string::npos) << c.line << After(c.line);
    EXPECT_EQ(BreakPoints.Count, 0) << c.line;
    EXPECT_TRUE(LinkBreaks().empty()) << c.line;
    EXPECT_EQ(Pc(), kFunction) << c.line;  // nothing ran
    Type("BP");
    EXPECT_EQ(After("BP"), "\nNO E/D Address\t      Pass\t\t    Command\n>") << c.line;
  }
  EXPECT_EQ(BoardBytes(kFunction, static_cast<uint32_t>(program_.size())), program_);
  EXPECT_EQ(BoardBytes(0xFFF00000, 2), rom);
}

// Saved breakpoints (BL, the project file's text) go the same way: a bad one is reported and
// left out, the good ones are set.
TEST_F(BreakPointPlaces, LoadedOnesAreCheckedTheSameWay) {
  target::StoreBreakPointText("E 0xFE000102,1\r\nE 0x80000000,1\r\nE 0xFE000104,2\r\nE 0xFFF00000,1\r\n");
  Type("BL");
  const std::string out = After("BL");
  EXPECT_NE(out.find("命令の途中にはﾌﾞﾚｰｸﾎﾟｲﾝﾄを設定できません"), std::string::npos) << out;
  EXPECT_NE(out.find("バス／アドレス／マップエラー"), std::string::npos) << out;
  EXPECT_NE(out.find("ブレークポイントが設定できません"), std::string::npos) << out;
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].address, kLoop);
  EXPECT_EQ(LinkBreaks(), (std::set<uint32_t>{kLoop}));
}

// The code changed under a disabled breakpoint: enabling it again finds it inside an
// instruction, says so and leaves it disabled.
TEST_F(BreakPointPlaces, AnEnableThatCannotWorkLeavesItDisabled) {
  Type("BP FE000104");
  Type("BD 1");
  v830asm::Program shifted(kFunction);
  shifted.mov(0, 0).movea(1, 0, 10);  // a MOVEA from FE000102 to FE000105
  PutBoardBytes(kFunction, shifted.bytes());
  Type("BE *");
  EXPECT_NE(After("BE *").find("命令の途中にはﾌﾞﾚｰｸﾎﾟｲﾝﾄを設定できません"), std::string::npos) << After("BE *");
  ASSERT_EQ(BreakPoints.Count, 1);
  EXPECT_EQ(BreakPoints.Records[0].state, kBreakDisabled);
  EXPECT_TRUE(LinkBreaks().empty());
}

TEST_F(BreakPointPlaces, AGoodOneStopsWithTheBreakStop) {
  Type("BP FE000104");
  ASSERT_EQ(LinkBreaks(), (std::set<uint32_t>{kLoop}));
  EXPECT_EQ(BoardBytes(kFunction, static_cast<uint32_t>(program_.size())), program_);  // trial patch undone
  Type("_pc=FE000100");
  Type("G");
  ASSERT_TRUE(WaitForReport());
  EXPECT_EQ(Pc(), kLoop);
  EXPECT_EQ(RegisterValue(10), 0x1234u);
  const std::string out = After("G");
  EXPECT_NE(out.find("ﾌﾞﾚｰｸ No.= 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("code="), std::string::npos) << out;
  EXPECT_EQ(BoardBytes(kFunction, static_cast<uint32_t>(program_.size())), program_);
}

// A break the link holds where memory no longer takes it (set before the memory changed): the
// run and the step are not started, and the link says why.
TEST_F(BreakPointPlaces, ARunWhoseBreakDoesNotGoInIsNotStarted) {
  const std::vector<uint8_t> rom = BoardBytes(0xFFF00000, 2);
  MonitorLink.VxoBreakTable[0] = BreakSlot{kSlotUser, 0xFFF00000};
  ASSERT_EQ(LinkBreaks(), (std::set<uint32_t>{0xFFF00000}));
  Type("_pc=FE000100");
  for (const char* go : {"G", "T", "G FE000104"}) {
    Type(go);
    ASSERT_TRUE(WaitForReport()) << go;
    EXPECT_NE(After(go).find("ブレークポイントが設定できません"), std::string::npos) << go << After(go);
    EXPECT_EQ(Pc(), kFunction) << go;
    EXPECT_NE(RegisterValue(10), 0x1234u) << go;  // the MOVEA never ran
  }
  EXPECT_EQ(BoardBytes(kFunction, static_cast<uint32_t>(program_.size())), program_);
  EXPECT_EQ(BoardBytes(0xFFF00000, 2), rom);
}

}  // namespace
