// The watch and local windows.
#include "frontend/variable_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/heartbeat.h"
#include "frontend/list_windows.h"
#include "frontend/main_window.h"
#include "frontend/window_helpers.h"
#include "program/watch_list.h"
#include "program/window_lines.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

constexpr uint16_t kItemText = 0x8000;

int WatchCount() { return program::WatchTable.Count; }

// The text the engine's watch event reads.
void SetSharedExpression(const std::string& text) {
  // Text longer than the shared buffer is cut and still ends in a NUL. The "%s" keeps percent
  // signs in an expression from being read as formats.
  std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s", text.c_str());
}
constexpr size_t kItemTextSize = 256;

}  // namespace

// ---- shared by both

int TVariableWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  // Rows the base answers are done here; for the others the text of the cursor row is also kept in
  // CursorRowText.
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  std::snprintf(buffer, size, "%s", LineText(line).c_str());
  if (row != CursorRow) return kRowNormal;
  std::snprintf(CursorRowText, sizeof CursorRowText, "%s", buffer);
  return kRowCursor;
}

// Looks for the + or - mark of an item that can be toggled. The search starts at column 3, behind
// the number of a watch entry: in "12 +p" it finds the + at index 3. When nothing but blanks
// follows there, or the line has at most three characters, the first non-blank of the whole line
// is tested instead.
bool TVariableWindow::CursorItemMarked() {
  if (!HasItems()) return false;
  const std::string text = LineText(CursorLine());
  size_t at = text.find_first_not_of(' ', text.size() > 3 ? 3 : text.size());
  if (at == std::string::npos) at = text.find_first_not_of(' ');
  return at != std::string::npos && (text[at] == '+' || text[at] == '-');
}

void TVariableWindow::RowAction() {
  if (!engine::RequireTargetStopped()) return;
  if (LineCount == 0) return;
  // A nonzero result means the list changed, so the lines are counted and drawn anew.
  if (ToggleItem(CursorLine())) UpdateScrollBar(1);
}

int TVariableWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  if (!engine::RequireTargetStopped()) return -1;
  // The base class takes the click first, because RowAction works on the cursor line and not on
  // the clicked point. A double click on a header row toggles nothing.
  int row = TSubWindow::EvLButtonDblClk(flags, p);
  if (row >= HeaderRows()) RowAction();
  return row;
}

void TVariableWindow::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  // Characters are dropped while a drag selection is under way. Code 23 below is Ctrl+W.
  if (DragSelecting()) return;
  if (ch == '\t') {
    CmInspect();
  } else if (ch == 23) {
    CmWatch();
  } else {
    TSubWindow::EvChar(ch, repeat, flags);
  }
}

void TVariableWindow::CmInspect() {
  if (!engine::RequireTargetStopped()) return;
  if (!HasItems()) {
    Beep();
    return;
  }
  const std::string expression = LineText(CursorLine() | kItemText);
  engine::QueueCommandText(expression.c_str(), 0);
  // The point lies one cell in and just below the cursor row: row 4 with cells 16 high gives y =
  // 80. It is then converted to the MDI client's coordinates, if there is a client.
  TPoint at(CellWidth(), (CursorRow + 1) * CellHeight());
  if (TMDIClient* client = FrameClient()) MapWindowPoints(client, &at, 1);
  // The position must be in place before the event is posted.
  engine::Hs.EngineRequest.Param[0] = at.x;
  engine::Hs.EngineRequest.Param[1] = at.y;
  PostEngineKey(engine::kEventInspect);
}

void TVariableWindow::CmWatch() {
  if (!engine::RequireTargetStopped()) return;
  if (LineCount == 0) {
    Beep();
    return;
  }
  SetSharedExpression(LineText(CursorLine() | kItemText));
  PostEngineKey(engine::kEventAddWatch);
}

// The menu command needs a visible mark, while RowAction itself leaves the decision to ToggleItem.
void TVariableWindow::CeExpand(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && CursorItemMarked()); }

