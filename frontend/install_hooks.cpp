#include "frontend/install_hooks.h"

#include "frontend/code_window.h"
#include "frontend/frame.h"
#include "frontend/heartbeat.h"
#include "frontend/project_file.h"

namespace frontend {

// The front end answers no other part's hook yet.
void InstallFrontendHooks() {}

void CheckFrontendHooks(host::UnsetHooks& unset) {
  unset.AddTable("ProjectHook", ProjectHook, ProjectHook.ReadVersionBlock);
  const HeartbeatHooks& h = HeartbeatHook;
  unset.AddTable("HeartbeatHook", h, h.SetStatusText, h.SetAddressText, h.RemoveMenuHint);
  unset.AddTable("CodeWindowHook", CodeWindowHook, CodeWindowHook.GetFunctionRange);
  unset.AddTable("FrameHook", FrameHook, FrameHook.CreateWindow, FrameHook.SetRunSetupOnExit);
}

}  // namespace frontend
