// TSubWindow: lines, painting, the scroll bar and the cursor movements.
#include "frontend/sub_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/host_services.h"
#include "frontend/window_helpers.h"
#include "host/dialogs.h"
#include "host/messages.h"
#include "target/run_control.h"
#include "target/run_control_engine.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

bool NoRunInProgress() { return !(target::TargetRunState() & target::kRunRunning); }

void Beep() { host::SoundBeep(); }

TSubWindow::TSubWindow(TMDIClient& parent, const char* title, int number) : TOVWindow(parent, title) {
  Attr.Style |= WS_VSCROLL;
  SetWindowNumber(number);
}

// ---- lines

bool TSubWindow::RowAnsweredByBase(uint32_t line, char* buffer, size_t size) {
  // A zero size counts as answered, so that no caller goes on to write buffer[0].
  if (size == 0) return true;
  // While a message is pending it replaces the text of every row, even those past the end of the
  // list.
  if (engine::Hs.PendingMessage) {
    const char* text = host::StringResource(engine::Hs.PendingMessage & 0x7FFF);
    std::snprintf(buffer, size, "%s", text ? text : "");
    return true;
  }
  if (line >= LineCount) {
    buffer[0] = 0;
    return true;
  }
  return false;
}

int TSubWindow::GetRowLine(int, uint32_t line, char* buffer, size_t size) {
  RowAnsweredByBase(line, buffer, size);
  return kRowNormal;
}

// The buffer must hold kRowTextSize bytes, since no size is passed. A line outside the list gives
// -1 and leaves the buffer untouched.
int TSubWindow::GetLine(int line, char* buffer) {
  if (line < 0 || static_cast<uint32_t>(line) >= LineCount) return -1;
  GetRowLine(kSearchRow, static_cast<uint32_t>(line), buffer, kRowTextSize);
  return kRowNormal;
}

int TSubWindow::FormatLine(int row) {
  if (TopLine + static_cast<uint32_t>(row) >= LineCount) ClearSelectionState();
  char text[kRowTextSize];
  text[0] = 0;
  int attr = GetRowLine(row, TopLine + static_cast<uint32_t>(row), text, sizeof text);
  text[sizeof text - 1] = 0;
  int length = static_cast<int>(std::min(std::strlen(text), size_t{kWorkBufferSize - 1}));
  std::memcpy(Front.RowText, text, static_cast<size_t>(length));
  int width = std::min(Columns(), kWorkBufferSize - 1);
  // The row is padded with blanks to the window's width, but the unpadded length is returned:
  // "abc" in 80 columns fills 80 cells and answers 3.
  for (int i = length; i < width; ++i) Front.RowText[i] = ' ';
  Front.RowText[std::max(length, width)] = 0;
  std::memset(Front.RowAttr, static_cast<uint8_t>(attr), static_cast<size_t>(std::max(length, width)));
  return length;
}

// ---- painting

void TSubWindow::PaintLine(TDC& dc, int row) {
  if (DragSelecting()) return;
  char text[kRowTextSize];
  text[0] = 0;
  int attr = GetRowLine(row, TopLine + static_cast<uint32_t>(row), text, sizeof text);
  text[sizeof text - 1] = 0;
  // kRowNone is -1, so its low 16 bits are all ones; such a row is left as it is on the screen.
  if ((attr & 0xFFFF) == 0xFFFF) return;
  const WindowLayoutRecord& r = Record();
  TColor back(r.colours[0]), fore(r.colours[1]);
  if (attr == kRowCursor) {
    // The place is noted even without the focus, when the bar has normal colours, because
    // RepaintMove uses it to find the row to restore.
    PaintedCursorRow = static_cast<uint16_t>(row + 1);
    if (HasFocus) {
      back = back.Complement();
      fore = fore.Complement();
    }
  } else if (attr != kRowNormal) {
    fore = TColor(r.colours[2]);
  }
  const int h = CellHeight(), w = CellWidth(), columns = Columns();
  int length = static_cast<int>(std::min(std::strlen(text), static_cast<size_t>(columns)));
  dc.SetBkColor(back);
  dc.SetTextColor(fore);
  if (length > 0) dc.TextOut(0, row * h, text, length);
  if (length < columns) dc.FillSolidRect(TRect(length * w, row * h, columns * w, (row + 1) * h), dc.GetNearestColor(back));
  // FoundLine counts from 1 so that 0 can mean none: with TopLine 10, row 2 is marked when it is
  // 13.
  if (FoundLine() != 0 && static_cast<uint32_t>(FoundLine()) == TopLine + static_cast<uint32_t>(row) + 1) {
    dc.SetBkColor(TColor(r.colours[1]).Complement());
    dc.SetTextColor(TColor(r.colours[0]).Complement());
    int column = FoundColumn();
    if (column + 1 < columns) {
      int textLength = static_cast<int>(std::strlen(text));
      // The mark is cut at the end of the text and at the right edge: in 80 columns, a match of 15
      // at column 70 of a 90-character line shows 10 characters.
      int shown = std::clamp(std::min(FoundLength(), textLength - column), 0, columns - column);
      if (shown > 0) dc.TextOut(column * w, row * h, text + column, shown);
    } else {
      // A match that starts too far right to be shown is marked by arrows in the last three
      // columns.
      dc.TextOut(std::max(columns - 3, 0) * w, row * h, ">>>", 3);
    }
  }
}

