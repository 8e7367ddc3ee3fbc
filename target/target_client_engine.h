#pragma once
// The calls the engine makes into target control for the board's link, its configuration
// and the memory read cache.

namespace target {

// The INIT sequence: flag 0 at start-up, 1 for the INIT command and a confirmed re-initialise.
void InitTarget(int flag);
// Re-initialises the link after a target that would not stop.
void ReinitTargetLink();
// The text of the last target error.
const char* LastTargetErrorText();
// A console line that begins with '&' (blanks may come first): a monitor command, or the
// monitor command loop when nothing follows the '&'.
void CmdMonitorCommand(char* line);
// Empties the read cache line of the memory access layer.
void InvalidateTargetReadCache();

}  // namespace target
