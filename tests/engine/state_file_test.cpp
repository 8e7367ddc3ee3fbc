// The state file VXODEBUG.DAT: its layout, damaged and short files, the 4096-byte limit of its
// texts, writes that fail, and the state carried over a reset of the symbol store.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/command_history.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/state_file.h"
#include "program/evaluator.h"
#include "tests/program/store_fixture.h"
#include "tools/engine_driver.h"
#include "tools/script_keys.h"

namespace {

namespace fs = std::filesystem;
using engine::History;

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the caller loads it.
void WriteFile(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string Newest() {
  char line[256];
  return engine::HistoryNewest(line, sizeof line) ? line : "<none>";
}

std::string KeyText(int key) {
  const char* text = engine::KeyInput.FunctionKeyTexts[key];
  return text ? text : "<none>";
}

// The buffer starts zeroed, so a define for which nothing is fetched reads as an empty string.
std::string Define(int n) {
  char text[4096] = {};
  program::FetchText(program::DefineTable.Defines[n], text, sizeof text);
  return text;
}

// Writes past limit bytes fail (as on a full disk) while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit returns an
    // error instead, which is the case under test. The signal stays ignored after the object is
    // gone.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit is lowered. With the hard limit kept, the destructor can raise the soft
    // one again without privileges.
    struct rlimit small = {limit, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  struct rlimit old_ = {};
};

// History, key texts, defines and the state file outlive a single test, so the fixture clears them
// around each one. The base class is set up first and torn down last, because the texts live in
// its store.
class StateFile : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    engine::HistoryClear();
    engine::ForgetStoreTexts();
    engine::Hs.MemoFileUnavailable = 0;
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing.
    fs::remove_all("VXODEBUG.DAT", ignored);
  }
  void TearDown() override {
    engine::ForgetStoreTexts();
    engine::HistoryClear();
    StoreTest::TearDown();
  }
  // A saved file with two history lines and a key text, as the writer makes it.
  std::string SavedState() {
    engine::HistoryAdd("PF 'one'");
    engine::HistoryAdd("PF 'two'");
    EXPECT_TRUE(engine::SetFunctionKeyText(2, "G main"));
    engine::SaveStateFile();
    return ReadFile("VXODEBUG.DAT");
  }
};

TEST_F(StateFile, AnEmptyStateIs1448BytesAndTheMemoFileIsMade) {
  engine::SaveStateFile();
  const std::string bytes = ReadFile("VXODEBUG.DAT");
  // The first 1406 bytes hold the history ring and its head, tail and valid flag. The other 42 are
  // one NUL for each empty text: ten key texts, then 32 defines.
  EXPECT_EQ(bytes.size(), 1448u);
  EXPECT_EQ(bytes.substr(1406), std::string(42, '\0'));
  for (const auto& entry : fs::directory_iterator(".")) {
    // No temporary file may be left beside the finished one.
    EXPECT_EQ(entry.path().filename().string().find("VXODEBUG.DAT.~"), std::string::npos) << entry.path();
  }
  engine::LoadStateFile();
  EXPECT_EQ(History.Valid, 0);
  EXPECT_TRUE(fs::exists("Memo.OV"));
  EXPECT_EQ(engine::IsMemoFileUnavailable(), 0);
}