// ---- watch window

const TResponseEntry TWatchWindow::kResponses[] = {
    OnCommand<kCmInspect, &TWatchWindow::CmInspect>(),    OnEnabler<kCmInspect, &TWatchWindow::CeItems>(),
    OnCommand<kCmWatch, &TWatchWindow::CmWatch>(),      OnEnabler<kCmWatch, &TWatchWindow::CeWatch>(),
    OnCommand<kCmWatchExpand, &TWatchWindow::CmExpand>(),     OnEnabler<kCmWatchExpand, &TWatchWindow::CeExpand>(),
    OnCommand<kCmWatchAdd, &TWatchWindow::CmAdd>(),        OnEnabler<kCmWatchAdd, &TWatchWindow::CeAdd>(),
    OnCommand<kCmWatchDelete, &TWatchWindow::CmDelete>(),     OnEnabler<kCmWatchDelete, &TWatchWindow::CeDelete>(),
    OnCommand<kCmWatchDeleteAll, &TWatchWindow::CmDeleteAll>(),  OnEnabler<kCmWatchDeleteAll, &TWatchWindow::CeItems>(),
};

bool TWatchWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TWatchWindow::TWatchWindow(TMDIClient& parent, const char* title) : TVariableWindow(parent, title, kWatchWindow) {
  ApplyLayout(0);
}

std::string TWatchWindow::LineText(uint32_t n) {
  char text[kItemTextSize + 1] = {};
  if (program::GetWatchLineText(static_cast<uint16_t>(n), text) < 0) text[0] = 0;
  // The buffer has one byte more than kItemTextSize, and this byte is forced to NUL so that the
  // conversion to a string ends even when the text fills the rest.
  text[kItemTextSize] = 0;
  return text;
}

int TWatchWindow::ToggleItem(uint32_t line) { return program::ToggleWatchItem(1, static_cast<uint16_t>(line)); }

// The watch count is read live, but LineCount dates from the last UpdateScrollBar, so both must be
// above zero.
bool TWatchWindow::HasItems() { return WatchCount() > 0 && LineCount > 0; }

// An entry line has its number in the first two columns, so a blank in the second column marks a
// member line. An empty or one-character line does not count as one.
bool TWatchWindow::OnMemberLine() {
  const std::string text = LineText(CursorLine());
  return text.size() > 1 && text[1] == ' ';
}

void TWatchWindow::UpdateScrollBar(int) {
  LineCount = static_cast<uint32_t>(std::max(0, program::RefreshWatches()));
  if (Heartbeat.DeferredActivation && LineCount > 0) {
    SavedCursorRow = static_cast<uint16_t>(std::min<uint32_t>(LineCount, 0xFFFF));
    SavedTopLine = 0;
  }
  TSubWindow::UpdateScrollBar(1);
}

void TWatchWindow::CmWatch() {
  if (!engine::RequireTargetStopped()) return;
  const int count = WatchCount();
  // An entry line is already a watch, so only a member line can be added from here, and only below
  // the limit of 16. CeWatch tests the same conditions.
  if (LineCount == 0 || !OnMemberLine() || count < 1 || count >= kWatchLimit) {
    Beep();
    return;
  }
  SetSharedExpression(LineText(CursorLine() | kItemText));
  PostEngineKey(engine::kEventAddWatch);
}

void TWatchWindow::CmDelete() {
  if (!engine::RequireTargetStopped()) return;
  if (!HasItems() || OnMemberLine()) {
    Beep();
    return;
  }
  // The entry's number from the cursor line as it is now.
  const std::string number = LineText(CursorLine()).substr(0, 2);
  engine::RunEngineCommand(number.c_str(), engine::kGateDeleteWatch);
  UpdateScrollBar(1);
}

void TWatchWindow::CmDeleteAll() {
  if (!engine::RequireTargetStopped()) return;
  if (!HasItems()) {
    Beep();
    return;
  }
  engine::RunEngineCommand("*", engine::kGateDeleteWatch);
  UpdateScrollBar(1);
}

