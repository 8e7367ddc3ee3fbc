// The stack and back-trace windows.
#include "frontend/stack_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/event_dispatch.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "frontend/command_ids.h"
#include "frontend/heartbeat.h"
#include "frontend/list_windows.h"
#include "frontend/main_window.h"
#include "frontend/window_helpers.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

// Columns 0 to 19 of a collected line are the source part, column 20 is the separator and the text
// starts at 21, so this value and the next must stay one apart.
constexpr size_t kSourceColumn = 20;
constexpr size_t kTextColumn = 21;
// Callers give the collector this size but allocate one byte more and zero it, so a line that
// fills all 200 bytes still ends in NUL.
constexpr size_t kBacktraceLineSize = 200;

}  // namespace

// ---- stack window

const TResponseEntry TStackWindow::kResponses[] = {
    OnCommand<kCmStackSymbol, &TStackWindow::CmSymbol>(),  OnEnabler<kCmStackSymbol, &TStackWindow::CeSymbol>(),
    OnCommand<kCmStackAddress, &TStackWindow::CmAddress>(), OnEnabler<kCmStackAddress, &TStackWindow::CeAddress>(),
};

// The window's own commands are looked up first; the base table answers only what is not found
// here.
bool TStackWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TStackWindow::TStackWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kStackWindow) {
  // The count is fixed for the life of the window, so the inherited UpdateScrollBar serves without
  // an override.
  LineCount = kStackWindowLines;
  ApplyLayout(0);
}

int TStackWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  buffer[0] = 0;
  ListWindowHook.FormatStackLine(buffer, size, static_cast<int>(line), ViewOptions(kStackOptions));
  // The row is compared, not the line: RepaintMove sets CursorRow to 0xFFFF for a moment to get
  // the old bar row back as a normal one.
  return row == CursorRow ? kRowCursor : kRowNormal;
}

void TStackWindow::Toggle(uint16_t bit) {
  // The enabler greys the menu command during a run, but F6 and F7 call the same methods directly,
  // so the check is needed here too.
  if (!engine::RequireTargetStopped()) return;
  ToggleViewOption(kStackOptions, bit);
  Repaint();
}

void TStackWindow::CeOption(TCommandEnabler& ce, uint16_t bit) {
  ce.Enable(NoRunInProgress());
  ce.SetCheck((ViewOptions(kStackOptions) & bit) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

// ---- back-trace window

void ShapeBacktraceLine(const char* line, uint16_t options, char* out, size_t size) {
  if (size == 0) return;
  out[0] = 0;
  // Reading stops after 200 bytes even when the line has no NUL among them.
  const size_t length = strnlen(line, kBacktraceLineSize);
  std::string shown;
  if (options & 1) shown.assign(line, std::min(length, kSourceColumn));
  if (length > kSourceColumn) shown += line[kSourceColumn];
  if (length > kTextColumn) {
    const char* text = line + kTextColumn;
    const char* end = line + length;
    // With bit 1 clear, "1234:5678 main" in the text column becomes "main". The unsigned compare
    // keeps bytes from 0x80 up inside the word instead of taking them for negative values. A word
    // without an end runs to the end of the line, and nothing is appended.
    if (!(options & 2)) {
      while (text < end && static_cast<unsigned char>(*text) > 32) ++text;
      if (text < end) ++text;  // the blank that ends the word
    }
    shown.append(text, end);
  }
  std::snprintf(out, size, "%s", shown.c_str());
}

const TResponseEntry TBtraceWindow::kResponses[] = {
    OnCommand<kCmInspect, &TBtraceWindow::CmGotoFrame>(), OnEnabler<kCmInspect, &TBtraceWindow::CeGotoFrame>(),
    OnCommand<kCmBackTraceSource, &TBtraceWindow::CmSource>(),    OnEnabler<kCmBackTraceSource, &TBtraceWindow::CeSource>(),
    OnCommand<kCmBackTraceAddress, &TBtraceWindow::CmAddress>(),   OnEnabler<kCmBackTraceAddress, &TBtraceWindow::CeAddress>(),
};

bool TBtraceWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

TBtraceWindow::TBtraceWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kBackTraceWindow) {
  ApplyLayout(0);
}

int TBtraceWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  char collected[kBacktraceLineSize + 1] = {};
  ListWindowHook.GetBacktraceLine(static_cast<int>(line), collected, kBacktraceLineSize);
  ShapeBacktraceLine(collected, ViewOptions(kBacktraceOptions), buffer, size);
  return row == CursorRow ? kRowCursor : kRowNormal;
}

// The argument is ignored and 1 is passed on, because a newly collected chain can change whether
// the scroll bar is needed.
void TBtraceWindow::UpdateScrollBar(int) {
  // The count must be set before the base runs, which fits the cursor and top line to it. During a
  // run the window is empty.
  LineCount = NoRunInProgress() ? static_cast<uint32_t>(ListWindowHook.CollectBacktrace()) : 0;
  TSubWindow::UpdateScrollBar(1);
}

int TBtraceWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  int row = TSubWindow::EvLButtonDblClk(flags, p);
  // A double click on a header row selects nothing; Enter comes through the same path with the
  // cursor row.
  if (row >= HeaderRows()) CmGotoFrame();
  return row;
}

void TBtraceWindow::EvMDIActivate(HWND activated, HWND deactivated) {
  // This runs on activation and deactivation alike, and before the frames are collected.
  BreakAndWaitStopped();
  if (activated == this) LineCount = static_cast<uint32_t>(ListWindowHook.CollectBacktrace());
  TSubWindow::EvMDIActivate(activated, deactivated);
}

void TBtraceWindow::EvChar(unsigned ch, unsigned repeat, unsigned flags) {
  if (ch == '\t') {
    KeyF6();
    return;
  }
  TSubWindow::EvChar(ch, repeat, flags);
}

// The frame's line is read again in its raw form, so the queued text does not depend on the
// columns the options show. The text is queued before the key that is posted to act on it.
void TBtraceWindow::CmGotoFrame() {
  if (!engine::RequireTargetStopped() || LineCount == 0) return;
  char line[kBacktraceLineSize + 1] = {};
  ListWindowHook.GetBacktraceLine(static_cast<int>(CursorLine()), line, kBacktraceLineSize);
  if (TMainWindow* code = WindowTable.CurrentCode) ActivateChildWindow(code->WindowNumber());
  engine::QueueCommandText(line, 0);
  PostEngineKey(engine::kEventShowLocation);
  Heartbeat.DeferredActivation = kBackTraceWindow + 1;
}

void TBtraceWindow::Toggle(uint16_t bit) {
  if (!engine::RequireTargetStopped()) return;
  ToggleViewOption(kBacktraceOptions, bit);
  Repaint();
}

void TBtraceWindow::CeGotoFrame(TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && LineCount > 0); }

void TBtraceWindow::CeOption(TCommandEnabler& ce, uint16_t bit) {
  ce.Enable(NoRunInProgress());
  ce.SetCheck((ViewOptions(kBacktraceOptions) & bit) ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

}  // namespace frontend
