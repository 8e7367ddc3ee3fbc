// FindInView: the console scroll-back (code cursor off) or the code view (code cursor on)
// searched through the front end's find dialog (request 4), and the match shown.
#include <algorithm>
#include <cstring>

#include "commands/code_view.h"
#include "commands/code_view_internal.h"
#include "commands/code_view_ops.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/text_screen.h"
#include "target/disassembler_text.h"

namespace engine {

// Runs a text search over whichever view has the focus and marks the match on screen. FindInView
// fills the shared request block with a start position for the console, source or disassembly,
// posts it to the front end, and reads the result from the same block and the found line's text
// from Interp.CommandText. One of three Show functions then scrolls to the match and colours it
// through MarkMatch. Console and code view keep separate search states, so that a repeated search
// can continue after the last match.
ViewSearchWords ViewSearch;

namespace {

constexpr intptr_t kSearchAgain = 1, kSearchBackwards = 2, kSearchDisassembly = 0x8000;
constexpr uint8_t kAttrMatch = 0x20;

// Screen cells before the match in the found line's text: a tab moves to the next multiple
// of 8, the attribute codes 0xFE and 0xFF take none.
int ScreenColumnOf(const char* text, intptr_t column) {
  int cells = 0;
  const size_t n = strnlen(text, sizeof Interp.CommandText);
  // A negative column counts as 0, and one past the text stops at its end.
  const size_t end = std::min<size_t>(n, static_cast<size_t>(std::max<intptr_t>(column, 0)));
  for (size_t i = 0; i < end; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == 0xFE || c == 0xFF) continue;
    // For "ab", a tab and "c", column 3 gives cell 8 and column 4 gives cell 9.
    cells = c == '\t' ? (cells / 8 + 1) * 8 : cells + 1;
  }
  return cells;
}

// The match's cells on the row get attribute 0x20; a match that starts at or right of the
// window's last column shows ">>>" there instead (when wide says so).
void MarkMatch(uint16_t row, int column, int length, bool arrowsAtEdge) {
  const int limit = Scr.ColumnLimit;
  if (limit <= 0) return;
  // With a limit of 80, a match at column 79 or beyond puts arrows in cells 77 to 79; one at
  // column 78 is coloured up to the edge.
  if (column >= limit - 1 && arrowsAtEdge) {
    for (int c = std::max(limit - 3, 0); c < limit; ++c) {
      // A cell takes two bytes, the character first; the attribute is set separately.
      Scr.Cells[row * kRowBytes + c * 2] = '>';
      SetCellAttrAt(static_cast<uint16_t>(c), row, kAttrMatch);
    }
    MarkDirtyRect(static_cast<uint16_t>(std::max(limit - 3, 0)), row, static_cast<uint16_t>(limit), static_cast<uint16_t>(row + 1));
    return;
  }
  // An empty match still gets one cell.
  const int end = std::min(column + std::max(length, 1), limit);
  for (int c = std::max(column, 0); c < end; ++c) SetCellAttrAt(static_cast<uint16_t>(c), row, kAttrMatch);
  if (end > column) MarkDirtyRect(static_cast<uint16_t>(std::max(column, 0)), row, static_cast<uint16_t>(end), static_cast<uint16_t>(row + 1));
}

// The width is measured in screen cells, not characters: in "a", tab, "b" a match from column 1 to
// 3 covers 9 - 1 = 8 cells.
int MatchCells(const FindRequestBlock& b, intptr_t column) {
  return ScreenColumnOf(Interp.CommandText, b.EndColumn) - ScreenColumnOf(Interp.CommandText, column);
}

void ShowConsoleMatch(FindRequestBlock& b, SearchState& st) {
  const int rows = Scr.BottomRow - Scr.TopRow;
  const int found = static_cast<int>(b.FoundLine);
  const int viewLines = Ring.ViewLines;
  if (found < viewLines - (rows - 1) || found >= viewLines) {
    int lines = found + std::max(rows / 2, 1);
    lines = std::min<int>(lines, Ring.KeptLines);
    lines = std::max(lines, rows - 1);
    Ring.ViewLines = static_cast<uint16_t>(lines);
    RedrawConsole(1);
  }
  const int row = Scr.BottomRow - (Ring.ViewLines - found) - 1;
  if (row >= Scr.TopRow && row < Scr.BottomRow) {
    const int column = ScreenColumnOf(Interp.CommandText, b.MatchColumn);
    MarkMatch(static_cast<uint16_t>(row), column, MatchCells(b, b.MatchColumn), true);
  }
  // FindInView compares these with the current view to tell whether the console has scrolled since
  // the match.
  st.FoundLine = found;
  st.ViewLines = Ring.ViewLines;
  st.ViewPos = Ring.ViewPos;
}

void ShowSourceMatch(FindRequestBlock& b) {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  const int half = (bottom - top) / 2;
  const uint32_t found = static_cast<uint32_t>(std::max<intptr_t>(b.FoundLine, 1));
  // The name is passed on from a terminated local copy, so the argument does not point into the
  // view being changed.
  char file[kSourceNameSize];
  std::memcpy(file, v.SourceFileName, sizeof file);
  file[sizeof file - 1] = 0;
  const uint32_t first = found > static_cast<uint32_t>(half) ? found - static_cast<uint32_t>(half) : 1;
  if (ShowSourceInCodeView(file, first) != 0) return;
  // The cursor is hidden before its row and column change and shown again once both are settled.
  HideCodeCursor();
  for (uint16_t row = top; row < bottom; ++row)
    if ((v.RowTable[row] & 0xFFFF) == found) v.CursorRow = row;
  v.SourceColumn = static_cast<uint16_t>(std::max<intptr_t>(b.MatchColumn, 0) + kLinePrefixColumns);
  KeepSourceColumnVisible();
  ShowCodeCursor();
  // Computed after KeepSourceColumnVisible, which can change the horizontal scroll subtracted
  // here.
  const int column = kLinePrefixColumns + ScreenColumnOf(Interp.CommandText, b.MatchColumn) - v.SourceHScroll;
  MarkMatch(v.CursorRow, column, MatchCells(b, b.MatchColumn), false);
}

void ShowDisassemblyMatch(FindRequestBlock& b, SearchState& st) {
  CodeViewWords& v = CodeView;
  const uint16_t top = CodeTopRow(), bottom = CodeBottomRow();
  const intptr_t index = b.FoundRow - 1;
  // The lower bound is 1 because the kind at index - 1 is read below.
  if (index < 1 || index >= kScreenRowsMax) return;
  const uint32_t address = v.Find.Rows[index];
  // Find.Rows is the search's own row table. If its top row still equals the displayed one and the
  // match lies above the bottom, the index is already the screen row.
  const bool moved = v.Find.Rows[top] != v.RowTable[top] || index >= bottom;
  uint16_t row = static_cast<uint16_t>(index);
  if (moved) {
    // Centred on the match: the cursor half a window below the top where possible.
    Listing.CodeAddress = address;
    // Redraws from the match first, so that BackInstructions can step back from there; the kind it
    // returns starts the second redraw.
    RedrawCodeView(v.Find.Kinds[index - 1]);
    const int kind = BackInstructions((bottom - top) / 2);
    RedrawCodeView(kind);
    // Used if no row matches. The loop asks for an instruction row because other rows can carry
    // the same address.
    row = top;
    for (uint16_t r = top; r < bottom; ++r)
      if (v.RowTable[r] == address && v.RowKind[r] == kRowInstruction) row = r;
  }
  v.CursorRow = row;
  MarkMatch(row, ScreenColumnOf(Interp.CommandText, b.MatchColumn), MatchCells(b, b.MatchColumn), true);
  // The address of the top row and the kind before it identify this page for the next search.
  st.FirstAddress = v.RowTable[top];
  st.FirstKind = v.RowKind[top - 1];
  st.CursorRow = v.CursorRow;
}

}  // namespace

