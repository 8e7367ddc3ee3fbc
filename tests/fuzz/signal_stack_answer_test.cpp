// The fuzz programs' own answer to sigaltstack questions must be the system's answer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

stack_t SystemAnswer() {
  stack_t now{};
  EXPECT_EQ(syscall(SYS_sigaltstack, nullptr, &now), 0);
  return now;
}

stack_t ProgramAnswer() {
  stack_t now{};
  EXPECT_EQ(sigaltstack(nullptr, &now), 0);
  return now;
}

void ExpectSameAnswer(const char* where) {
  const stack_t system = SystemAnswer(), program = ProgramAnswer();
  EXPECT_EQ(program.ss_sp, system.ss_sp) << where;
  EXPECT_EQ(program.ss_size, system.ss_size) << where;
  EXPECT_EQ(program.ss_flags, system.ss_flags) << where;
}

// A signal stack of this test's own, set while it lives; the one before comes back at the end.
struct OwnStack {
  std::vector<char> memory = std::vector<char>(256 * 1024);
  stack_t before{};
  OwnStack() {
    stack_t ours{};
    ours.ss_sp = memory.data();
    ours.ss_size = memory.size();
    EXPECT_EQ(sigaltstack(&ours, &before), 0);
  }
  ~OwnStack() {
    EXPECT_EQ(sigaltstack(&before, nullptr), 0);
    ExpectSameAnswer("restored");
  }
};

struct HandlerWords {
  stack_t system{}, program{};
};
HandlerWords Handler;

void AskOnSignal(int) {
  syscall(SYS_sigaltstack, nullptr, &Handler.system);
  sigaltstack(nullptr, &Handler.program);
}

TEST(SignalStackAnswer, FollowsEverySettingAndTheStackInUse) {
  ExpectSameAnswer("at start");
  ExpectSameAnswer("asked again");

  OwnStack own;
  ExpectSameAnswer("after a new stack");
  EXPECT_EQ(ProgramAnswer().ss_sp, own.memory.data());

  // Inside a handler that runs on the stack, the answer says so; outside it does not.
  struct sigaction action{}, old{};
  action.sa_handler = AskOnSignal;
  action.sa_flags = SA_ONSTACK;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &old), 0);
  raise(SIGUSR1);
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(Handler.program.ss_flags, Handler.system.ss_flags);
  EXPECT_EQ(Handler.program.ss_flags & SS_ONSTACK, SS_ONSTACK);
  EXPECT_EQ(ProgramAnswer().ss_flags & SS_ONSTACK, 0);

  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ASSERT_EQ(sigaltstack(&off, nullptr), 0);
  ExpectSameAnswer("after switching it off");
  EXPECT_EQ(ProgramAnswer().ss_flags, SS_DISABLE);

  // A setting the system refuses leaves the answer as it was.
  stack_t tooSmall{};
  tooSmall.ss_sp = own.memory.data();
  tooSmall.ss_size = 16;
  EXPECT_NE(sigaltstack(&tooSmall, nullptr), 0);
  ExpectSameAnswer("after a refused setting");
}

TEST(SignalStackAnswer, EachThreadHasItsOwn) {
  OwnStack own;
  ProgramAnswer();
  std::thread([] { ExpectSameAnswer("in another thread"); }).join();
  ExpectSameAnswer("back in the first thread");
}

}  // namespace
