#include "frontend/install_hooks.h"

#include "engine/event_dispatch.h"
#include "frontend/code_window.h"
#include "frontend/frame.h"
#include "frontend/heartbeat.h"
#include "frontend/project_file.h"

namespace frontend {

void InstallFrontendHooks() {
  FrameHook.SetRunSetupOnExit = [](int flag) { engine::SetRunSetupOnExit(static_cast<uint16_t>(flag)); };
}

void CheckFrontendHooks(host::UnsetHooks& unset) {
  unset.AddTable("ProjectHook", ProjectHook, ProjectHook.ReadVersionBlock);
  const HeartbeatHooks& h = HeartbeatHook;
  unset.AddTable("HeartbeatHook", h, h.SetStatusText, h.SetAddressText, h.RemoveMenuHint);
  unset.AddTable("CodeWindowHook", CodeWindowHook, CodeWindowHook.GetFunctionRange);
  unset.AddTable("FrameHook", FrameHook, FrameHook.CreateWindow, FrameHook.SetRunSetupOnExit);
}

}  // namespace frontend
