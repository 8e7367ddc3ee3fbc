#include "program/install_hooks.h"

#include "program/evaluator.h"
#include "program/load_command.h"
#include "program/program_hooks.h"
#include "program/watch_list.h"
#include "target/board_config.h"

using namespace target;

namespace program {

void InstallProgramHooks() {
  // Loading a program and INIT delete every watch.
  InitHooks.DeleteAllWatches = DeleteAllWatches;
  LoadHooks.DeleteWatches = DeleteAllWatches;
}

void CheckProgramHooks(host::UnsetHooks& unset) {
  const EvaluatorHookTable& e = EvaluatorHooks;
  unset.AddTable("EvaluatorHooks", e, e.FrameRegister, e.FrameSaveSlot, e.RunState, e.ArgumentWord);
  const LoadHookTable& l = LoadHooks;
  unset.AddTable("LoadHooks", l, l.ProgressOpen, l.ProgressPercent, l.ProgressClose, l.SetProgramCounter,
                 l.ReadProgramCounter, l.SaveBreakPoints, l.ClearBreakPoints, l.SystemCallOff, l.DeleteWatches,
                 l.NotifyToolLoad, l.CodeViewInSource, l.SetCodeViewSource, l.ShowCodeAt, l.ShowSourceFileLine);
  unset.AddHook(FindActiveFrameHook);
  unset.AddTable("WatchHooks", WatchHooks, WatchHooks.ParseMemoryWatch, WatchHooks.PrintMemoryWatchLine);
}

}  // namespace program
