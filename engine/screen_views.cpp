// Page and line scrolls of the view that has the input focus, and the front end's line reader.
// The console half works on the scroll-back ring; its last row holds the input line and never
// scrolls, so a page shows R - 1 history rows (R the console's rows).
#include <algorithm>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/engine_words.h"
#include "engine/text_screen.h"

namespace engine {

namespace {

int ConsoleRowCount() { return Scr.BottomRow - Scr.TopRow; }

bool ConsoleCanScroll() { return Ring.Base && ConsoleRowCount() >= 2; }

// Form 1: the line just above the view's first row (or the oldest line when the view begins there).
void PutViewInForm1(int rows) {
  if (Ring.ViewPos != kViewLive && Ring.ViewForm == 1) return;
  uint32_t from = Ring.ViewPos == kViewLive ? Ring.LineEnd : Ring.ViewPos;
  Ring.ViewPos = ScrollbackSeek(-(rows + 1), from);
  Ring.ViewForm = 1;
}

// Form 0: the line after the view's last history row.
void PutViewInForm0(int rows) {
  if (Ring.ViewPos != kViewLive && Ring.ViewForm == 1)
    Ring.ViewPos = ScrollbackSeek(Ring.ViewPos == Ring.Start ? rows - 1 : rows, Ring.ViewPos);
  Ring.ViewForm = 0;
}

// Replays history rows from the line at position; returns the line after the last one shown.
uint32_t ReplayHistoryRows(uint32_t position) {
  for (int row = Scr.TopRow; row <= Scr.BottomRow - 2 && position != Ring.LineEnd; ++row)
    position = ReplayScrollbackLine(static_cast<uint16_t>(row), position);
  return position;
}

// Prints the next line of the last dump or trace listing above the input line.
void ContinueListing() {
  uint16_t column = Scr.CursorColumn;
  uint16_t last = static_cast<uint16_t>(Scr.BottomRow - 1);
  Ring.End = Ring.LineEnd;  // the unfinished input line comes off the ring
  ScrollRowsBetween(0, Scr.TopRow, last);
  SetTextCursor(0, static_cast<uint16_t>(last - 1));
  CommandCalls.PrintNextListingLine();
  SetTextCursor(0, last);
  ScrollbackAppend('\n');
  ScrollbackAppend(static_cast<uint8_t>(EngineFlags.PromptChar));
  SetTextCursor(column, last);
}

}  // namespace

void ViewPageUp(int flag) {
  if (CommandCalls.CodeViewHasFocus()) {
    CommandCalls.CodeViewScroll(ViewScroll::PageUp, flag);
    return;
  }
  int rows = ConsoleRowCount();
  if (!ConsoleCanScroll() || Ring.ViewLines <= rows - 1) return;
  if (flag) {
    RedrawConsole(0);
  } else {
    PutViewInForm1(rows);
    uint32_t first = ScrollbackSeek(-(rows - 1), Ring.ViewPos);
    Ring.ViewLines = static_cast<uint16_t>(std::max(rows - 1, Ring.ViewLines - (rows - 1)));
    ReplayHistoryRows(first);
    Ring.ViewPos = ScrollbackSeek(-2, first);
    Ring.ViewForm = 1;
  }
  CommandCalls.PublishConsoleScroll();
}

int ViewPageDown(int flag) {
  if (CommandCalls.CodeViewHasFocus()) return CommandCalls.CodeViewScroll(ViewScroll::PageDown, flag);
  int rows = ConsoleRowCount();
  if (!ConsoleCanScroll()) return 3;
  PutViewInForm0(rows);
  if (Ring.ViewPos == kViewLive || Ring.ViewPos == Ring.LineEnd) return 3;  // nothing below
  if (flag) {
    Ring.ViewLines = Ring.KeptLines;
    RedrawConsole(1);
  }
  uint32_t pageStart = Ring.ViewPos;
  if (ScrollbackSeek(rows - 1, Ring.ViewPos) == Ring.LineEnd) pageStart = ScrollbackSeek(-rows, Ring.LineEnd);
  Ring.ViewLines = static_cast<uint16_t>(std::min<int>(Ring.KeptLines, Ring.ViewLines + rows - 1));
  Ring.ViewPos = ReplayHistoryRows(pageStart);
  Ring.ViewForm = 0;
  CommandCalls.PublishConsoleScroll();
  return 0;
}

void ViewLineUp() {
  if (CommandCalls.CodeViewHasFocus()) {
    CommandCalls.CodeViewScroll(ViewScroll::LineUp, 0);
    return;
  }
  int rows = ConsoleRowCount();
  if (!ConsoleCanScroll() || Ring.ViewLines <= rows - 1) return;
  PutViewInForm1(rows);
  ScrollRowsBetween(1, Scr.TopRow, static_cast<uint16_t>(Scr.BottomRow - 1));
  ReplayScrollbackLine(Scr.TopRow, Ring.ViewPos);
  Ring.ViewPos = ScrollbackSeek(-2, Ring.ViewPos);
  --Ring.ViewLines;
  Scr.ScrollState |= 1;
  CommandCalls.PublishConsoleScroll();
}

void ViewLineDown() {
  if (CommandCalls.CodeViewHasFocus()) {
    CommandCalls.CodeViewScroll(ViewScroll::LineDown, 0);
    return;
  }
  int rows = ConsoleRowCount();
  if (!ConsoleCanScroll()) return;
  PutViewInForm0(rows);
  if (Ring.ViewPos != kViewLive && Ring.ViewPos != Ring.LineEnd) {
    uint16_t last = static_cast<uint16_t>(Scr.BottomRow - 1);
    ScrollRowsBetween(0, Scr.TopRow, last);
    Ring.ViewPos = ReplayScrollbackLine(static_cast<uint16_t>(last - 1), Ring.ViewPos);
    Ring.ViewLines = static_cast<uint16_t>(std::min<int>(Ring.KeptLines, Ring.ViewLines + 1));
    Scr.ScrollState |= 1;
  } else if (CommandCalls.ListingCanContinue()) {
    ContinueListing();
    Scr.ScrollState |= 1;
  }
  CommandCalls.PublishConsoleScroll();
}

void RestartViewLineReader() { Ring.ReaderRestart = 1; }

int GetViewLineText(char* buffer, int n) {
  if (CommandCalls.CodeViewHasFocus()) return CommandCalls.CodeViewLineText(buffer, n);
  if (!buffer || !Ring.Base) return 0xFFFF;
  if (Ring.ReaderRestart) {
    Ring.ReaderRestart = 0;
    Ring.ReaderLine = static_cast<uint16_t>(std::max(n, 0));
    Ring.ReaderPos = ScrollbackSeek(Ring.ReaderLine, Ring.Start);
    if (Ring.ReaderPos == Ring.LineEnd) return 0xFFFF;
  } else if (n > Ring.ReaderLine) {
    uint32_t next = ScrollbackSeek(1, Ring.ReaderPos);
    if (Ring.ReaderPos == Ring.LineEnd || next == Ring.LineEnd) return 0xFFFF;
    Ring.ReaderPos = next;
  } else {
    if (Ring.ReaderPos == Ring.Start) return 0xFFFF;
    Ring.ReaderPos = ScrollbackSeek(-2, Ring.ReaderPos);
  }
  Ring.CaptureText = buffer;
  ReplayScrollbackLine(0, Ring.ReaderPos);
  Ring.CaptureText = nullptr;
  buffer[kCaptureMax] = 0;
  std::memcpy(Ring.LastLineText, buffer, std::strlen(buffer) + 1);
  return 0;
}

}  // namespace engine
