/*
 * Connects the symbol store, evaluator, listings and source-file code with the parts that reach
 * them through tables of hooks. InstallProgramHooks fills the shared engine::ProgramCalls table
 * and sets the hook by which a program load deletes the watches. CheckProgramHooks covers the
 * other direction: it hands the hooks this side calls through to the caller's host::UnsetHooks.
 * Installing has to come before the check, or LoadHooks.DeleteWatches would still be unset when
 * its table is handed over.
 */
#include "program/install_hooks.h"

#include "engine/command_history.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "program/evaluator.h"
#include "program/listing.h"
#include "program/load_command.h"
#include "program/program_hooks.h"
#include "program/source_files.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "program/target_access.h"
#include "program/value_format.h"
#include "program/watch_list.h"

namespace program {

namespace {

// The calls of the engine core into the symbol and text store, the evaluator and the sources.
void InstallEngineCalls() {
  engine::ProgramCallTable& c = engine::ProgramCalls;
  c.AllocSymbolTables = AllocSymbolTables;
  c.DefineSymbol = [](const char* name, uint32_t value) { return DefineSymbol(name, value); };
  c.RedefineSymbol = [](const char* name, uint32_t value) { return RedefineSymbol(name, value); };
  c.DeleteSymbol = DeleteSymbol;
  c.SortSymbolsIfDirty = SortSymbolsIfDirty;
  c.SymbolNameAt = engine::SymbolNameAt;
  c.SymbolNameMatches = engine::SymbolNameMatches;
  // This getter and the setter below both work on SymbolQuery.CaseWord itself, so the engine and
  // the symbol queries share one setting and no copy can go stale.
  c.SymbolCaseWord = [] { return SymbolQuery.CaseWord; };
  c.SetSymbolCaseWord = [](uint16_t word) { SymbolQuery.CaseWord = word; };
  c.StoreText = StoreText;
  c.StoreName = StoreName;
  c.StoredTextBytes = StoredTextBytes;
  c.FetchText = FetchText;
  // The count is the fixed kMaxDefines, not the number of defines in use, and the pointer leads to
  // the live table, so a write through it changes the store.
  c.DefineTexts = [](size_t& count) -> uint32_t* {
    count = kMaxDefines;
    return DefineTable.Defines;
  };
  c.EvalNumber = EvalNumber;
  c.ClearInspectState = ClearInspectState;
  c.CloseSourceFiles = engine::CloseSourceFiles;
  c.QualifyFileName = QualifyFileName;
  c.StartListing = StartListing;
  c.NextListingLine = NextListingLine;
}

}  // namespace

void InstallProgramHooks() {
  InstallEngineCalls();
  // Loading a program deletes every watch.
  LoadHooks.DeleteWatches = DeleteAllWatches;
}

void CheckProgramHooks(host::UnsetHooks& unset) {
  // The hooks are listed member by member, so one added to a table must be added to its list here
  // as well.
  const EvaluatorHookTable& e = EvaluatorHooks;
  unset.AddTable("EvaluatorHooks", e, e.FrameRegister, e.FrameSaveSlot, e.RunState, e.ArgumentWord);
  const LoadHookTable& l = LoadHooks;
  unset.AddTable("LoadHooks", l, l.ProgressOpen, l.ProgressPercent, l.ProgressClose, l.SetProgramCounter,
                 l.ReadProgramCounter, l.SaveBreakPoints, l.ClearBreakPoints, l.SystemCallOff, l.DeleteWatches,
                 l.NotifyToolLoad, l.CodeViewInSource, l.SetCodeViewSource, l.ShowCodeAt, l.ShowSourceFileLine);
  unset.AddHook(FindActiveFrameHook);
  unset.AddTable("WatchHooks", WatchHooks, WatchHooks.ParseMemoryWatch, WatchHooks.PrintMemoryWatchLine);
  const TargetAccessTable& t = TargetAccess;
  unset.AddTable("TargetAccess", t, t.ReadByte, t.ReadWord, t.ReadDword, t.WriteByte, t.WriteWord, t.WriteDword,
                 t.WriteBlock, t.AccessErrorKind, t.SetAccessErrorKind, t.RangeFitsAddressSpace, t.RangeIsMapped,
                 t.RegisterValue, t.SetRegisterValue, t.RegisterName, t.RegisterAlias, t.ProgramCounter);
  const ViewCallTable& v = ViewCalls;
  unset.AddTable("ViewCalls", v, v.ClearCodeViewFile, v.TakeCodeViewFile, v.ResetJumpHistory, v.RequestViewRefresh);
  unset.AddTable("IoDefCalls", IoDefCalls, IoDefCalls.SaveTables, IoDefCalls.RestoreTables);
}

}  // namespace program
