#pragma once
// Programs this process starts for its own use (the simulated board behind a script or a test).
#include <sys/types.h>

namespace host {

// fork(), with the child ended (SIGTERM) when this process ends, however it ends, instead of
// running on with nobody to talk to. Returns as fork() does.
pid_t ForkTiedChild();

}  // namespace host
