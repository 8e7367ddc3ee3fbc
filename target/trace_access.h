#pragma once
// The execution trace of the target: a record per bus cycle, captured while the target runs
// and read back by cycle number through a window of 400 cached records. TD, TG and TS, the
// code view's trace line and the history window read it through here.
#include <cstddef>
#include <cstdint>

#include "target/vxe_interface.h"

namespace target {

// The interface's record, as VxeReadTraceEx delivers it.
struct TraceRecord {
  int32_t cycle;        // kTraceEmptyCycle: empty slot
  uint32_t address;     // address of the cycle
  uint32_t data;        // data word
  uint32_t status;      // bus status
  uint16_t halves[6];
  uint16_t repeat;      // further frames of the same cycle
  uint16_t byteCount;   // bytes sampled into data bytes
  uint8_t bytes[16];
};
static_assert(sizeof(TraceRecord) == 48);

// A record laid out for the formatters.
struct TraceDisplayRecord {
  int32_t cycle;
  uint32_t address, data, status;
  uint16_t halves[6];
  uint32_t repeat;
  uint16_t byteCount;
  uint8_t bytes[16];
};

constexpr int32_t kTraceEmptyCycle = 0x10000000;
constexpr int kTraceCacheRecords = 400;
constexpr uint32_t kTraceEndOfTrace = 229;
constexpr uint32_t kTraceNotOpen = 95;
constexpr int32_t kTraceOpenFirst = -0x7FFF;  // opens at the first record
constexpr int32_t kTraceOpenLast = 0x7FFF;    // opens at the last record
constexpr size_t kTraceViewLineSize = 512;    // one line of the console's trace listing

// Display forms of TD and the history window (the low two bits of the display word).
constexpr uint16_t kTraceFormDump = 1;
constexpr uint16_t kTraceFormInstruction = 2;

// Trace state.
constexpr uint16_t kTraceCaptureOn = 0;
constexpr uint16_t kTraceStoppedByDebugger = 1;
constexpr uint16_t kTraceFullReported = 2;

// The three trace calls of the interface; tests put a double of the board's trace here.
struct TraceLinkCalls {
  uint32_t (*Trace)(VxeHandle handle, int on) = VxeTrace;
  uint32_t (*Open)(VxeHandle handle, int32_t cycle, int mode) = VxeOpenTraceEx;
  uint32_t (*Read)(VxeHandle handle, void* record, int count) = VxeReadTraceEx;
};

struct TraceWords {
  // Trace options.
  uint16_t FacilityAbsent = 0;   // TD, TG and TS answer the command error
  uint16_t StopWhenFull = 0;     // capture stops when the trace memory is full
  uint16_t CaptureOnGo = 0;      // G switches capture on
  uint16_t DisplayForm = kTraceFormInstruction;
  int Mode = 0;                  // passed when the trace is opened
  // State.
  uint16_t State = kTraceCaptureOn;
  int32_t First = 0, Last = 0, Current = 0;
  // The console's trace listing, which Down at the console's end continues line by line.
  bool ViewListed = false;       // the last listing was the trace's
  int32_t ViewCycle = 0;         // the cycle from which its next record is looked for
  int32_t ViewLine = 0;          // the display line of that record
  // The cache window.
  TraceRecord Cache[kTraceCacheRecords] = {};
  int32_t CacheStart = 0;
  bool CacheFilled = false;
  uint32_t RefillCount = 0;
  TraceLinkCalls Calls;
};
extern TraceWords Trace;

void ResetTrace();

// VxeTrace with 1 or 0; an error is reported.
uint32_t TargetTrace(int on);
void TraceOn();
void TraceOff();
// Opens the trace at a cycle (with the trace mode unless noMode); 0, 95 and 229 are accepted,
// other results reported. Returns the result.
uint32_t OpenTraceAt(int32_t cycle, bool noMode);
// The last cycle; the first into *first.
int32_t GetTraceBounds(int32_t* first);
// (0, 0) without the trace facility or data.
void GetTraceSpan(int32_t* first, int32_t* last);
// The display record of the record offset records after the one at cycle: its cycle, or
// kTraceEmptyCycle when there is none, -1 when the trace cannot be read.
int32_t GetTraceRecord(int32_t cycle, int offset, TraceDisplayRecord* out);
// While the target runs: 128 once capture stopped because the trace memory is full.
int CheckTraceFull(uint32_t breakStatus);

// Formats the record into out as lines separated by NUL characters (at most size bytes with
// the final NUL); returns the number of lines that fit. The header line when record is null.
int FormatTraceRecord(const TraceDisplayRecord* record, uint16_t form, char* out, size_t size);
// The next line of the trace listing (the record at or after Trace.ViewCycle, its display line
// Trace.ViewLine) into out, and the listing's place on to the line after it; false (out empty)
// when the trace has no further line.
bool PrintTraceViewLine(char* out, size_t size);
// The last listing was the trace's and it has a further line.
bool TraceViewCanContinue();
// Prints that line where the console's cursor stands (the caller has made room for it).
void PrintNextTraceViewLine();

}  // namespace target
