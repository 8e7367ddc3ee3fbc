/*
 * Replaces the trace calls with functions that serve records from a vector, so trace code can run
 * without trace hardware. A fill function rebuilds Memory, Install redirects the calls, then an
 * open sets the position and each read copies one record and moves on.
 */
#include "tests/target/trace_double.h"

#include <algorithm>
#include <cstring>

using namespace target;

namespace tracedouble {

TraceMemory Memory;

namespace {

// Contents follow from the cycle, so a test can predict them: cycle 500 gives address 0x1068 and
// bytes 04, 14 up to F4.
TraceRecord Record(int32_t cycle) {
  TraceRecord r{};
  r.cycle = cycle;
  r.address = 0x1000 + static_cast<uint32_t>(cycle % 64) * 2;
  r.byteCount = 4;
  for (int i = 0; i < 16; ++i) r.bytes[i] = static_cast<uint8_t>(0x10 * (i & 15) + (cycle & 15));
  return r;
}

uint32_t DoubleTrace(VxeHandle, int on) {
  Memory.traceOn = on;
  return 0;
}

uint32_t DoubleOpen(VxeHandle, int32_t cycle, int) {
  Memory.opens.push_back(cycle);
  auto& r = Memory.records;
  if (r.empty()) {
    Memory.position = 0;
    return 0;
  }
  if (cycle == kTraceOpenFirst) {
    Memory.position = 0;
  } else if (cycle == kTraceOpenLast) {
    Memory.position = r.size() - 1;
  } else {
    // Needs records sorted by cycle. In the sample, 600 lands on 640, the first of its two
    // records; a cycle past the last makes the next read report the end.
    Memory.position = static_cast<size_t>(
        std::lower_bound(r.begin(), r.end(), cycle, [](const TraceRecord& x, int32_t c) { return x.cycle < c; }) - r.begin());
  }
  return 0;
}

uint32_t DoubleRead(VxeHandle, void* record, int) {
  if (Memory.position >= Memory.records.size()) return kTraceEndOfTrace;
  std::memcpy(record, &Memory.records[Memory.position++], sizeof(TraceRecord));
  return 0;
}

}  // namespace

void FillSample() {
  Memory = TraceMemory{};
  // Makes 1001 cycles and, with 640 doubled, 1002 records.
  for (int32_t cycle = 500; cycle <= 70500; cycle += 70) {
    TraceRecord r = Record(cycle);
    if (cycle == 570) r.repeat = 2;
    if (cycle == 710) r.byteCount = 200;
    Memory.records.push_back(r);
    if (cycle == 640) Memory.records.push_back(Record(cycle));
  }
}

void FillDense(int32_t count) {
  Memory = TraceMemory{};
  Memory.records.reserve(static_cast<size_t>(count));
  for (int32_t cycle = 0; cycle < count; ++cycle) Memory.records.push_back(Record(cycle));
}

void Install() {
  Trace.Calls.Trace = DoubleTrace;
  Trace.Calls.Open = DoubleOpen;
  Trace.Calls.Read = DoubleRead;
}

}  // namespace tracedouble
