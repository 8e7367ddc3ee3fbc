/*
 * Supplies a history window with trace lines, addressed by frame number counted from the first
 * cycle. PrepareTraceHistory must run first: it stops capture and puts the bounds into the
 * window's record and into Trace. ReadTraceLine then turns a frame into a cycle, skips gaps in the
 * wanted direction and leaves the text, the line count and the frame found in the same record.
 */
#include "target/trace_history.h"

#include <algorithm>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/host_services.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "target/trace_access.h"

namespace target {

namespace {

bool TargetRuns() { return (TargetRunState() & kRunRunning) != 0; }

}  // namespace

int32_t PrepareTraceHistory(HistoryFrameRecord* record) {
  record->frame = 0;
  record->lineCount = 0;
  record->firstCycle = record->lastCycle = record->highestFrame = 0;
  if (Trace.FacilityAbsent) return 1;
  TraceOff();
  if (TargetRuns() && Trace.State != kTraceFullReported) {
    engine::SetStatusCode(host::kStatusTraceWhileRunning, 1);
    engine::CommandCalls.SetHistoryViewState(1);
    return 1;
  }
  int32_t first = 0;
  int32_t last = 0;
  GetTraceSpan(&first, &last);
  if (first == 0 && last == 0) return 1;
  Trace.First = first;
  Trace.Last = last;
  record->firstCycle = first;
  record->lastCycle = last;
  // Frames are cycle offsets, gaps included: cycles 100 to 350 give frames 0 to 250.
  record->highestFrame = last - first;
  return record->highestFrame + 64;
}

void ReadTraceLine(HistoryFrameRecord* record) {
  const uint16_t form = (record->displayMode & 3) == kTraceFormDump ? kTraceFormDump : kTraceFormInstruction;
  record->text[0] = 0;
  record->lineCount = 0;
  // Without a line count table the caller gets the header line for the form instead of a record.
  if (record->lineCounts == nullptr) {
    record->lineCount = static_cast<uint16_t>(FormatTraceRecord(nullptr, form, record->text, sizeof record->text));
    return;
  }
  const bool backwards = (record->displayMode & kHistoryBackwards) != 0;
  // Bounded by the table as well as by the trace, so the frame is always a valid index into
  // lineCounts.
  const int32_t end = std::min<int32_t>(record->highestFrame, kTraceLineCountEntries - 1);
  int32_t frame = record->frame;
  TraceDisplayRecord r;
  while (frame >= 0 && frame <= end) {
    const int32_t got = GetTraceRecord(record->firstCycle + frame, 0, &r);
    if (got == -1) break;
    if (got != kTraceEmptyCycle) {
      const int lines = FormatTraceRecord(&r, form, record->text, sizeof record->text);
      record->lineCounts[frame] = static_cast<int16_t>(lines);
      record->lineCount = static_cast<uint16_t>(lines);
      record->frame = frame;
      return;
    }
    // A gap is noted as having no lines, then the search moves one frame in the chosen direction.
    record->lineCounts[frame] = 0;
    frame += backwards ? -1 : 1;
  }
  // Nothing found that way, or the trace could not be read; lineCount is still 0 from the start.
  record->frame = -1;
}

int IsTraceReadable() { return !TargetRuns() || Trace.State == kTraceFullReported ? 1 : 0; }

}  // namespace target
