#pragma once
// Reading the pages of a mapped file's sections on a helper thread, ahead of the readers. The
// first read of each page of a new mapping stops the reading processor for a fault (and,
// under a hypervisor, for one outside the system as well); the helper takes those instead.
// The helper goes through the sections it is given side by side, each at a pace in proportion
// to its size, as the readers go through a program's units.
#include <cstddef>
#include <cstdint>

namespace program {

// Adds a section of the open mapping for the helper to read ahead (small ones are left out);
// starts the helper when it does not run.
void PretouchSection(const uint8_t* start, size_t size);
// Stops the helper and waits for it: before the mapping ends.
void StopPretouch();

}  // namespace program
