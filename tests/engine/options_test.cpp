/*
 * Checks how engine start-up options are read, by the state they leave behind. Parse clears the
 * global words in engine::Eng and engine::Shared, runs ParseEngineOptions over a copy of the text
 * and returns the place where reading stopped, if it did. The tests then compare the fields of Eng
 * and Shared. Those globals hold the outcome of the latest Parse call, so a field has to be
 * checked before the next call replaces it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_words.h"
#include "engine/startup.h"

namespace {

struct Parsed {
  bool bad;
  std::string badWord;
};

Parsed Parse(const char* text) {
  static char buffer[512];
  engine::Eng = engine::EngineWords{};
  engine::Shared = engine::SharedTexts{};
  // The added blank closes the last word and turns up in expected texts such as "X "; the copy is
  // cut at 511 bytes.
  std::snprintf(buffer, sizeof buffer, "%s ", text);
  engine::CommandLine line(buffer);
  char* bad = engine::ParseEngineOptions(line);
  return Parsed{bad != nullptr, bad ? std::string(bad) : std::string()};
}

TEST(EngineOptions, SerialRates) {
  struct Case {
    const char* text;
    // The rate in hundreds: 19200 and 192 both give 192, while 0 gives 96 and 3 gives 1152.
    intptr_t rate;
  } cases[] = {{"-bps19200", 192}, {"-BPS 192", 192}, {"-BPS 0", 96}, {"-BPS 3", 1152},
               {"-GPS 115200", 1152}, {"-COM2:576", 576}, {"-COMD3 : 38400", 384}};
  for (const Case& c : cases) {
    EXPECT_FALSE(Parse(c.text).bad) << c.text;
    EXPECT_EQ(engine::Eng.ChannelParam, c.rate) << c.text;
  }
  Parsed p = Parse("-J -BPS 9601 -XC");
  EXPECT_TRUE(p.bad);
  EXPECT_EQ(p.badWord, "-BPS 9601 -XC ");
  EXPECT_EQ(engine::Eng.ObjectKind, 16);  // options after the bad one are not applied
  EXPECT_TRUE(Parse("-COM9").bad);
}

TEST(EngineOptions, AreaSizes) {
  Parse("-B0");
  EXPECT_EQ(engine::Eng.DebugAreaSize, 4u);
  // The second number counts in units of 64, so 10 gives 640; 1 would give 64 but comes out as
  // 192.
  Parse("-B,1");
  EXPECT_EQ(engine::Eng.MacroAreaSize, 192u);
  Parse("-B,10");
  EXPECT_EQ(engine::Eng.MacroAreaSize, 640u);
  Parse("-B 40000;20,7,8");
  EXPECT_EQ(engine::Eng.DebugAreaSize, 40000u * 64 / 64000);
  EXPECT_EQ(engine::Eng.MacroAreaSize, 20u * 64);
  Parse("");
  EXPECT_EQ(engine::Eng.DebugAreaSize, 4u);
  EXPECT_EQ(engine::Eng.MacroAreaSize, 2048u);
}

TEST(EngineOptions, ToolChainsAndFramePatterns) {
  Parse("-XCR5");
  EXPECT_EQ(engine::Eng.ObjectKind, 1);
  EXPECT_EQ(engine::Eng.FrameRegister, 5);
  EXPECT_EQ(engine::Eng.PrologueAddPattern, 0xA4A3);
  EXPECT_EQ(engine::Eng.PrologueMovPattern, 0x00A3);
  Parse("-XC");
  EXPECT_EQ(engine::Eng.PrologueAddPattern, 0xA7A3);
  EXPECT_EQ(engine::Eng.PrologueMovPattern, 0x03A3);
  Parse("-XCW");
  EXPECT_EQ(engine::Eng.ObjectKind, 5);
  Parse("-XGX");
  EXPECT_EQ(engine::Eng.ObjectKind, 4);
  EXPECT_EQ(engine::Eng.BaseNameFlag, 1);
  Parse("-XN");
  EXPECT_EQ(engine::Eng.ObjectKind, 3);
  Parse("-X -Q");
  EXPECT_EQ(engine::Eng.ObjectKind, 16);
  EXPECT_EQ(engine::Eng.QFlag, 1);
}

TEST(EngineOptions, ChannelsAndMisc) {
  Parse("-ISA : 300");
  EXPECT_EQ(engine::Eng.ComDev, 9u);
  EXPECT_EQ(engine::Eng.ChannelParam, 0x300);
  Parse("-ISA:2A0");
  EXPECT_EQ(engine::Eng.ChannelParam, 0x2A0);
  EXPECT_TRUE(Parse("-ISA:2G0").bad);
  EXPECT_TRUE(Parse("-ISA300").bad);
  Parse("-LPT2");
  EXPECT_EQ(engine::Eng.ComDev, 11u);
  EXPECT_EQ(engine::Eng.ChannelParam, 2);
  EXPECT_TRUE(Parse("-LPT4").bad);
  Parse("-PCI");
  EXPECT_EQ(engine::Eng.ComDev, 10u);
  Parse("-TAB20");
  EXPECT_EQ(engine::Eng.TabWidth, 16);
  Parse("-ECPP");
  EXPECT_STREQ(engine::Eng.SourceExt, ".CPP");
  Parse("-SD \"a b;c\"");
  EXPECT_STREQ(engine::Shared.SharedText, "a b;c");
  for (const char* bad : {"-D", "-F", "-H", "-M", "-O", "-R", "-U", "-V", "-W", "-SX", "-KX", "-LX", "-PX", "-CX", "-IX", "-A", "-Z"})
    EXPECT_TRUE(Parse(bad).bad) << bad;
}

TEST(EngineOptions, ProgramNameAndKeyFiles) {
  Parse("-TSRX");
  EXPECT_EQ(engine::Eng.LoadAtStartFlag, 1);
  EXPECT_STREQ(engine::Eng.ProgramFileText, "X ");
  // A first word without a dash takes the whole rest of the line, so the rate that is refused
  // elsewhere is not read here and the channel stays at 96.
  Parse("PROG.ELF -BPS 9601");
  EXPECT_STREQ(engine::Eng.ProgramFileText, "PROG.ELF -BPS 9601 ");
  EXPECT_EQ(engine::Eng.ChannelParam, 96);
  // -LOG after -KEY replaces both the mode and the file name.
  Parse("-KEYa -LOGb");
  EXPECT_EQ(engine::Eng.KeyRecordFlag, 1);
  EXPECT_EQ(engine::Eng.KeyPlaybackFlag, 0);
  EXPECT_STREQ(engine::Eng.KeyFileName, "b");
}

}  // namespace
