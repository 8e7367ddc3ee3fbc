// Keys: the key maps, history keys, queued function-key texts, quitting from any wait, and key
// recording and playback.
#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_files.h"
#include "engine/key_input.h"
#include "engine/key_maps.h"
#include "host/messages.h"
#include "target/board_config.h"
#include "target/target_memory.h"
#include "tests/engine/lang_session.h"
#include "tools/script_keys.h"

using namespace target;

namespace {

ScriptKey Key(const char* name) {
  ScriptKey k;
  EXPECT_TRUE(ParseScriptKey(name, k)) << name;
  return k;
}

bool Send(EngineDriver& driver, const char* name) {
  ScriptKey k = Key(name);
  return driver.SendKey(k.character, k.key, k.modifiers);
}

TEST(KeyMaps, KeysReachTheirTableEntries) {
  struct {
    int code;
    int index;
  } indexes[] = {{54, 1}, {63, 10}, {98, 11}, {107, 20}, {130, 11}, {155, 20}, {174, 9}, {64, 0}, {0, 0}};
  for (const auto& c : indexes) EXPECT_EQ(engine::KeyCodeToIndex(c.code), c.index) << c.code;
  EXPECT_EQ(engine::FunctionKeyMap.Shift[5], 3);     // Shift+Up: older history line
  EXPECT_EQ(engine::FunctionKeyMap.Plain[5], 18);    // Up: the view a line up
  EXPECT_EQ(engine::FunctionKeyMap.Ctrl[3], 71);     // Ctrl+Ins: page copy
  EXPECT_EQ(engine::FunctionKeyMap.Digit[4], 39);    // Ctrl+4
  EXPECT_EQ(engine::CtrlLetterEntry('E' - 64), 18);
  engine::Eng.TquMaKeys = 1;
  EXPECT_EQ(engine::CtrlLetterEntry('E' - 64), 62);
  EXPECT_EQ(engine::CtrlLetterEntry('X' - 64), 61);
  engine::Eng.TquMaKeys = 0;
}

class HistoryKey : public testing::TestWithParam<std::pair<std::string, std::string>> {};

// After the line jbc, the key recalls it and Enter runs it again.
TEST_P(HistoryKey, RecallsThePreviousLine) {
  ScratchDir dir;
  EngineDriver::Options o;
  o.engineOptions = GetParam().second;
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("jbc"));
  ASSERT_TRUE(Send(driver, GetParam().first.c_str()));
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(driver.Quit());
  std::string out = AfterBanner(driver.TranscriptUtf8());
  EXPECT_EQ(out, ">jbc\n コマンド エラー\n>jbc\n コマンド エラー\n>") << out;
}

INSTANTIATE_TEST_SUITE_P(Keys, HistoryKey,
                         testing::Values(std::make_pair(std::string("Shift-Up"), std::string()),
                                         std::make_pair(std::string("Ctrl-W"), std::string()),
                                         std::make_pair(std::string("Ctrl-E"), std::string("-TQUMA"))),
                         [](const auto& info) {
                           std::string name;
                           for (char c : info.param.first)
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name + (info.param.second.empty() ? "" : "Tquma");
                         });

TEST(Keys, ShiftCtrlFunctionKeyQueuesItsText) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  static char text[] = "PF 'queued'\r";
  engine::KeyInput.FunctionKeyTexts[2] = text;
  ASSERT_TRUE(driver.SendKey(0, 100, 17));  // Shift+Ctrl+F3
  ASSERT_TRUE(driver.RunUntilWaiting(false));
  ASSERT_TRUE(driver.SendKey(0, 101, 17));  // F4 has no text: nothing happens
  ASSERT_TRUE(driver.TypeLine("VER"));
  ASSERT_TRUE(driver.Quit());
  engine::KeyInput.FunctionKeyTexts[2] = nullptr;
  std::string out = AfterBanner(driver.TranscriptUtf8());
  EXPECT_EQ(out.find(">PF 'queued'\nqueued\n>VER"), 0u) << out;
}

// The quit event ends the engine from inside WAIT and a paging pause too.
TEST(Keys, QuitIsHonouredWhileWaiting) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("WAIT 600"));  // a minute
  EXPECT_TRUE(driver.Quit());
}

TEST(KeyFiles, RecordedSessionReplaysToTheSameTranscript) {
  ScratchDir dir;
  std::string recorded;
  {
    EngineDriver::Options o;
    o.engineOptions = "-LOG keys.txt";
    EngineDriver driver(o);
    ASSERT_TRUE(driver.Start());
    for (const char* line : {"{HI", "PF 'hi %0'", "}", "HI 5", "N 10", "jbc"}) ASSERT_TRUE(driver.TypeLine(line));
    ASSERT_TRUE(Send(driver, "Shift-Up"));
    ASSERT_TRUE(Send(driver, "Enter"));
    ASSERT_TRUE(driver.TypeLine("VER"));
    ASSERT_TRUE(driver.Quit());
    recorded = driver.TranscriptUtf8();
  }
  std::string file = dir.Read("KEYS.TXT");
  EXPECT_EQ(file.substr(0, 14), "*CODE 0 0 7B\r\n");
  EXPECT_NE(file.find("*CODE 1 3A 0\r\n"), std::string::npos);
  // The same process cannot start a second engine: replay the file through a fresh one.
  std::string command = std::string(getenv("VXO_BIN") ? getenv("VXO_BIN") : ".") +
                        "/engine-script --keys keys.txt < /dev/null > replay.txt 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.Read("replay.txt"), recorded + (recorded.back() == '\n' ? "" : "\n"));
}

