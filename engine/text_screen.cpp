// The character screen: the writer, the output windows, the dirty rectangles, one-line scrolls
// and the geometry the front end publishes.
#include "engine/command_calls.h"
#include "engine/text_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"

namespace engine {

TextScreenWords Scr;

namespace {

constexpr std::array<uint8_t, 256> BuildCharClasses() {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    uint8_t bits = 0;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) bits |= kClassLead;
    if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) bits |= kClassTrail;
    if (b >= 0xA1 && b <= 0xDF) bits |= kClassKana;
    if (b == 8 || b == 9 || b == 10 || b == 13 || b == 0xFE || b == 0xFF) bits |= kClassControl;
    table[b] = bits;
  }
  return table;
}

// Attributes chosen by 0xFF n, n = 1..7.
constexpr uint8_t kSelectableAttributes[7] = {0x20, 0x30, 0x60, 0x70, 0x02, 0x03, 0x06};

bool CellInBuffer(int column, int row) {
  return Scr.Cells && column >= 0 && column < kScreenColumns && row >= 0 && row < kScreenRowsMax;
}

void PutCellWord(int column, int row, uint16_t word) {
  if (!CellInBuffer(column, row)) return;
  uint8_t* cell = Scr.Cells + row * kRowBytes + column * 2;
  cell[0] = static_cast<uint8_t>(word & 0xFF);
  cell[1] = static_cast<uint8_t>(word >> 8);
}

// A whole row of blank cells, copied over the cells a row blanks.
struct BlankRowBytes {
  uint8_t bytes[kRowBytes];
  constexpr BlankRowBytes() : bytes() {
    for (int at = 0; at < kRowBytes; at += 2) {
      bytes[at] = static_cast<uint8_t>(kBlankCell & 0xFF);
      bytes[at + 1] = static_cast<uint8_t>(kBlankCell >> 8);
    }
  }
};
constexpr BlankRowBytes kBlankRow;

// Blanks the cells of a row from a column up to the column limit: PutCellWord's bounds taken
// once for the whole run of cells.
void BlankRowCells(int column, int row) {
  if (!Scr.Cells || row < 0 || row >= kScreenRowsMax) return;
  const int end = std::min<int>(Scr.ColumnLimit, kScreenColumns);
  const int first = std::max(column, 0);
  if (first >= end) return;
  std::memcpy(Scr.Cells + row * kRowBytes + first * 2, kBlankRow.bytes, static_cast<size_t>(end - first) * 2);
}

void PutCell(int column, int row, uint8_t byte) {
  PutCellWord(column, row, static_cast<uint16_t>(((Scr.Attribute & 0xFF) << 8) | byte));
}

bool CursorRowInWindow() { return Scr.CursorRow >= Scr.TopRow && Scr.CursorRow < Scr.BottomRow; }

void UpdateCursorOffset() {
  Scr.CursorOffset = static_cast<uint32_t>(Scr.CursorRow) * kRowBytes + static_cast<uint32_t>(Scr.CursorColumn) * 2;
}

// The column keeps counting past the screen's width; it stops at the top of its range
// rather than coming round to column 0 again.
void AdvanceColumn(int n) {
  Scr.CursorColumn = static_cast<uint16_t>(std::min(0xFFFF, Scr.CursorColumn + n));
  UpdateCursorOffset();
}

void MarkCell(int column, int row) {
  if (column < 0 || column >= Scr.ScreenColumns || column >= kScreenColumns) return;
  if (row < 0 || row >= kScreenRowsMax) return;
  DirtyRect& rect = Scr.DirtyRegion[row < CodeViewBottomRow() ? 1 : 0];
  uint16_t c = static_cast<uint16_t>(column), r = static_cast<uint16_t>(row);
  if (rect.Bottom == 0) {
    rect = {c, static_cast<uint16_t>(c + 1), r, static_cast<uint16_t>(r + 1)};
    return;
  }
  rect.Left = std::min(rect.Left, c);
  rect.Right = std::max<uint16_t>(rect.Right, c + 1);
  rect.Top = std::min(rect.Top, r);
  rect.Bottom = std::max<uint16_t>(rect.Bottom, r + 1);
}

// An ordinary single-byte cell at the cursor (also the blanks of a tab).
void WriteSingleByte(uint8_t byte) {
  if (Scr.CursorColumn >= Scr.ScreenColumns) {
    Scr.LeadPending = 0;
  } else if (CursorRowInWindow() && Scr.CursorColumn < Scr.ColumnLimit) {
    PutCell(Scr.CursorColumn, Scr.CursorRow, byte);
  }
  AdvanceColumn(1);
}