void FindInView(int options) {
  CodeViewWords& v = CodeView;
  const bool code = v.Focus != 0;
  const bool disassembly = code && v.Mode == kViewModeDisassembly;
  if (disassembly && RefuseWhileRunning()) return;
  if (code && v.Mode == kViewModeNone) return;
  SearchState& st = code ? ViewSearch.Code : ViewSearch.Console;
  FindRequestBlock& b = ViewSearch.Block;
  // The block is reset, while the search state beside it survives between calls.
  b = FindRequestBlock{};
  const uint16_t column = Scr.CursorColumn, row = Scr.CursorRow;
  CodeViewContext context;
  if (!code) context.Leave();

  intptr_t flags = options;
  // Searching again adds the options stored by the last search, including its direction.
  if (options & kSearchAgain) flags |= st.Options;
  const uint16_t top = CodeTopRow();
  if (!code) {
    b.Domain = kFindConsole;
    // A new console search runs backwards from the last line in view.
    if (!(options & kSearchAgain)) flags |= kSearchBackwards;
    // After new output or scrolling the old match position no longer fits the view, so the search
    // starts afresh.
    const bool moved = !st.Valid || Ring.ViewLines != st.ViewLines || Ring.ViewPos != st.ViewPos;
    b.StartLine = moved ? Ring.ViewLines - 1 : st.FoundLine;
    b.StartColumn = moved ? 0 : st.NextColumn;
    b.ContinueLine = moved ? 0 : st.FoundLine + 1;
    b.ConsoleMark = 1;
    RestartViewLineReader();
  } else if (v.Mode == kViewModeSource) {
    b.Domain = kFindSource;
    b.StartLine = v.RowTable[v.CursorRow] & 0xFFFF;
    // Turns the cursor's screen cell into a text column: with a prefix of 6, cell 10 and a scroll
    // of 20 give column 24.
    b.StartColumn = v.SourceCursorColumn - kLinePrefixColumns + v.SourceHScroll;
    b.ContinueLine = b.StartLine + 1;
  } else {
    b.Domain = kFindDisassembly;
    flags |= kSearchDisassembly;
    // The old end column is reused only while the same page is displayed.
    const bool same = st.Valid && st.FirstAddress == v.RowTable[top] && st.FirstKind == v.RowKind[top - 1];
    PrepareCodeViewFind();
    b.StartLine = v.CursorRow;
    b.StartColumn = same ? st.NextColumn : 0;
    b.ContinueLine = same ? v.CursorRow + 1 : 0;
    b.BottomRow = CodeBottomRow();
    b.FoundRow = v.CursorRow;
    b.RowTable = reinterpret_cast<intptr_t>(v.Find.Rows);
    b.RowKinds = reinterpret_cast<intptr_t>(v.Find.Kinds);
  }
  b.Options = flags;
  Interp.CommandText[0] = 0;
  // The results are read from the block right after this call, so the request must be complete
  // when it returns.
  PostRequest(kReqFind, reinterpret_cast<intptr_t>(&b));
  // Stored even when nothing was found, so that a repeat uses the options chosen in the dialog.
  st.Options = b.Options;
  Interp.CommandText[sizeof Interp.CommandText - 1] = 0;
  if (b.Found) {
    st.Valid = true;
    // The next search starts where this match ends, so it does not find the same text again.
    st.NextColumn = b.EndColumn;
    if (!code) {
      ShowConsoleMatch(b, st);
    } else if (v.Mode == kViewModeSource) {
      ShowSourceMatch(b);
    } else {
      ShowDisassemblyMatch(b, st);
    }
  }
  Hs.PendingInputBuffer[0] = 0;
  // Puts the console cursor back where it stood before the search.
  if (!code) SetTextCursor(column, row);
}

}  // namespace engine
