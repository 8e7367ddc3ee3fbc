// The frame's run commands: go, trace, step and force break, handed to the engine as keys.
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/heartbeat.h"
#include "frontend/window_helpers.h"
#include "target/run_control.h"

using namespace target;

namespace frontend {

namespace {

bool GoInProgress() { return engine::Interp.CommandPhase == kPhaseConsoleGo || (target::TargetRunState() & kRunRunning); }

}  // namespace

void OV_Frame::CmGo() { PostEngineKey(kActionGo); }
void OV_Frame::CmTrace() { PostEngineKey(kActionTrace); }
void OV_Frame::CmStep() { PostEngineKey(kActionStep); }
void OV_Frame::CmForceBreak() { PostEngineKey(kActionForceBreak); }

void OV_Frame::CeRunnable(ui::TCommandEnabler& ce) {
  ce.Enable(!GoInProgress() && !engine::TargetRuns() && !WindowTable.FirstInspect);
}

void OV_Frame::CeForceBreak(ui::TCommandEnabler& ce) {
  ce.Enable(GoInProgress() || engine::TargetRuns());
  Heartbeat.EnablersFresh = true;
}

}  // namespace frontend
