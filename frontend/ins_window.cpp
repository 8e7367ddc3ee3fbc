// TInsWindow: creation, the chain, the lines and the geometry; OpenInspectWindow and request 1.
#include "frontend/ins_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/console_printf.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "frontend/frame.h"
#include "frontend/main_window.h"
#include "frontend/window_helpers.h"
#include "host/messages.h"
#include "target/register_table.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

using namespace ui;

// Opens windows on inspected values and prints their lines on demand. A request goes through
// ServeInsRequest, which settles the position, to OpenInspectWindow, whose new window copies the
// shared InspectState and the request's texts. The windows form a chain from
// WindowTable.FirstInspect through NextInspector, in order of opening, and share one radix.
// Destroying a window takes those opened after it along, and the one before it becomes current.
InsWindowWords InsWindows;

namespace {

// The engine's display radix is InspectRadix while the producers print a window's lines.
struct InsRadixScope {
  // The initialiser runs before the constructor's body, so the engine's own radix is saved before
  // it is replaced, and it comes back on leaving the scope.
  uint16_t saved = engine::Eng.Radix;
  InsRadixScope() { engine::Eng.Radix = InsWindows.InspectRadix; }
  ~InsRadixScope() { engine::Eng.Radix = saved; }
};

void CopyText(char* out, size_t size, const char* text) {
  if (size == 0) return;
  std::snprintf(out, size, "%s", text ? text : "");
}

// A producer's line without the line feed it may begin with.
void StripLeadingLineFeed(char* text) {
  // The length of the whole text equals the rest plus its NUL: for a line feed and "ab", 3 bytes
  // move.
  if (text[0] == '\n') std::memmove(text, text + 1, std::strlen(text));
}

}  // namespace

TInsWindow* FirstInsWindow() { return static_cast<TInsWindow*>(WindowTable.FirstInspect); }

int InsWindowCount() {
  int n = 0;
  for (TInsWindow* w = FirstInsWindow(); w; w = w->NextInspector) ++n;
  return n;
}

// ---- construction and the chain

TInsWindow::TInsWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kInspectWindow) {
  SetHeaderRows(1);
  // The owner of a window opened from the chain is the owner of the chain.
  OwnerWindow = Front.CurrentWindowNumber;
  if (OwnerWindow == kInspectWindow)
    if (auto* current = dynamic_cast<TInsWindow*>(WindowTable.Windows[kInspectWindow])) OwnerWindow = current->OwnerWindow;
  ApplyLayout(0);

  if (TInsWindow* last = FirstInsWindow()) {
    while (last->NextInspector) last = last->NextInspector;
    last->NextInspector = this;
  } else {
    WindowTable.FirstInspect = this;
    // The first window of a chain fixes the radix for those that follow: 10 if the engine uses 10,
    // otherwise 16.
    InsWindows.InspectRadix = engine::Eng.Radix == 10 ? 10 : 16;
  }
  WindowTable.Windows[kInspectWindow] = this;

  // Each window keeps its own copy, since InspectState is shared and a later inspection can change
  // it while this window still prints lines.
  State = program::InspectState;
  const engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  CopyText(HeaderText, sizeof HeaderText, reinterpret_cast<const char*>(rq.Param[2]));
  CopyText(ExpressionText, sizeof ExpressionText, reinterpret_cast<const char*>(rq.Param[3]));
  switch (State.Kind) {
    case program::kInspectPlain: LineCount = 1; break;
    case program::kInspectPointer:
      LineCount = uint32_t{State.ItemCount} + 1;
      State.ElementSize = 0;
      break;
    case program::kInspectStruct: LineCount = uint32_t{State.ItemCount} + 1; break;
    case program::kInspectArray:
      // An element size of 0 (an array of empty structures) shows one element line.
      LineCount = State.ElementSize ? State.TotalSize / State.ElementSize + 1 : 2;
      break;
    default: LineCount = 0; break;
  }
  if ((State.Kind == program::kInspectPointer || State.Kind == program::kInspectArray) &&
      std::strcmp(ExpressionText, InsWindows.RangeExpression) == 0)
    LineCount = InsWindows.RangeLineCount;

  // The place: x, y from the request; c cells wide, r rows high, inside the MDI client.
  const int cells = CellWidth() > 0 ? CellWidth() : 1;
  TRect client(0, 0, 640, 480);
  if (TMDIClient* c = FrameClient()) client = c->GetClientRect();
  // About two thirds of the client's width: 640 pixels at 8 per cell are 80 cells, giving 54
  // columns, unless the limit is lower.
  const int columns = std::min(client.Width() / cells * 2 / 3 + 1, kInsColumnLimit);
  const int rows = static_cast<int>(std::min<uint32_t>(LineCount, kInsRowLimit));
  Attr.W = 2 * GetSystemMetrics(SM_CXFRAME) + columns * cells;
  Attr.H = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + rows * CellHeight();
  int x = static_cast<int>(std::max<intptr_t>(rq.Param[0], 0));
  int y = static_cast<int>(std::max<intptr_t>(rq.Param[1], 0));
  // A window that would stick out is slid back by its excess, but not past 0, so one wider than
  // the client starts at the left edge.
  if (x + Attr.W > client.right) x = std::max(client.right - Attr.W, 0);
  if (y + Attr.H > client.bottom) y = std::max(client.bottom - Attr.H, 0);
  Attr.X = x;
  Attr.Y = y;
}

