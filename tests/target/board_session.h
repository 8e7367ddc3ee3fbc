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

#include "engine/key_input.h"
#include "target/memory_commands.h"
#include "commands/memory_commands_wiring.h"
#include "tests/target/engine_on_board.h"

namespace boardsession {

class BoardSession : public boardtest::EngineOnBoard {
 protected:
  void SetUp() override {
    target::ResetMemoryCommands();
    target::InstallMemoryCommandHooks();
    Start("");
  }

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
  using EngineOnBoard::Key;
  // Sends a key and lets the engine finish with it.
  void Key(uint16_t character, uint16_t key = 0) {
    ASSERT_TRUE(driver_->SendKey(character, key, 0));
    ASSERT_TRUE(driver_->RunUntilWaiting(true));
  }
  std::string Transcript() const { return driver_->TranscriptUtf8(); }

  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) { PutBoardBytes(address, bytes); }
  std::vector<uint8_t> Peek(uint32_t address, size_t count) {
    return BoardBytes(address, static_cast<uint32_t>(count));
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
};

}  // namespace boardsession
