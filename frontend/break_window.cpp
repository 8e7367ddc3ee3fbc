// The breakpoint window.
#include "frontend/break_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "commands/engine_gate.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/list_windows.h"
#include "frontend/window_helpers.h"
#include "program/program_hooks.h"
#include "program/symbol_store.h"
#include "target/breakpoints.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

namespace {

// BreakOp tests bit 0x2000 of this word and, finding it set, posts the word unchanged without
// looking at the cursor line, so an add or a load is announced wherever the cursor is.
constexpr uint16_t kBreakAdded = 0x2001;

// BS has left a text for BL.
bool SavedBreakTextExists() {
  // A null pointer and a zero length both count as no text.
  uint32_t length = 0;
  return program::StoredTextBytes(program::SavedBreakTextHandle(), length) != nullptr && length > 0;
}

}  // namespace

// The key handlers call the Cm methods directly and never pass through these enablers, which is
// why the commands check the target and the breakpoint count again themselves.
const TResponseEntry TBreakWindow::kResponses[] = {
    OnCommand<kCmBreakAdd, &TBreakWindow::CmAdd>(),        OnEnabler<kCmBreakAdd, &TBreakWindow::CeAdd>(),
    OnCommand<kCmBreakToggle, &TBreakWindow::CmToggle>(),     OnEnabler<kCmBreakToggle, &TBreakWindow::CeToggle>(),
    OnCommand<kCmBreakDelete, &TBreakWindow::CmDelete>(),     OnEnabler<kCmBreakDelete, &TBreakWindow::CeOnBreak>(),
    OnCommand<kCmBreakDeleteAll, &TBreakWindow::CmDeleteAll>(),  OnEnabler<kCmBreakDeleteAll, &TBreakWindow::CeAny>(),
    OnCommand<kCmAccessBreak, &TBreakWindow::AccessBreak>(),  OnEnabler<kCmAccessBreak, &TBreakWindow::CeNever>(),
    OnCommand<kCmBreakLoad, &TBreakWindow::CmLoad>(),       OnEnabler<kCmBreakLoad, &TBreakWindow::CeLoad>(),
    OnCommand<kCmBreakSave, &TBreakWindow::CmSave>(),       OnEnabler<kCmBreakSave, &TBreakWindow::CeAny>(),
};

bool TBreakWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TBreakWindow::TBreakWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kBreakWindow) {
  SetHeaderRows(1);
  // Row 0 holds the header, so 1 is the first row the cursor may rest on.
  CursorRow = SavedCursorRow = 1;
  BreakPoints.WindowInUse = true;
  ApplyLayout(0);
}

// LineCount includes the header: 4 lines mean 3 breakpoints, and a count still at 0 gives 0
// instead of -1.
int TBreakWindow::BreakCount() const { return LineCount > 0 ? static_cast<int>(LineCount) - 1 : 0; }

int TBreakWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  if (row == 0) {
    FormatBreakPointLine(buffer, size, 0);
    return kRowNormal;
  }
  // An empty list gives blank rows and no cursor bar.
  if (BreakCount() == 0) {
    buffer[0] = 0;
    return kRowNormal;
  }
  FormatBreakPointLine(buffer, size, static_cast<int>(line));
  return row == CursorRow ? kRowCursor : kRowNormal;
}

void TBreakWindow::UpdateScrollBar(int) {
  // At least one line is counted, because the header is there even without breakpoints.
  LineCount = static_cast<uint32_t>(std::max(1, GetBreakPointLineCount()));
  if (selectLast_ && BreakCount() > 0) {
    const uint32_t rows = static_cast<uint32_t>(Rows());
    SavedTopLine = LineCount > rows ? LineCount - rows : 0;
    SavedCursorRow = static_cast<uint16_t>(std::min(LineCount, rows) - 1);
  }
  // The request holds for one refresh and is dropped even when the list turned out empty.
  selectLast_ = false;
  TSubWindow::UpdateScrollBar(1);
}

int TBreakWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  int row = TSubWindow::EvLButtonDblClk(flags, p);
  // A double click on the header does not toggle.
  if (row >= HeaderRows()) CmToggle();
  return row;
}

