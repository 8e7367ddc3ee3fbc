// The history window: places in the trace, its rows, refresh and scrolling.
#include "frontend/history_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/standins.h"
#include "host/messages.h"
#include "target/trace_access.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

// Shows a trace as rows of text without formatting all of it. The place is a frame plus a line
// within it; Forward and Back walk it over a table of line counts, where -1 means not yet read and
// Count fills the gap through ReadFrame. UpdateScrollBar rebuilds, refreshes or goes to the end,
// and Settle repairs a place that lies past the trace. Painting and searching ask GetRowLine,
// which turns a row into a place and picks that line from the record's text. A new top goes
// through CommitTop, because Settle takes a difference between TopFrame and SavedTopLine for a
// scroll bar move.
HistoryWindowWords History;

namespace {

constexpr int kSamplingText = 730;   // "the trace is being sampled"
constexpr int kMarkAttribute = 3;

bool TraceReadable() { return target::IsTraceReadable() != 0; }

void CopyText(char* buffer, size_t size, const char* text) { std::snprintf(buffer, size, "%s", text); }

}  // namespace

// The count table is allocated without throwing, so a shortage leaves table_ null and sets
// History.Unavailable; Count then answers 0 for any frame. record_ borrows the table's pointer and
// does not own it.
THistoryWindow::THistoryWindow(TMDIClient& parent, const char* title)
    : TSubWindow(parent, title, kHistoryWindow),
      record_(std::make_unique<HistoryFrameRecord>()),
      header_(std::make_unique<HistoryFrameRecord>()) {
  SetHeaderRows(kHistoryHeaderRows);
  CursorRow = SavedCursorRow = 1;
  LineCount = 1;
  table_.reset(new (std::nothrow) int16_t[kTraceLineCountEntries]);
  if (table_) {
    std::fill_n(table_.get(), kTraceLineCountEntries, int16_t{-1});
    record_->lineCounts = table_.get();
  } else {
    History.Unavailable = 1;
  }
  record_->displayMode = header_->displayMode = kTraceFormInstruction;
  ApplyLayout(0);
}

THistoryWindow::~THistoryWindow() = default;

int16_t THistoryWindow::LineCountOf(int32_t f) const {
  return table_ && f >= 0 && f < kTraceLineCountEntries ? table_[f] : int16_t{-1};
}

// ---- places in the trace

int32_t THistoryWindow::EndFrame() const {
  return std::min<int32_t>(record_->highestFrame, kTraceLineCountEntries - 1);
}

// The backwards flag is set for the one read and taken off again, because DisplayMode() and later
// reads use the same word. lastRead_ takes the frame the record holds after the read, not the one
// asked for, so a failed read does not pass for frame f.
int32_t THistoryWindow::ReadFrame(int32_t f, bool backwards) {
  const uint16_t mode = static_cast<uint16_t>(record_->displayMode & 3);
  record_->frame = f;
  record_->displayMode = static_cast<uint16_t>(mode | (backwards ? kHistoryBackwards : 0));
  ReadTraceLine(record_.get());
  record_->displayMode = mode;
  lastRead_ = record_->frame;
  return record_->frame;
}

int THistoryWindow::Count(int32_t f, bool backwards) {
  if (!table_ || f < 0 || f > EndFrame()) return 0;
  if (table_[f] < 0) ReadFrame(f, backwards);
  return table_[f] < 0 ? -1 : table_[f];
}

// n must not take the line below 0. Frames without lines are stepped over, so n = 0 moves a place
// onto the next line that really exists. With counts 3, 0, 2, two lines on from {0, 2} start at d
// = 4, leave 1 after frame 0, still 1 after frame 1, and end at {2, 1}. *out stays untouched on
// false.
bool THistoryWindow::Forward(HistoryPlace p, int64_t n, HistoryPlace* out) {
  int64_t d = p.line + n;
  const int32_t end = EndFrame();
  for (int32_t f = std::max(p.frame, 0); f <= end; ++f) {
    const int c = Count(f);
    if (c < 0) return false;
    if (d < c) {
      *out = {f, static_cast<int32_t>(d)};
      return true;
    }
    d -= c;
  }
  return false;
}

