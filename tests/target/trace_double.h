#pragma once
// A board's trace memory for the tests: records delivered by doubles of the interface's trace
// calls, put into TraceWords::Calls.
#include <cstdint>
#include <vector>

#include "target/trace_access.h"

namespace tracedouble {

struct TraceMemory {
  std::vector<target::TraceRecord> records;  // ascending cycles; equal cycles follow one another
  size_t position = 0;
  std::vector<int32_t> opens;        // every cycle the trace was opened at
  int traceOn = -1;                  // the last VxeTrace argument
};
extern TraceMemory Memory;

// About 1,000 records from cycle 500 to 70,500, every 70 cycles; cycle 570 has three frames
// (a repeat count of 2), cycle 640 is delivered twice (merged into one frame of two), and
// cycle 710 carries a byte count of 200.
void FillSample();
// Records for cycles 0 to count - 1, one each.
void FillDense(int32_t count);
// Puts the doubles into Trace.Calls.
void Install();

}  // namespace tracedouble
