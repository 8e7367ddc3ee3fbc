#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/child_process.h"

namespace {

// A program started for this process's use ends with it, even when the process dies without
// a word (an abort in a test): it does not run on, holding its pipes and the processor.
TEST(ChildProcess, EndsWhenItsParentDies) {
  // Orphans come to this process, which can then see how they ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t middle = fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    const pid_t child = host::ForkTiedChild();
    if (child == 0) {
      execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(126);
    }
    if (write(report[1], &child, sizeof child) != sizeof child) _exit(1);
    // Long enough for the child to be sleeping; then the parent dies.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    signal(SIGABRT, SIG_DFL);
    abort();
  }
  close(report[1]);
  pid_t child = 0;
  ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  int status = 0;
  ASSERT_EQ(waitpid(middle, &status, 0), middle);
  EXPECT_TRUE(WIFSIGNALED(status));

  // The orphan has ended within a few seconds, as a sleep of 30 would not have.
  int childStatus = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = waitpid(child, &childStatus, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) kill(child, SIGKILL);
  ASSERT_EQ(ended, child) << "the child outlived its parent";
  EXPECT_TRUE(WIFSIGNALED(childStatus) && WTERMSIG(childStatus) == SIGTERM);
}

}  // namespace
