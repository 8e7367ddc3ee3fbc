// TInsWindow: keys and commands (INS, watch, view, range, change, radix), activation, the
// system commands and the way back to the owner.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/ins_window.h"
#include "frontend/window_helpers.h"
#include "host/messages.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;
using enum host::StatusLineId;

namespace {

// The windows a change refreshes: watch, memory, register, stack and local.
constexpr uint8_t kChangedWindows[] = {kWatchWindow, kMemoryWindow, kRegisterWindow, kStackWindow, kLocalWindow, 255};

// Shared refusal for an expression or range that does not fit, and for opening the header row.
void ReportCannotIns() { engine::SetStatusCode(kStatusCannotInspect, 1); }

// Only pointers and arrays have numbered elements, so the range command refuses every other kind.
bool RangeKind(uint16_t kind) { return kind == program::kInspectPointer || kind == program::kInspectArray; }

}  // namespace

const TResponseEntry TInsWindow::kResponses[] = {
    OnMessage<WM_SYSCOMMAND, &TInsWindow::EvSysCommand>(),
    OnCommand<kCmInspect, &TInsWindow::CmInspect>(), OnEnabler<kCmInspect, &TInsWindow::CeInspect>(),
    OnCommand<kCmWatch, &TInsWindow::CmWatch>(),
    OnCommand<kCmInsView, &TInsWindow::CmView>(),
    OnCommand<kCmInsRange, &TInsWindow::CmRange>(),   OnEnabler<kCmInsRange, &TInsWindow::CeRange>(),
    OnCommand<kCmInsChange, &TInsWindow::CmChange>(),  OnEnabler<kCmInsChange, &TInsWindow::CeChange>(),
    OnCommand<kCmInsRadix, &TInsWindow::CmRadix>(),
};

bool TInsWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

// ---- the cursor line's expression

bool TInsWindow::BuildLineExpression(char* expression, size_t expressionSize, char* line, size_t lineSize) {
  if (MakeLineExpression(expression, expressionSize, line, lineSize)) return true;
  ReportCannotIns();
  return false;
}

// Prints the cursor line first, then passes that text to a builder that extends a copy of the
// window's own expression. BuildLineExpression adds a status report on failure; IsReadOnly calls
// this directly to stay silent.
bool TInsWindow::MakeLineExpression(char* expression, size_t expressionSize, char* line, size_t lineSize) {
  // The builders below are given no buffer sizes, so both buffers must have full size before
  // anything is written.
  if (expressionSize < sizeof ExpressionText || lineSize < program::kInspectLineSize) return false;
  std::snprintf(expression, expressionSize, "%s", ExpressionText);
  // The header row stands for the window's whole expression, so nothing is added to it.
  if (CursorRow == 0) {
    std::snprintf(line, lineSize, "%s", HeaderText);
    return true;
  }
  const uint32_t listLine = CursorLine();
  PrintDataLine(listLine, line);
  // The builders get a copy, which keeps State.Value describing the window's own expression.
  program::EvalValue value = State.Value;
  const int built = State.Kind == program::kInspectStruct
                        ? program::BuildMemberExpression(State.Kind, value, line, expression)
                        : program::BuildElementExpression(State.Kind, value, line, expression, static_cast<int>(listLine));
  return built != 0;
}

// Also runs whenever the Change menu item is enabled, hence the silent builder. An empty window,
// or a line whose expression cannot be built, counts as read-only.
int TInsWindow::IsReadOnly() {
  char expression[kInsTextSize];
  char line[program::kInspectLineSize];
  if (LineCount == 0 || !MakeLineExpression(expression, sizeof expression, line, sizeof line)) return 1;
  return program::IsExpressionReadOnly(expression);
}

// ---- keys

int TInsWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  const int row = TSubWindow::EvLButtonDblClk(flags, p);
  if (row >= HeaderRows() && static_cast<uint64_t>(TopLine) + static_cast<uint32_t>(row) < LineCount) CmInspect();
  return row;
}

