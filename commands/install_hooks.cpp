/*
 * Connects the engine core to the command layer by filling the CommandCalls table with functions
 * and small adapters, so that the core can run commands, keys and view operations through
 * pointers. The code view, disassembler and memory command hooks are installed first. A separate
 * check passes two hook tables to the start-up report.
 */
#include "commands/install_hooks.h"

#include "commands/code_view.h"
#include "commands/code_view_wiring.h"
#include "commands/disassembler_wiring.h"
#include "commands/engine_gate.h"
#include "commands/event_dispatch.h"
#include "commands/memory_commands_wiring.h"
#include "commands/tool_actions.h"
#include "engine/command_calls.h"
#include "engine/interpreter.h"
#include "engine/key_maps.h"
#include "engine/text_screen.h"

namespace engine {

void InstallCommandHooks() {
  InstallCodeViewHooks();
  target::InstallDisassemblerHooks();
  target::InstallMemoryCommandHooks();
  CommandCallTable& c = CommandCalls;
  c.RunCommand = [](int index, CommandLine& line) { CommandHandlerTable[index](line); };
  // An empty table entry counts as a key that did nothing. The number is not range-checked, so the
  // caller must keep it below kKeyHandlerCount.
  c.RunKeyEntry = [](int n) -> uint16_t { return KeyHandlerTable[n] ? KeyHandlerTable[n]() : 0; };
  c.CodeViewShowsDisassembly = CodeViewShowsDisassembly;
  c.CodeViewHasFocus = CodeViewHasFocus;
  c.CodeViewScroll = CodeViewScroll;
  c.CodeViewLineText = CodeViewLineText;
  c.SetViewMode = SetViewMode;
  c.RedrawCodeView = RedrawCodeView;
  c.ListingCanContinue = ListingCanContinue;
  c.PrintNextListingLine = PrintNextListingLine;
  c.PublishConsoleScroll = PublishConsoleScroll;
  c.DispatchConsoleEvent = DispatchConsoleEvent;
  c.GetHistoryViewState = GetHistoryViewState;
  c.SetHistoryViewState = SetHistoryViewState;
  c.RunToolAction = RunToolAction;
}

void CheckCommandHooks(host::UnsetHooks& unset) {
  unset.AddTable("CodeViewHooks", CodeViewHooks, CodeViewHooks.StopDisplayWord);
  unset.AddTable("EngineGateHooks", EngineGateHooks, EngineGateHooks.StoreValues);
}

}  // namespace engine
