// The line editor and the command history.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/command_history.h"
#include "tests/engine/lang_session.h"
#include "tools/script_keys.h"

namespace {

using engine::History;
using engine::RecallDirection;

std::string Recall(const char* prefix, RecallDirection direction) {
  char out[256];
  return engine::HistoryRecall(prefix, out, sizeof out, direction) ? out : "<none>";
}

TEST(History, StoresLinesOnceAndRecallsByPrefix) {
  engine::HistoryClear();
  for (const char* line : {"abc", "abc", "", "xyz", "abd"}) engine::HistoryAdd(line);
  History.Recall = History.Head;
  EXPECT_EQ(Recall("ab", RecallDirection::Older), "abd");
  EXPECT_EQ(Recall("ab", RecallDirection::Older), "abc");
  EXPECT_EQ(History.Recall, History.Tail);  // only one abc was stored
  EXPECT_EQ(Recall("ab", RecallDirection::Newer), "abd");
  EXPECT_EQ(Recall("ab", RecallDirection::Newer), "<none>");
  EXPECT_EQ(Recall("x", RecallDirection::Older), "xyz");
  // The cursor stands on xyz after the line above, so the search goes on to abc at the tail and
  // does not meet abd again.
  EXPECT_EQ(Recall("ab", RecallDirection::Older), "abc");
  EXPECT_EQ(Recall("ab", RecallDirection::Older), "abd");  // from the tail it starts again at the head
  EXPECT_EQ(Recall("q", RecallDirection::Older), "<none>");
}

TEST(History, FullRingDropsTheOldestLinesUntilTheNewOneFits) {
  engine::HistoryClear();
  std::string line(99, 'a');
  for (char c = 'a'; c < 'a' + 13; ++c) {
    line[0] = c;
    engine::HistoryAdd(line.c_str());  // thirteen lines of 100 bytes
  }
  line = std::string(250, 'z');
  engine::HistoryAdd(line.c_str());
  char newest[256];
  ASSERT_TRUE(engine::HistoryNewest(newest, sizeof newest));
  EXPECT_EQ(std::string(newest), line);
  History.Recall = History.Head;
  std::string firsts;
  char out[256];
  // The empty prefix matches any line. The check against the tail has to end the walk, since a
  // further recall from there starts again at the head and the loop would never stop.
  while (engine::HistoryRecall("", out, sizeof out, RecallDirection::Older)) {
    firsts += out[0];
    if (History.Recall == History.Tail) break;
  }
  // The eleven lines c to m take 1100 bytes and the new one 251, together 1351; keeping b as well
  // would need 1451.
  EXPECT_EQ(firsts, "zmlkjihgfedc");  // a and b made room for the 251 bytes
}

TEST(History, DamagedRingWordsAreNotFollowed) {
  engine::HistoryClear();
  engine::HistoryAdd("abc");
  // The results of the next two recalls are not checked: they only have to come back although no
  // terminator marks the end of a line.
  std::memset(History.Ring, 'x', sizeof History.Ring);  // no NUL anywhere
  History.Recall = History.Head;
  char out[256];
  engine::HistoryRecall("x", out, sizeof out, RecallDirection::Older);
  engine::HistoryRecall("x", out, sizeof out, RecallDirection::Newer);
  // Recall answers 0 for this head, and the add that follows still leaves a ring whose newest line
  // can be read back.
  History.Head = 5000;
  EXPECT_EQ(engine::HistoryRecall("", out, sizeof out, RecallDirection::Older), 0);
  engine::HistoryAdd("fresh");
  ASSERT_TRUE(engine::HistoryNewest(out, sizeof out));
  EXPECT_STREQ(out, "fresh");
}

// False for a key name the parser does not know, so the calling test stops at that step.
bool Send(EngineDriver& driver, const char* name) {
  ScriptKey k;
  if (!ParseScriptKey(name, k)) return false;
  return driver.SendKey(k.character, k.key, k.modifiers);
}

// Sends no Enter, so a short text stays in the editor for the keys that follow. The unsigned loop
// variable keeps bytes such as 0x82 from turning negative.
bool Type(EngineDriver& driver, const std::string& text) {
  for (unsigned char c : text)
    if (!driver.SendKey(c, 0, 0)) return false;
  return true;
}

TEST(LineEditor, HistoryExpansionAndCopyingFromThePreviousLine) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("jbcd"));
  ASSERT_TRUE(driver.TypeLine("!!"));  // replaced by jbcd, not yet run
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(driver.TypeLine("!zz"));  // nothing starts with zz: stays in the editor
  // Without this key the jb typed next would be added to the !zz that is still being edited.
  ASSERT_TRUE(Send(driver, "Shift-F7"));  // clear the line
  ASSERT_TRUE(Type(driver, "jb"));
  // Two characters are typed, so the key copies the third one, c. Running jbc then makes it the
  // line that Shift-F3 copies from below.
  ASSERT_TRUE(Send(driver, "Shift-F1"));  // one character of jbcd
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(Type(driver, "jb"));
  ASSERT_TRUE(Send(driver, "Shift-F3"));  // the rest of jbc
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(driver.Quit());
  std::string out = AfterBanner(driver.TranscriptUtf8());
  EXPECT_EQ(out,
            ">jbcd\n コマンド エラー\n>jbcd\n コマンド エラー\n>jbc\n コマンド エラー\n>jbc\n コマンド エラー\n>")
      << out;
}