void TInsWindow::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  if (DragSelecting()) return;
  switch (ch) {
    // Ctrl with a letter arrives as 1 to 26, so 9 is Ctrl+I (also Tab), 23 Ctrl+W, 22 Ctrl+V and
    // 26 Ctrl+Z; 13 is Enter and 27 Esc.
    case 'I': case 'i': case 9: case 13: CmInspect(); break;
    case 'W': case 'w': case 23: CmWatch(); break;
    case 'V': case 'v': case 22: CmView(); break;
    case 'R': case 'r': CmRange(); break;
    case 'C': case 'c': CmChange(); break;
    case 'Z': case 'z': case 26: ToggleMaximizeChild(); break;
    case 27: ReturnToOwner(); break;
    default: TSubWindow::EvChar(ch, repeat, flags); break;
  }
}

// ---- commands

void TInsWindow::CmInspect() {
  // Row 0 is the expression this window already shows.
  if (CursorRow == 0) {
    ReportCannotIns();
    return;
  }
  if (IsZoomed()) SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  // The request carries only pointers to the two texts, so they are built in shared storage and
  // not on this stack frame.
  program::InspectItemWords& shared = program::InspectItems;
  if (!BuildLineExpression(shared.Word, sizeof shared.Word, shared.Line, sizeof shared.Line)) return;
  // One cell in and just below the cursor row: row 3 gives a y of 4 cell heights. The request
  // wants MDI-client pixels, hence the mapping.
  TPoint at(CellWidth(), (CursorRow + 1) * CellHeight());
  if (TMDIClient* client = FrameClient()) MapWindowPoints(client, &at, 1);
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  rq.Param[0] = at.x;
  rq.Param[1] = at.y;
  rq.Param[2] = reinterpret_cast<intptr_t>(shared.Line);
  rq.Param[3] = reinterpret_cast<intptr_t>(shared.Word);
  OpenInspectWindow();
}

void TInsWindow::CmWatch() {
  char line[program::kInspectLineSize];
  // Built straight into SharedText, because the posted event is handled after this method and its
  // locals are gone.
  if (!BuildLineExpression(engine::Shared.SharedText, sizeof engine::Shared.SharedText, line, sizeof line)) return;
  PostEngineKey(engine::kEventAddWatch);
}

void TInsWindow::CmView() {
  char expression[kInsTextSize];
  char line[program::kInspectLineSize];
  if (!BuildLineExpression(expression, sizeof expression, line, sizeof line)) return;
  // Leaves out the line's first character. An empty line is passed as it stands, since line + 1
  // would step past its terminator.
  std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s", line[0] ? line + 1 : line);
  PostEngineKey(engine::kEventPrintLine);
}

void TInsWindow::CmRange() {
  if (!RangeKind(State.Kind)) {
    Beep();
    return;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%ld,%ld", static_cast<long>(ElementBase),
                static_cast<long>(int64_t{ElementBase} + LineCount - 2));
  RunInsRangeDialog(*this, text);
}

void TInsWindow::CmChange() {
  if (IsReadOnly()) {
    Beep();
    return;
  }
  RunInsChangeDialog(*this);
}

void TInsWindow::CmRadix() {
  InsWindows.InspectRadix = InsWindows.InspectRadix == 10 ? 16 : 10;
  Refresh();
}

void TInsWindow::CeInspect(TCommandEnabler& ce) { ce.Enable(CursorRow != 0); }
void TInsWindow::CeRange(TCommandEnabler& ce) { ce.Enable(RangeKind(State.Kind)); }
void TInsWindow::CeChange(TCommandEnabler& ce) { ce.Enable(IsReadOnly() == 0); }

// ---- range and change