void TWatchWindow::CmAdd() {
  if (!engine::RequireTargetStopped()) return;
  if (WatchCount() >= kWatchLimit) {
    Beep();
    return;
  }
  // Asks again, with an empty text, until the engine takes the expression or the user cancels or
  // enters nothing.
  for (;;) {
    char text[kItemTextSize] = {};
    if (ListWindowHook.WatchDialog(*this, text, sizeof text) != 1 || text[0] == 0) return;
    // Cleared before each try, so that a nonzero code afterwards belongs to this expression.
    engine::Hs.StatusCode = 0;
    SetSharedExpression(text);
    PostEngineKey(engine::kEventAddWatch);
    // The engine is run here so that the posted event is worked off before StatusCode is read.
    if (TMainWindow* code = WindowTable.CurrentCode) code->RunEngine();
    if (engine::Hs.StatusCode == 0) return;  // the engine took the watch
  }
}

void TWatchWindow::CeWatch(TCommandEnabler& ce) {
  const int count = WatchCount();
  ce.Enable(NoRunInProgress() && LineCount > 0 && OnMemberLine() && count >= 1 && count < kWatchLimit);
}

void TWatchWindow::CeAdd(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && WatchCount() < kWatchLimit); }

void TWatchWindow::CeDelete(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && HasItems() && !OnMemberLine()); }

// ---- local window

const TResponseEntry TLocalWindow::kResponses[] = {
    OnCommand<kCmInspect, &TLocalWindow::CmInspect>(),  OnEnabler<kCmInspect, &TLocalWindow::CeItems>(),
    OnCommand<kCmWatch, &TLocalWindow::CmWatch>(),    OnEnabler<kCmWatch, &TLocalWindow::CeItems>(),
    OnCommand<kCmLocalExpand, &TLocalWindow::CmExpand>(),   OnEnabler<kCmLocalExpand, &TLocalWindow::CeExpand>(),
    OnCommand<kCmLocalOffset, &TLocalWindow::CmOffset>(),   OnEnabler<kCmLocalOffset, &TLocalWindow::CeOffset>(),
};

bool TLocalWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TLocalWindow::TLocalWindow(TMDIClient& parent, const char* title) : TVariableWindow(parent, title, kLocalWindow) {
  ApplyLayout(0);
}

std::string TLocalWindow::LineText(uint32_t n) {
  char text[kItemTextSize + 1] = {};
  if (program::GetLocalLineText(static_cast<uint16_t>(n), text) < 0) text[0] = 0;
  text[kItemTextSize] = 0;
  return text;
}

int TLocalWindow::ToggleItem(uint32_t line) { return program::ToggleLocalItem(1, static_cast<uint16_t>(line)); }

void TLocalWindow::UpdateScrollBar(int) {
  // The refresh works on 16-bit copies of the top line and cursor row, which are stored back
  // before the base class uses them; a top line of 70000 goes in as 65535.
  uint16_t top = static_cast<uint16_t>(std::min<uint32_t>(SavedTopLine, 0xFFFF));
  uint16_t cursor = SavedCursorRow;
  LineCount = static_cast<uint32_t>(std::max(0, program::RefreshLocals(top, cursor)));
  SavedTopLine = top;
  SavedCursorRow = cursor;
  TSubWindow::UpdateScrollBar(1);
}

void TLocalWindow::CmOffset() {
  if (!engine::RequireTargetStopped()) return;
  ToggleViewOption(kLocalOptions, 1);
  // The lines are fetched again because the option changes what they show; CeOffset reads the same
  // bit for its check mark.
  UpdateScrollBar(0);
}

void TLocalWindow::CeOffset(TCommandEnabler& ce) {
  ce.Enable(NoRunInProgress() && LineCount > 0);
  ce.SetCheck((ViewOptions(kLocalOptions) & 1) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

}  // namespace frontend
