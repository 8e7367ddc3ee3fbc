/*
 * Connects the front end with the loader, target and engine code through tables of function
 * pointers, so that neither side has to call the other by name. One function fills the tables at
 * start-up, either with functions directly or with small lambdas that adapt arguments or read a
 * shared word at call time. The other hands the front end's own tables to the start-up check.
 * Installation has to come first, or the check would report entries that were still to be filled.
 */
#include "frontend/install_hooks.h"

#include "commands/code_view_ops.h"
#include "commands/event_dispatch.h"
#include "engine/standins.h"
#include "frontend/code_window.h"
#include "frontend/debug_dialogs.h"
#include "frontend/dialog_common.h"
#include "frontend/frame.h"
#include "frontend/heartbeat.h"
#include "frontend/list_windows.h"
#include "frontend/memory_dialogs.h"
#include "frontend/mdi_app.h"
#include "frontend/sub_window.h"
#include "frontend/front_state.h"
#include "frontend/load_progress.h"
#include "frontend/option_dialog.h"
#include "frontend/project_file.h"
#include "frontend/status_bar.h"
#include "frontend/tool_interface.h"
#include "frontend/version_block.h"
#include "program/load_command.h"
#include "target/backtrace.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/system_calls.h"
#include "target/target_client.h"
#include "target/target_memory.h"

using namespace target;

namespace frontend {

namespace {

// The slot may be empty or hold a window that no longer exists; the cast yields null for an empty
// slot, and both cases do nothing.
void RefreshRegisterWindow() {
  if (auto* w = dynamic_cast<TSubWindow*>(WindowTable.Windows[kRegisterWindow]); w && w->IsWindow()) w->UpdateScrollBar(1);
}

}  // namespace

void InstallFrontendHooks() {
  FrameHook.CreateWindow = CreateListWindow;
  RegisterHooks.RefreshRegisterWindow = RefreshRegisterWindow;
  // Stopped means that the running bit is clear, whatever other state bits are set.
  RegisterHooks.TargetStopped = [] { return !(target::TargetRunState() & target::kRunRunning); };
  RegisterHooks.ReadDword = TryReadTargetDword;
  FrameHook.SetRunSetupOnExit = [](int flag) { engine::SetRunSetupOnExit(static_cast<uint16_t>(flag)); };
  CodeWindowHook.GetFunctionRange = engine::GetFunctionRange;
  program::LoadHooks.ProgressOpen = [](const char* name) { LoadProgressOpen(name); };
  program::LoadHooks.ProgressPercent = LoadProgressPercent;
  program::LoadHooks.ProgressClose = [](int error) { LoadProgressClose(error); };
  ListWindowHook.BreakPointDialog = RunBreakPointDialog;
  ListWindowHook.WatchDialog = RunWatchDialog;
  // Reads the word at each call, so a cancel made during a load is seen the next time the client
  // asks.
  ClientHooks.LoadCancelled = [] { return LoadProgress.Cancel != 0; };
  InstallOptionDialogHooks();
  LoadProgressHook.RegisterSystemCall = RegisterSystemCallEntry;
  HeartbeatHook.SetStatusText = ShowStatusText;
  HeartbeatHook.SetAddressText = ShowAddressText;
  HeartbeatHook.RemoveMenuHint = RemoveMenuHint;
  ProjectHook.ReadVersionBlock = ReadVersionBlock;
  RunHooks.NotifyToolStatus = NotifyToolStatus;
  engine::HistorySuppressedHook = [] { return Front.HistorySuppressed != 0; };
  program::LoadHooks.NotifyToolLoad = [] { NotifyToolStatus(ZEL_STATUS_LOADED); };
  // FormatStackLine takes no options, so they are put into StackWindow before the call. Bit 0
  // shows symbols and bit 1 addresses: options 2 gives addresses without symbols. The settings
  // stay in force after the call.
  ListWindowHook.FormatStackLine = [](char* out, size_t size, int n, uint16_t options) {
    StackWindow.ShowSymbol = (options & 1) != 0;
    StackWindow.ShowAddress = (options & 2) != 0;
    target::FormatStackLine(out, size, n);
  };
  ListWindowHook.CollectBacktrace = [] { return target::CollectBacktrace(); };
  ListWindowHook.GetBacktraceLine = [](int n, char* out, size_t size) { target::GetBacktraceLine(n, out, size); };
}

// Covers only the tables that belong to the front end; RegisterHooks, ClientHooks, RunHooks and
// LoadHooks, filled above, are not among them. A new entry in one of these tables must be named
// here as well as installed.
void CheckFrontendHooks(host::UnsetHooks& unset) {
  unset.AddTable("ProjectHook", ProjectHook, ProjectHook.ReadVersionBlock);
  const HeartbeatHooks& h = HeartbeatHook;
  unset.AddTable("HeartbeatHook", h, h.SetStatusText, h.SetAddressText, h.RemoveMenuHint);
  unset.AddTable("CodeWindowHook", CodeWindowHook, CodeWindowHook.GetFunctionRange);
  unset.AddTable("LoadProgressHook", LoadProgressHook, LoadProgressHook.RegisterSystemCall);
  unset.AddTable("FrameHook", FrameHook, FrameHook.CreateWindow, FrameHook.SetRunSetupOnExit);
  const ListWindowHookTable& l = ListWindowHook;
  unset.AddTable("ListWindowHook", l, l.FormatStackLine, l.CollectBacktrace, l.GetBacktraceLine, l.BreakPointDialog,
                 l.WatchDialog, l.AccessBreak);
}

}  // namespace frontend