void WriteTab() {
  int k = (EngineFlags.ScreenMode == kModeCodeView && CommandCalls.CodeViewShowsDisassembly()) ? 5 : 0;
  // One blank, then blanks up to the next tab stop: at most eight in all.
  for (int i = 0; i < 8; ++i) {
    if (i > 0) {
      if (((Scr.CursorColumn - k) & 7) == 0) break;
      MarkCell(Scr.CursorColumn, Scr.CursorRow);
    }
    WriteSingleByte(' ');
  }
}

void WriteControl(uint8_t byte) {
  switch (byte) {
    case 13:
      Scr.CursorColumn = 0;
      Scr.LeadPending = 0;
      UpdateCursorOffset();
      break;
    case 10:
      if (EngineFlags.ScreenMode == kModePanel) break;
      if (Scr.CursorRow < 0xFFFF) ++Scr.CursorRow;
      if (Scr.CursorRow == Scr.BottomRow) {
        Scr.CursorRow = static_cast<uint16_t>(Scr.BottomRow - 1);
        UpdateCursorOffset();
        ScrollScreenRows(0);
      }
      Scr.CursorColumn = 0;
      Scr.LeadPending = 0;
      UpdateCursorOffset();
      break;
    case 8:
      if (Scr.CursorColumn > 0 && Scr.CursorColumn < Scr.ScreenColumns) {
        --Scr.CursorColumn;
        UpdateCursorOffset();
        if (CursorRowInWindow() && Scr.CursorColumn < Scr.ColumnLimit)
          PutCellWord(Scr.CursorColumn, Scr.CursorRow, kBlankCell);
      }
      break;
    case 9:
      WriteTab();
      break;
    case 0xFE:
      Scr.Attribute = 7;
      break;
    case 0xFF:
      Scr.SavedAttribute = Scr.Attribute;
      Scr.Attribute = kSelectAttribute;
      break;
    default:
      break;
  }
}

WindowContext LiveContext() { return {Scr.CursorColumn, Scr.CursorRow, Scr.TopRow, Scr.BottomRow}; }

void LoadLiveContext(const WindowContext& context) {
  Scr.CursorColumn = context.CursorColumn;
  Scr.CursorRow = context.CursorRow;
  Scr.TopRow = context.TopRow;
  Scr.BottomRow = context.BottomRow;
  UpdateCursorOffset();
}

// The column limit of an output window: the console and the code view each write up to their
// own window's width, the whole screen to the screen's.
uint16_t ColumnLimitOf(uint16_t mode) {
  if (mode == kModeWholeScreen) return Scr.ScreenColumns;
  const uint16_t columns = mode == kModeCodeView && Scr.CodeColumns ? Scr.CodeColumns : Scr.ConsoleColumns;
  return static_cast<uint16_t>(std::min<int>(columns, kConsoleColumnsMax));
}

void KeepCursorInRows(WindowContext& context) {
  if (context.BottomRow <= context.TopRow || context.CursorRow < context.TopRow) {
    context.CursorRow = context.TopRow;
  } else if (context.CursorRow >= context.BottomRow) {
    context.CursorRow = static_cast<uint16_t>(context.BottomRow - 1);
  }
}

}  // namespace

// Declared extern in the header, so the table has one definition for the whole program.
constexpr std::array<uint8_t, 256> CharClassTable = BuildCharClasses();

void AllocScreenBuffers() {
  // AllocMem's blocks come all zero.
  Ring.Base = static_cast<uint8_t*>(AllocMem(kRingBytes));
  Scr.Cells = static_cast<uint8_t*>(AllocMem(kScreenBytes));
  Ring.Start = Ring.End = Ring.LineEnd = Ring.ViewPos = 0;
}

void ClearScreenRows(int n) {
  n = std::clamp(n, 0, kScreenRowsMax);
  if (!Scr.Cells || n == 0) return;
  // One blank row, copied to the others: the same cells as a blank put at each, at a
  // fraction of the cost at every start.
  uint8_t* first = Scr.Cells;
  for (int column = 0; column < kScreenColumns; ++column) {
    first[column * 2] = static_cast<uint8_t>(kBlankCell & 0xFF);
    first[column * 2 + 1] = static_cast<uint8_t>(kBlankCell >> 8);
  }
  for (int row = 1; row < n; ++row) std::memcpy(Scr.Cells + row * kRowBytes, first, kRowBytes);
}

