#pragma once
namespace target {

// The trace commands' shared pieces.

// Prints the trace's cycle range (or " No Trace Data") and keeps it in Trace.First and
// Trace.Last; 1 when there are data.
int ShowTraceRange();

}  // namespace target
