#pragma once
// The guard shared by the target-access calls that need a healthy link and a stopped target.
#include <cstdint>

// True (and an END line with the status is logged) when the call must not run: the link
// has failed, or the target runs, steps or has a break pending.
bool VxeRefused(const char* callName);

// The result of a refused call: the link's error, or the sequence error while the target
// is busy, so that a refusal is never taken for success.
uint32_t VxeRefusalCode();
