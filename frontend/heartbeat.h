#pragma once
// The heartbeat: the 55 ms timer of the first code window. It resumes the engine while it runs
// or waits, shows the engine's pending error message, the status texts and the window legend,
// the program counter, ends just-activated states, frees a consumed paste and performs a
// deferred window activation.
#include <cstdint>
#include <string>

#include "host/hook.h"

namespace frontend {

// Status-bar text modes: 0 legend, 1 message, 2 message from the engine's message buffer.
struct HeartbeatWords {
  uint32_t Ticks = 0;
  bool EnablersFresh = true;         // the run commands' enablers have seen the running bit
  uint16_t MessageGuard = 0;         // the pending message being shown, 0 none
  uint16_t LastRunningBit = 0;       // engine::TargetRuns() as last seen
  uint16_t LegendShown = 0, LegendPending = 0, StatusShown = 0;
  uint16_t Countdown = 0;            // of the shown status or the pending legend
  uint16_t HintCountdown = 0;
  uint32_t LastPc = 0xFFFFFFFF;
  uint16_t DeferredActivation = 0;   // window number + 1, 0 none
  uint16_t DeferredCountdown = 0;
  std::string PasteBlock;            // the pasted text while the engine reads it
  uint16_t ClickColumn = 0, ClickRow = 0;
  // What the status bar shows.
  std::string StatusText;
  int StatusMode = 0;
  std::string AddressText;
  bool HintShown = false;
};
extern HeartbeatWords Heartbeat;

// Where the heartbeat reaches the status bar; null ones are skipped.
struct HeartbeatHooks {
  host::Hook<void(int mode, const char* text)> SetStatusText{"SetStatusText"};
  host::Hook<void(const char* text)> SetAddressText{"SetAddressText"};
  host::Hook<void()> RemoveMenuHint{"RemoveMenuHint"};
};
extern HeartbeatHooks HeartbeatHook;

constexpr uint16_t kStatusTicks = 50;
constexpr uint16_t kLegendDelayTicks = 2;
constexpr uint16_t kHintTicks = 20;
constexpr uint16_t kActivationDelayTicks = 10;

// One tick (the first code window's timer handler runs it).
void HeartbeatTick();
// The text a status code stands for (see the heartbeat's status step).
std::string StatusCodeText(uint16_t code);

void ResetHeartbeat();

}  // namespace frontend
