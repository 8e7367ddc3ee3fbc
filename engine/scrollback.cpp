// The console's scroll-back ring: every byte printed on the console, lines ended by a line
// feed, attribute codes included. The console view is scrolled back, redrawn and searched from it.
#include <algorithm>

#include "engine/command_calls.h"
#include "engine/engine_words.h"
#include "engine/text_screen.h"

namespace engine {

ScrollbackWords Ring;

namespace {

constexpr uint32_t kRingMask = kRingBytes - 1;

uint32_t Next(uint32_t position) { return (position + 1) & kRingMask; }
uint32_t Prev(uint32_t position) { return (position - 1) & kRingMask; }
// Bytes from one position to another, going forward.
uint32_t Distance(uint32_t from, uint32_t to) { return (to - from) & kRingMask; }
// True when the position lies in [from, to) going forward.
bool InSpan(uint32_t position, uint32_t from, uint32_t to) { return Distance(from, position) < Distance(from, to); }

void DecrementLineCounts() {
  if (Ring.KeptLines) --Ring.KeptLines;
  if (Ring.ViewLines) --Ring.ViewLines;
}

// The ring is full: the oldest line goes. A ring without any line feed (one endless line)
// gives up its oldest byte instead. The view and the line reader are kept off dropped bytes.
void DropOldestLine() {
  uint32_t oldStart = Ring.Start;
  uint32_t position = Ring.Start;
  bool found = false;
  if (Ring.KeptLines > 0) {
    for (uint32_t i = 0; i < kRingBytes && !found; ++i) {
      found = Ring.Base[position] == '\n';
      position = Next(position);
    }
  }
  if (found) {
    Ring.Start = position;
    DecrementLineCounts();
  } else {
    Ring.Start = Next(Ring.Start);
    Ring.LineEnd = Ring.Start;  // no complete line is kept
  }
  // While the ring is full the end and the old start coincide: a position at the line end is
  // the newest line, not a dropped one.
  auto keepValid = [oldStart](uint32_t& p) {
    if (p != Ring.LineEnd && InSpan(p, oldStart, Ring.Start)) p = Ring.Start;
  };
  if (Ring.ViewPos != kViewLive) keepValid(Ring.ViewPos);
  keepValid(Ring.ReaderPos);
}

void TakeBackLastByte() {
  if (Ring.End == Ring.Start) return;  // nothing to take back
  uint32_t oldEnd = Ring.End;
  Ring.End = Prev(Ring.End);
  if (Ring.Base[Ring.End] != '\n') return;
  if (Ring.KeptLines) --Ring.KeptLines;
  if (Ring.LineEnd == oldEnd) Ring.LineEnd = ScrollbackSeek(-1, Ring.End);
  if (Ring.ViewPos == kViewLive) Ring.ViewLines = Ring.KeptLines;
}

void StoreByte(uint8_t byte) {
  Ring.Base[Ring.End] = byte;
  Ring.End = Next(Ring.End);
  if (byte == '\n') {
    ++Ring.KeptLines;
    Ring.ViewPos = kViewLive;
    Ring.ViewForm = 0;
    Ring.LineEnd = Ring.End;
    Ring.ViewLines = Ring.KeptLines;
    CommandCalls.PublishConsoleScroll();
  }
  if (Ring.End == Ring.Start) DropOldestLine();
}

void CaptureLine(uint32_t& position) {
  char* out = Ring.CaptureText;
  int count = 0;
  for (uint32_t i = 0; i < kRingBytes && position != Ring.End; ++i) {
    uint8_t byte = Ring.Base[position];
    position = Next(position);
    if (byte == '\n') break;
    if (byte == 0xFE) continue;
    if (byte == 0xFF) {
      // 0xFF n chooses an attribute; an n outside 1..7 is an ordinary byte.
      if (position != Ring.End && Ring.Base[position] >= 1 && Ring.Base[position] <= 7) position = Next(position);
      continue;
    }
    if (count < kCaptureMax) out[count++] = static_cast<char>(byte);
  }
  out[count] = 0;
}

}  // namespace

void ScrollbackAppend(uint8_t byte) {
  if (!Ring.Base || Scr.CursorColumn >= Scr.ScreenColumns) return;
  if (byte == 8) TakeBackLastByte();
  else StoreByte(byte);
}

uint32_t ScrollbackSeek(int n, uint32_t position) {
  if (!Ring.Base) return position;
  position &= kRingMask;
  if (n < 0) {
    int wanted = -n, met = 0;
    for (uint32_t i = 0; i < kRingBytes && position != Ring.Start; ++i) {
      uint32_t before = Prev(position);
      if (Ring.Base[before] == '\n' && ++met == wanted) return position;
      position = before;
    }
    return position;
  }
  int met = 0;
  for (uint32_t i = 0; i < kRingBytes && met < n && position != Ring.LineEnd; ++i) {
    if (Ring.Base[position] == '\n') ++met;
    position = Next(position);
  }
  return position;
}

uint32_t ReplayScrollbackLine(uint16_t row, uint32_t position) {
  if (!Ring.Base) return position;
  position &= kRingMask;
  if (Ring.CaptureText) {
    CaptureLine(position);
    return position;
  }
  uint16_t savedColumn = Scr.CursorColumn, savedRow = Scr.CursorRow;
  Scr.LeadPending = 0;
  SetTextCursor(0, row);
  uint16_t widest = 0;
  for (uint32_t i = 0; i < kRingBytes && position != Ring.End; ++i) {
    uint8_t byte = Ring.Base[position];
    position = Next(position);
    if (byte == '\n') break;
    ScreenPutChar(byte);
    widest = std::max(widest, Scr.CursorColumn);
  }
  Scr.LeadPending = 0;
  ClearToEndOfRow(widest, row);
  Scr.Attribute = 7;
  SetTextCursor(savedColumn, savedRow);
  return position;
}

void RedrawConsole(int flag) {
  if (EngineFlags.ScreenMode != kModeConsole || !Ring.Base) return;
  int top = Scr.TopRow, bottom = Scr.BottomRow, rows = bottom - top;
  if (rows < 1) return;
  uint16_t savedColumn = Scr.CursorColumn;

  uint32_t position = Ring.Start;
  if (flag) {
    int back = std::max(1, rows + Ring.KeptLines - Ring.ViewLines);
    position = ScrollbackSeek(-back, Ring.LineEnd);
  }
  int row = top;
  for (; row <= bottom - 2 && position != Ring.LineEnd; ++row)
    position = ReplayScrollbackLine(static_cast<uint16_t>(row), position);
  uint32_t firstNotShown = position;

  // The unfinished line comes off the ring and goes back on after the rows above it.
  char unfinished[kCaptureMax + 1];
  Ring.CaptureText = unfinished;
  ReplayScrollbackLine(0, Ring.LineEnd);
  Ring.CaptureText = nullptr;
  Ring.End = Ring.LineEnd;

  for (; row <= bottom - 2; ++row) {
    SetTextCursor(0, static_cast<uint16_t>(row));
    ScreenPutChar(static_cast<uint8_t>(EngineFlags.PromptChar));
    ClearToEndOfRow(1, static_cast<uint16_t>(row));
    ScrollbackAppend(static_cast<uint8_t>(EngineFlags.PromptChar));
    ScrollbackAppend('\n');
  }

  SetTextCursor(0, static_cast<uint16_t>(bottom - 1));
  for (const char* p = unfinished; *p; ++p) {
    ScreenPutChar(static_cast<uint8_t>(*p));
    ScrollbackAppend(static_cast<uint8_t>(*p));
  }
  ClearToEndOfRow(savedColumn, static_cast<uint16_t>(bottom - 1));
  SetTextCursor(savedColumn, static_cast<uint16_t>(bottom - 1));

  Ring.ViewPos = firstNotShown;
  Ring.ViewForm = 0;
  if (!flag) Ring.ViewLines = static_cast<uint16_t>(rows - 1);
  CommandCalls.PublishConsoleScroll();
}

}  // namespace engine
