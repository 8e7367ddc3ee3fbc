// TMainWindow: painting the text screen's cells, the dirty rectangles and the pixel scroll.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "commands/code_view.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"

namespace frontend {

using namespace ui;

namespace {

constexpr int kBreakTextColumn = engine::kLinePrefixColumns;  // a row's text starts here
constexpr int kBreakMarkColumn = kBreakTextColumn - 1;          // the blank before it

// A code row holds a breakpoint when its text carries the breakpoint attribute, or carried it
// before the program counter's highlight or the jump mark covered the row.
bool HoldsBreakpoint(const uint8_t* cells, int row) {
  const engine::CodeViewWords& v = engine::CodeView;
  const uint8_t attribute = cells[kBreakTextColumn * 2 + 1];
  if (attribute == engine::kAttrBreakRow) return true;
  // Row 0 is never looked up in the saved rows, so a HighlightRow or JumpMarkRow of 0 matches
  // nothing.
  if (row == 0) return false;
  if (attribute == engine::kAttrCurrentLine && row == v.HighlightRow)
    return v.HighlightSaved[kBreakTextColumn] == engine::kAttrBreakRow;
  return attribute == engine::kAttrJumpMark && row == v.JumpMarkRow && v.JumpMarkSaved[kBreakTextColumn] == engine::kAttrBreakRow;
}

// Tells whether the column holds the second byte of a double-byte character. The scan has to start
// at the row's beginning because a second byte may itself be in the lead class: with three
// lead-class bytes in a row, columns 1 and 3 are trails and column 2 is not.
bool IsTrailAt(const uint8_t* cells, int column) {
  bool trail = false;
  for (int c = 0; c < column; ++c) trail = !trail && (engine::CharClassTable[cells[c * 2]] & engine::kClassLead);
  return trail;
}

}  // namespace

void TMainWindow::Paint(TDC& dc, bool, TRect& rect) {
  if (IsIconic() || inSize_) return;
  FlushScroll();  // the picture is brought up to the cells before any of it is painted
  if (SelectionState() == kSelJustActivated) ClearSelectionState();
  int cw = CellWidth(), ch = CellHeight();
  // Left and top round down, right and bottom round up, so partly covered cells are included. With
  // cells 8 pixels wide, pixels 10 to 30 give columns 1 to 4, the end excluded.
  TRect cells(rect.left / cw, rect.top / ch, (rect.right + cw - 1) / cw, (rect.bottom + ch - 1) / ch);
  // A partial row at the bottom is not drawn as text; the margin fill below covers it.
  if (cells.bottom == Rows() + 1) --cells.bottom;
  HideCaret();
  if (Font()) dc.SelectObject(*Font());
  lastAttr_ = -1;
  if (IsCommandWindow() || WindowTable.CurrentCode == this) {
    // Must be set before PaintScreenRows, since PaintCells draws nothing until it is. A code
    // window that is not the current one gets only its margins.
    firstPainted_ = true;
    PaintScreenRows(dc, cells);
  }
  // The margins right of the last cell column and below the last row.
  TColor background(Record().colours[0]);
  TRect client = GetClientRect();
  int shownRows = IsCommandWindow() ? std::min<int>(Rows(), engine::Scr.ConsoleRows) : Rows();
  int shownColumns = std::min<int>(Columns(), engine::Scr.ScreenColumns);
  if (shownColumns * cw < client.right) dc.FillSolidRect(TRect(shownColumns * cw, 0, client.right, client.bottom), background);
  if (shownRows * ch < client.bottom) dc.FillSolidRect(TRect(0, shownRows * ch, client.right, client.bottom), background);
  ShowCaret();
}

void TMainWindow::PaintScreenRows(TDC& dc, const TRect& cells) {
  int offset = ScreenRowOffset();
  int endRow = std::min<int>(cells.bottom + offset, engine::Scr.ScreenRows + 1);
  int endCol = std::min<int>(cells.right, engine::Scr.ScreenColumns);
  PaintCells(dc, cells.left, cells.top + offset, endCol, endRow);
  engine::Scr.DirtyRegion[DirtyIndex()] = engine::DirtyRect{};
}

// Clips the cells to this window's share of the screen and draws each row as runs of equal
// attribute. Rows come in as screen rows and are turned into window rows only for DrawRun, so
// callers must add the offset themselves.
void TMainWindow::PaintCells(TDC& dc, int firstCol, int firstRow, int endCol, int endRow) {
  if (!firstPainted_ || !engine::Scr.Cells) return;
  int offset = ScreenRowOffset();
  endRow = std::min<int>(endRow, engine::Scr.ScreenRows);
  endCol = std::min({endCol, static_cast<int>(engine::Scr.ScreenColumns), Columns()});
  if (IsCommandWindow()) {
    firstRow = std::max<int>(firstRow, engine::Scr.CodeRows);
  } else {
    firstRow = std::max(firstRow, 1);
    endRow = std::min<int>(endRow, engine::Scr.CodeRows - 1);
  }
  if (Font()) dc.SelectObject(*Font());
  for (int row = firstRow; row < endRow; ++row) {
    const uint8_t* cells = engine::Scr.Cells + row * engine::kRowBytes;
    int col = std::max(firstCol, 0);
    // Starting on a second byte would split a character, so the row is then painted from column 0.
    if (col > 0 && IsTrailAt(cells, col)) col = 0;
    char text[engine::kScreenColumns];
    while (col < endCol) {
      uint8_t attr = cells[col * 2 + 1];
      int end = col;
      while (end < endCol && cells[end * 2 + 1] == attr) {
        bool lead = engine::CharClassTable[cells[end * 2]] & engine::kClassLead;
        // A lead byte takes its second byte into the run even if that one has another attribute or
        // lies at endCol. The test against kScreenColumns keeps the run inside the text buffer.
        end += lead && end + 1 < engine::kScreenColumns ? 2 : 1;
      }
      for (int c = col; c < end; ++c) {
        uint8_t b = cells[c * 2];
        // The buffer is indexed by screen column, not from the start of the run; DrawRun relies on
        // this when it takes text + from.
        text[c] = b == 0 ? ' ' : static_cast<char>(b);
      }
      DrawRun(dc, col, end, row - offset, attr, text);
      col = end;
    }
    // Drawn after the runs, which would otherwise paint over it, and only when the mark's column
    // is among those repainted.
    if (!IsCommandWindow() && firstCol <= kBreakMarkColumn && kBreakMarkColumn < endCol && HoldsBreakpoint(cells, row))
      DrawBreakMark(dc, row - offset);
  }
}

// The breakpoint's mark: a square in the mark colour, ringed in the background colour, in the
// blank cell that ends the line-number column; it shows on every row colour.
void TMainWindow::DrawBreakMark(TDC& dc, int windowRow) {
  const WindowLayoutRecord& r = Record();
  const int cw = CellWidth(), ch = CellHeight();
  // A cell of 8 by 16 pixels gives a square of 6, set in by 1 pixel from the left and 5 from the
  // top.
  const int side = std::max(4, std::min(cw, ch) - 2);
  const int left = kBreakMarkColumn * cw + (cw - side) / 2, top = windowRow * ch + (ch - side) / 2;
  const TRect outer(left, top, left + side, top + side);
  dc.FillSolidRect(outer, TColor(r.colours[0]));
  dc.FillSolidRect(TRect(left + 1, top + 1, left + side - 1, top + side - 1), TColor(r.colours[2]));
  // The fills may have changed the context's colours, so the next DrawRun must set them again.
  lastAttr_ = -1;
}

void TMainWindow::DrawRun(TDC& dc, int startCol, int endCol, int windowRow, uint8_t attr, const char* text) {
  const WindowLayoutRecord& r = Record();
  TColor c1(r.colours[0]), c2(r.colours[1]), c3(r.colours[2]);
  bool plain = false;
  // The colours stay in the device context between runs and are set only when the attribute
  // changes. Code that starts with a new context must therefore first set lastAttr_ to -1.
  if (attr != lastAttr_) {
    switch (attr) {
      case 3: dc.SetBkColor(c1); dc.SetTextColor(c3); break;
      case 0x20:
      case 0x30:
      case engine::kAttrBreakRow: dc.SetBkColor(c3); dc.SetTextColor(c1); break;
      case 0x60: dc.SetBkColor(c1.Complement()); dc.SetTextColor(c2.Complement()); break;
      case 0x70: dc.SetBkColor(c2); dc.SetTextColor(c1); break;
      default: dc.SetBkColor(c1); dc.SetTextColor(c2); break;
    }
    lastAttr_ = attr;
  }
  // These are the attributes that take the default case above, so the two lists must change
  // together. It is worked out outside the switch because the switch is skipped for a repeated
  // attribute.
  plain = attr != 3 && attr != 0x20 && attr != 0x30 && attr != 0x60 && attr != 0x70 && attr != engine::kAttrBreakRow;
  endCol = std::min(endCol, Columns());
  if (endCol <= startCol) return;
  int cw = CellWidth(), ch = CellHeight(), y = windowRow * ch;
  int from = startCol, to = endCol;
  if (plain) {
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    // Blank ends of a plain run are filled and only the middle is drawn as text: "  ab  " at
    // columns 10 to 15 fills 10 to 11 and 14 to 15 and draws 12 to 13.
    TBrush background(c1);
    if (from > startCol) dc.FillRect(TRect(startCol * cw, y, from * cw, y + ch), background);
    if (to < endCol) dc.FillRect(TRect(to * cw, y, endCol * cw, y + ch), background);
  }
  if (to > from) dc.ExtTextOut(from * cw, y, ETO_OPAQUE, nullptr, text + from, to - from, CharWidths());
}

void TMainWindow::ScrollRows() {
  const engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  int source = static_cast<int>(rq.Param[1]), destination = static_cast<int>(rq.Param[2]);
  int moving = static_cast<int>(rq.Param[3]);
  // The band is the moving rows plus the one they free. Source 5, destination 4 and 10 rows give a
  // band from 4 up to but not including 15, moving up by one.
  int top = std::min(source, destination), end = top + moving + 1;
  int step = destination < source ? 1 : -1;
  PendingScroll& p = pendingScroll_;
  // Only scrolls of the same band in the same direction can be added up; any other first shows
  // what is kept.
  if (p.rows != 0 && (p.bandTop != top || p.bandEnd != end || (p.rows > 0) != (step > 0))) FlushScroll();
  if (p.rows == 0) {
    p.bandTop = top;
    p.bandEnd = end;
    p.paintFirst = p.paintEnd = 0;
  }
  p.rows += step;
  // The rows waiting to be painted move with the band; the freed row joins them.
  int offset = ScreenRowOffset();
  int first = top + offset, last = end + offset;
  if (p.paintFirst < p.paintEnd) {
    // With the band 4 to 15 and offset 1, a first scroll up leaves screen row 15 to paint. On the
    // second that row moves to 14 and row 15 is freed again, so 14 and 15 are painted.
    p.paintFirst = std::max(p.paintFirst - step, first);
    p.paintEnd = std::min(p.paintEnd - step, last);
  }
  int freed = step > 0 ? last - 1 : first;
  if (p.paintFirst >= p.paintEnd) {
    p.paintFirst = freed;
    p.paintEnd = freed + 1;
  } else {
    p.paintFirst = std::min(p.paintFirst, freed);
    p.paintEnd = std::max(p.paintEnd, freed + 1);
  }
}

void TMainWindow::FlushScroll() {
  PendingScroll p = pendingScroll_;
  // Cleared before anything is drawn, so a nested call finds nothing left to move.
  pendingScroll_ = PendingScroll{};
  if (p.rows == 0 || !IsWindow()) return;
  int ch = CellHeight();
  TRect client = GetClientRect();
  int bandRows = p.bandEnd - p.bandTop;
  int rows = std::min(std::abs(p.rows), bandRows);
  TRect band(0, p.bandTop * ch, client.right, p.bandEnd * ch);
  // When the batch moves at least the whole band, no old pixels are worth keeping and the band is
  // only cleared and repainted.
  if (rows < bandRows) ScrollWindow(0, (p.rows > 0 ? -rows : rows) * ch, &band, &band);
  TRect freed = p.rows > 0 ? TRect(0, (p.bandEnd - rows) * ch, client.right, p.bandEnd * ch)
                           : TRect(0, p.bandTop * ch, client.right, (p.bandTop + rows) * ch);
  HideCaret();
  {
    NClientDC dc(*this);
    dc.FillSolidRect(freed, TColor(Record().colours[0]));
    // ScrollWindow marks the uncovered strip invalid; as it is painted right here, validating it
    // spares a later WM_PAINT.
    ValidateRect(freed);
    lastAttr_ = -1;
    PaintCells(dc, 0, p.paintFirst, engine::kScreenColumns, p.paintEnd);
  }
  caretColumn_ = 0;
  UpdateCaret();
  ShowCaret();
}

void TMainWindow::PaintDirty() {
  engine::DirtyRect& d = engine::Scr.DirtyRegion[DirtyIndex()];
  const engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  bool scrollPending = rq.Code == engine::kReqScrollRows;
  // A nonzero Param[0] means the request is for the code window, zero that it is for the console.
  // The other window shows its kept scrolls at once.
  bool mine = scrollPending && ((rq.Param[0] != 0) != IsCommandWindow());
  if (!mine) FlushScroll();
  if (!IsWindow() || IsIconic() || (d.Bottom == 0 && !scrollPending)) return;
  PendingScroll& p = pendingScroll_;
  int offset = ScreenRowOffset();
  // The postponed rows join the paint range before ScrollRows runs, so this request's step shifts
  // them too. Their columns are not kept, since FlushScroll paints full rows.
  if (d.Bottom != 0 && p.rows != 0 && d.Top >= p.bandTop + offset && d.Bottom <= p.bandEnd + offset) {
    // Cells inside a band that still has to move are painted after the move.
    p.paintFirst = p.paintFirst < p.paintEnd ? std::min<int>(p.paintFirst, d.Top) : d.Top;
    p.paintEnd = std::max<int>(p.paintEnd, d.Bottom);
  } else if (d.Bottom != 0) {
    FlushScroll();
    HideCaret();
    NClientDC dc(*this);
    lastAttr_ = -1;
    PaintCells(dc, d.Left, d.Top, d.Right, d.Bottom);
    ShowCaret();
  }
  if (mine) ScrollRows();
  d = engine::DirtyRect{};
}

void PaintDirtyRegions() {
  if (TMainWindow* w = WindowTable.Command) w->PaintDirty();
  if (TMainWindow* w = WindowTable.CurrentCode) w->PaintDirty();
}

void FlushWindowScrolls() {
  if (TMainWindow* w = WindowTable.Command) w->FlushScroll();
  if (TMainWindow* w = WindowTable.CurrentCode) w->FlushScroll();
}

}  // namespace frontend
