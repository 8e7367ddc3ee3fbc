#include "host/child_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace host {

void EndWithParent(pid_t parent) {
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
}

}  // namespace host