// With counts 3, 0, 2, three lines back from {2, 1} give d = -2; frame 1 adds 0, frame 0 adds 3,
// and the answer is {0, 1}. Passing the start answers {0, 0}, which can be a frame without lines,
// so LineUp and PageUp put the result through Forward with 0.
HistoryPlace THistoryWindow::Back(HistoryPlace p, int64_t n) {
  int64_t d = p.line - n;
  int32_t f = p.frame;
  while (d < 0) {
    if (--f < 0) return {0, 0};
    const int c = Count(f, true);
    if (c < 0) return {0, 0};
    d += c;
  }
  return {f, static_cast<int32_t>(d)};
}

// The line in the answer equals the frame's count, one past a real line, so it serves as a
// starting point for Back and not as a line to show.
HistoryPlace THistoryWindow::EndPlace() {
  for (int32_t f = EndFrame(); f >= 0; --f) {
    const int c = Count(f, true);
    if (c > 0) return {f, c};
    if (c < 0) break;
  }
  return {0, 0};
}

bool THistoryWindow::FitsInWindow() {
  HistoryPlace last;
  return !Forward({0, 0}, DataRows(), &last);
}

int32_t THistoryWindow::LocateFrame(int delta, int* subLine, int32_t start) {
  if (start >= kTraceLineCountEntries) return -1;
  HistoryPlace from = start >= 0 ? HistoryPlace{start, 0} : HistoryPlace{std::max(TopFrame, 0), TopSubLine};
  HistoryPlace to;
  if (delta == 0) {
    if (!Forward(from, 0, &to)) return -1;
  } else if (delta > 0) {
    if (!Forward(from, delta, &to)) {
      // A caller that takes the sub-line gets a move past the end turned into the last full
      // window, and the window itself is moved there; without subLine the move is refused.
      if (!subLine) return -1;
      PlaceEndAtBottom();
      to = {TopFrame, TopSubLine};
    }
  } else {
    to = Back(from, -static_cast<int64_t>(delta));
  }
  if (subLine) *subLine = to.line;
  History.LastCycle = to.frame + record_->firstCycle;
  return to.frame;
}

// ---- the window's place

void THistoryWindow::CommitTop() {
  // TopLine carries a frame number here, not a count of display lines. Keeping SavedTopLine equal
  // to TopFrame lets Settle see later that the scroll bar has changed it.
  TopLine = SavedTopLine = static_cast<uint32_t>(std::max(TopFrame, 0));
  // The line estimate stays ahead of the window, so that the base paints every row.
  if (!fits_) LineCount = std::max<uint32_t>(LineCount, TopLine + static_cast<uint32_t>(Rows()) + 1);
}

void THistoryWindow::PlaceEndAtBottom() {
  fits_ = false;
  HistoryPlace top = Back(EndPlace(), DataRows());
  TopFrame = top.frame;
  TopSubLine = static_cast<uint16_t>(top.line);
  CursorRow = SavedCursorRow = static_cast<uint16_t>(std::max(Rows() - 1, kHistoryHeaderRows));
  CommitTop();
}

void THistoryWindow::Settle() {
  if (!table_ || LineCount <= 1 || !TraceReadable()) return;
  if (TopFrame < 0 || static_cast<uint32_t>(TopFrame) != SavedTopLine) {
    // Moved by the scroll bar: the frame the bar names, or the end when it lies past it.
    const uint32_t f = SavedTopLine;
    fits_ = false;
    TopSubLine = 0;
    const int32_t found = f > static_cast<uint32_t>(EndFrame()) ? -1 : LocateFrame(0, nullptr, static_cast<int32_t>(f));
    if (found < 0) {
      PlaceEndAtBottom();
    } else {
      TopFrame = found;
      CommitTop();
    }
  }
  HistoryPlace last;
  if (Forward({TopFrame, TopSubLine}, DataRows() - 1, &last)) return;
  // The window reaches past the end of the trace.
  if (!FitsInWindow()) {
    PlaceEndAtBottom();
    return;
  }
  fits_ = true;
  TopFrame = 0;
  TopSubLine = 0;
  uint32_t total = 0;
  for (int32_t f = 0; f <= EndFrame(); ++f) total += static_cast<uint32_t>(std::max(Count(f), 0));
  // Unlike the estimate used for longer traces, this is the header plus the counted lines. With 5
  // lines it is 6, and a cursor on row 7 comes back to row 5.
  LineCount = 1 + total;
  TopLine = SavedTopLine = 0;
  if (SavedCursorRow >= LineCount) SavedCursorRow = static_cast<uint16_t>(std::max<uint32_t>(LineCount - 1, 1));
  CursorRow = SavedCursorRow;
}

