// The engine gate: operations run from the front end while the engine waits, their results
// and status reports, and the parse state that every call leaves as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/code_view.h"
#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "program/load_command.h"
#include "program/watch_list.h"
#include "tools/engine_driver.h"

namespace {

class Gate : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver_.Start()); }
  void TearDown() override {
    engine::EngineGateHooks.StoreValues = nullptr;
    program::LoadHooks.ProgressOpen = nullptr;
    EXPECT_TRUE(driver_.Quit());
  }

  struct Saved {
    uint16_t error, radix, request;
    std::string command;
  };
  static Saved Take() {
    return {engine::Eng.ErrorFlag, engine::Eng.Radix, engine::Hs.EngineRequest.Code,
            engine::Interp.CommandText};
  }
  // Runs the gate from the front end's side and checks that the engine's state is untouched.
  int Call(const char* text, int op) {
    // State of a command the engine is in the middle of.
    std::snprintf(engine::Interp.CommandText, sizeof engine::Interp.CommandText, "D 1000,20");
    engine::Eng.ErrorFlag = 0;
    engine::Eng.Radix = 10;
    engine::Hs.EngineRequest.Code = engine::kReqScrollRows;
    engine::Hs.StatusCode = 0;
    const Saved before = Take();
    const int result = engine::RunEngineCommand(text, op);
    const Saved after = Take();
    EXPECT_EQ(after.error, before.error);
    EXPECT_EQ(after.radix, before.radix);
    EXPECT_EQ(after.request, before.request);
    EXPECT_EQ(after.command, before.command);
    EXPECT_EQ(engine::Hs.PendingMessage, 0);
    EXPECT_EQ(engine::EngineGate.InGate, 0u);
    engine::Hs.EngineRequest.Code = 0;
    return result;
  }
  EngineDriver driver_{EngineDriver::Options{}};
};

TEST_F(Gate, AddressAndCount) {
  EXPECT_EQ(Call("1000,20", engine::kGateAddress), 0);
  EXPECT_EQ(engine::Hs.EngineRequest.Param[0], 0x1000);
  EXPECT_EQ(engine::Hs.EngineRequest.Param[1], 20);
  EXPECT_EQ(engine::Hs.StatusCode, 0);
  EXPECT_EQ(Call("xyz", engine::kGateAddress), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 1);  // message 0
}

TEST_F(Gate, LineInSourceViewMustBeDigits) {
  const uint16_t mode = engine::CodeView.Mode;
  engine::CodeView.Mode = engine::kViewModeSource;
  EXPECT_EQ(Call("12a", engine::kGateGoToLine), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 2);  // message 1
  engine::CodeView.Mode = mode;
}

TEST_F(Gate, OperationsThatFailOrAbortReportAndLeaveTheStateAlone) {
  struct Case {
    const char* text;
    int op;
    int result;
  };
  const Case cases[] = {
      {"", engine::kGateReloadBreaks, 0},   // no saved breakpoints: the error is dropped
      {"", engine::kGateSaveBreaks, 0},
      {"*", engine::kGateDeleteWatch, 0},
      {"", engine::kGateRedrawCode, 0},
      {"", engine::kGateShowPc, 0},
      {"L missing.elf", engine::kGateLoad, 1},
      {"zzz", engine::kGateGoToLine, 1},
      {"", 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + " " + c.text);
    EXPECT_EQ(Call(c.text, c.op), c.result);
  }
  // An abort inside a load comes back to the gate with the command text restored.
  program::LoadHooks.ProgressOpen = [](const char*) { engine::CommandError(host::kMsgBadData); };
  EXPECT_EQ(Call("L anything.elf", engine::kGateLoad), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 2);
  EXPECT_EQ(program::Load.Progress, program::ProgressMode::Console);
}

TEST_F(Gate, ARequestPostedInsideIsReportedAndTheOldCodeComesBack) {
  engine::EngineGateHooks.StoreValues = [](engine::CommandLine&) {
    engine::Hs.EngineRequest.Param[3] = 4;
    engine::PostRequest(engine::kReqRefreshLists);
  };
  EXPECT_EQ(Call("12,34", engine::kGateStoreValues), 0);
  EXPECT_EQ(engine::Hs.StatusCode, 0x8015 + 8);
  engine::EngineGateHooks.StoreValues = [](engine::CommandLine&) { engine::CommandError(host::kMsgVerifyError); };
  EXPECT_EQ(Call("12", engine::kGateStoreValues), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 9);
}

// A status the front end has not taken yet outlives an operation that reports nothing; an
// operation's own report replaces it.
TEST_F(Gate, AStatusNotYetShownSurvivesAnOperationThatReportsNone) {
  const uint16_t refusedWatch = 0x8015 + 4;
  engine::Hs.StatusCode = refusedWatch;
  EXPECT_EQ(engine::RunEngineCommand("*", engine::kGateDeleteWatch), 0);
  EXPECT_EQ(engine::Hs.StatusCode, refusedWatch);
  EXPECT_EQ(engine::RunEngineCommand("xyz", engine::kGateAddress), 1);
  EXPECT_EQ(engine::Hs.StatusCode, 1);  // message 0
  engine::Hs.StatusCode = 0;
}

}  // namespace