void TSubWindow::Paint(TDC& dc, bool, TRect& rect) {
  if (Iconic()) return;
  if (const NFont* font = Font()) dc.SelectObject(*font);
  const int h = CellHeight(), w = CellWidth(), rows = Rows();
  // The history window always paints from its header row.
  int first = WindowNumber() == kHistoryWindow ? 0 : std::max(0, rect.top / h);
  // The end is rounded up so that a partly covered row is painted whole: with 16-pixel cells, a
  // rectangle from 20 to 40 covers rows 1 and 2.
  int end = std::min((rect.bottom + h - 1) / h, rows);
  // A full repaint forgets the old bar; PaintLine notes it again if the cursor row is among those
  // painted.
  if (first == 0 && end >= rows) PaintedCursorRow = 0;
  int row = first;
  for (; row < end && TopLine + static_cast<uint32_t>(row) < LineCount; ++row) PaintLine(dc, row);
  TColor back = dc.GetNearestColor(TColor(Record().colours[0]));
  TRect client = GetClientRect();
  if (row * h < rect.bottom) dc.FillSolidRect(TRect(0, row * h, client.right, client.bottom), back);
  if (Columns() * w < rect.right) dc.FillSolidRect(TRect(Columns() * w, 0, client.right, client.bottom), back);
}

void TSubWindow::PaintRowNow(int row) {
  if (row < 0 || row >= Rows() || Iconic() || !IsWindow()) return;
  NClientDC dc(*this);
  if (const NFont* font = Font()) dc.SelectObject(*font);
  PaintLine(dc, row);
}

// ---- scroll bar and refresh

void TSubWindow::SetThumb() {
  if (ScrollBarState != 3 || !IsWindow()) return;
  uint64_t rows = static_cast<uint64_t>(Rows());
  int position = 1000;
  // The thumb is the share of the possible scrolling: 300 lines, 20 rows and TopLine 70 give 70 *
  // 1000 / 280 = 250. The condition keeps the divisor above zero, and the product is 64-bit so
  // that long lists do not overflow.
  if (rows + TopLine < LineCount) position = static_cast<int>(uint64_t{TopLine} * 1000 / (LineCount - rows));
  SetScrollPos(SB_VERT, position, true);
}

void TSubWindow::UpdateScrollBar(int force) {
  const uint32_t rows = static_cast<uint32_t>(Rows());
  const uint32_t header = static_cast<uint32_t>(HeaderRows());
  // The refresh starts from the committed place, so a move that was not committed is lost here.
  CursorRow = SavedCursorRow;
  TopLine = SavedTopLine;
  if (uint64_t{CursorRow} + TopLine >= LineCount) {
    CursorRow = 0;
    TopLine = 0;
    if (LineCount > 0) {
      // When the place lies past the end, the cursor goes to the last line at the bottom of the
      // window: 50 lines in 20 rows give TopLine 30 and CursorRow 19.
      TopLine = LineCount > rows ? LineCount - rows : 0;
      CursorRow = static_cast<uint16_t>(LineCount - TopLine - 1);
    }
    force = 1;
  }
  // The bar never rests on a header row while there is a data line.
  if (CursorRow < header && LineCount > header) CursorRow = static_cast<uint16_t>(std::min(header, rows - 1));
  Commit();
  if (force && IsWindow()) {
    bool needed = rows < LineCount || TopLine > 0;
    if (needed) {
      if (ScrollBarState == 0) SetScrollRange(SB_VERT, 0, 1000, false);
      ScrollBarState = 3;
    } else {
      // Only the shown bit is dropped. The range bit stays, so the range is not set again when the
      // bar returns.
      ScrollBarState &= static_cast<uint16_t>(~2u);
    }
    ShowScrollBar(SB_VERT, needed);
  }
  Repaint();
  SetThumb();
}

// ---- movements

int TSubWindow::CursorDown() {
  if (uint64_t{TopLine} + CursorRow + 1 >= LineCount) return 0;
  if (CursorRow + 1 >= Rows())
    ++TopLine;
  else
    ++CursorRow;
  return 0;
}