void THistoryWindow::Rebuild() {
  if (!table_) return;
  // The counts depend on the trace and the display mode, so what was derived from them is dropped
  // too: the top, the row memo and the mark of the frame last read. TopFrame -1 with SavedTopLine
  // 0 makes the next Settle locate the start afresh.
  std::fill_n(table_.get(), kTraceLineCountEntries, int16_t{-1});
  TopSubLine = 0;
  TopFrame = -1;
  lastRead_ = -1;
  rowMemo_ = RowMemo{};
  fits_ = false;
  const int32_t lines = PrepareTraceHistory(record_.get());
  LineCount = lines > 1 ? static_cast<uint32_t>(std::min<int64_t>(lines, int64_t{EndFrame()} + 64)) : 1;
  TopLine = SavedTopLine = 0;
  CursorRow = SavedCursorRow = 1;
}

void THistoryWindow::ThumbToBottom() {
  if (ScrollBarState == 3 && IsWindow()) SetScrollPos(SB_VERT, 1000, true);
}

void THistoryWindow::UpdateScrollBar(int type) {
  if (!table_ || !TraceReadable()) {
    LineCount = 1;
    fits_ = false;
    TopFrame = -1;
    TopSubLine = 0;
    SavedTopLine = 0;
    if (table_) engine::SetHistoryViewState(1);  // refreshed after the run
    TSubWindow::UpdateScrollBar(1);
    CursorRow = SavedCursorRow = kHistoryHeaderRows;
    return;
  }
  // An ordinary refresh keeps the learnt counts. The engine's request rebuilds when LineCount is
  // 1, the value left behind when the trace could not be read.
  if (type == 2 || (type == 1 && History.InRequest27 && LineCount == 1)) {
    Rebuild();
    if (Iconic()) return;
  }
  if (LineCount <= 1) {
    TSubWindow::UpdateScrollBar(1);
    CursorRow = SavedCursorRow = kHistoryHeaderRows;  // the bar waits below the header
    return;
  }
  if (type == 3) {
    LineCount = std::max<uint32_t>(LineCount, static_cast<uint32_t>(EndFrame()) + 16);
    PlaceEndAtBottom();
  }
  Settle();
  if (fits_) {
    TSubWindow::UpdateScrollBar(1);
    return;
  }
  HistoryPlace below;
  const bool endInWindow = !Forward({TopFrame, TopSubLine}, DataRows(), &below);
  if (endInWindow) LineCount = std::max<uint32_t>(LineCount, static_cast<uint32_t>(EndFrame()) + 16);
  CommitTop();
  TSubWindow::UpdateScrollBar(1);
  if (endInWindow && TopFrame != 0) ThumbToBottom();
}

// ---- rows

bool THistoryWindow::PlaceOfRow(int dataRow, HistoryPlace* out) {
  // Rows asked in order (a paint, a search) walk on from the row asked before.
  RowMemo& m = rowMemo_;
  // The memo holds only for the same top and for rows at or after the remembered one, as Forward
  // cannot walk back. After row 4, row 5 costs one step instead of five.
  const bool valid = m.row >= 0 && m.topFrame == TopFrame && m.topLine == TopSubLine && dataRow >= m.row;
  const HistoryPlace from = valid ? m.place : HistoryPlace{TopFrame, TopSubLine};
  if (!Forward(from, valid ? dataRow - m.row : dataRow, out)) return false;
  m = {dataRow, TopFrame, TopSubLine, *out};
  return true;
}

