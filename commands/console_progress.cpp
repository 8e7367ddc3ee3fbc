#include "commands/console_progress.h"

#include "engine/console_printf.h"

namespace program {

ConsoleProgressWords ConsoleProgress;

void ConsoleProgressReset() { ConsoleProgress = ConsoleProgressWords{}; }

int ConsoleProgressPercent(int percent) {
  ConsoleProgressWords& c = ConsoleProgress;
  if (c.Updates++ == 0) {
    engine::ConsolePrintf("\r%3d %%", c.LastPercent);
  } else if (percent > c.LastPercent) {
    c.LastPercent = static_cast<int16_t>(percent);
    engine::ConsolePrintf("\r%3d %%", percent);
  }
  return 1;
}

int PercentOf(uint64_t done, uint64_t total) {
  if (total == 0 || done >= total) return 100;
  return static_cast<int>(done * 100 / total);
}

}  // namespace program