void SetScreenGeometry(int window, int /*kind*/) {
  uint16_t mode = EngineFlags.ScreenMode;
  if (mode < 4) Scr.Contexts[mode] = LiveContext();

  int console = std::min<int>(Scr.ConsoleRows, kGeometryRowsMax);
  int code = std::min<int>(Scr.CodeRows, kGeometryRowsMax);
  if (console + code > kGeometryRowsMax) {
    if (window < kCommandWindow + 1) code = kGeometryRowsMax - console;
    else console = kGeometryRowsMax - code;
  }
  Scr.ConsoleRows = static_cast<uint16_t>(console);
  Scr.CodeRows = static_cast<uint16_t>(code);
  Scr.ScreenRows = static_cast<uint16_t>(console + code);

  WindowContext& consoleContext = Scr.Contexts[kModeConsole];
  consoleContext.TopRow = static_cast<uint16_t>(code);
  consoleContext.BottomRow = static_cast<uint16_t>(code + console);
  KeepCursorInRows(consoleContext);
  WindowContext& codeContext = Scr.Contexts[kModeCodeView];
  codeContext.TopRow = 1;
  codeContext.BottomRow = static_cast<uint16_t>(std::max(code, 2) - 1);
  KeepCursorInRows(codeContext);

  // The limit belongs to the console and code windows; while a whole-screen window is pushed
  // it takes effect when the windows are popped back.
  if (Scr.PushDepth == 0) Scr.ColumnLimit = ColumnLimitOf(mode);
  else Scr.Pushed[0].ColumnLimit = ColumnLimitOf(Scr.Pushed[0].ScreenMode);

  if (mode < 4) LoadLiveContext(Scr.Contexts[mode]);
}

void SetTextCursor(uint16_t column, uint16_t row) {
  Scr.CursorColumn = column;
  Scr.CursorRow = row;
  UpdateCursorOffset();
}

void MoveCursor(uint16_t column, uint16_t row) { SetTextCursor(column, row); }

void SwitchWindowContext(uint16_t from, uint16_t to) {
  if (from < 4) Scr.Contexts[from] = LiveContext();
  if (to < 4) {
    LoadLiveContext(Scr.Contexts[to]);
    Scr.ColumnLimit = ColumnLimitOf(to);
  }
}

void ResetScreenMode() {
  SwitchWindowContext(EngineFlags.ScreenMode, kModeConsole);
  EngineFlags.ScreenMode = kModeConsole;
}

void PushPopWindow(uint16_t attribute, int flag) {
  if (flag == 0) {
    if (Scr.PushDepth >= 3) {
      // Pushes nest three deep at most: unwind to the base window and end the command.
      while (Scr.PushDepth) PushPopWindow(0, 1);
      InternalError();
      return;
    }
    Scr.Pushed[Scr.PushDepth] = {EngineFlags.ScreenMode, Scr.ColumnLimit, Scr.Attribute};
    ++Scr.PushDepth;
    Scr.Attribute = attribute;
    Scr.ColumnLimit = Scr.ScreenColumns;
    SwitchWindowContext(EngineFlags.ScreenMode, kModeWholeScreen);
    EngineFlags.ScreenMode = kModeWholeScreen;
    return;
  }
  if (Scr.PushDepth == 0) return;
  const PushedWindow& saved = Scr.Pushed[--Scr.PushDepth];
  Scr.Attribute = saved.Attribute;
  Scr.ColumnLimit = saved.ColumnLimit;
  EngineFlags.ScreenMode = saved.ScreenMode;
  SwitchWindowContext(kModeWholeScreen, saved.ScreenMode);
}

void ScreenPutChar(uint8_t byte) {
  MarkCell(Scr.CursorColumn + Scr.LeadPending, Scr.CursorRow);

  if (Scr.Attribute == kSelectAttribute) {
    if (byte >= 1 && byte <= 7) {
      Scr.Attribute = kSelectableAttributes[byte - 1];
      return;
    }
    Scr.Attribute = 3;
  }
  if ((CharClassTable[byte] & kClassControl) && !Scr.LeadPending) {
    WriteControl(byte);
    return;
  }
  if (Scr.CursorColumn >= Scr.ScreenColumns) {
    WriteSingleByte(byte);  // dropped; the column still counts
    return;
  }
  if (Scr.LeadPending) {
    Scr.LeadPending = 0;
    if (CursorRowInWindow()) {
      if (Scr.CursorColumn + 1 < Scr.ColumnLimit) {
        PutCell(Scr.CursorColumn, Scr.CursorRow, Scr.LeadByte);
        PutCell(Scr.CursorColumn + 1, Scr.CursorRow, byte);
      } else if (Scr.CursorColumn + 1 == Scr.ColumnLimit) {
        PutCell(Scr.CursorColumn, Scr.CursorRow, ' ');
      }
    }
    AdvanceColumn(2);
    return;
  }
  if (Eng.JapaneseFlag && (CharClassTable[byte] & kClassLead)) {
    if (Scr.CursorColumn == Scr.ScreenColumns - 1) {
      byte = ' ';  // no room for the pair on this row
    } else {
      Scr.LeadPending = 1;
      Scr.LeadByte = byte;
      return;
    }
  }
  WriteSingleByte(byte);
}