// A save that would write the bytes the file holds leaves the file alone (every load saves
// the state); a changed state replaces it.
TEST_F(StateFile, AnUnchangedStateIsNotWrittenAgain) {
  const std::string first = SavedState();
  struct stat before {};
  ASSERT_EQ(stat("VXODEBUG.DAT", &before), 0);
  engine::SaveStateFile();
  struct stat after {};
  ASSERT_EQ(stat("VXODEBUG.DAT", &after), 0);
  // The inode tells a skipped save from a rewrite with equal bytes: it stays the same when the
  // file is left alone and changes when a new file takes its place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile("VXODEBUG.DAT"), first);
  engine::HistoryAdd("PF 'three'");
  engine::SaveStateFile();
  ASSERT_EQ(stat("VXODEBUG.DAT", &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_NE(ReadFile("VXODEBUG.DAT"), first);
}

TEST_F(StateFile, HistoryKeyTextsAndDefinesComeBack) {
  engine::HistoryAdd("first line");
  engine::HistoryAdd("? counter");
  for (int k = 0; k < engine::kFunctionKeyTexts; ++k)
    ASSERT_TRUE(engine::SetFunctionKeyText(k, ("T " + std::to_string(k)).c_str()));
  for (int d = 0; d < program::kMaxDefines; ++d)
    program::DefineTable.Defines[d] = program::StoreName(("NAME" + std::to_string(d) + " " + std::to_string(d)).c_str());
  engine::SaveStateFile();
  const uint16_t head = History.Head;
  // Memory is emptied between saving and loading, so whatever the checks find can only have come
  // from the file.
  engine::HistoryClear();
  engine::ForgetStoreTexts();
  engine::LoadStateFile();
  EXPECT_EQ(History.Head, head);
  EXPECT_EQ(Newest(), "? counter");
  for (int k = 0; k < engine::kFunctionKeyTexts; ++k) EXPECT_EQ(KeyText(k), "T " + std::to_string(k));
  for (int d = 0; d < program::kMaxDefines; ++d) EXPECT_EQ(Define(d), "NAME" + std::to_string(d) + " " + std::to_string(d));
}

TEST_F(StateFile, DamagedFilesClearTheHistoryAndKeyTexts) {
  const std::string good = SavedState();
  // The six extra bytes are the letters of "G main"; its NUL is already counted in the 1448.
  ASSERT_EQ(good.size(), 1448u + 6);
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  };
  std::string head1400 = good, tail1400 = good, valid2 = good, noNul = good;
  // Head and tail are stored low byte first, so 0x78 0x05 is 0x0578 = 1400, one past the last ring
  // position, 1399.
  head1400[0] = 0x78, head1400[1] = 0x05;  // 1400
  tail1400[2] = 0x78, tail1400[3] = 0x05;
  valid2[4] = 2;
  noNul.pop_back();  // the last define text loses its NUL
  const Case cases[] = {
      {"good", good, true},
      {"head 1400", head1400, false},
      {"tail 1400", tail1400, false},
      {"valid flag 2", valid2, false},
      {"last text without NUL", noNul, false},
      {"no texts", good.substr(0, 1406), false},
      {"short ring", good.substr(0, 1403), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::HistoryAdd("kept until the load");
    ASSERT_TRUE(engine::SetFunctionKeyText(0, "old"));
    WriteFile("VXODEBUG.DAT", c.bytes);
    engine::LoadStateFile();
    EXPECT_EQ(Newest(), c.loads ? "PF 'two'" : "<none>");
    EXPECT_EQ(KeyText(0), "<none>");
    EXPECT_EQ(KeyText(2), c.loads ? "G main" : "<none>");
    EXPECT_EQ(ReadFile("VXODEBUG.DAT"), c.bytes);  // loading never changes the file
  }
}

// 1399 bytes is one short of the limit. Unlike the damaged files above, such a file is removed and
// the history in memory survives.
TEST_F(StateFile, AFileShorterThan1400BytesIsDeletedAndChangesNothing) {
  engine::HistoryAdd("stays");
  WriteFile("VXODEBUG.DAT", std::string(1399, '\0'));
  engine::LoadStateFile();
  EXPECT_FALSE(fs::exists("VXODEBUG.DAT"));
  EXPECT_EQ(Newest(), "stays");
}

TEST_F(StateFile, TextsBeyond4096BytesAreWrittenEmptySoTheFileLoadsBack) {
  const std::string big(1500, 'k');
  // Each text takes 1501 bytes with its NUL. Two make 3002 and fit in 4096; the third would reach
  // 4503, so only its NUL is written, and the short define after it still fits.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(engine::SetFunctionKeyText(k, big.c_str()));  // 4503 bytes
  program::DefineTable.Defines[0] = program::StoreName("D 1");
  engine::SaveStateFile();
  const std::string bytes = ReadFile("VXODEBUG.DAT");
  EXPECT_LE(bytes.size(), engine::kStateImageBytes);
  engine::ForgetStoreTexts();
  engine::LoadStateFile();
  EXPECT_EQ(KeyText(0), big);
  EXPECT_EQ(KeyText(1), big);
  EXPECT_EQ(KeyText(2), "<none>");
  EXPECT_EQ(Define(0), "D 1");
}

// The reader has to step over the key texts it cannot store. If it stopped at the first one, "K2"
// or an empty text would land in the defines instead of "ab".
TEST_F(StateFile, AFullStoreSkipsTheRestOfTheKeyTextsAndTheDefinesStayDefines) {
  std::string bytes = SavedState().substr(0, 1406);
  bytes += std::string(100, 'k') + '\0';          // key 1: needs store space
  bytes += std::string("K2") + '\0';              // key 2
  bytes += std::string(8, '\0');                  // keys 3 to 10
  bytes += std::string("ab") + '\0';              // define 1: a packed name
  bytes += std::string(31, '\0');
  WriteFile("VXODEBUG.DAT", bytes);
  // Blocks of falling size are taken until StoreText returns 0, down to a single byte, so no room
  // is left for the 100-byte key text. The define "ab" still loads because a packed name needs no
  // store space.
  for (uint32_t size : {30000u, 1000u, 30u, 1u})
    while (program::StoreText(size, nullptr) != 0) {
    }
  engine::LoadStateFile();
  EXPECT_EQ(Newest(), "PF 'two'");
  EXPECT_EQ(KeyText(0), "<none>");
  EXPECT_EQ(KeyText(1), "<none>");
  EXPECT_EQ(Define(0), "ab");
  EXPECT_EQ(program::DefineTable.Defines[1], 0u);
}

TEST_F(StateFile, AWriteThatFailsKeepsTheOldFile) {
  const std::string old = SavedState();
  engine::HistoryAdd("newer");
  {
    // The limit of 100 bytes is far below the 1448 that the smallest state needs, so the save
    // fails partway through its new file.
    FileSizeLimit full(100);  // the new file cannot be written whole
    engine::SaveStateFile();
  }
  EXPECT_EQ(ReadFile("VXODEBUG.DAT"), old);
  // A file that may not be written is left as it is.
  if (geteuid() != 0) {
    // Permission bits do not stop root, hence the check of the user id. The mode is put back
    // afterwards so that the file can be written again.
    chmod("VXODEBUG.DAT", 0444);
    engine::SaveStateFile();
    EXPECT_EQ(ReadFile("VXODEBUG.DAT"), old);
    chmod("VXODEBUG.DAT", 0644);
  }
}

TEST_F(StateFile, AStoreResetKeepsTheStateInMemory) {
  engine::HistoryAdd("before the reset");
  ASSERT_TRUE(engine::SetFunctionKeyText(4, "T 4"));
  program::DefineTable.Defines[0] = program::StoreName("LONGER_NAME 42");
  {
    FileSizeLimit full(100);  // the file cannot be written
    // With the file out of reach, the texts can only survive the reload if they are carried over
    // in memory. ResetSymbolTables further down carries nothing over, so the key text and the
    // define are gone.
    program::ReloadSymbolTables();
  }
  EXPECT_FALSE(fs::exists("VXODEBUG.DAT"));
  EXPECT_EQ(Newest(), "before the reset");
  EXPECT_EQ(KeyText(4), "T 4");
  EXPECT_EQ(Define(0), "LONGER_NAME 42");
  program::ResetSymbolTables();
  EXPECT_EQ(KeyText(4), "<none>");  // nothing points into the emptied store
  EXPECT_EQ(program::DefineTable.Defines[0], 0u);
}

// Cut and changed files: the reader stays inside the bytes and leaves a sound ring.
TEST_F(StateFile, CutAndChangedFilesLeaveASoundState) {
  for (int i = 0; i < 12; ++i) engine::HistoryAdd(("line " + std::to_string(i)).c_str());
  ASSERT_TRUE(engine::SetFunctionKeyText(0, "key text"));
  program::DefineTable.Defines[0] = program::StoreName("A_DEFINE 1+2");
  engine::StateImage image;
  engine::BuildStateImage(image);
  // Besides checking the ranges, this reads the newest line, which makes the engine follow the
  // ring it was left with. The buffer has room for a line as long as the whole ring and its NUL.
  auto check = [](const char* what, size_t at) {
    SCOPED_TRACE(std::string(what) + " " + std::to_string(at));
    EXPECT_LT(History.Head, engine::kHistoryBytes);
    EXPECT_LT(History.Tail, engine::kHistoryBytes);
    EXPECT_LE(History.Valid, 1);
    char line[engine::kHistoryBytes + 1];
    engine::HistoryNewest(line, sizeof line);
  };
  // Each cut is taken on top of the state the previous one left, so a rejected image must leave
  // that sound too. Steps of 7 reach the header, the ring and the texts.
  for (uint32_t length = 0; length <= image.Length; length += 7) {
    engine::TakeStateImage(image.Bytes, length);
    check("cut at", length);
  }
  // The places cover the bytes before the ring, the ring from 6 to 1405, and the texts. "key text"
  // fills 1406 to 1413 with its NUL at 1414, so 1415 belongs to the next key.
  const size_t places[] = {0, 1, 2, 3, 4, 5, 6, 700, 1405, 1406, 1407, 1415, image.Length - 1};
  for (size_t at : places) {
    for (uint8_t value : {uint8_t{0}, uint8_t{0xFF}, uint8_t{0x05}}) {
      // A fresh copy for each value keeps the damage to one byte at a time.
      engine::StateImage changed = image;
      changed.Bytes[at] = value;
      engine::TakeStateImage(changed.Bytes, changed.Length);
      check("changed at", at);
    }
  }
}

TEST(StateFileRun, TheNextRunRecallsTheLastLineAndQuittingWritesTheFile) {
  // What an earlier run left.
  engine::HistoryClear();
  engine::HistoryAdd("PF 'remembered'");
  engine::SaveStateFile();
  engine::HistoryClear();
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  ScriptKey up;
  ASSERT_TRUE(ParseScriptKey("Shift-Up", up));
  // Shift-Up recalls the line saved above and character 13 enters it, so the transcript shows it
  // behind the prompt, followed by its output.
  ASSERT_TRUE(driver.SendKey(up.character, up.key, up.modifiers));
  ASSERT_TRUE(driver.SendKey(13, 0, 0));
  ASSERT_TRUE(driver.RunUntilWaiting(true));
  ASSERT_TRUE(driver.TypeLine("PF 'second'"));
  ASSERT_TRUE(driver.Quit());
  EXPECT_NE(driver.TranscriptUtf8().find(">PF 'remembered'\nremembered"), std::string::npos) << driver.TranscriptUtf8();
  // The quit wrote the history as it stands.
  EXPECT_EQ(std::filesystem::file_size("VXODEBUG.DAT"), 1448u);
  // The history is cleared first, so "PF 'second'" must come from the file written on quitting.
  engine::HistoryClear();
  engine::LoadStateFile();
  EXPECT_EQ(Newest(), "PF 'second'");
}

}  // namespace
