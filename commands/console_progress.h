#pragma once
// The console's progress display of the memory image commands: a percentage that rewrites
// itself at the start of the line.
#include <cstdint>

namespace program {

struct ConsoleProgressWords {
  int16_t LastPercent = 0;
  uint32_t Updates = 0;
};
extern ConsoleProgressWords ConsoleProgress;

void ConsoleProgressReset();
// The first call after the reset shows the last percentage (0); later ones show a larger
// percentage and keep it. Returns 1.
int ConsoleProgressPercent(int percent);
// done of total as a percentage (0 to 100).
int PercentOf(uint64_t done, uint64_t total);

}  // namespace program