int TInsWindow::SetRange(const char* text) {
  uint32_t first = 0;
  uint64_t end = 0;
  if (!program::ParseElementRange(text, first, end)) return 0;
  const int rows = Rows();
  uint64_t newFirst = first, count = 0, top = 0;
  // For a pair, end is one past the last element; equal values mean a single element. "3,7" gives
  // first 3 and end 8, so count is 6: five elements and the header.
  if (end != first) {
    count = end - first + 1;  // last - first + 2
  } else {
    // A single element: the range grows to hold a window's worth from it, shown from its row.
    newFirst = std::min<uint64_t>(ElementBase, first);
    // With elements 0 to 9 shown in 10 rows, asking for 20 gives shownLast 9 and wantedLast 28, as
    // one row is the header. The range becomes 0 to 28, count 30, and top 20 puts element 20 on
    // the first row.
    const int64_t shownLast = int64_t{ElementBase} + LineCount - 2;
    const int64_t wantedLast = int64_t{first} + rows - 2;
    const int64_t newLast = std::max(shownLast, wantedLast);
    count = static_cast<uint64_t>(newLast - static_cast<int64_t>(newFirst) + 2);
    top = first - newFirst;
  }
  // LineCount has 32 bits. The test comes before any member is changed, so a refused range leaves
  // the window as it was.
  if (count > UINT32_MAX) {
    ReportCannotIns();
    return 0;
  }
  ElementBase = static_cast<uint32_t>(newFirst);
  LineCount = static_cast<uint32_t>(count);
  TopLine = static_cast<uint32_t>(top);
  std::snprintf(InsWindows.RangeExpression, sizeof InsWindows.RangeExpression, "%s", ExpressionText);
  InsWindows.RangeLineCount = LineCount;
  // Row 1 is list line TopLine + 1, which is the first element asked for.
  CursorRow = 1;
  ResizeToRows(static_cast<int>(std::min<uint32_t>(LineCount, kInsRangeRowLimit)));
  return 1;
}

int TInsWindow::ChangeValue(const char* text) {
  char expression[kInsTextSize];
  char line[program::kInspectLineSize];
  if (!BuildLineExpression(expression, sizeof expression, line, sizeof line)) return 0;
  char assignment[kInsTextSize];
  // The parentheses make the assignment apply to the whole expression, whatever operators it
  // holds: p->n and 5 give "(p->n)=5".
  const int n = std::snprintf(assignment, sizeof assignment, "(%s)=%s", expression, text ? text : "");
  // A cut-off text could still be a valid assignment of another value, so it is refused and not
  // evaluated.
  if (n < 0 || static_cast<size_t>(n) >= sizeof assignment) {
    ReportCannotIns();
    return 0;
  }
  if (!program::AssignExpression(assignment)) return 0;
  BuildLineExpression(expression, sizeof expression, line, sizeof line);
  Refresh();
  // The same storage may also be on show in these other windows.
  RefreshWindowList(kChangedWindows);
  return 1;
}

// ---- activation, system commands and the way back

void TInsWindow::EvMDIActivate(HWND activated, HWND deactivated) {
  if (activated == this)
    if (TInsWindow* next = NextInspector) {
      // The link is cut before the next window is destroyed, so an activation arriving meanwhile
      // does not find that window again.
      NextInspector = nullptr;
      next->Destroy();
      delete next;
      // This window is now the last of the chain, and slot 9 has to name it.
      WindowTable.Windows[kInspectWindow] = this;
    }
  TSubWindow::EvMDIActivate(activated, deactivated);
}

void TInsWindow::EvSysCommand(unsigned cmd, const TPoint& p) {
  // Windows uses the low four bits of a system command internally, so they are masked off before
  // comparing.
  if ((cmd & 0xFFF0) == SC_MINIMIZE) {
    ReturnToOwner();
    return;
  }
  // The flag is set only while the base handles the command.
  Front.InspectSysCommandFlag = 1;
  TOVWindow::EvSysCommand(cmd, p);
  Front.InspectSysCommandFlag = 0;
}

void TInsWindow::ReturnToOwner() {
  if (IsZoomed()) ToggleMaximizeChild();
  TOVWindow* owner = WindowByNumber(OwnerWindow);
  // With the owner gone, or itself an INS window, there is nothing outside the chain to activate,
  // so the chain is closed directly.
  if (!owner || owner->WindowNumber() == kInspectWindow) {
    CloseAllInspectWindows();
    return;
  }
  if (owner->IsIconic()) owner->ShowWindow(SW_RESTORE);
  owner->BringWindowToTop();
}

}  // namespace frontend
