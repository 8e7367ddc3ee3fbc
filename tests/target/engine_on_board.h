#pragma once
// The engine against the board in this process, driven through its console the way the
// front end drives it: a program of the fixture tool loaded with L, lines typed, keys sent,
// the stop report awaited, and the board's memory looked at directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "target/backtrace.h"
#include "target/breakpoints.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/system_calls.h"
#include "target/target_client.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"
#include "tools/script_keys.h"

namespace boardtest {

inline std::string FixturePath(const std::string& name) { return std::string(VXO_FIXTURE_DIR) + "/" + name; }

class EngineOnBoard : public ::testing::Test {
 protected:
  // Starts the engine with its options against a fresh board.
  void Start(const std::string& engineOptions, EngineDriver::Options o = {}) {
    StartBoard();
    StartEngine(engineOptions, o);
  }
  // The two halves of Start, for a test that prepares the board before the engine connects.
  void StartBoard(const board::BoardOptions& options = {}) {
    board_ = std::make_unique<linktest::InProcessBoard>(options);
  }
  void StartEngine(const std::string& engineOptions = "", EngineDriver::Options o = {}) {
    const char* bin = std::getenv("VXO_BIN");
    std::filesystem::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG",
                               std::filesystem::copy_options::overwrite_existing);
    linktest::UseDevice(board_->path());
    target::ResetRunControl();
    target::ResetBreakPointTable();
    target::ResetRegisterTable();
    target::ResetBacktrace();
    target::ResetSystemCalls();
    target::InstallRunControlHooks();
    o.board = true;
    o.engineOptions = engineOptions;
    driver_ = std::make_unique<EngineDriver>(o);
    ASSERT_TRUE(driver_->Start());
  }
  void TearDown() override {
    if (driver_) driver_->Quit();
    driver_.reset();
    target::DisconnectTarget();
    board_.reset();
    target::ResetBreakPointTable();
    target::ResetRunControl();
    target::ResetSystemCalls();
  }
  void Type(const std::string& line) { ASSERT_TRUE(driver_->TypeLine(line)) << line; }
  void Key(const std::string& name) {
    ScriptKey k;
    ASSERT_TRUE(ParseScriptKey(name, k)) << name;
    ASSERT_TRUE(driver_->SendKey(k.character, k.key, k.modifiers)) << name;
    ASSERT_TRUE(driver_->RunUntilWaiting(true)) << name;
  }
  // Lets the engine run until a stop has been reported.
  bool WaitForReport(uint32_t ms = 15000) {
    for (uint32_t waited = 0; waited < ms; waited += 10) {
      if (target::Run.RunState == target::kRunIdle && !target::Run.TargetStarted) {
        driver_->RunUntilWaiting(false);
        return true;
      }
      driver_->RunFor(10);
    }
    return false;
  }
  std::string After(const std::string& line) const { return driver_->TextAfter(line); }
  std::string Output(const std::string& line) const { return EngineDriver::OutputOf(driver_->TranscriptUtf8(), line); }
  uint32_t Pc() const { return target::RegisterValue(target::kRegisterPc); }
  std::vector<uint8_t> BoardBytes(uint32_t address, uint32_t count) {
    std::vector<uint8_t> out(count);
    board_->Inspect([&](board::Board& b) {
      for (uint32_t i = 0; i < count; ++i) out[i] = b.memory().Read8(address + i);
    });
    return out;
  }
  uint32_t BoardWord(uint32_t address) {
    const std::vector<uint8_t> b = BoardBytes(address, 4);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  void PutBoardBytes(uint32_t address, const std::vector<uint8_t>& bytes) {
    board_->Inspect([&](board::Board& b) { b.LoadImage(address, bytes.data(), bytes.size()); });
  }

  linktest::ScratchFolder folder_;
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

}  // namespace boardtest
