// The fuzz programs answer the question "which signal stack, and am I on it?" themselves.
// AddressSanitizer asks it twice before every throw and every call that does not return (it
// cleans the stacks' shadow for the frames such a jump leaves): a command that fails throws, so
// an engine input asked it six times on average, each a system call. Setting a signal stack
// still goes to the system; a question is answered from the last answer the system gave on
// this thread, with the "on it" flag worked out from the stack pointer as the system does it.
// The programs export the function (see CMakeLists.txt), so that the sanitizer's run-time
// library, loaded as a shared library, finds this one ahead of its own.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

// Neither checked nor counted: the sanitizer's run-time calls it from its own code.
#if defined(__clang__)
#define VXO_UNWATCHED __attribute__((no_sanitize("address", "undefined", "coverage")))
#else
#define VXO_UNWATCHED __attribute__((no_sanitize("address", "undefined")))
#endif

namespace {

struct SignalStackWords {
  bool known = false;
  stack_t stack{};  // as the system last gave it, the "on it" flag left out
};
thread_local SignalStackWords SignalStack;

VXO_UNWATCHED int AskSystem(const stack_t* set, stack_t* old) {
  return static_cast<int>(syscall(SYS_sigaltstack, set, old));
}

}  // namespace

extern "C" VXO_UNWATCHED int sigaltstack(const stack_t* set, stack_t* old) {
  SignalStackWords& words = SignalStack;
  if (set || !old || !words.known) {
    stack_t now;
    const int result = AskSystem(set, &now);
    if (result != 0) return result;
    if (old) *old = now;
    if (set) {
      // Asked again on the next question: the system may round or refuse parts of a setting.
      words.known = false;
    } else {
      words.stack = now;
      words.stack.ss_flags &= ~SS_ONSTACK;
      words.known = true;
    }
    return 0;
  }
  *old = words.stack;
  if (!(old->ss_flags & SS_DISABLE) && old->ss_size != 0) {
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const auto bottom = reinterpret_cast<uintptr_t>(old->ss_sp);
    if (here > bottom && here - bottom <= old->ss_size) old->ss_flags |= SS_ONSTACK;
  }
  return 0;
}
