#pragma once
// Waiting on a descriptor measured on the program's millisecond tick.
#include <cstdint>

namespace commdrv {

// Waits up to ms for the descriptor to become readable (events = POLLIN) or writable
// (POLLOUT). True when it is ready. A wait that ends without the descriptor being ready
// lasts its full length on the tick, so a fake clock moves by ms instead of real time passing.
bool WaitForDescriptor(int fd, short events, uint32_t ms);

}  // namespace commdrv
