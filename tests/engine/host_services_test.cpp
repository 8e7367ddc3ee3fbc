/*
 * Exercises the engine's host services directly, with no engine session running. The fixture gives
 * each test fresh service words and counts beeps through its own handler, so a test calls a
 * service and then reads the code, timer or count it left. Polling is timed on a fake clock, and
 * error boxes go to a handler that keeps their text. These replacements are global, so they are
 * undone before the test ends.
 */
#include <gtest/gtest.h>

#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "host/dialogs.h"
#include "host/messages.h"
#include "engine/target_calls.h"
#include "host/tick.h"

namespace {

int beeps = 0;

class HostServices : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Hs = engine::HostServiceWords{};
    beeps = 0;
    host::SetBeepHandler([] { ++beeps; });
  }
  void TearDown() override { host::SetBeepHandler(nullptr); }
};

TEST_F(HostServices, StatusCodesByKind) {
  // A kind 1 code is 0x8015 plus the message number: 0x8015 + 7 = 0x801C.
  engine::SetStatusCode(7, 1);
  EXPECT_EQ(engine::Hs.StatusCode, 0x801C);
  EXPECT_EQ(beeps, 1);
  // The flag silences a single beep and is cleared by the call that used it.
  engine::Hs.NoBeepOnce = 1;
  engine::SetStatusCode(7, 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(engine::Hs.NoBeepOnce, 0);
  engine::SetStatusCode(host::kMsgDefineInMacro);
  // Without a kind the code is the message number plus one, so message 0 still differs from an
  // idle status of 0.
  EXPECT_EQ(engine::Hs.StatusCode, 5);
  engine::SetStatusCode(2, 3);
  EXPECT_EQ(engine::Hs.StatusCode, 0x2003);
  EXPECT_EQ(beeps, 2);  // kind 3 is silent
  // Kind 2 outside the engine does not wait.
  engine::SetStatusCode(0, 2);
  EXPECT_EQ(engine::Hs.StatusCode, 0x801D);
  EXPECT_EQ(beeps, 3);
}

// The interval must be exceeded, not just reached, so yields come at 301 and then every 101 ms;
// the next, at 705, lies past the loop.
TEST_F(HostServices, PollYieldsFirstAfter300msThenEvery100ms) {
  host::UseFakeClock(1000);
  engine::ResetPollTimer();
  int yields = 0;
  uint32_t firstYield = 0;
  for (int ms = 0; ms < 700; ++ms) {
    uint16_t before = engine::Hs.EngineStatus;
    engine::Hs.EngineStatus = 0;
    engine::PollInputThrottled();
    // A yield shows in what it leaves behind: the short interval in force and the mark at the
    // current tick.
    if (engine::Hs.PollInterval == 100 && engine::Hs.PollMark == host::Tick()) {
      if (yields++ == 0) firstYield = host::Tick() - 1000;
    }
    (void)before;
    host::AdvanceFakeClock(1);
  }
  EXPECT_EQ(firstYield, 301u);
  EXPECT_EQ(yields, 4);  // 301, 402, 503, 604
  host::UseRealClock();
}

TEST_F(HostServices, FileServicesFailWithMinusOne) {
  EXPECT_EQ(engine::SysOpenFile("/no/such/file", 0), -1);
  EXPECT_EQ(engine::SysOpenFile("/tmp", 3), -1);
  EXPECT_EQ(engine::SysCloseFile(-1), -1);
  char dir[256];
  EXPECT_EQ(engine::SysGetCurrentDirectory(dir), 0);
}

TEST_F(HostServices, ErrorBoxShowsTheMessageTheTargetErrorOrTheGivenText) {
  std::string shown;
  host::SetMessageBoxHandler([&](const host::BoxRequest& box) {
    shown = box.text;
    return host::BoxAnswer::Ok;
  });
  auto shownFor = [&](host::MessageId n, const char* text) {
    shown.clear();
    engine::ErrorBox(n, text);
    return shown;
  };
  auto trimmed = [](const char* text) {
    std::string t = text;
    while (!t.empty() && (t[0] == '\n' || t[0] == ' ')) t.erase(0, 1);
    return t;
  };
  // Message 0 is a text of its own, not a request for the given one.
  EXPECT_EQ(shownFor(host::kMsgBadAddress, nullptr), trimmed(host::MessageText(host::kMsgBadAddress)));
  EXPECT_EQ(shownFor(host::kMsgBadAddress, "other"), trimmed(host::MessageText(host::kMsgBadAddress)));
  EXPECT_EQ(shownFor(host::kMsgGivenText, "ABORT"), "ABORT");
  // The last target error comes from target control, through the core's call table.
  const auto savedErrorText = engine::TargetCalls.LastTargetErrorText;
  engine::TargetCalls.LastTargetErrorText = [] { return "\n LINK LOST"; };
  EXPECT_EQ(shownFor(host::kMsgLastTargetError, nullptr), "LINK LOST");
  engine::TargetCalls.LastTargetErrorText = savedErrorText;
  // The given text, when there is none, is the internal error; its leading line feed is skipped.
  const std::string none = shownFor(host::kMsgGivenText, nullptr);
  // The handler captures locals of this test by reference, so it must not outlive them.
  host::SetMessageBoxHandler(nullptr);
  EXPECT_NE(none.find("\x82\x6E"), std::string::npos);  // full-width O of the internal-error text
  EXPECT_EQ(none[0], static_cast<char>(0x82));
}

}  // namespace