TInsWindow::~TInsWindow() {
  // Deleted without Destroy (the client going): keep the rest of the chain reachable.
  if (WindowTable.FirstInspect == this) {
    WindowTable.FirstInspect = NextInspector;
  } else {
    for (TInsWindow* w = FirstInsWindow(); w; w = w->NextInspector)
      if (w->NextInspector == this) w->NextInspector = NextInspector;
  }
}

void TInsWindow::Unlink() {
  TInsWindow* before = nullptr;
  for (TInsWindow* w = FirstInsWindow(); w && w != this; w = w->NextInspector) before = w;
  // Clearing the link cuts off whatever follows this window, which is right only because Destroy
  // has already removed the later windows.
  if (before && before->NextInspector == this) {
    before->NextInspector = nullptr;
  } else if (WindowTable.FirstInspect == this) {
    WindowTable.FirstInspect = nullptr;
    before = nullptr;
  }
  if (WindowTable.Windows[kInspectWindow] == this) WindowTable.Windows[kInspectWindow] = before;
}

void TInsWindow::Destroy(int retVal) {
  if (TInsWindow* next = NextInspector) {
    // The link is cleared first, so the next window's Unlink ends its walk here and makes this
    // window current. In a chain A, B, C, destroying B removes C, makes B current, then removes B
    // and makes A current. The recursion takes windows down from the last one back.
    NextInspector = nullptr;
    next->Destroy();
    delete next;
  }
  Unlink();
  TSubWindow::Destroy(retVal);
}

// ---- lines

void TInsWindow::PrintDataLine(uint32_t line, char* buffer) {
  buffer[0] = 0;
  program::EvalValue value = State.Value;
  if (State.Kind == program::kInspectStruct) {
    // The member printer also works from this shared word, which another window may have changed,
    // so this window's value is put back before printing.
    program::InspectState.MemberWalkWord = State.MemberWalkWord;
    program::PrintVariableMembers(State.Kind, value, buffer, line - 1, State.Walk);
  } else {
    const uint32_t element = ElementBase + line - 1;
    program::PrintArrayElement(State.Kind, value, buffer, static_cast<int32_t>(element), State.ElementSize);
  }
  StripLeadingLineFeed(buffer);
}

int TInsWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  const bool header = row == 0 || (row == kSearchRow && line == 0);
  char text[kInsTextSize] = {};
  {
    InsRadixScope radix;
    if (header && HeaderText[0]) {
      CopyText(text, sizeof text, HeaderText);
    } else if (header) {
      // The expression is evaluated again; a header that printed whole is kept.
      program::EvalValue value = State.Value;
      // A message raised during evaluation keeps the text out of HeaderText, so the next request
      // evaluates again. On success State.Value is renewed as well, and data lines printed later
      // use the new value.
      if (program::PrintVariable(0, value, text, ExpressionText) && !engine::Hs.PendingMessage) {
        State.Value = value;
        CopyText(HeaderText, sizeof HeaderText, text);
      }
    } else {
      PrintDataLine(line, text);
    }
  }
  // Asked a second time because printing can itself leave a message pending; the base's answer
  // then takes the place of the text.
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  CopyText(buffer, size, text);
  if (header) return kRowNormal;
  return row == CursorRow ? kRowCursor : kRowNormal;
}

void TInsWindow::Refresh() {
  for (TInsWindow* w = FirstInsWindow(); w; w = w->NextInspector) {
    // An empty header makes GetRowLine evaluate the expression again at the repaint; otherwise the
    // old text would stay.
    w->HeaderText[0] = 0;
    w->Repaint();
  }
}

// ---- geometry after a range

void TInsWindow::ResizeToRows(int r) {
  const int rows = Rows();
  if (r == rows || !IsWindow()) {
    Commit();
    UpdateScrollBar(1);
    return;
  }
  Commit();
  TRect w = GetWindowRect();
  w.bottom += (r - rows) * CellHeight();
  if (TMDIClient* client = GetClient()) {
    const int limit = client->GetClientRect().bottom;
    // A window reaching below the client moves up by the excess and keeps its height unless its
    // top meets 0. With limit 400, top 100 and bottom 430 become 70 and 400.
    if (w.bottom > limit) {
      const int excess = w.bottom - limit;
      w.bottom = limit;
      w.top = std::max(w.top - excess, 0);
    }
  }
  MoveWindow(w, true);
  Invalidate(true);
  UpdateWindow();
  UpdateScrollBar(1);
}

// ---- opening

void FormatAddressNote(const program::EvalValue& value, char* buffer, size_t size) {
  // The range test comes before the table is indexed; a location outside it is shown as an address
  // instead.
  if (value.Class() == program::kClassRegister && value.location < kRegisterCount) {
    std::snprintf(buffer, size, "(%s)", RegisterTable[value.location].name);
    return;
  }
  engine::FormatToBuffer(buffer, size, "(@%08lx)", program::ValueAddress(value));
}

void OpenInspectWindow() {
  TMDIClient* client = FrameClient();
  if (!client) return;
  if (InsWindowCount() >= kInsChainLimit) {
    Beep();
    return;
  }
  Front.InspectSysCommandFlag = 1;
  char note[32];
  FormatAddressNote(program::InspectState.Value, note, sizeof note);
  const std::string title = GetResourceString(kInsTitleString) + note;
  auto* w = new TInsWindow(*client, title.c_str());
  w->SetIcon(kWindowMenuBase + kInspectWindow);
  w->SetMenuDescr(TMenuDescr(kWindowMenuBase + kInspectWindow, 0, 0, 0, 1, 0, 0));
  if (w->Create()) {
    w->UpdateScrollBar(1);
  } else {
    // The constructor has already entered the window in the chain and made it current, so a failed
    // creation must undo both before the delete.
    w->Destroy();
    delete w;
  }
  Front.InspectSysCommandFlag = 0;
}

void ServeInsRequest(TOVWindow& serving) {
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  TMainWindow* code = WindowTable.CurrentCode;
  if (!program::InspectItems.PlaceInPixels && code && code->IsWindow() && !code->IsIconic()) {
    // The request gives cells of the serving window: column 10 at 8 pixels is 80. The result is
    // mapped to the client and written back, because the constructor takes its position from the
    // request block.
    TPoint at(static_cast<int>(rq.Param[0]) * serving.CellWidth(), static_cast<int>(rq.Param[1]) * serving.CellHeight());
    if (TMDIClient* client = FrameClient()) code->MapWindowPoints(client, &at, 1);
    rq.Param[0] = at.x;
    rq.Param[1] = at.y;
  }
  OpenInspectWindow();
}

}  // namespace frontend
