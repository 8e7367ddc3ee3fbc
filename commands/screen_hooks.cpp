// Calls from the text screen into parts of the engine that fill these bodies as they are built.
#include "commands/code_view.h"
#include "commands/event_dispatch.h"
#include "engine/text_screen.h"
#include "target/memory_commands.h"
#include "target/trace_access.h"

using namespace target;

namespace engine {

// The code view tells whether it shows disassembly (tabs then align after its address column).
bool CodeViewShowsDisassembly() { return CodeView.Mode == kViewModeDisassembly; }

// The code view tells whether it has the input focus (the code cursor is on).
bool CodeViewHasFocus() { return CodeView.Focus != 0; }

// The code view's own page and line scrolls.
int CodeViewScroll(ViewScroll op, int flag) {
  CodeViewContext context;
  switch (op) {
    case ViewScroll::PageUp: CodeViewPageUp(flag); return 0;
    case ViewScroll::PageDown: return CodeViewPageDown(flag);
    case ViewScroll::LineUp: CodeViewLineUp(); return 0;
    case ViewScroll::LineDown: CodeViewLineDown(); return 0;
  }
  return 0;
}

// The code view's line reader for find and copy.
int CodeViewLineText(char* buffer, int n) { return CodeViewReadLine(buffer, n); }

// The memory dump and trace listings tell whether the last listing can go on by a line.
bool ListingCanContinue() { return Trace.ViewListed ? TraceViewCanContinue() : DumpCanContinue(); }

// The memory dump or trace listing prints its next line.
void PrintNextListingLine() {
  if (Trace.ViewListed)
    PrintNextTraceViewLine();
  else
    PrintNextDumpLine();
}

// Event dispatch publishes the console's scroll-bar position.
void PublishConsoleScroll() { PublishConsoleScrollPos(); }

}  // namespace engine
