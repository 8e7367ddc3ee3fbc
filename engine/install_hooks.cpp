/*
 * Reports the call-table entries and single hooks that the engine needs from other parts, so that
 * the start-up check can find the ones nobody filled. The engine calls target, program and command
 * code through these tables instead of linking to it directly, and its call sites use the entries
 * without testing them first. The tables must therefore be filled before the engine runs its first
 * line.
 */
#include "engine/install_hooks.h"

#include "engine/command_calls.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "engine/target_calls.h"

namespace engine {

// The engine core answers no hook of another part: the layers above fill its call tables.
void InstallEngineHooks() {}

void CheckEngineHooks(host::UnsetHooks& unset) {
  unset.AddHook(ReadTargetByteHook);
  unset.AddHook(HistorySuppressedHook);
  const TargetCallTable& t = TargetCalls;
  // The entries are passed one by one, here and for the two tables below, so a call added to a
  // table must also be added to its list.
  unset.AddTable("TargetCalls", t, t.TargetRunState, t.SetRunState, t.TargetStillRuns, t.PollBackgroundRun,
                 t.PollRunWhileWaiting, t.RunStoppedMeanwhile, t.FinishTargetStop, t.RequestRunBreak,
                 t.StopRunningTarget, t.ReportPendingAccessError, t.InitTarget, t.ReinitTargetLink,
                 t.LastTargetErrorText, t.MonitorCommand, t.InvalidateTargetReadCache, t.ShowMonitorInfo,
                 t.ShowNoSettingsNote, t.RegisterAssign, t.BreakPointCommandText);
  const ProgramCallTable& p = ProgramCalls;
  unset.AddTable("ProgramCalls", p, p.AllocSymbolTables, p.DefineSymbol, p.RedefineSymbol, p.DeleteSymbol,
                 p.SortSymbolsIfDirty, p.SymbolNameAt, p.SymbolNameMatches, p.SymbolCaseWord, p.SetSymbolCaseWord,
                 p.StoreText, p.StoreName, p.StoredTextBytes, p.FetchText, p.DefineTexts, p.EvalNumber,
                 p.ClearInspectState, p.CloseSourceFiles, p.QualifyFileName, p.StartListing, p.NextListingLine);
  const CommandCallTable& c = CommandCalls;
  unset.AddTable("CommandCalls", c, c.RunCommand, c.RunKeyEntry, c.CodeViewShowsDisassembly, c.CodeViewHasFocus,
                 c.CodeViewScroll, c.CodeViewLineText, c.SetViewMode, c.RedrawCodeView, c.ListingCanContinue,
                 c.PrintNextListingLine, c.PublishConsoleScroll, c.DispatchConsoleEvent, c.GetHistoryViewState,
                 c.SetHistoryViewState, c.RunToolAction);
}

}  // namespace engine
