// Marks on the code view's rows: the current-line highlight, the jump mark and the code cursor;
// switching the code cursor on and off.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "engine/coroutine.h"
#include "engine/host_services.h"
#include "engine/line_editor.h"

namespace engine {

namespace {

void SaveRowAttributes(uint16_t row, uint8_t* saved) {
  for (int c = 0; c < kScreenColumns; ++c) saved[c] = GetCellAttrAt(static_cast<uint16_t>(c), row);
}

// Marks the row dirty with a yield on either side, so the front end repaints it at once.
void RepaintRow(uint16_t row) {
  YieldToGui();
  MarkDirtyRect(0, row, Scr.ColumnLimit ? Scr.ColumnLimit : 1, static_cast<uint16_t>(row + 1));
  YieldToGui();
}

// Puts back the attributes a mark covered while the mark is still on the row.
void RemoveMark(uint16_t& markRow, uint8_t* saved, uint8_t attribute) {
  const uint16_t row = markRow;
  if (row == 0) return;
  markRow = 0;
  if (CodeView.Mode == kViewModeSource) {
    uint8_t cursor = row == CodeView.CursorRow && CodeView.Focus ? kAttrCursorOn : kAttrCursorOff;
    std::memset(saved, cursor, kCursorMarkCells);
  }
  if (GetCellAttrAt(0, row) != attribute) return;
  for (uint16_t c = 0; c < Scr.ColumnLimit; ++c) SetCellAttrAt(c, row, saved[c]);
  RepaintRow(row);
}

bool CursorMarkWanted() {
  return CodeView.Focus && CodeView.Mode == kViewModeSource && CodeView.Shown == 2 && !(Scr.ScrollState & 0x8000);
}

}  // namespace

void HighlightCodeRow(uint16_t row, uint8_t attribute) {
  if (attribute == kAttrCurrentLine) {
    CodeView.HighlightRow = row;
    SaveRowAttributes(row, CodeView.HighlightSaved);
  } else if (attribute == kAttrJumpMark) {
    CodeView.JumpMarkRow = row;
    SaveRowAttributes(row, CodeView.JumpMarkSaved);
  }
  YieldToGui();
  for (uint16_t c = 0; c < Scr.ColumnLimit; ++c) SetCellAttrAt(c, row, attribute);
  MarkDirtyRect(0, row, Scr.ColumnLimit ? Scr.ColumnLimit : 1, static_cast<uint16_t>(row + 1));
  YieldToGui();
}

void ClearLineHighlight() { RemoveMark(CodeView.HighlightRow, CodeView.HighlightSaved, kAttrCurrentLine); }

void RemoveJumpMark() { RemoveMark(CodeView.JumpMarkRow, CodeView.JumpMarkSaved, kAttrJumpMark); }

void DrawCodeCursorMark(int on) {
  const uint16_t row = CodeView.CursorRow;
  // Only rows of a source file carry the bar: after a source file could not be shown the
  // rows are still disassembly whatever the mode says.
  if (CodeView.Mode != kViewModeSource || CodeView.Shown != 2 || row < CodeTopRow() || row >= CodeBottomRow())
    return;
  for (uint16_t c = 0; c < kCursorMarkCells; ++c) SetCellAttrAt(c, row, on ? kAttrCursorOn : kAttrCursorOff);
  MarkDirtyRect(0, row, kCursorMarkCells, static_cast<uint16_t>(row + 1));
}

void ShowCodeCursor() {
  if (!CursorMarkWanted() || Hs.EngineInput.Key != 0 || Hs.EngineInput.Char != 0) return;
  DrawCodeCursorMark(1);
}

void HideCodeCursor() {
  if (!CursorMarkWanted()) return;
  DrawCodeCursorMark(0);
}

void ToggleCodeCursor() {
  CodeViewWords& v = CodeView;
  if (!v.Focus) {
    v.Focus = 1;
    const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
    if (bottom > top) v.CursorRow = std::clamp<uint16_t>(v.CursorRow, top, static_cast<uint16_t>(bottom - 1));
    ShowCodeCursor();
  } else {
    HideCodeCursor();
    v.Focus = 0;
  }
  PlaceCaret();
}

}  // namespace engine
