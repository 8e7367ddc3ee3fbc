#include "host/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace host {

pid_t ForkTiedChild() {
  const pid_t parent = getpid();
  const pid_t child = fork();
  // A parent already gone by the time the tie is made ends the child at once.
  if (child == 0 && (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)) _exit(127);
  return child;
}

}  // namespace host
