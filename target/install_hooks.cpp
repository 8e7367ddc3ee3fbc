#include "target/install_hooks.h"

#include "target/backtrace.h"
#include "target/board_config.h"
#include "target/breakpoints.h"
#include "target/disassembler_commands.h"
#include "target/disassembler_wiring.h"
#include "target/memory_commands_wiring.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/system_calls.h"
#include "target/target_client.h"
#include "target/target_memory.h"

namespace target {

void InstallTargetHooks() {
  InstallRunControlHooks();
  InstallDisassemblerHooks();
  InstallMemoryCommandHooks();
  InstallBacktraceHooks();
  InstallSystemCallHooks();
}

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
}

}  // namespace target
