/*
 * Reads the target's execution trace through a window of cached records and turns records into
 * display lines. GetTraceRecord looks a cycle up in the window and, on a miss, refills it by
 * opening the trace at a new start and reading record by record. The formatter and the console's
 * line-by-line listing draw on those lookups. The state is all in the global Trace, and the
 * listing needs Trace.First and Trace.Last set beforehand. Every open through OpenTraceAt drops
 * the window.
 */
#include "target/trace_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/console_output.h"
#include "engine/console_printf.h"
#include "engine/host_services.h"
#include "target/disassembler_commands.h"
#include "target/disassembler_listing.h"
#include "target/run_control.h"
#include "target/target_client.h"

namespace target {

TraceWords Trace;

namespace {

// Limit for one GetTraceRecord call, which starts the count at 0: the 999th refill still runs, the
// 1000th gives -1.
constexpr uint32_t kMaxRefills = 999;

// Empty slots must form one run at the end, because FindSlot's binary search takes them as lying
// after every record.
void MarkEmptyFrom(int slot) {
  for (int i = slot; i < kTraceCacheRecords; ++i) {
    std::memset(&Trace.Cache[i], 0, sizeof Trace.Cache[i]);
    Trace.Cache[i].cycle = kTraceEmptyCycle;
  }
}

bool IsEmpty(const TraceRecord& r) { return r.cycle == kTraceEmptyCycle; }

// Fills the window from start on. Returns 0, -1 when the trace cannot be opened or too
// many refills were needed, kTraceEmptyCycle on a read error.
int32_t RefillCache(int32_t start) {
  if (++Trace.RefillCount > kMaxRefills) return -1;
  Trace.CacheStart = start;
  const uint32_t opened = OpenTraceAt(start, false);
  // "Not open" and "end of trace" go on to the read loop, whose own result then decides what the
  // window holds. After any other error CacheFilled stays false, so the next lookup tries again.
  if (opened != 0 && opened != kTraceNotOpen && opened != kTraceEndOfTrace) {
    MarkEmptyFrom(0);
    return -1;
  }
  int slot = 0;
  while (slot < kTraceCacheRecords) {
    TraceRecord record{};
    const uint32_t code = Trace.Calls.Read(TargetClient.Handle, &record, 1);
    if (code == kTraceEndOfTrace) {
      // Reaching the end corrects Trace.Last, so a mere lookup can change the bound that callers
      // loop against.
      if (slot > 0) Trace.Last = Trace.Cache[slot - 1].cycle;
      break;
    }
    if (code != 0) {
      ReportTargetError(code);
      MarkEmptyFrom(slot);
      // The records read before the error stay usable, and the window counts as filled: later
      // lookups inside it do not repeat the failing read.
      Trace.CacheFilled = true;
      return kTraceEmptyCycle;
    }
    // Frames of one cycle share a slot. Two records of cycle 70 with repeat 0 become one with
    // repeat 1, as repeat counts the frames after the first.
    if (slot > 0 && record.cycle == Trace.Cache[slot - 1].cycle) {
      Trace.Cache[slot - 1].repeat = static_cast<uint16_t>(Trace.Cache[slot - 1].repeat + record.repeat + 1);
      continue;
    }
    Trace.Cache[slot++] = record;
  }
  MarkEmptyFrom(slot);
  Trace.CacheFilled = true;
  return 0;
}

// The test is on cycle numbers, not on slots: a window starting at 100 covers cycles 100 to 499,
// even where some of them have no record or the slots reach further.
bool InWindow(int32_t cycle) {
  return Trace.CacheFilled && cycle >= Trace.CacheStart && cycle - Trace.CacheStart < kTraceCacheRecords;
}

// The slot holding cycle, or -1.
int FindSlot(int32_t cycle) {
  const TraceRecord* begin = Trace.Cache;
  const TraceRecord* end = Trace.Cache + kTraceCacheRecords;
  // The search needs the cycles in ascending order. For a cycle without a record it stops at the
  // next higher one, hence the equality test below.
  const TraceRecord* at =
      std::lower_bound(begin, end, cycle, [](const TraceRecord& r, int32_t c) { return !IsEmpty(r) && r.cycle < c; });
  if (at == end || IsEmpty(*at) || at->cycle != cycle) return -1;
  return static_cast<int>(at - begin);
}

void CopyDisplay(const TraceRecord& r, TraceDisplayRecord* out) {
  out->cycle = r.cycle;
  out->address = r.address;
  out->data = r.data;
  out->status = r.status;
  std::memcpy(out->halves, r.halves, sizeof out->halves);
  out->repeat = r.repeat;
  out->byteCount = r.byteCount;
  std::memcpy(out->bytes, r.bytes, sizeof out->bytes);
}

}  // namespace

// Options and the interface calls return to their defaults too, so a replaced call table must be
// set again afterwards.
void ResetTrace() { Trace = TraceWords{}; }

uint32_t TargetTrace(int on) {
  const uint32_t code = Trace.Calls.Trace(TargetClient.Handle, on ? 1 : 0);
  if (code != 0) ReportTargetError(code);
  return code;
}

void TraceOn() {
  Trace.State = kTraceCaptureOn;
  TargetTrace(1);
}

// The state changes whether or not the call succeeded. While the target runs, the next
// CheckTraceFull then reports the stop.
void TraceOff() {
  TargetTrace(0);
  Trace.State = kTraceStoppedByDebugger;
}

uint32_t OpenTraceAt(int32_t cycle, bool noMode) {
  // Dropped whatever the open returns, because the open moves the read position; asking for the
  // bounds therefore costs the next lookup a refill.
  Trace.CacheFilled = false;
  const uint32_t code = Trace.Calls.Open(TargetClient.Handle, cycle, noMode ? 0 : Trace.Mode);
  if (code != 0 && code != kTraceNotOpen && code != kTraceEndOfTrace) ReportTargetError(code);
  return code;
}

int32_t GetTraceBounds(int32_t* first) {
  // Each read starts from a zeroed record, so one that delivers nothing yields cycle 0; callers
  // take first and last both 0 as no data.
  TraceRecord record{};
  OpenTraceAt(kTraceOpenFirst, true);
  Trace.Calls.Read(TargetClient.Handle, &record, 1);
  *first = record.cycle;
  record = TraceRecord{};
  OpenTraceAt(kTraceOpenLast, true);
  Trace.Calls.Read(TargetClient.Handle, &record, 1);
  return record.cycle;
}

void GetTraceSpan(int32_t* first, int32_t* last) {
  *first = 0;
  *last = 0;
  if (Trace.FacilityAbsent) return;
  OpenTraceAt(0, true);
  *last = GetTraceBounds(first);
  // Finding the bounds leaves the trace open at its end; this puts it back at the first record.
  OpenTraceAt(*first, true);
}

int32_t GetTraceRecord(int32_t cycle, int offset, TraceDisplayRecord* out) {
  std::memset(out, 0, sizeof *out);
  // Set before anything can fail, so on every failing return the caller's record is marked empty.
  out->cycle = kTraceEmptyCycle;
  Trace.RefillCount = 0;
  for (;;) {
    if (!InWindow(cycle)) {
      // A window starting 200 cycles before the one asked for.
      const int32_t start = static_cast<int32_t>(std::max<int64_t>(int64_t{cycle} - 200, INT32_MIN));
      if (const int32_t r = RefillCache(start); r != 0) return r;
    }
    const int slot = FindSlot(cycle);
    // The starting cycle must itself hold a record, even when the offset points elsewhere.
    if (slot < 0) return kTraceEmptyCycle;
    const long target = static_cast<long>(slot) + offset;
    if (target >= 0 && target < kTraceCacheRecords) {
      const TraceRecord& r = Trace.Cache[target];
      if (IsEmpty(r)) return kTraceEmptyCycle;
      CopyDisplay(r, out);
      return r.cycle;
    }
    // Off the window: go on from its edge, which the next window holds in its middle.
    if (target < 0) {
      // The window began before this record and holds nothing earlier: it is the first.
      if (slot == 0 && Trace.CacheStart < cycle) return kTraceEmptyCycle;
      // From slot 5 with offset -20 the target is -15: the search goes on from the record in slot
      // 0, still 15 records back.
      offset = static_cast<int>(target);
      cycle = Trace.Cache[0].cycle;
    } else {
      const TraceRecord& edge = Trace.Cache[kTraceCacheRecords - 1];
      if (IsEmpty(edge)) return kTraceEmptyCycle;
      // From slot 390 with offset 30 the target is 420: the last slot, 399, becomes the start and
      // 21 records remain.
      offset = static_cast<int>(target - (kTraceCacheRecords - 1));
      cycle = edge.cycle;
    }
    // The edge record usually lies inside the present window, so without this the same slots would
    // be searched again with no progress.
    Trace.CacheFilled = false;
  }
}

// Status of kind 5 shown when the trace memory has filled and capture stopped.
constexpr int kStatusTraceMemoryFull = 12;

// Gives 128 once per stop: the state set here silences later calls until TraceOn or TraceOff
// changes it. Bit 8 of the break status counts only with StopWhenFull.
int CheckTraceFull(uint32_t breakStatus) {
  if (!(TargetRunState() & kRunRunning) || Trace.State == kTraceFullReported) return 0;
  if (Trace.State == kTraceStoppedByDebugger || ((breakStatus & 8) && Trace.StopWhenFull)) {
    Trace.State = kTraceFullReported;
    engine::SetStatusCode(kStatusTraceMemoryFull, 5);
    return 128;
  }
  return 0;
}

namespace {

// Appends one line (and its NUL) when it fits.
bool AppendLine(char*& at, size_t& left, const char* line) {
  const size_t n = std::strlen(line) + 1;
  // A line that does not fit is left out whole and the position stays, so the buffer holds
  // complete lines only.
  if (n > left) return false;
  std::memcpy(at, line, n);
  at += n;
  left -= n;
  return true;
}

}  // namespace

int FormatTraceRecord(const TraceDisplayRecord* record, uint16_t form, char* out, size_t size) {
  if (size == 0) return 0;
  out[0] = 0;
  char* at = out;
  size_t left = size;
  char line[160];
  if (record == nullptr) {
    return AppendLine(at, left,
                      form == kTraceFormDump ? "  cycle  cnt data" : "  cycle  address  code           instruction")
               ? 1
               : 0;
  }
  if (form == kTraceFormDump) {
    int n = engine::FormatToBuffer(line, "%7d  %02d ", record->cycle, record->byteCount);
    // Two counts share a byte, rounded up: a byteCount of 5 prints 3 bytes. The cap keeps the loop
    // inside the record's 16.
    const int bytes = std::min<int>((record->byteCount + 1) / 2, sizeof record->bytes);
    for (int i = 0; i < bytes; ++i) {
      const uint8_t b = record->bytes[i];
      // The two hex digits are swapped for display: a stored 3C prints as C3.
      n += engine::FormatToBuffer(line + n, sizeof line - n, "%02X ", ((b & 0x0F) << 4) | (b >> 4));
    }
    return AppendLine(at, left, line) ? 1 : 0;
  }
  // One line per frame: the cycle in front of the first, the instruction at the address.
  const uint32_t saved = Listing.CodeAddress;
  // The listing works from this shared address, so it is lent to the record for the loop and
  // restored after it; otherwise formatting a trace line would move the code listing.
  Listing.CodeAddress = record->address;
  int lines = 0;
  // A repeat of 2 gives three lines. When the buffer is full the loop ends early and the count
  // covers only what was stored.
  for (uint32_t frame = 0; frame <= record->repeat; ++frame) {
    char listing[kListingLineSize];
    PrintListingLine(true, listing, sizeof listing);
    if (frame == 0)
      engine::FormatToBuffer(line, "%7d  %s", record->cycle, listing);
    else
      engine::FormatToBuffer(line, "         %s", listing);
    if (!AppendLine(at, left, line)) break;
    ++lines;
  }
  Listing.CodeAddress = saved;
  return lines;
}

namespace {

// The record at or after the listing's cycle: its cycle, or Last + 1 when there is none.
int32_t NextViewRecord(TraceDisplayRecord* record) {
  // Cycles without a record are passed over one at a time. Trace.Last is read anew on each pass
  // since a refill may change it, and an unreadable trace ends the listing like its end does.
  for (int32_t cycle = std::max(Trace.ViewCycle, Trace.First); cycle <= Trace.Last; ++cycle) {
    const int32_t got = GetTraceRecord(cycle, 0, record);
    if (got == -1) break;
    if (got != kTraceEmptyCycle) return cycle;
  }
  return Trace.Last + 1;
}

}  // namespace

bool PrintTraceViewLine(char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  TraceDisplayRecord record;
  const int32_t cycle = NextViewRecord(&record);
  if (cycle > Trace.Last) return false;
  char text[2048];
  const int lines = FormatTraceRecord(&record, Trace.DisplayForm & 3, text, sizeof text);
  const char* line = text;
  // The lines stand one after another, each closed by a NUL, so stepping over a line means its
  // length plus one.
  for (int i = 0; i < Trace.ViewLine && i < lines; ++i) line += std::strlen(line) + 1;
  if (Trace.ViewLine >= lines) {
    // The record has fewer lines than the place names (the form changed): the next record.
    Trace.ViewCycle = cycle + 1;
    Trace.ViewLine = 0;
    // The recursion ends because ViewCycle has moved past this record and Trace.Last bounds the
    // search.
    return PrintTraceViewLine(out, size);
  }
  std::snprintf(out, size, "%s", line);
  // A three-line record at cycle 50 takes three calls, which leave the place at (50, 1), (50, 2)
  // and then (51, 0).
  if (++Trace.ViewLine >= lines) {
    Trace.ViewCycle = cycle + 1;
    Trace.ViewLine = 0;
  } else {
    // Keeps the cycle actually found: ViewCycle may have named a gap before it, and ViewLine now
    // counts within this record.
    Trace.ViewCycle = cycle;
  }
  return true;
}

bool TraceViewCanContinue() {
  if (!Trace.ViewListed) return false;
  TraceDisplayRecord record;
  return NextViewRecord(&record) <= Trace.Last;
}

void PrintNextTraceViewLine() {
  char line[kTraceViewLineSize];
  if (PrintTraceViewLine(line, sizeof line)) engine::PutString(line);
}

}  // namespace target
