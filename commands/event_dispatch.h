#pragma once
// Window events: scroll-bar actions, clicks in the code view, inspect, watch and print
// requests, breakpoint-window changes, focus changes and the quit signal reach the engine in
// the key word (0x8001 and above) with their arguments in the event words of EngineInput, the
// shared text buffer, the pending input buffer and the request's first parameter. The engine
// runs them between two key waits. Also the console's scroll-bar position and a few words the
// front end reads or sets.
#include <cstdint>

namespace engine {

enum ConsoleEvent : uint16_t {
  kEventPageDown = 0x8001, kEventLineDown = 0x8002, kEventPageUp = 0x8003, kEventLineUp = 0x8004,
  kEventTop = 0x8005, kEventBottom = 0x8006, kEventThumb = 0x8007, kEventThumbTrack = 0x8008,
  kEventPublishScroll = 0x8009, kEventClick = 0x8010, kEventDoubleClick = 0x8011,
  kEventInspect = 0x8100, kEventAddWatch = 0x8101, kEventPrintLine = 0x8102,
  kEventShowSource = 0x8200, kEventShowDisassembly = 0x8201, kEventModuleList = 0x8202,
  kEventCodeFocus = 0x8203, kEventCodeBlur = 0x8204, kEventBreakWindow = 0x8300,
  kEventShowLocation = 0x8400,
};

// Operations of the breakpoint-window event (the top four bits of its parameter).
enum : uint16_t {
  kBreakWindowToggle = 0x0000, kBreakWindowSelect = 0x2000, kBreakWindowDelete = 0x4000,
  kBreakWindowClear = 0x8000,
};

struct EventWords {
  uint16_t HistoryViewState = 0;  // 0 none, 1 the history window shows trace data, 2 stale
  uint16_t RunSetupOnExit = 0;
  uint16_t RunLatch = 0;          // the front end's heartbeat copy of the running bit
  uint32_t ConsoleAtEnd = 0;      // the console was last published at its end
  int ConsoleScrollPos = 0;       // the position published last
};
extern EventWords Events;

// Executes the event in the key word and clears the word.
void DispatchConsoleEvent();
// Publishes the console's scroll-bar position (0 to 1000) and returns it.
int PublishConsoleScrollPos();

uint16_t GetHistoryViewState();
void SetHistoryViewState(uint16_t value);
void SetRunSetupOnExit(uint16_t value);
uint16_t GetRunSetupOnExit();
void SetRunLatch(uint16_t value);

}  // namespace engine
