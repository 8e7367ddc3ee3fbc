#include "engine/coroutine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "engine/host_services.h"
#include "engine/output_file.h"

#if defined(VXO_SANITIZE)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define VXO_FIBER_START(fake, bottom, size) __sanitizer_start_switch_fiber(fake, bottom, size)
#define VXO_FIBER_FINISH(fake, bottom, size) __sanitizer_finish_switch_fiber(fake, bottom, size)
#else
#define VXO_FIBER_START(fake, bottom, size) ((void)(fake), (void)(bottom), (void)(size))
#define VXO_FIBER_FINISH(fake, bottom, size) ((void)(fake), (void)(bottom), (void)(size))
#endif

namespace engine {

CoroutineWords Co;

namespace {

namespace fctx = boost::context::detail;

// The two sides of the switch and the engine's stack. A context is the suspended side's
// saved registers on its own stack; each switch hands back the one it left.
struct StackSwitch {
  fctx::fcontext_t gui = nullptr;
  fctx::fcontext_t engine = nullptr;
  void* mapping = nullptr;    // the whole mapping, guard page first
  size_t mappingBytes = 0;
  void* stackBottom = nullptr;  // usable stack above the guard page
  size_t stackBytes = 0;
  void (*entry)() = nullptr;
  // Sanitizer bookkeeping: the front end's stack as seen from the engine.
  const void* guiBottom = nullptr;
  size_t guiSize = 0;
  void* guiFake = nullptr;
  void* engineFake = nullptr;
  // Stack switch for a call the engine makes on the front end's stack.
  fctx::fcontext_t onGuiReturn = nullptr;
  const std::function<void()>* guiCall = nullptr;
  std::exception_ptr guiCallFailure;
  void* guiCallStack = nullptr;
  bool unwinding = false;  // UnwindEngine is ending the coroutine
};
StackSwitch sw;

// Thrown on the engine's stack by UnwindEngine: nothing catches it before the entry routine.
struct EngineUnwind {};

void EngineTrampoline(fctx::transfer_t from) {
  sw.gui = from.fctx;
  VXO_FIBER_FINISH(nullptr, &sw.guiBottom, &sw.guiSize);
  try {
    sw.entry();
  } catch (const EngineAbort&) {
    // An abort before the command loop set its restart context: start-up cannot go on.
  } catch (const EngineUnwind&) {
  }
  Co.Finished = 1;
  if (sw.unwinding) {
    // Nothing is left on this stack: back to the front end for good.
    Co.EngineEntered = 0;
    VXO_FIBER_START(nullptr, sw.guiBottom, sw.guiSize);
    sw.gui = fctx::jump_fcontext(sw.gui, nullptr).fctx;
  }
  // The entry routine never returns in normal use; quit for good if it does.
  EngineExit();
}

}  // namespace

void PrepareEngine(void (*entry)(), size_t stackBytes) {
  FreeEngine();
  long page = sysconf(_SC_PAGESIZE);
  size_t pageBytes = page > 0 ? static_cast<size_t>(page) : 4096;
  stackBytes = (stackBytes + pageBytes - 1) / pageBytes * pageBytes;
  if (stackBytes < 128 * 1024) stackBytes = 128 * 1024;
  if (sw.mapping && sw.mappingBytes != stackBytes + pageBytes) {
    munmap(sw.mapping, sw.mappingBytes);
    sw.mapping = nullptr;
  }
  if (!sw.mapping) {
    sw.mappingBytes = stackBytes + pageBytes;
    sw.mapping = mmap(nullptr, sw.mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (sw.mapping == MAP_FAILED) {
      sw.mapping = nullptr;
      std::fputs("WINDOWS ERROR Memory full\n", stderr);
      std::abort();
    }
    mprotect(sw.mapping, pageBytes, PROT_NONE);  // guard page below the stack
  }
  sw.stackBottom = static_cast<char*>(sw.mapping) + pageBytes;
  sw.stackBytes = stackBytes;
#if defined(VXO_SANITIZE)
  // A kept stack may still hold the poisoned red zones of frames the last engine left.
  __asan_unpoison_memory_region(sw.stackBottom, sw.stackBytes);
#endif
  sw.entry = entry;
  sw.engine = fctx::make_fcontext(static_cast<char*>(sw.stackBottom) + sw.stackBytes, sw.stackBytes, EngineTrampoline);
  sw.gui = nullptr;
  Co = CoroutineWords{};
}

void UnwindEngine() {
  if (!sw.engine || !Co.Started || Co.Finished || Co.EngineEntered) return;
  sw.unwinding = true;
  ResumeEngine();
  sw.unwinding = false;
}

void FreeEngine() {
  // The stack's mapping is kept for the next engine: mapping it anew and faulting its pages
  // in again costs more than a short session's work.
  sw.stackBottom = nullptr;
  sw.engine = nullptr;
  sw.gui = nullptr;
}

void ResumeEngine() {
  if (!sw.engine || Co.EngineEntered) return;
  Co.EngineEntered = 1;
  Co.Started = 1;
  VXO_FIBER_START(&sw.guiFake, sw.stackBottom, sw.stackBytes);
  sw.engine = fctx::jump_fcontext(sw.engine, nullptr).fctx;
  VXO_FIBER_FINISH(sw.guiFake, nullptr, nullptr);
}

void YieldToGui() {
  if (!Co.EngineEntered) return;
  if (sw.unwinding) {
    // A destructor that yields while the stack unwinds goes on without the front end.
    if (std::uncaught_exceptions() > 0) return;
    throw EngineUnwind{};
  }
  Co.EngineEntered = 0;
  VXO_FIBER_START(&sw.engineFake, sw.guiBottom, sw.guiSize);
  sw.gui = fctx::jump_fcontext(sw.gui, nullptr).fctx;
  VXO_FIBER_FINISH(sw.engineFake, &sw.guiBottom, &sw.guiSize);
  if (sw.unwinding) throw EngineUnwind{};
}

void SetRetMainValid() { Co.RetMainValid = 1; }

[[noreturn]] void AbortToMain() {
  if (Co.EngineEntered) {
    if (!Co.RetMainValid) ErrorBox(host::kMsgGivenText, "ABORT(RETMAIN0)");
  } else if (!Co.RetMainSaved) {
    ErrorBox(host::kMsgGivenText, "ABORT(RETMAIN1)");
  }
  throw EngineAbort{};
}

uint32_t IsRetMainSaved() { return Co.RetMainSaved; }

void PushRetMain() { Co.RetMainSaved = 1; }

void PopRetMain() { Co.RetMainSaved = 0; }

bool GuardedCall(const std::function<void()>& call) {
  // Each guard catches its own abort, so nested guards return to the right caller.
  uint32_t outer = Co.RetMainSaved;
  PushRetMain();
  bool completed = true;
  try {
    call();
  } catch (const EngineAbort&) {
    completed = false;
  }
  Co.RetMainSaved = outer;
  return completed;
}

namespace {

void GuiStackTrampoline(fctx::transfer_t from) {
  sw.onGuiReturn = from.fctx;
  VXO_FIBER_FINISH(nullptr, nullptr, nullptr);
  // An exception must not leave this stack: carry it back to the caller's side.
  try {
    (*sw.guiCall)();
  } catch (...) {
    sw.guiCallFailure = std::current_exception();
  }
  // Back to the caller for good: this context is never resumed, the next call makes a fresh one.
  VXO_FIBER_START(nullptr, sw.stackBottom, sw.stackBytes);
  fctx::jump_fcontext(sw.onGuiReturn, nullptr);
}

}  // namespace

void RunOnGuiStack(const std::function<void()>& call) {
  if (!(Co.EngineEntered || Co.GuiCallMode) || !sw.stackBottom) {
    call();
    return;
  }
  // Run the call on a stack of the front end's own (below the frames of ResumeEngine, which
  // stay untouched), and come back here when it returns.
  constexpr size_t kGuiCallStack = 256 * 1024;
  if (!sw.guiCallStack) {
    sw.guiCallStack = mmap(nullptr, kGuiCallStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (sw.guiCallStack == MAP_FAILED) {
      sw.guiCallStack = nullptr;
      call();
      return;
    }
  }
  sw.guiCall = &call;
  fctx::fcontext_t onGuiCall =
      fctx::make_fcontext(static_cast<char*>(sw.guiCallStack) + kGuiCallStack, kGuiCallStack, GuiStackTrampoline);
  void* fake = nullptr;
  VXO_FIBER_START(&fake, sw.guiCallStack, kGuiCallStack);
  fctx::jump_fcontext(onGuiCall, nullptr);
  VXO_FIBER_FINISH(fake, nullptr, nullptr);
  sw.guiCall = nullptr;
  if (sw.guiCallFailure) {
    std::exception_ptr failure = sw.guiCallFailure;
    sw.guiCallFailure = nullptr;
    std::rethrow_exception(failure);
  }
}

[[noreturn]] void EngineExit() {
  FlushOutputFileQuietly();
  for (;;) {
    Hs.EngineRequest.Code = kReqQuit;
    Hs.EngineStatus = kEngineQuitting;
    YieldToGui();
    if (!Co.EngineEntered) {
      // Called from front-end code: there is no coroutine to park.
      throw EngineAbort{};
    }
  }
}

void OnCloseHook() {}

}  // namespace engine
