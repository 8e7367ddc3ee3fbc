#pragma once
// The calls the engine core makes into the command layer above target control: the command
// and key handler tables, the code view the screen shows beside the console, console events
// and tool actions. The command layer fills the table from its install function.
#include <cstdint>

#include "engine/command_line.h"
#include "engine/text_screen.h"
#include "host/hook.h"

namespace engine {

struct CommandCallTable {
  // The handler of command token 0xA0 + index (nothing installed: not a command).
  host::Hook<void(int, CommandLine&)> RunCommand{"RunCommand"};
  // Entry n of the key handler table (out of range or empty: 0).
  host::Hook<uint16_t(int)> RunKeyEntry{"RunKeyEntry"};
  // The code view beside the console.
  host::Hook<bool()> CodeViewShowsDisassembly{"CodeViewShowsDisassembly"};
  host::Hook<bool()> CodeViewHasFocus{"CodeViewHasFocus"};
  host::Hook<int(ViewScroll, int)> CodeViewScroll{"CodeViewScroll"};
  host::Hook<int(char*, int)> CodeViewLineText{"CodeViewLineText"};
  host::Hook<void(int)> SetViewMode{"SetViewMode"};
  host::Hook<void(int)> RedrawCodeView{"RedrawCodeView"};
  host::Hook<bool()> ListingCanContinue{"ListingCanContinue"};
  host::Hook<void()> PrintNextListingLine{"PrintNextListingLine"};
  host::Hook<void()> PublishConsoleScroll{"PublishConsoleScroll"};
  // Console events, the history view and tool actions.
  host::Hook<void()> DispatchConsoleEvent{"DispatchConsoleEvent"};
  host::Hook<uint16_t()> GetHistoryViewState{"GetHistoryViewState"};
  host::Hook<void(uint16_t)> SetHistoryViewState{"SetHistoryViewState"};
  host::Hook<void(uint32_t)> RunToolAction{"RunToolAction"};
};
extern CommandCallTable CommandCalls;

}  // namespace engine
