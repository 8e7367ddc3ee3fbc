#pragma once
// Fixtures of the client, configuration and memory tests: a scratch folder, the words of the
// client, the configuration and the memory layer reset around each test, and the simulated
// board in this process with the link opened the way ConnectTarget opens it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commdrv/vxodrv.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/dialogs.h"
#include "host/tick.h"
#include "target/board_config.h"
#include "target/monitor_link_state.h"
#include "target/target_client.h"
#include "target/target_memory.h"
#include "tests/target/link_fixture.h"

namespace clienttest {

inline void ResetTargetWords() {
  target::TargetClient = target::TargetClientWords{};
  target::ClientHooks = target::ClientHookTable{};
  target::BoardConfig = target::BoardConfigWords{};
  target::InitHooks = target::InitHookTable{};
  target::TargetMemory = target::TargetMemoryWords{};
  target::MemoryHooks = target::MemoryHookTable{};
  engine::Eng = engine::EngineWords{};
  engine::Hs = engine::HostServiceWords{};
  engine::Co.EngineEntered = 0;
}

// Message boxes are collected instead of shown.
class BoxCatcher {
 public:
  BoxCatcher() {
    host::SetMessageBoxHandler([this](const host::BoxRequest& box) {
      boxes.push_back(box);
      return host::BoxAnswer::Ok;
    });
  }
  ~BoxCatcher() { host::SetMessageBoxHandler(nullptr); }
  std::vector<host::BoxRequest> boxes;
};

class TargetTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTargetWords(); }
  void TearDown() override {
    host::UseRealClock();
    VxeCloseCommonDriver();
    ResetMonitorLinkState();
    ResetTargetWords();
  }
  linktest::ScratchFolder folder_;
  BoxCatcher boxes_;
};

// The board in this process, the link open and initialised.
class OnBoard : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    board_ = std::make_unique<linktest::InProcessBoard>();
    linktest::UseDevice(board_->path());
    VxeOpenParam param{1, 0};
    target::TargetClient.Handle = VxeOpen(&param);
    ASSERT_EQ(target::TargetClient.Handle, 1);
    ASSERT_EQ(VxeInit(target::TargetClient.Handle), 0u);
  }
  void TearDown() override {
    board_.reset();
    TargetTest::TearDown();
  }
  // The board's log lines from mark on.
  std::vector<std::string> LogSince(size_t mark) {
    auto lines = board_->LogLines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())), lines.end());
  }
  size_t LogMark() { return board_->LogLines().size(); }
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
  std::unique_ptr<linktest::InProcessBoard> board_;
};

}  // namespace clienttest
