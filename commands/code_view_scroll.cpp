// The code view's page and line scrolls. Disassembly goes back by rows through
// BackInstructions and forward from the address after the last row; source moves by lines.
// A line scroll moves the rows' cells and tables by one and formats only the new row.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "engine/host_services.h"
#include "host/messages.h"
#include "target/disassembler_text.h"
#include "target/target_memory.h"

using namespace target;

namespace engine {

namespace {

using enum host::StatusLineId;

uint16_t WindowRows() { return static_cast<uint16_t>(CodeBottomRow() - CodeTopRow()); }

// Source from a first line, the file and columns kept.
void ShowSourceFrom(uint32_t first) {
  char name[kSourceNameSize];
  std::memcpy(name, CodeView.SourceFileName, sizeof name);
  ShowSourceAt(name, first, 0);
}

// Moves a mark row with the rows; it is dropped when it leaves the window.
void MoveMarkRow(uint16_t& row, int by) {
  if (row == 0) return;
  const int moved = row + by;
  row = moved >= CodeTopRow() && moved < CodeBottomRow() ? static_cast<uint16_t>(moved) : 0;
}

// The rows' cells and tables one row down (the first row is then formatted anew).
void ShiftRowsDown() {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  ScrollScreenRows(1);
  std::memmove(&v.RowTable[top + 1], &v.RowTable[top], sizeof v.RowTable[0] * (bottom - top));
  std::memmove(&v.RowKind[top + 1], &v.RowKind[top], sizeof v.RowKind[0] * (bottom - top - 1));
  MoveMarkRow(v.HighlightRow, 1);
  MoveMarkRow(v.JumpMarkRow, 1);
}

// The rows one row up (the last row is then formatted anew).
void ShiftRowsUp() {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  ScrollScreenRows(0);
  std::memmove(&v.RowTable[top], &v.RowTable[top + 1], sizeof v.RowTable[0] * (bottom - top));
  std::memmove(&v.RowKind[top - 1], &v.RowKind[top], sizeof v.RowKind[0] * (bottom - top));
  MoveMarkRow(v.HighlightRow, -1);
  MoveMarkRow(v.JumpMarkRow, -1);
}

void AfterLineScroll() {
  Scr.ScrollState |= 1;
  PublishCodeScrollPos();
}

}  // namespace

bool RefuseWhileRunning() {
  if (!TargetIsRunning()) return false;
  SetStatusCode(kStatusRefusedWhileRunning, 1);
  return true;
}

bool IsMappedCode(uint32_t address) {
  const uint16_t saved = TargetMemory.AccessErrorKind;
  const bool mapped = IsMappedAddress(address) != 0;
  TargetMemory.AccessErrorKind = saved;
  return mapped;
}

void CodeViewPageUp(int flag) {
  CodeViewWords& v = CodeView;
  v.HighlightRow = 0;
  if (v.Mode == kViewModeDisassembly) {
    if (RefuseWhileRunning()) return;
    const uint32_t kept = Listing.CodeAddress;
    const int kind = BackInstructions(WindowRows());
    if (!IsMappedCode(Listing.CodeAddress)) {
      Listing.CodeAddress = kept;
      return;
    }
    RedrawCodeView(kind);
  } else if (v.Mode == kViewModeSource) {
    const int first = static_cast<int>(v.RowTable[CodeTopRow()] & 0xFFFF);
    if (flag) {
      HideCodeCursor();
      v.CursorRow = CodeTopRow();
      ShowSourceFrom(1);
    } else {
      ShowSourceFrom(static_cast<uint32_t>(std::max(1, first - WindowRows())));
    }
  }
}

int CodeViewPageDown(int flag) {
  CodeViewWords& v = CodeView;
  v.HighlightRow = 0;
  const uint16_t bottom = CodeBottomRow();
  if (v.Mode == kViewModeDisassembly) {
    if (RefuseWhileRunning()) return 0;
    const uint32_t next = v.RowTable[bottom];
    if (!IsMappedCode(next)) return 0;
    Listing.CodeAddress = next;
    RedrawCodeView(v.RowKind[bottom - 1]);
  } else if (v.Mode == kViewModeSource) {
    if (flag) {
      const int count = TakeSourceLineCount();
      HideCodeCursor();
      v.CursorRow = static_cast<uint16_t>(bottom - 1);
      ShowSourceFrom(static_cast<uint32_t>(std::max(1, count - WindowRows() + 2)));
    } else {
      const uint32_t next = v.RowTable[bottom] & 0xFFFF;
      if (next <= v.SourceLineCount) ShowSourceFrom(next);
    }
  }
  return 0;
}

void CodeViewLineUp() {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow();
  HideCodeCursor();
  if (v.CursorRow > top) {
    --v.CursorRow;
  } else if (v.Mode == kViewModeDisassembly) {
    if (RefuseWhileRunning()) return;
    const uint32_t kept = Listing.CodeAddress;
    const BackResult back = BackInstructionsFrom(1);
    if (!back.moved || !IsMappedCode(Listing.CodeAddress)) {
      Listing.CodeAddress = kept;
    } else {
      const uint32_t address = Listing.CodeAddress;
      ShiftRowsDown();
      v.RowTable[top] = address;
      v.RowKind[top - 1] = static_cast<uint8_t>(back.kind);
      FormatDisasmRow(top);
      Listing.CodeAddress = v.RowTable[CodeBottomRow()];
      AfterLineScroll();
    }
  } else if (v.Mode == kViewModeSource) {
    const uint32_t first = v.RowTable[top] & 0xFFFF;
    if (first > 1) {
      ShiftRowsDown();
      v.RowTable[top] = first - 1;
      FormatSourceRow(top);
      AfterLineScroll();
    }
  }
  SetCodeTitleFromCursor();
  ShowCodeCursor();
}

void CodeViewLineDown() {
  CodeViewWords& v = CodeView;
  const uint16_t bottom = CodeBottomRow();
  HideCodeCursor();
  if (v.CursorRow + 1 < bottom) {
    ++v.CursorRow;
  } else if (v.Mode == kViewModeDisassembly) {
    if (RefuseWhileRunning()) return;
    if (IsMappedCode(v.RowTable[bottom])) {
      ShiftRowsUp();
      FormatDisasmRow(static_cast<uint16_t>(bottom - 1));
      AfterLineScroll();
    }
  } else if (v.Mode == kViewModeSource) {
    // Stops once the last line is on the last row; reading the next line makes the count
    // known when the file ends there.
    const uint32_t next = v.RowTable[bottom] & 0xFFFF;
    uint32_t length = 0;
    if (next <= v.SourceLineCount) SourceLineText(next, &length);
    if (next <= v.SourceLineCount) {
      ShiftRowsUp();
      FormatSourceRow(static_cast<uint16_t>(bottom - 1));
      AfterLineScroll();
    }
  }
  SetCodeTitleFromCursor();
  ShowCodeCursor();
}

}  // namespace engine
