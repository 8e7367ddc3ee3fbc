// TOVWindow: mouse selection, copy to the clipboard, page copy and cell painting of saved and
// selected rows.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frontend/front_state.h"
#include "frontend/ov_window.h"

namespace frontend {

using namespace ui;

namespace {

// Where the multi-row selection stands: rows are counted in lines of the window's text, so that
// they stay put when the window scrolls during the drag.
struct SelectionRows {
  int anchor = 0;    // line of the press row
  int current = 0;   // line the selection reaches
  int scrolled = 0;  // lines the window scrolled since the press (down positive)
};
SelectionRows Sel;

// Copies from the shared row buffer, so FormatLine must have filled it for the wanted row just
// before; the next FormatLine may replace the text.
std::string RowString(int length) {
  length = std::clamp(length, 0, kWorkBufferSize - 1);
  return std::string(Front.RowText, static_cast<size_t>(length));
}

}  // namespace

// ---- painting cells

void TOVWindow::DrawCells(TDC& dc, const char* text, const uint8_t* attrs, int firstRow, int endRow, int firstCol,
                          int endCol, int stride, bool selected) {
  // Rows of `text` and `attrs` count from firstRow, but columns are absolute: cell (firstRow, col)
  // is at index col.
  const WindowLayoutRecord& r = Record();
  TColor c1(r.colours[0]), c2(r.colours[1]), c3(r.colours[2]);
  if (font_) dc.SelectObject(*font_);
  endCol = std::min(endCol, stride);
  for (int row = firstRow; row < endRow; ++row) {
    const char* t = text + static_cast<ptrdiff_t>(row - firstRow) * stride;
    const uint8_t* a = attrs + static_cast<ptrdiff_t>(row - firstRow) * stride;
    int y = row * cellHeight_;
    int col = firstCol;
    // Each pass draws one run of equal attributes. Attributes 0 0 0 3 3 give the runs 0 to 3 and 3
    // to 5, ends excluded.
    while (col < endCol) {
      uint8_t attr = a[col];
      int end = col + 1;
      while (end < endCol && a[end] == attr) ++end;
      TColor bg, fg;
      if (selected) {
        bg = c2;
        fg = c1;
      } else if (attr == 3) {
        bg = c1;
        fg = c3;
      } else if (attr == 0x30) {
        bg = c3;
        fg = c1;
      } else if (attr == 0x60 || attr == 0x70) {
        bg = c1.Complement();
        fg = c2.Complement();
      } else {
        bg = c1;
        fg = c2;
      }
      // Trailing blanks of a run are filled as a rectangle instead of being drawn as text. For
      // "ab" and three blanks, two cells are text and three are filled, so the whole run is still
      // covered.
      int textEnd = end;
      while (textEnd > col && t[textEnd - 1] == ' ') --textEnd;
      if (textEnd > col) {
        dc.SetBkColor(bg);
        dc.SetTextColor(fg);
        // A fixed advance for every byte keeps each character on its column, whatever widths the
        // font reports.
        std::vector<int> dx(static_cast<size_t>(textEnd - col), cellWidth_);
        dc.ExtTextOut(col * cellWidth_, y, ETO_OPAQUE, nullptr, t + col, textEnd - col, dx.data());
      }
      if (textEnd < end)
        dc.FillSolidRect(TRect(textEnd * cellWidth_, y, end * cellWidth_, y + cellHeight_), bg);
      col = end;
    }
    // The attribute in column 5 decides for the whole row: 15 draws a line along the bottom pixel
    // of its cells. The stride test keeps the read inside the row.
    if (!selected && stride > 5 && a[5] == 15) {
      dc.SelectObject(NPen(c2));
      dc.MoveTo(firstCol * cellWidth_, y + cellHeight_ - 1);
      dc.LineTo(endCol * cellWidth_, y + cellHeight_ - 1);
    }
  }
}

void TOVWindow::DrawWordSelection(TDC& dc, int row, int from, int to) {
  int length = FormatLine(row);
  int end = std::max(length, columns_);
  // The row is drawn to the window's width, so what an earlier, longer row left behind the text
  // must be blanked.
  std::memset(Front.RowText + length, ' ', static_cast<size_t>(std::max(0, kWorkBufferSize - length)));
  end = std::min(end, kWorkBufferSize);
  // Plain, selected, plain: three pieces that meet at `from` and `to`. With both 0 the first two
  // are empty and the whole row is drawn plain.
  DrawCells(dc, Front.RowText, Front.RowAttr, row, row + 1, 0, from, kWorkBufferSize, false);
  DrawCells(dc, Front.RowText, Front.RowAttr, row, row + 1, from, to, kWorkBufferSize, true);
  DrawCells(dc, Front.RowText, Front.RowAttr, row, row + 1, to, end, kWorkBufferSize, false);
}

void TOVWindow::DrawSelectedLine(int row, TDC& dc) {
  int line = row + Sel.scrolled;
  int low = std::min(Sel.anchor, Sel.current), high = std::max(Sel.anchor, Sel.current);
  // Two or more stored rows mean whole rows are selected; with none stored, only the word range in
  // the anchor line is marked.
  if (Front.SelectionOwner == this && selRows_.size() >= 2 && line >= low && line <= high) {
    DrawWordSelection(dc, row, 0, columns_);
  } else if (Front.SelectionOwner == this && selRows_.empty() && line == Sel.anchor && wordTo_ > wordFrom_) {
    DrawWordSelection(dc, row, wordFrom_, wordTo_);
  } else {
    DrawWordSelection(dc, row, 0, 0);
  }
}

// ---- the selection engine

void TOVWindow::FinishSelection() {
  SelectionEnd();
  std::string text;
  if (selRows_.size() >= 2) {
    std::vector<std::string> rows = selRows_;
    // Rows are stored outward from the anchor, so after an upward drag they must be turned round
    // to be copied from top to bottom.
    if (Sel.current < Sel.anchor) std::reverse(rows.begin(), rows.end());
    for (const std::string& line : rows) text += line + "\r\n";
    // Emptied before the repaint, or DrawSelectedLine would still mark these rows.
    selRows_.clear();
    Repaint();  // no device context of the selection may be open here: the paint needs the picture
  } else {
    // The row buffer may hold another row by now, so the anchor row is formatted again before its
    // text is taken.
    int length = FormatLine(Sel.anchor - Sel.scrolled);
    int to = std::min(wordTo_, length);
    if (to > wordFrom_) text.assign(Front.RowText + wordFrom_, static_cast<size_t>(to - wordFrom_));
    // The range is dropped before the redraw below, which then draws the row plain.
    wordFrom_ = wordTo_ = 0;
    if (Sel.anchor - Sel.scrolled >= 0 && Sel.anchor - Sel.scrolled < rows_) {
      NClientDC dc(*this);
      if (font_) dc.SelectObject(*font_);
      DrawSelectedLine(Sel.anchor - Sel.scrolled, dc);
    }
  }
  // An empty selection leaves the clipboard as it was.
  if (!text.empty()) SetClipboardText(text);
  wordFrom_ = wordTo_ = 0;
}

void TOVWindow::CopySelection(int column, int row) {
  pressTick_ = FrontTicks();
  if (column == 0x7FFF) {
    FinishSelection();
    return;
  }
  NClientDC dc(*this);
  if (font_) dc.SelectObject(*font_);
  if (selState_ == kSelPressed) {
    // A new selection starts at the press point.
    Sel = SelectionRows{};
    // Both ends begin on the press row, and with nothing scrolled yet rows and lines have the same
    // numbers.
    Sel.anchor = Sel.current = pressRow_;
    selRows_.clear();
    wordFrom_ = wordTo_ = 0;
  }
  int target = row + Sel.scrolled;
  while (Sel.current != target) {
    bool down = target > Sel.current;
    int next = Sel.current + (down ? 1 : -1);
    int windowRow = next - Sel.scrolled;
    if (windowRow >= rows_) {
      if (!LineDown()) break;
      ++Sel.scrolled;
      --target;
    } else if (windowRow < 0) {
      if (!LineUp()) break;
      --Sel.scrolled;
      ++target;
    }
    windowRow = next - Sel.scrolled;
    // Tells growing from shrinking in either direction: with the anchor at 5 and the end at 7, a
    // step to 8 grows the selection and a step to 6 shrinks it.
    bool away = std::abs(next - Sel.anchor) > std::abs(Sel.current - Sel.anchor);
    if (away) {
      // The first step off the anchor stores the anchor row as well, so a multi-row selection has
      // at least two entries, and the word range gives way to whole rows.
      if (selRows_.empty()) {
        int anchorRow = Sel.anchor - Sel.scrolled;
        selRows_.push_back(RowString(FormatLine(anchorRow)));
        wordFrom_ = wordTo_ = 0;
      }
      selRows_.push_back(RowString(FormatLine(windowRow)));
      // Must be set before the redraws, since DrawSelectedLine takes the range from it.
      Sel.current = next;
      if (Sel.anchor - Sel.scrolled >= 0 && Sel.anchor - Sel.scrolled < rows_) DrawSelectedLine(Sel.anchor - Sel.scrolled, dc);
      DrawSelectedLine(windowRow, dc);
    } else {
      int leaving = Sel.current - Sel.scrolled;
      if (!selRows_.empty()) selRows_.pop_back();
      // A single row left is the anchor itself; clearing it goes back to word selection in that
      // row.
      if (selRows_.size() == 1) selRows_.clear();
      Sel.current = next;
      if (leaving >= 0 && leaving < rows_) DrawSelectedLine(leaving, dc);
      if (windowRow >= 0 && windowRow < rows_) DrawSelectedLine(windowRow, dc);
    }
  }
  if (selRows_.empty() && Sel.current == Sel.anchor) {
    // A word selection within the press row.
    int anchorRow = Sel.anchor - Sel.scrolled;
    int length = FormatLine(anchorRow);
    // The range works in both directions and its end is exclusive: a press at column 7 dragged to
    // 4 gives 4 to 8. Behind the text both ends become its length, which selects nothing.
    int from = std::clamp(std::min(pressColumn_, column), 0, length);
    int to = std::clamp(std::max(pressColumn_, column) + 1, 0, length);
    if (from < length) {
      auto cls = [&](int i) { return CharClass(static_cast<unsigned char>(Front.RowText[i])); };
      int c = cls(from);
      while (from > 0 && c != 3 && cls(from - 1) == c) --from;
      if (to > 0) {
        int e = cls(to - 1);
        while (to < length && e != 3 && cls(to) == e) ++to;
      }
    }
    wordFrom_ = from;
    wordTo_ = std::max(from, to);
    if (anchorRow >= 0 && anchorRow < rows_) DrawSelectedLine(anchorRow, dc);
  }
}

void TOVWindow::EndSelection() {
  CopySelection(0x7FFF, 0);
  ReleaseCapture();
  selState_ = kSelIdle;
  if (Front.SelectionOwner == this) Front.SelectionOwner = nullptr;
}

void TOVWindow::StepSelection() {
  if (selState_ == kSelPressed) {
    // A press becomes a selection only after 5 ticks. If the button is released earlier,
    // EvLButtonUp returns to idle and nothing is copied.
    if (FrontTicks() - pressTick_ < 5) return;
    SelectionBegin();
    if (number_ == kMemoWindow) {
      Front.SelectionOwner = nullptr;
    } else {
      SetCapture();
    }
    // The state must still be kSelPressed during this call, because that is what makes
    // CopySelection start afresh; it changes only afterwards.
    CopySelection(pressColumn_, pressRow_);
    selState_ = kSelInside;
  } else if (selState_ == kSelBelow) {
    CopySelection(0, rows_);
  } else if (selState_ == kSelAbove) {
    CopySelection(0, -1);
  }
}

// ---- mouse

void TOVWindow::EvLButtonDown(unsigned, const TPoint& p) {
  if (Front.LoadProgressState == 2) return;
  // The click that activated the window is swallowed if it comes within 4 ticks, so that it does
  // not begin a selection too. A later one goes on as a normal press.
  if (selState_ & kSelJustActivated) {
    uint32_t since = FrontTicks() - pressTick_;
    selState_ = kSelIdle;
    if (since <= 4) return;
  }
  int col = p.x / cellWidth_, row = p.y / cellHeight_;
  // The signs are tested on their own because division rounds toward zero: -3 / 8 would pass as
  // column 0.
  if (p.x < 0 || p.y < 0 || col >= columns_ || row >= rows_) {
    DefaultProcessing();
    return;
  }
  // One window at a time owns the selection, so the former owner is set to idle first.
  if (Front.SelectionOwner && Front.SelectionOwner != this) Front.SelectionOwner->ClearSelectionState();
  Front.SelectionOwner = this;
  selState_ = kSelPressed;
  pressColumn_ = col;
  pressRow_ = row;
  pressTick_ = FrontTicks();
}

void TOVWindow::EvMouseMove(unsigned modKeys, const TPoint& p) {
  if (Front.SelectionOwner != this) return;
  if (selState_ == kSelPressed) {
    StepSelection();
    return;
  }
  uint16_t s = selState_ & ~kSelContinuous;
  if (s != kSelInside && s != kSelBelow && s != kSelAbove) return;
  // The button is up although no release ended the selection, so it is finished here.
  if (!(modKeys & MK_LBUTTON)) {
    selState_ = kSelEnding;
    EndSelection();
    return;
  }
  int col = std::max(0, p.x) / cellWidth_;
  int row = p.y < 0 ? -1 : p.y / cellHeight_;
  bool outside = row < 0 || row >= rows_;
  // While the pointer stays outside on the same side, moves are ignored and StepSelection alone
  // carries the selection on.
  if ((s == kSelBelow || s == kSelAbove) && outside && ((row < 0) == (s == kSelAbove))) return;
  CopySelection(col, row);
  // Values below 10 are the plain states. One with kSelContinuous set is larger and is kept.
  if (selState_ < kSelEnding) selState_ = row < 0 ? kSelAbove : row >= rows_ ? kSelBelow : kSelInside;
}

void TOVWindow::EvLButtonUp(unsigned, const TPoint&) {
  if (Front.SelectionOwner != this) return;
  uint16_t s = selState_ & ~kSelContinuous;
  if (s == kSelInside || s == kSelBelow || s == kSelAbove) {
    EndSelection();
    return;
  }
  selState_ = kSelIdle;
  Front.SelectionOwner = nullptr;
}

void TOVWindow::CmPageCopy() {
  SelectionBegin();
  SetCapture();
  Front.SelectionOwner = this;
  // Plays a press and a drag in code: the first CopySelection anchors at row 0, the second extends
  // to the last row once the state is no longer kSelPressed, and EndSelection copies. With 25
  // rows, 25 lines ending in CR LF reach the clipboard.
  selState_ = kSelPressed;
  pressColumn_ = 0;
  pressRow_ = 0;
  CopySelection(0, 0);
  selState_ = kSelContinuous | kSelInside;
  CopySelection(0, rows_ - 1);
  selState_ = kSelEnding;
  EndSelection();
}

}  // namespace frontend
