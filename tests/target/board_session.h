#pragma once
// The engine at its console against the simulated board in this process, for the tests of the
// commands that read and write target memory: a fresh folder with the board's configuration,
// typed lines and their output, and the board's memory and I/O space looked at directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "engine/key_input.h"
#include "target/breakpoints.h"
#include "target/memory_commands.h"
#include "target/memory_commands_wiring.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "tests/target/link_fixture.h"
#include "tests/tools/engine_driver.h"

namespace boardsession {

class BoardSession : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = std::make_unique<linktest::InProcessBoard>();
    const char* bin = std::getenv("VXO_BIN");
    std::filesystem::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG");
    linktest::UseDevice(board_->path());
    ResetRunControl();
    ResetBreakPointTable();
    ResetRegisterTable();
    ResetMemoryCommands();
    InstallRunControlHooks();
    InstallMemoryCommandHooks();
    EngineDriver::Options o;
    o.board = true;
    driver_ = std::make_unique<EngineDriver>(o);
    ASSERT_TRUE(driver_->Start());
  }
  void TearDown() override {
    if (driver_) driver_->Quit();
    driver_.reset();
    DisconnectTarget();
    board_.reset();
    ResetRunControl();
  }

  void Type(const std::string& line) { ASSERT_TRUE(driver_->TypeLine(line)) << line; }
  // Types the line and returns what it printed before the prompt that followed.
  std::string Run(const std::string& line) {
    Type(line);
    std::string text = driver_->TextAfter(line);
    for (const char* prompt : {"\n>", ">"}) {
      const size_t n = std::char_traits<char>::length(prompt);
      if (text.size() >= n && text.compare(text.size() - n, n, prompt) == 0) {
        text.resize(text.size() - n);
        break;
      }
    }
    return text;
  }
  // Sends a key and lets the engine finish with it.
  void Key(uint16_t character, uint16_t key = 0) {
    ASSERT_TRUE(driver_->SendKey(character, key, 0));
    ASSERT_TRUE(driver_->RunUntilWaiting(true));
  }
  std::string Transcript() const { return driver_->TranscriptUtf8(); }

  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
    board_->Inspect([&](board::Board& b) { b.LoadImage(address, bytes.data(), bytes.size()); });
  }
  std::vector<uint8_t> Peek(uint32_t address, size_t count) {
    std::vector<uint8_t> out;
    board_->Inspect([&](board::Board& b) {
      for (size_t i = 0; i < count; ++i) out.push_back(b.memory().Read8(address + static_cast<uint32_t>(i)));
    });
    return out;
  }
  std::vector<board::IoAccess> IoLog() {
    std::vector<board::IoAccess> out;
    board_->Inspect([&](board::Board& b) { out.assign(b.io().log().begin(), b.io().log().end()); });
    return out;
  }
  // Bytes 0, 1, 2 ... count - 1 (mod 256), the same pattern every test can predict.
  static std::vector<uint8_t> Counting(size_t count, uint8_t from = 0) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(from + i);
    return bytes;
  }
  static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  linktest::ScratchFolder folder_;
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
};

}  // namespace boardsession
