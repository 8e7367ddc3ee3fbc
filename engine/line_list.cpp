// Line-list output of the trace and back-trace windows.
#include "engine/line_list.h"

#include "engine/console_output.h"

namespace engine {

LineListWords LineList;

namespace {

char* LineStart() { return LineList.Base + static_cast<uint64_t>(LineList.Lines) * kLineListColumns; }

void Store(char c) {
  if (!LineList.Base || LineList.Lines >= LineList.Capacity) return;
  // Column stops at 199, the last byte of the 200, which holds the NUL.
  if (LineList.Column >= kLineListColumns - 1) return;  // the rest of a long line is dropped
  char* line = LineStart();
  line[LineList.Column++] = c;
  line[LineList.Column] = 0;
}

void EndLine() {
  // An empty line is not stored, so CR LF ends one line and blank lines leave no trace.
  if (LineList.Column == 0) return;
  if (LineList.Base && LineList.Lines < LineList.Capacity) {
    LineStart()[LineList.Column < kLineListColumns ? LineList.Column : kLineListColumns - 1] = 0;
    ++LineList.Lines;
  }
  LineList.Column = 0;
}

}  // namespace

void BeginLineList(char* buffer, uint32_t lines) {
  // A null buffer gets capacity 0: output is swallowed and EndLineList returns 0.
  LineList = LineListWords{buffer, buffer ? lines : 0, 0, 0};
  Out.LineListMode = 1;
}

uint32_t EndLineList() {
  EndLine();
  Out.LineListMode = 0;
  return LineList.Lines;
}

int CaptureLineChar(int ch) {
  if (ch == '\t') {
    // At column 5 a tab gives 3 blanks, at column 8 a full 8; Store drops those that no longer
    // fit.
    const uint32_t blanks = 8 - LineList.Column % 8;
    for (uint32_t i = 0; i < blanks; ++i) Store(' ');
    return 1;
  }
  if (ch == '\r' || ch == '\n') {
    EndLine();
    return 0;
  }
  Store(static_cast<char>(ch));
  return 0;
}

uint32_t LineListColumn() { return LineList.Column; }

}  // namespace engine
