#pragma once
// What the history window reads of the trace: its extent, and the display lines of one frame
// (a frame is a cycle counted from the first cycle).
#include <cstddef>
#include <cstdint>

namespace target {

constexpr int32_t kTraceLineCountEntries = 0x40000;
constexpr size_t kHistoryTextSize = 4096;
constexpr uint16_t kHistoryBackwards = 0x10;

struct HistoryFrameRecord {
  int32_t frame = 0;          // frame to read; after a read the frame read, -1 on failure
  int32_t lastCycle = 0;
  int32_t firstCycle = 0;
  int32_t highestFrame = 0;   // lastCycle - firstCycle
  uint16_t lineCount = 0;     // display lines of the frame just read
  uint16_t displayMode = 2;   // 1 or 2 (the trace display form); kHistoryBackwards while reading backwards
  int16_t* lineCounts = nullptr;  // kTraceLineCountEntries entries, -1 not yet counted
  char text[kHistoryTextSize] = {};  // the frame's lines, each NUL-terminated
};

// Switches capture off and reads the extent: the frame count + 64, or 1 without data (and
// while the target runs, when the window is asked to rebuild after the run).
int32_t PrepareTraceHistory(HistoryFrameRecord* record);
// Reads a frame (with kHistoryBackwards the nearest at or before it, else at or after it) into
// the record's text, its line count into the record and the table; frames passed over count
// 0. Without a table the header line. Frames past the table count as the end of the trace.
void ReadTraceLine(HistoryFrameRecord* record);

// The trace can be read now (the target stopped, or its trace memory full).
int IsTraceReadable();

}  // namespace target