TEST(LineEditor, EditingKeysAndDoubleByteCharacters) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(Type(driver, "VR"));
  ASSERT_TRUE(Send(driver, "Shift-Left"));
  ASSERT_TRUE(Type(driver, "E"));  // inserted before R
  ASSERT_TRUE(Type(driver, "\x82\xa0"));  // a double-byte character in the middle
  ASSERT_TRUE(Send(driver, "Backspace"));  // removes both of its bytes
  ASSERT_TRUE(Send(driver, "Ins"));
  ASSERT_TRUE(Send(driver, "Shift-Right"));
  ASSERT_TRUE(Type(driver, "X"));  // overwrite mode at the end appends
  ASSERT_TRUE(Send(driver, "Backspace"));
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(driver.Quit());
  std::string out = AfterBanner(driver.TranscriptUtf8());
  EXPECT_EQ(out.find(">VER\nORVALE-V831"), 0u) << out;
}

TEST(LineEditor, FullLineIsAcceptedAtOnceAndNotRemembered) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ASSERT_TRUE(driver.TypeLine("VER"));
  // No Enter follows: the 255th character submits the line by itself. VER ran first so that the
  // history has a newest line to compare with.
  ASSERT_TRUE(Type(driver, std::string(255, 'z')));
  ASSERT_TRUE(driver.RunUntilWaiting(false));
  char newest[256];
  ASSERT_TRUE(engine::HistoryNewest(newest, sizeof newest));
  EXPECT_STREQ(newest, "VER");
  ASSERT_TRUE(driver.Quit());
  EXPECT_NE(driver.TranscriptUtf8().find(">" + std::string(255, 'z') + "\n コマンド エラー"), std::string::npos);
}

TEST(LineEditor, HistoryListOffersMatchingLinesAndTakesTheChoice) {
  ScratchDir dir;
  EngineDriver::Options o;
  // The choice counts from 0 with the newest match first: entry 0 is PF 'two' and entry 1 is PF
  // 'one'. VER does not begin with the typed PF and is not offered.
  o.listChoice = 1;
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"PF 'one'", "VER", "PF 'two'"}) ASSERT_TRUE(driver.TypeLine(line));
  ASSERT_TRUE(Type(driver, "PF"));
  ASSERT_TRUE(Send(driver, "Shift-F2"));
  ASSERT_TRUE(Send(driver, "Enter"));
  ASSERT_TRUE(driver.Quit());
  ASSERT_EQ(driver.ListEntries().size(), 2u);
  EXPECT_EQ(driver.ListEntries()[0], "PF 'two'");
  std::string out = driver.TranscriptUtf8();
  EXPECT_NE(out.find(">PF 'two'\ntwo\n>PF 'one'\none"), std::string::npos) << out;
}

}  // namespace
