// The viewer's tables in a debugging session: a program load (L) resets the program model's
// block pool under the loaded tree, which comes back whole; closing leaves no temporary file
// behind. And when the pages cannot come back, the viewer is not loaded and no old page is
// used.
#include <filesystem>

#include "program/load_command.h"
#include "tests/iodef/iodef_fixture.h"
#include "tests/program/loader_support.h"
#include "tests/target/client_fixture.h"
#include "tools/engine_driver.h"

namespace {

using namespace iodeftest;

// Everything the tree and the items' fields hold, as text.
std::string Snapshot() {
  std::string out;
  char text[256];
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    const iodef::IoNode n = *iodef::IoNodeRecord(id);
    out += std::string(iodef::IoFetchString(n.name, text, sizeof text)) + " " + iodef::IoFetchString(n.title, text, sizeof text) + " " +
           std::to_string(n.flags) + " " + std::to_string(n.address1) + " " + std::to_string(n.next) + " " +
           std::to_string(n.child) + " " + std::to_string(n.helpPosition) + "\n";
    // Groups carry no fields, so they add their own line and nothing more. Opening an item makes
    // it the current one, which is what fieldCount and IoFieldRecord below refer to. An item that
    // fails to open is not reported here; it shows as missing field lines when two snapshots are
    // compared.
    if ((n.flags & iodef::kNodeGroup) || iodef::IoOpenItem(id, 1) != 0) continue;
    for (uint32_t f = 0; f < iodef::Io.CurrentItem.fieldCount; ++f) {
      const iodef::IoField field = *iodef::IoFieldRecord(f);
      out += std::string("  ") + iodef::IoFetchString(field.name, text, sizeof text) + " " + std::to_string(field.mask) + " " +
             std::to_string(field.row) + "\n";
    }
  }
  return out;
}

// Runs the viewer inside a live engine session: an in-process board on the serial line, and the
// shipped configuration and definitions beside a test program. SetUp puts the environment
// variables and files in place before the driver starts.
class ViewerSession : public clienttest::TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    ResetIodefWords();
    program::Load = program::LoadWords{};
    program::LoadHooks = program::LoadHookTable{};
    board_ = std::make_unique<linktest::InProcessBoard>();
    setenv("VXO_COM1", board_->path().c_str(), 1);
    // A folder apart from the working folder, so that the tests can look for leftover files in
    // each of the two.
    tmp_ = folder_.path() + "/tmp";
    fs::create_directory(tmp_);
    setenv("TMP", tmp_.c_str(), 1);
    const char* bin = std::getenv("VXO_BIN");
    for (const char* f : {"VXODEBUG.CFG", "VXOV831.IO"})
      fs::copy_file(std::string(bin ? bin : ".") + "/" + f, f, fs::copy_options::overwrite_existing);
    fs::copy_file(loadertest::FixturePath("boardprog.elf"), "boardprog.elf", fs::copy_options::overwrite_existing);
    EngineDriver::Options options;
    options.board = true;
    options.engineOptions = "-COM1:1152";
    driver_ = std::make_unique<EngineDriver>(options);
    ASSERT_TRUE(driver_->Start());
  }
  void TearDown() override {
    // Null when SetUp failed before the driver was made, since TearDown runs after a failed SetUp
    // too. The driver goes before the board, so the engine has ended while its end of the line
    // still exists.
    if (driver_) {
      EXPECT_TRUE(driver_->Quit());
    }
    driver_.reset();
    board_.reset();
    ResetIodefWords();
    unsetenv("TMP");
    TargetTest::TearDown();
  }
  std::string tmp_;
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

TEST_F(ViewerSession, TreeSurvivesAProgramLoadAndCloseLeavesNoFile) {
  ASSERT_GT(iodef::IoDefOpen(), 0);
  ASSERT_EQ(iodef::IoDefGetError(nullptr, nullptr), 0);
  // While the viewer is open, exactly one of its temporary files exists, and it lies in the TMP
  // folder.
  EXPECT_EQ(FilesStartingWith(tmp_, "ifdef$.").size(), 1u);
  const std::string before = Snapshot();
  // Guards the comparison after the load: two empty snapshots would be equal as well.
  ASSERT_NE(before.find("SDATA"), std::string::npos);
  // The BASE_PIO line of the board's configuration places the serial unit.
  EXPECT_NE(before.find("SCTL"), std::string::npos);
  char text[32];
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    if (std::string(iodef::IoFetchString(iodef::IoNodeRecord(id)->name, text, sizeof text)) == "SCTL") {
      EXPECT_EQ(iodef::IoNodeRecord(id)->address1, 0xC020u);
    }
  }

  ASSERT_TRUE(driver_->TypeLine("L boardprog.elf"));
  EXPECT_NE(driver_->TranscriptUtf8().find("Load "), std::string::npos) << driver_->TranscriptUtf8();
  EXPECT_EQ(iodef::IoDefGetError(nullptr, nullptr), 0);
  // The snapshot holds next and child ids, help positions and field masks, so equality covers the
  // links between records as well as the names.
  EXPECT_EQ(Snapshot(), before);
  for (const std::string& folder : {std::string("."), tmp_}) EXPECT_TRUE(FilesStartingWith(folder, "eptio").empty()) << folder;
  // Once the pages are restored, the name of the saved copy is cleared too.
  EXPECT_TRUE(iodef::IoStores.Saved[0].empty());

  iodef::IoDefClose();
  for (const std::string& folder : {std::string("."), tmp_}) {
    // The prefix has no dot here, so it covers more names than the one counted after opening.
    EXPECT_TRUE(FilesStartingWith(folder, "ifdef$").empty()) << folder;
    EXPECT_TRUE(FilesStartingWith(folder, "eptio").empty()) << folder;
  }
}

// Drives the save, reset and restore steps directly, with no engine session, so that a failure can
// be forced between them.
class StoreReset : public IodefTest {};

TEST_F(StoreReset, PagesThatCannotComeBackLeaveTheViewerUnloaded) {
  WriteFile("VXOV831.IO", ShippedFile());
  ASSERT_GT(iodef::IoLoad(), 0);
  const std::string before = Snapshot();
  // The good path first: the whole cycle with free pages in the pool has to give the same tree and
  // no error.
  program::ReloadSymbolTables();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Error(), 0);

  // The cycle taken apart. Saving must come before the reset that takes the pages away, and the
  // pool is filled after the reset, so that the restore finds no page to allocate.
  iodef::IoDefSaveTables();
  program::ResetSymbolTables();
  while (program::AllocStorePage()) {
  }  // the pool is full: no page comes back
  iodef::IoDefRestoreTables();
  EXPECT_EQ(Error(), 2);
  EXPECT_EQ(iodef::IoVisibleLines(), 0u);
  // Ids and indexes that were valid a moment ago now give null, because the blocks behind them
  // belong to the pages taken by the loop above.
  EXPECT_EQ(iodef::IoNodeRecord(1), nullptr);
  EXPECT_EQ(iodef::IoFieldRecord(0), nullptr);
  for (uint32_t p = 0; p < iodef::kIoMaxPages; ++p) EXPECT_EQ(iodef::IoStores.NodePages[p], nullptr);

  // A new load starts afresh.
  program::ResetSymbolTables();
  EXPECT_GT(iodef::IoLoad(), 0);
  // Compares just the first 40 characters, the start of the tree.
  EXPECT_EQ(Snapshot().substr(0, 40), before.substr(0, 40));
}

}  // namespace
