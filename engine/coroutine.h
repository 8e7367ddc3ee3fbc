#pragma once
// The engine runs as a coroutine on its own stack inside the front end's thread.
// ResumeEngine switches into it, YieldToGui back out. An engine error abandons the current
// command by throwing EngineAbort, which the command loop (or a guarded front-end call) catches.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

struct EngineAbort {};

struct CoroutineWords {
  uint32_t EngineEntered = 0;  // 1 while control is inside the coroutine
  uint32_t RetMainValid = 0;   // set once the command loop has read a line
  uint32_t RetMainSaved = 0;   // the flag of the pushed restart context
  uint32_t GuiCallMode = 0;    // stack switches apply although the engine is not entered
  uint32_t Started = 0;        // the coroutine has been entered at least once
  uint32_t Finished = 0;       // the entry routine returned (should never happen)
};
extern CoroutineWords Co;

// Prepares the coroutine to run entry on a fresh stack; the first ResumeEngine enters it.
void PrepareEngine(void (*entry)(), size_t stackBytes = 1024 * 1024);
// Ends a suspended engine for good: its stack unwinds from where it waits, so that what its
// frames hold is released, and the coroutine finishes. Nothing once it has finished.
void UnwindEngine();
// Forgets the engine; its stack's mapping is kept for the next PrepareEngine. Only after the
// engine has quit (or never started).
void FreeEngine();

void ResumeEngine();
void YieldToGui();

// Restart context. The command loop marks its context valid once it has read a line.
void SetRetMainValid();
[[noreturn]] void AbortToMain();
uint32_t IsRetMainSaved();
void PushRetMain();
void PopRetMain();

// Runs engine code from the front end under a restart context of its own: an abort inside it
// returns here. Returns false when the call was abandoned.
bool GuardedCall(const std::function<void()>& call);

// Runs a call on the front end's own stack when engine code makes it (outside libraries,
// the warning beep); otherwise calls it directly.
void RunOnGuiStack(const std::function<void()>& call);

// The termination loop: posts request 100 with status 5 at every resume. Never returns.
[[noreturn]] void EngineExit();

void OnCloseHook();

}  // namespace engine