void THistoryWindow::Paint(TDC& dc, bool erase, TRect& rect) {
  Settle();
  TSubWindow::Paint(dc, erase, rect);
}

int THistoryWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (size == 0) return kRowNormal;
  buffer[0] = 0;
  if (engine::Hs.PendingMessage) {
    RowAnsweredByBase(line, buffer, size);
    return kRowNormal;
  }
  if (row == kSearchRow) {
    if (line < TopLine || line >= LineCount) return kRowNone;
    // A search names a line by number. Its distance from TopLine is taken as a row, so numbers
    // below the window count display lines from the top, although TopLine itself is a frame.
    row = static_cast<int>(std::min<uint32_t>(line - TopLine, 0x7FFFFFFE));
  }
  if (!TraceReadable()) {
    if (row == 0) CopyText(buffer, size, host::StringResource(kSamplingText) ? host::StringResource(kSamplingText) : "");
    return kRowNormal;
  }
  if (row == 0) {
    header_->lineCounts = nullptr;
    header_->displayMode = static_cast<uint16_t>(record_->displayMode & 3);
    ReadTraceLine(header_.get());
    CopyText(buffer, size, header_->text);
    if (!PaintedCursorRow && CursorRow < kHistoryHeaderRows) CursorRow = SavedCursorRow = kHistoryHeaderRows;
    return kRowNormal;
  }
  if (LineCount <= 1 || !table_) return 0;
  HistoryPlace at;
  if (TopFrame < 0 || !PlaceOfRow(row - kHistoryHeaderRows, &at)) {
    // Past the end: a search stops here.
    if (line >= TopLine + static_cast<uint32_t>(Rows())) LineCount = std::max<uint32_t>(line, 1);
    return kRowNone;
  }
  // A search that reaches the last estimated line while frames remain pushes the estimate on by
  // one, so it does not stop early.
  if (line + 1 == LineCount && at.frame < EndFrame()) ++LineCount;
  // Rows of the same frame can share one read. The test comes after PlaceOfRow, whose counting may
  // have left another frame in the record.
  if (at.frame != lastRead_) ReadFrame(at.frame, false);
  const char* text = nullptr;
  if (lastRead_ == at.frame && at.line < record_->lineCount) {
    const char* p = record_->text;
    const char* end = record_->text + sizeof record_->text;
    for (int k = 0; k < at.line && p < end; ++k) p += strnlen(p, static_cast<size_t>(end - p)) + 1;
    if (p < end) text = p;
  }
  if (!text) {
    lastRead_ = -1;
    CopyText(buffer, size, "History Error");
  } else {
    std::snprintf(buffer, size, "%.*s", static_cast<int>(strnlen(text, static_cast<size_t>(record_->text + sizeof record_->text - text))), text);
  }
  if (row == CursorRow) return kRowCursor;
  return buffer[0] == ' ' || buffer[0] == '-' ? kRowNormal : kMarkAttribute;
}

// ---- scrolling

void THistoryWindow::ScrollTo(HistoryPlace p, int d) {
  const bool paint = !Iconic() && IsWindow();
  if (paint && PaintedCursorRow) {
    // The bar's row first goes plain, while the rows still show the old place.
    const uint16_t keep = CursorRow;
    // No row in the window has this number, so GetRowLine answers the old cursor row as a plain
    // one. PaintedCursorRow is one more than the row, with 0 for none painted.
    CursorRow = 0xFFFF;
    PaintRowNow(PaintedCursorRow - 1);
    CursorRow = keep;
  }
  TopFrame = p.frame;
  TopSubLine = static_cast<uint16_t>(p.line);
  CommitTop();
  SavedCursorRow = CursorRow;
  if (!paint) return;
  if (Rows() > HeaderRows() + 2) {
    PaintRowNow(ScrollBodyOneRow(d));
  } else {
    Repaint();
  }
  PaintRowNow(CursorRow);
  SetThumb();
}