TEST(KeyFiles, PlaybackTypesLinesAndReadsCodesInHexadecimal) {
  ScratchDir dir;
  // After N 10 the codes stay hexadecimal: 56 45 52 is VER.
  dir.Write("play.txt",
            "*TM_MAX 0\r\n*TM_KEY 0\r\nN 10\r\n\njbc\r\n*CODE 1 3A 0\r\n*CODE 0 0 D\r\n"
            "*CODE 0 0 56\r\n*CODE 0 0 45\r\n*CODE 0 0 52\r\n*CODE 0 0 D\r\n");
  std::string out = AfterBanner(RunLines({}, "-KEY play.txt"));
  EXPECT_EQ(out, ">N 10\n>jbc\n コマンド エラー\n>jbc\n コマンド エラー\n>VER\nORVALE-V831 Source Level Debugger  Version 1.00\n>")
      << out;
}

// A pacing wait is a wait for input (the front end draws its frame meanwhile and resumes the
// engine at its own pace); a wait longer than 16 bits of ticks is cut to 65535; Esc from the
// front end or the window closing ends the playback. One engine per process: one case each.
struct PacedCase {
  const char* name;
  const char* file;
  int32_t tmMax;
  const char* ending;  // "" lets the playback finish; else the key that ends it, or "quit"
};

class PacedPlayback : public testing::TestWithParam<PacedCase> {};

TEST_P(PacedPlayback, WaitsForInputAndEndsOnEscOrQuit) {
  const PacedCase& c = GetParam();
  ScratchDir dir;
  dir.Write("play.txt", c.file);
  EngineDriver::Options o;
  o.engineOptions = "-KEY play.txt";
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  EXPECT_EQ(engine::Hs.EngineStatus, engine::kEngineWaiting);
  EXPECT_TRUE(engine::PlaybackActive());
  EXPECT_EQ(engine::KeyFiles.TmMax, c.tmMax);
  EXPECT_EQ(driver.TranscriptUtf8().find(">VER"), std::string::npos);
  const std::string ending = c.ending;
  if (ending == "quit") {
    EXPECT_TRUE(driver.Quit());
    return;
  }
  if (!ending.empty()) {
    ASSERT_TRUE(Send(driver, c.ending));
  }
  ASSERT_TRUE(driver.RunUntilWaiting(false));
  EXPECT_FALSE(engine::PlaybackActive());
  ASSERT_TRUE(driver.TypeLine("N 10"));
  EXPECT_TRUE(driver.Quit());
  const std::string out = AfterBanner(driver.TranscriptUtf8());
  EXPECT_EQ(out, ending.empty() ? ">VER\nORVALE-V831 Source Level Debugger  Version 1.00\n>N 10\n>" : ">N 10\n>") << out;
}

INSTANTIATE_TEST_SUITE_P(KeyFiles, PacedPlayback,
                         testing::Values(PacedCase{"Finished", "*TM_MAX 3\r\nVER\r\n", 3, ""},
                                         PacedCase{"EndedByEsc", "*TM_MAX 4294967296\r\nVER\r\n", 65535, "Esc"},
                                         PacedCase{"EndedByQuit", "*TM_MAX 200\r\nVER\r\n", 200, "quit"}),
                         [](const testing::TestParamInfo<PacedCase>& info) { return std::string(info.param.name); });

// A window drawn while the engine waits reads outside the memory map: the engine reports the
// map error once, at its next wait for a key.
TEST(KeyInput, AMapErrorOfAWindowIsReportedAtTheNextKeyWait) {
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  BoardConfig.MemoryMap[0] = 0x1000;
  BoardConfig.MemoryMap[1] = 0x1FFF;
  driver.RunFor(20);
  const size_t mark = driver.StatusCodes().size();  // start-up's own reports (no board here)
  EXPECT_EQ(ReadTargetByte(0x5000), 0xFF);
  driver.RunFor(20);
  driver.RunFor(20);
  const std::vector<uint16_t> after(driver.StatusCodes().begin() + static_cast<long>(mark), driver.StatusCodes().end());
  EXPECT_EQ(after, std::vector<uint16_t>{host::kMsgMapError + 1});
  BoardConfig = BoardConfigWords{};
  EXPECT_TRUE(driver.Quit());
}

// Damaged key files end playback cleanly: every run reaches the prompt and quits.
TEST(KeyFiles, MutatedPlaybackFilesNeverHang) {
  ScratchDir dir;
  const std::string seed = "*CODE 1 3A 0\r\nPRMPT %\r\n*CODE 0 0 D\r\n*CODE 10 3A 0\r\n" + std::string(200, 'x') + "\r\n";
  std::mt19937 random(1234);
  std::string file;
  for (int round = 0; round < 8; ++round) {
    std::string text = seed;
    for (int i = 0; i < 12; ++i) text[random() % text.size()] = static_cast<char>(random() % 256);
    if (round % 2) text.resize(random() % text.size());
    file += text;
  }
  dir.Write("fuzz.txt", file);
  EngineDriver::Options o;
  o.engineOptions = "-KEY fuzz.txt";
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  EXPECT_EQ(engine::Eng.KeyPlaybackFlag, 0);  // the whole file was played
  EXPECT_TRUE(driver.Quit());
}

}  // namespace