void ScreenPutString(const char* text) {
  if (!text) return;
  while (*text) ScreenPutChar(static_cast<uint8_t>(*text++));
}

void ConsoleCharOut(uint8_t byte) {
  bool console = EngineFlags.ScreenMode == kModeConsole;
  if (console && !Co.EngineEntered) {
    // The oldest half goes when the capture is full: no reader takes it while front-end code
    // goes on calling the engine.
    if (Hs.HostCapture.size() >= kHostCaptureBytes) Hs.HostCapture.erase(0, kHostCaptureBytes / 2);
    Hs.HostCapture.push_back(static_cast<char>(byte));
    return;
  }
  ScreenPutChar(byte);
  if (console) ScrollbackAppend(byte);
}

void ClearToEndOfRow(uint16_t column, uint16_t row) {
  if (Out.CaptureText || column >= Scr.ScreenColumns) return;
  MarkDirtyRect(column, row, Scr.ScreenColumns, static_cast<uint16_t>(row + 1));
  BlankRowCells(column, row);
}

uint16_t CodeViewBottomRow() {
  return EngineFlags.ScreenMode == kModeCodeView ? Scr.BottomRow : Scr.Contexts[kModeCodeView].BottomRow;
}

void MarkDirtyCell(uint16_t column, uint16_t row) { MarkCell(column, row); }

void MarkDirtyRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
  int r = std::min<int>(right, kScreenColumns), b = std::min<int>(bottom, kScreenRowsMax);
  if (r <= left || b <= top) return;
  int split = CodeViewBottomRow();
  if (top < split && split < b) {
    MarkCell(left, top);
    MarkCell(r - 1, split - 1);
    MarkCell(left, split);
    MarkCell(r - 1, b - 1);
  } else {
    MarkCell(left, top);
    MarkCell(r - 1, b - 1);
  }
}

void ScrollRowsBetween(int direction, uint16_t top, uint16_t bottom) {
  int end = std::min<int>(bottom, kScreenRowsMax);
  if (end <= top) return;
  int moving = end - top - 1;
  bool codeArea = top < CodeViewBottomRow();
  int origin = codeArea ? 1 : Scr.CodeRows;
  int source = direction == 0 ? top + 1 : top;
  int destination = direction == 0 ? top : top + 1;
  // The front end scrolls the pixels while the cells still hold the old picture.
  PostRequest(kReqScrollRows, codeArea ? 1 : 0, source - origin, destination - origin, moving);

  if (!Scr.Cells) return;
  size_t bytes = static_cast<size_t>(std::min<int>(Scr.ColumnLimit, kScreenColumns)) * 2;
  auto rowAt = [](int row) { return Scr.Cells + row * kRowBytes; };
  int freed;
  if (direction == 0) {
    for (int row = top; row < end - 1; ++row) std::memmove(rowAt(row), rowAt(row + 1), bytes);
    freed = end - 1;
  } else {
    for (int row = end - 1; row > top; --row) std::memmove(rowAt(row), rowAt(row - 1), bytes);
    freed = top;
  }
  BlankRowCells(0, freed);
}

int ScrollScreenRows(int direction) {
  if (EngineFlags.ScreenMode == kModeWholeScreen) return 1;
  ScrollRowsBetween(direction, Scr.TopRow, Scr.BottomRow);
  return 0;
}

uint8_t GetCellAttrAt(uint16_t column, uint16_t row) {
  if (!CellInBuffer(column, row)) return 0;
  return Scr.Cells[row * kRowBytes + column * 2 + 1];
}

void SetCellAttrAt(uint16_t column, uint16_t row, uint8_t attribute) {
  if (!CellInBuffer(column, row)) return;
  Scr.Cells[row * kRowBytes + column * 2 + 1] = attribute;
}

}  // namespace engine
