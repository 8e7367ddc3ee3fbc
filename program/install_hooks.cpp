#include "program/install_hooks.h"

#include "program/evaluator.h"
#include "program/load_command.h"
#include "program/program_hooks.h"

namespace program {

// The program model answers no other part's hook yet.
void InstallProgramHooks() {}

void CheckProgramHooks(host::UnsetHooks& unset) {
  const EvaluatorHookTable& e = EvaluatorHooks;
  unset.AddTable("EvaluatorHooks", e, e.FrameRegister, e.FrameSaveSlot, e.RunState, e.ArgumentWord);
  const LoadHookTable& l = LoadHooks;
  unset.AddTable("LoadHooks", l, l.ProgressOpen, l.ProgressPercent, l.ProgressClose, l.SetProgramCounter,
                 l.ReadProgramCounter, l.SaveBreakPoints, l.ClearBreakPoints, l.SystemCallOff, l.DeleteWatches,
                 l.NotifyToolLoad, l.CodeViewInSource, l.SetCodeViewSource, l.ShowCodeAt, l.ShowSourceFileLine);
  unset.AddHook(FindActiveFrameHook);
}

}  // namespace program
