#pragma once
// A scripted session for demonstrations and screenshots. When VXODEBUG_DEMO names a file, each of
// its lines is typed into the command window followed by Enter once the program has started (a
// line starting with "@" does instead what demo_lines.h lists); after each line the session waits
// until the engine is idle and no program runs. Then the frame is saved as a PNG to the file
// VXODEBUG_SHOT names (when set) and the program closes as the user would close it. While a demonstration runs, every message box is written to
// standard error and answered with its default button, so that nothing waits for a person.
namespace frontend {

class TMDIApp;

bool DemoRequested();
void AnswerBoxesForDemo();
int RunDemo(TMDIApp& app);

}  // namespace frontend