bool THistoryWindow::AtStart() {
  HistoryPlace first, top;
  // Both places go through Forward with 0 because frame 0 may have no lines; {0, 0} and the first
  // real line then compare equal. A failure answers true, which stops moves towards the start.
  if (!Forward({0, 0}, 0, &first) || !Forward({std::max(TopFrame, 0), TopSubLine}, 0, &top)) return true;
  return first.frame == top.frame && first.line == top.line;
}

int THistoryWindow::LineDown() {
  if (LineCount <= 1 || fits_ || TopFrame < 0) return 0;
  HistoryPlace next;
  if (!Forward({TopFrame, TopSubLine}, DataRows(), &next)) {
    ThumbToBottom();  // the end is in the window already
    return 0;
  }
  Forward({TopFrame, TopSubLine}, 1, &next);
  ScrollTo(next, 0);
  TOVWindow::LineDown();
  return 1;
}

int THistoryWindow::LineUp() {
  if (LineCount <= 1 || fits_ || TopFrame < 0 || AtStart()) return 0;
  HistoryPlace back = Back({TopFrame, TopSubLine}, 1);
  HistoryPlace to;
  if (!Forward(back, 0, &to)) return 0;
  ScrollTo(to, 2);
  TOVWindow::LineUp();
  return 1;
}

void THistoryWindow::MoveDown() {
  if (Iconic() || LineCount <= 1) return;
  if (CursorRow + 1 >= Rows()) {
    LineDown();
    return;
  }
  if (uint64_t{TopLine} + CursorRow + 1 >= LineCount) return;
  const int old = CursorRow;
  ++CursorRow;
  RepaintMove(old, TopLine);
}

void THistoryWindow::MoveUp() {
  if (Iconic() || LineCount <= 1) return;
  if (CursorRow <= HeaderRows()) {
    LineUp();
    return;
  }
  const int old = CursorRow;
  --CursorRow;
  RepaintMove(old, TopLine);
}

int THistoryWindow::PageDown() {
  if (LineCount <= 1 || fits_ || TopFrame < 0) return 0;
  const int page = DataRows();
  HistoryPlace to;
  if (Forward({TopFrame, TopSubLine}, 2 * int64_t{page} - 1, &to)) {
    Forward({TopFrame, TopSubLine}, page, &to);
    TopFrame = to.frame;
    TopSubLine = static_cast<uint16_t>(to.line);
  } else {
    const uint16_t keep = CursorRow;
    PlaceEndAtBottom();
    CursorRow = SavedCursorRow = keep;
  }
  CommitTop();
  SavedCursorRow = CursorRow;
  return 1;
}

int THistoryWindow::PageUp() {
  if (LineCount <= 1 || fits_ || TopFrame < 0 || AtStart()) return 0;
  HistoryPlace to;
  if (!Forward(Back({TopFrame, TopSubLine}, DataRows()), 0, &to)) return 0;
  TopFrame = to.frame;
  TopSubLine = static_cast<uint16_t>(to.line);
  CommitTop();
  SavedCursorRow = CursorRow;
  return 1;
}

void THistoryWindow::GotoLine() {
  if (FoundLine() <= 0) return;
  const int64_t row = int64_t{FoundLine()} - 1 - TopLine;
  if (row >= HeaderRows() && row < Rows()) {
    const int old = CursorRow;
    CursorRow = static_cast<uint16_t>(row);
    RepaintMove(old, TopLine);
    return;
  }
  // Puts the found line about a third of the way down. With 30 rows, one of them the header, and
  // row 100, skip is 100 - 1 - 10 = 89 and the cursor lands on row 11.
  const int64_t skip = row - HeaderRows() - Rows() / 3;
  HistoryPlace to;
  if (row > 0 && skip > 0 && Forward({TopFrame, TopSubLine}, skip, &to)) {
    TopFrame = to.frame;
    TopSubLine = static_cast<uint16_t>(to.line);
    CursorRow = static_cast<uint16_t>(row - skip);
  }
  CommitTop();
  SavedCursorRow = CursorRow;
  UpdateScrollBar(1);
}

}  // namespace frontend
