#pragma once
// Programs this process starts for its own use (the simulated board behind a script or a test).
#include <sys/types.h>

namespace host {

// Called in the child right after fork, with the parent's pid taken before it: the child is
// ended (SIGTERM) when the parent ends, however it ends, instead of running on with nobody
// to talk to. A parent already gone ends the child at once.
void EndWithParent(pid_t parent);

}  // namespace host