int TSubWindow::CursorUp() {
  if (CursorRow > HeaderRows()) {
    --CursorRow;
  } else if (TopLine > 0) {
    --TopLine;
    // Answers 1 only when a scroll has just reached the first line, which MoveUp takes as the sign
    // for a full refresh.
    return TopLine == 0 ? 1 : 0;
  }
  return 0;
}

int TSubWindow::PageDown() {
  const int rows = Rows(), header = HeaderRows();
  if (CursorRow == 0 && header > 0) CursorRow = static_cast<uint16_t>(header);
  uint16_t keep = CursorRow;
  // With the cursor held on the last row each step scrolls instead of moving the bar, and
  // CursorDown stops by itself at the end of the list. With 20 rows and one header row the page is
  // 19 lines.
  CursorRow = static_cast<uint16_t>(rows - 1);
  for (int i = 0; i < rows - header; ++i) CursorDown();
  CursorRow = keep;
  // A short list: the cursor stays inside it.
  if (uint64_t{TopLine} + CursorRow >= LineCount && LineCount > 0)
    CursorRow = static_cast<uint16_t>(LineCount - 1 - TopLine);
  Commit();
  return 0;
}

int TSubWindow::PageUp() {
  const int rows = Rows(), header = HeaderRows();
  uint16_t keep = CursorRow;
  // Row 0 is never below the header, so each step scrolls until TopLine is 0.
  CursorRow = 0;
  int result = 0;
  for (int i = 0; i < rows - header; ++i) result |= CursorUp();
  CursorRow = keep;
  Commit();
  return result;
}

void TSubWindow::MoveDown() {
  if (Iconic()) return;
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  CursorDown();
  RepaintMove(oldRow, oldTop);
}

void TSubWindow::MoveUp() {
  if (Iconic()) return;
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  if (CursorUp()) {
    // The commit has to come first, because UpdateScrollBar reloads the saved place.
    Commit();
    UpdateScrollBar(1);
    return;
  }
  RepaintMove(oldRow, oldTop);
}

void TSubWindow::MoveRight() {
  if (ItemsPerRow == 0) return;
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  uint16_t oldItem = ItemIndex;
  if (++ItemIndex >= ItemsPerRow) {
    CursorDown();
    // At the end of the list nothing moved, so the item index is put back instead of wrapping to
    // 0.
    if (CursorRow == oldRow && TopLine == oldTop) {
      ItemIndex = oldItem;
      Commit();
      return;
    }
    ItemIndex = 0;
  }
  // A nonzero answer from the hook suppresses the repaint here.
  if (HScrollHook(0) == 0) RepaintMove(oldRow, oldTop);
  Commit();
}

void TSubWindow::MoveLeft() {
  if (ItemsPerRow == 0) return;
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  if (ItemIndex > 0) {
    --ItemIndex;
  } else {
    CursorUp();
    if (CursorRow == oldRow && TopLine == oldTop) {
      Commit();
      return;
    }
    ItemIndex = static_cast<uint16_t>(ItemsPerRow - 1);
  }
  if (HScrollHook(0) == 0) RepaintMove(oldRow, oldTop);
  Commit();
}

// Expects the new place to be set already and TopLine to differ from oldTop by one line at most,
// since the pixels are moved by a single row.
void TSubWindow::RepaintMove(int oldRow, uint32_t oldTop) {
  if (LineCount == 0) return;
  SetLastFoundLine(0);
  if (Iconic() || !IsWindow()) {
    Commit();
    return;
  }
  const int rows = Rows(), header = HeaderRows();
  int skipRow = -1;  // a row painted already by the scroll
  if (CursorRow != oldRow && TopLine == oldTop) {
    // CursorRow is already the new one, so the old bar row is painted in normal colours.
    if (PaintedCursorRow) PaintRowNow(PaintedCursorRow - 1);
  } else if (TopLine != oldTop) {
    const int d = oldTop > TopLine ? 2 : 0;
    const int edge = d == 0 ? rows - 1 : header;
    const bool barAtEdge = CursorRow == edge;
    if (!barAtEdge && PaintedCursorRow) {
      uint32_t top = TopLine;
      uint16_t cursor = CursorRow;
      // The old bar is wiped before the pixels move, so the old top is restored for the moment to
      // get the text now on the screen; 0xFFFF matches no row, so no bar is drawn.
      TopLine = oldTop;
      CursorRow = 0xFFFF;
      PaintRowNow(PaintedCursorRow - 1);
      TopLine = top;
      CursorRow = cursor;
    }
    if (rows > header + 2) {
      const int exposed = ScrollBodyOneRow(d);
      LineScrolled(d);
      PaintRowNow(exposed);
      skipRow = exposed;
      // The old bar moved with the pixels next to the exposed row.
      if (barAtEdge) PaintRowNow(d == 0 ? rows - 2 : header + 1);
    } else {
      Repaint();
    }
    SetThumb();
  }
  if (CursorRow < rows && CursorRow != skipRow) PaintRowNow(CursorRow);
  Commit();
}

