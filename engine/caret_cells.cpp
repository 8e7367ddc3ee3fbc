// The caret and the inverted cell of the line editor, and the time stamp of TIME.
#include <cstdio>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "engine/text_screen.h"
#include "host/clock.h"
#include "host/codepage.h"

namespace engine {

// The position is stored before the poll, so it is already in place if a run that stopped
// meanwhile leads to AbortToMain.
void SetCaretPos(uint16_t column, uint16_t row) {
  Hs.CaretColumn = column;
  Hs.CaretRow = row;
  if (Co.EngineEntered) {
    TargetCalls.PollBackgroundRun();
    if (TargetCalls.RunStoppedMeanwhile()) AbortToMain();
  }
}

void HideCaretPos() {
  Hs.CaretColumn = 0xFFFF;
  Hs.CaretRow = 0xFFFF;
}

namespace {

bool IsLeadCell(uint16_t column, uint16_t row) {
  // The bounds are checked before indexing; a cell takes two bytes, character first, so column 3
  // is byte 6 of its row.
  if (!Scr.Cells || row >= kScreenRowsMax || column >= kScreenColumns) return false;
  return host::IsLeadByte(Scr.Cells[row * kRowBytes + column * 2]);
}

// Moves the colour nibble up to invert and down to restore: 0x07 becomes 0x70 and back.
void ShiftCellAttribute(uint16_t column, uint16_t row, bool left) {
  uint8_t attribute = GetCellAttrAt(column, row);
  SetCellAttrAt(column, row, static_cast<uint8_t>(left ? attribute << 4 : attribute >> 4));
  MarkDirtyCell(column, row);
}

}  // namespace

void RestoreInvertedCell() {
  if (Hs.InvertRow == 0xFFFF) return;
  uint16_t column = Hs.InvertColumn, row = Hs.InvertRow;
  // An attribute of 15 or less has no upper nibble, so the cell was redrawn since and is left as
  // it is.
  if (GetCellAttrAt(column, row) > 15) {
    ShiftCellAttribute(column, row, false);
    if (IsLeadCell(column, row) && column + 1 < kScreenColumns) ShiftCellAttribute(column + 1, row, false);
  }
  Hs.InvertColumn = 0xFFFF;
  Hs.InvertRow = 0xFFFF;
}

void InvertCell(uint16_t column, uint16_t row) {
  if (Hs.InvertRow != 0xFFFF && (Hs.InvertColumn != column || Hs.InvertRow != row)) RestoreInvertedCell();
  if (row >= kScreenRowsMax || column >= kScreenColumns) return;
  // A cell already inverted has an empty low nibble; shifting 0x70 again would leave 0.
  if (GetCellAttrAt(column, row) & 0x0F) {
    ShiftCellAttribute(column, row, true);
    // A double-byte character fills two cells, so its second half is inverted with it.
    if (IsLeadCell(column, row) && column + 1 < kScreenColumns) ShiftCellAttribute(column + 1, row, true);
  }
  Hs.InvertColumn = column;
  Hs.InvertRow = row;
}

namespace {
struct LapMark {
  bool set = false;
  long msSinceMidnight = 0;
};
LapMark lap;
}  // namespace

void PrintTimeStamp(int reset) {
  host::LocalTime now = host::Now();
  long ms = ((now.hour * 60L + now.minute) * 60L + now.second) * 1000L + now.millisecond;
  // The first call sets the mark even without reset and so prints a lap of 0.000.
  if (reset || !lap.set) {
    lap.set = true;
    lap.msSinceMidnight = ms;
  }
  long lapMs = ms - lap.msSinceMidnight;
  // Past midnight the difference is negative: from 23:59:59.500 to 00:00:01.000 gives -86398500,
  // plus a day 1500 ms.
  if (lapMs < 0) lapMs += 24L * 3600L * 1000L;
  char text[96];
  std::snprintf(text, sizeof text, "\n%02d:%02d:%02d.%03d", now.hour, now.minute, now.second, now.millisecond);
  PutString(text);
  std::snprintf(text, sizeof text, "  (LapTime= %ld.%03ld sec)", lapMs / 1000, lapMs % 1000);
  PutString(text);
}

}  // namespace engine
