/*
 * Connects target control to the engine core through tables of functions, and reports on the hook
 * tables that target control itself calls through. Installation writes the engine's call table
 * directly, then hands over to the installers of program access, run control, back-trace and
 * system calls. The check assigns nothing: it passes tables and their members to a collector
 * supplied by the caller, so its result means something only after the installers have run.
 */
#include "target/install_hooks.h"

#include "engine/console_output.h"
#include "engine/target_calls.h"
#include "target/backtrace.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_commands.h"
#include "target/program_access.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/system_calls.h"
#include "target/target_client.h"
#include "target/target_client_engine.h"
#include "target/target_memory.h"
#include "target/view_hooks.h"

namespace target {

namespace {

// The calls of the engine core into run control, the link, the registers and breakpoints.
void InstallEngineCalls() {
  engine::TargetCallTable& c = engine::TargetCalls;
  c.TargetRunState = TargetRunState;
  c.SetRunState = SetRunState;
  c.TargetStillRuns = TargetStillRuns;
  c.PollBackgroundRun = PollBackgroundRun;
  c.PollRunWhileWaiting = PollRunWhileWaiting;
  c.RunStoppedMeanwhile = RunStoppedMeanwhile;
  c.FinishTargetStop = FinishTargetStop;
  c.RequestRunBreak = RequestRunBreak;
  c.StopRunningTarget = StopRunningTarget;
  // The kind is fetched once and tested in the same step; zero means no error is pending, and
  // nothing is reported.
  c.ReportPendingAccessError = [] {
    if (const uint16_t kind = TakePendingAccessError()) ReportMemoryAccessError(kind);
  };
  c.InitTarget = InitTarget;
  c.ReinitTargetLink = ReinitTargetLink;
  c.LastTargetErrorText = LastTargetErrorText;
  // Apart from the two lambdas, this is the one entry whose name differs from the function behind
  // it.
  c.MonitorCommand = CmdMonitorCommand;
  c.InvalidateTargetReadCache = InvalidateTargetReadCache;
  c.ShowMonitorInfo = ShowMonitorInfo;
  // When the board configuration does hold settings, the early return suppresses the line break
  // along with the note. The inner call reaches the target function of the same name, not this
  // table entry, so it does not recurse.
  c.ShowNoSettingsNote = [] {
    if (!BoardConfig.HoldsNoSettings) return;
    ShowNoSettingsNote();
    engine::PutChar('\n');
  };
  c.RegisterAssign = RegisterAssign;
  c.BreakPointCommandText = BreakPointCommandText;
}

}  // namespace

void InstallTargetHooks() {
  InstallEngineCalls();
  InstallProgramAccess();
  InstallRunControlHooks();
  InstallBacktraceHooks();
  InstallSystemCallHooks();
}

// Members are listed by hand beside their table, so a hook added to one of these structures has to
// be added to its list here too. The engine's TargetCalls table is not among those passed.
void CheckTargetHooks(host::UnsetHooks& unset) {
  const MemoryHookTable& m = MemoryHooks;
  unset.AddTable("MemoryHooks", m, m.TargetRunning, m.PauseTarget, m.ResumeTarget);
  const BreakPointHookTable& b = BreakPointHooks;
  unset.AddTable("BreakPointHooks", b, b.SystemCallEntry, b.SourceScopeAt, b.RedrawCodeView);
  const InitHookTable& i = InitHooks;
  unset.AddTable("InitHooks", i, i.SetRegister, i.ShowCodeAt, i.CloseAllHostFiles, i.ClearBreakPoints,
                 i.ForgetSystemCallEntry, i.DeleteAllWatches, i.ResetEvaluatorMode, i.EndProgram);
  const RegisterHookTable& r = RegisterHooks;
  unset.AddTable("RegisterHooks", r, r.SetDialogItemText, r.GetDialogItemText, r.EditRegisterDialog,
                 r.RefreshRegisterWindow, r.ShowCodeAt, r.TargetStopped, r.SymbolAt, r.ReadDword);
  const ClientHookTable& c = ClientHooks;
  unset.AddTable("ClientHooks", c, c.RefreshRegisters, c.LoadCancelled);
  const ListingHookTable& l = ListingHooks;
  unset.AddTable("ListingHooks", l, l.CodeViewMode, l.CodeViewAddress, l.ShowDisassemblyAt, l.ReadProgramCounter,
                 l.IsMappedAddress, l.SymbolNameAt, l.HasSourceLineAt, l.PrintSourceLineAt, l.ShowSourceLocation,
                 l.SwitchToSourceAtPc, l.ReshowCurrentSource);
  const RunControlHookTable& h = RunHooks;
  unset.AddTable("RunHooks", h, h.ShowCodeAt, h.CodeViewShowsSource, h.ServiceSystemCall, h.SystemCallEntry,
                 h.GetReturnAddress, h.RunStarting, h.NotifyToolStatus);
  const ViewHookTable& v = ViewHooks;
  unset.AddTable("ViewHooks", v, v.RefreshCodeView, v.CodeViewFirstAddress);
}

}  // namespace target