int TSubWindow::ScrollBodyOneRow(int d) {
  const int rows = Rows(), header = HeaderRows(), h = CellHeight();
  TRect band(0, header * h, GetClientRect().right, rows * h);
  ScrollWindow(0, d == 0 ? -h : h, &band, &band);
  const int exposed = d == 0 ? rows - 1 : header;
  // The exposed row is taken out of the update region because the caller paints it at once.
  ValidateRect(TRect(0, exposed * h, band.right, (exposed + 1) * h));
  return exposed;
}

int TSubWindow::LineUp() {
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  // Placing the cursor at the header makes CursorUp scroll rather than move the bar.
  CursorRow = static_cast<uint16_t>(HeaderRows());
  CursorUp();
  if (TopLine == oldTop) {
    CursorRow = static_cast<uint16_t>(oldRow);
    return 0;
  }
  CursorRow = static_cast<uint16_t>(oldRow + 1);
  RepaintMove(oldRow, oldTop);
  TOVWindow::LineUp();
  return 1;
}

int TSubWindow::LineDown() {
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  // From the last row CursorDown can only scroll; an unchanged TopLine means the end was reached,
  // and the cursor is put back.
  CursorRow = static_cast<uint16_t>(Rows() - 1);
  CursorDown();
  if (TopLine == oldTop) {
    CursorRow = static_cast<uint16_t>(oldRow);
    return 0;
  }
  CursorRow = static_cast<uint16_t>(oldRow - 1);
  RepaintMove(oldRow, oldTop);
  TOVWindow::LineDown();
  return 1;
}

void TSubWindow::SelectionEnd() {
  if (CursorRow >= Rows()) CursorRow = static_cast<uint16_t>(std::max(0, Rows() - 1));
  Commit();
}

void TSubWindow::GotoLine() {
  if (FoundLine() <= 0) return;
  const uint32_t target = static_cast<uint32_t>(FoundLine() - 1);
  const uint32_t rows = static_cast<uint32_t>(Rows());
  // A target already in view below the header only moves the bar; the text does not scroll.
  if (target >= uint64_t{TopLine} + HeaderRows() && target < uint64_t{TopLine} + rows) {
    int oldRow = CursorRow;
    CursorRow = static_cast<uint16_t>(target - TopLine);
    RepaintMove(oldRow, TopLine);
    return;
  }
  uint32_t top = 0;
  if (target > rows / 3) {
    top = target - rows / 3;
    if (LineCount > rows) top = std::min(top, LineCount - rows);
  }
  // A target that would fall under the header is shown from the top of the list instead.
  if (target < top + static_cast<uint32_t>(HeaderRows())) top = 0;
  TopLine = top;
  CursorRow = static_cast<uint16_t>(target - top);
  Commit();
  UpdateScrollBar(0);
}

int TSubWindow::GetMinHeight() {
  const int h = CellHeight(), header = HeaderRows();
  // A list shorter than the header plus two rows needs only its own height: with one header row,
  // two lines take two cells, while three or more take three.
  if (LineCount > 0 && LineCount < static_cast<uint32_t>(header + 2)) return static_cast<int>(LineCount) * h;
  return (header + 2) * h;
}

void TSubWindow::EvSize(unsigned sizeType, const TSize& size) {
  // The row count has to be read before the base handler takes over the new size.
  const int oldRows = Rows();
  TOVWindow::EvSize(sizeType, size);
  const int rows = Rows();
  if (rows != oldRows) {
    if (static_cast<uint32_t>(rows) >= LineCount) {
      CursorRow = static_cast<uint16_t>(CursorRow + TopLine);
      TopLine = 0;
    } else if (CursorRow >= rows) {
      TopLine += static_cast<uint32_t>(CursorRow - rows + 1);
      CursorRow = static_cast<uint16_t>(rows - 1);
    }
  }
  // Committed even when minimised, so that the next UpdateScrollBar starts from the adjusted
  // place.
  Commit();
  if (sizeType == SIZE_MINIMIZED || !IsWindow()) return;
  HScrollHook(1);
  UpdateScrollBar(1);
}

void TSubWindow::MoveCursorToRow(int row) {
  // With the row inside these limits the steps below move only the bar and never scroll; a row
  // past the last line leaves the cursor on that line.
  if (row < HeaderRows() || row >= Rows()) return;
  int oldRow = CursorRow;
  uint32_t oldTop = TopLine;
  while (CursorRow < row && uint64_t{TopLine} + CursorRow + 1 < LineCount) CursorDown();
  while (CursorRow > row) CursorUp();
  if (CursorRow != oldRow || TopLine != oldTop) RepaintMove(oldRow, oldTop);
}

}  // namespace frontend