// The state is read back from the formatted line: characters 1 and 2 are the number, with a blank
// for a missing ten, and character 5 is 'E' when enabled. Enabled breakpoint 12 gives 0x800C. A
// change to the column layout of FormatBreakPointLine must be matched here.
uint16_t TBreakWindow::CursorBreakState() {
  const int line = static_cast<int>(CursorLine());
  if (line < 1 || line > BreakCount()) return 0;
  char text[kRowTextSize] = {};
  FormatBreakPointLine(text, sizeof text, line);
  const int number = (text[1] == ' ' ? 0 : (text[1] - '0') * 10) + (text[2] - '0');
  return static_cast<uint16_t>(number | (text[5] == 'E' ? 0x8000 : 0));
}

// The flags choose the operation: 0 toggles and 0x4000 deletes the breakpoint on the cursor line,
// whose number is added (deleting number 12 sends 0x400C), while 0x8000 deletes all and carries no
// number.
void TBreakWindow::BreakOp(uint16_t flags) {
  if (!engine::RequireTargetStopped()) return;
  uint16_t parameter = flags;
  if (!(flags & 0x2000)) {
    // The line under the cursor bar as it is now, read afresh (a paint may still be pending).
    const uint16_t number = CursorBreakState() & 0x7FFF;
    if (BreakCount() == 0 || (flags != 0x8000 && number == 0)) {
      Beep();
      return;
    }
    if (flags != 0x8000) parameter = static_cast<uint16_t>(flags + number);
  }
  // The parameter is stored before the event is posted, so it is in place when the event is
  // handled.
  engine::Hs.EngineRequest.Param[0] = parameter;
  PostEngineKey(engine::kEventBreakWindow);
}

void TBreakWindow::CmAdd() {
  if (!engine::RequireTargetStopped()) return;
  // Counted afresh, so the limit is tested against the present list and not against the last
  // refresh.
  LineCount = static_cast<uint32_t>(std::max(1, GetBreakPointLineCount()));
  if (BreakCount() >= kBreakPointLimit) {
    Beep();
    return;
  }
  if (ListWindowHook.BreakPointDialog(*this) != 1) return;
  // The dialog may have changed the list, so the lines are counted again before the engine is
  // told.
  LineCount = static_cast<uint32_t>(std::max(1, GetBreakPointLineCount()));
  BreakOp(kBreakAdded);
}

void TBreakWindow::CmLoad() {
  if (!engine::RequireTargetStopped()) return;
  if (!SavedBreakTextExists()) {
    Beep();
    return;
  }
  engine::RunEngineCommand("", engine::kGateReloadBreaks);
  LineCount = static_cast<uint32_t>(std::max(1, GetBreakPointLineCount()));
  BreakOp(kBreakAdded);
}

void TBreakWindow::CmSave() {
  if (!engine::RequireTargetStopped()) return;
  if (BreakCount() == 0) {
    Beep();
    return;
  }
  engine::RunEngineCommand("", engine::kGateSaveBreaks);
}

void TBreakWindow::AccessBreak() {
  if (!engine::RequireTargetStopped()) return;
  ListWindowHook.AccessBreak();
}

// LineCount has the header in it, so "at most the limit" here means the same as fewer breakpoints
// than the limit in CmAdd.
void TBreakWindow::CeAdd(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && LineCount <= kBreakPointLimit); }

void TBreakWindow::CeOnBreak(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && CursorBreakState() != 0); }

void TBreakWindow::CeToggle(TCommandEnabler& ce) {
  const uint16_t state = CursorBreakState();
  ce.Enable(NoRunInProgress() && state != 0);
  // String 1005 serves both an enabled breakpoint and no breakpoint at all; 1006 is for a disabled
  // one.
  std::string text = GetResourceString(state == 0 || (state & 0x8000) ? 1005 : 1006);
  text += "\tF9,Enter";
  ce.SetText(text.c_str());
}

void TBreakWindow::CeAny(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && BreakCount() > 0); }

void TBreakWindow::CeLoad(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && SavedBreakTextExists()); }

}  // namespace frontend
