#pragma once
// SIGTERM, SIGINT and SIGHUP end the debugger as closing its window does, without the question:
// the handler only notes the signal; the frame looks at it on a timer and closes itself.
namespace frontend {

// Catches the three signals until ReleaseQuitSignals puts the previous handling back.
void CatchQuitSignals();
void ReleaseQuitSignals();
// The number of the signal that asked the program to end, 0 while none did.
int QuitSignal();

}  // namespace frontend
