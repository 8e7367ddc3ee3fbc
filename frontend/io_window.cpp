// The I/O register window: the tree rows, the second pass of the item under the cursor bar,
// groups opened and closed, the panes' layout and the window's commands.
#include "frontend/io_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frontend/command_ids.h"
#include "frontend/front_state.h"
#include "frontend/io_window_info.h"
#include "frontend/io_window_panes.h"
#include "frontend/layout.h"
#include "iodef/io_reader.h"
#include "iodef/io_register.h"
#include "iodef/iodef_interface.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;
using iodef::IoView;

IoWindowWords IoWin;

namespace {

// Layout.OptWin slots of the two display words.
constexpr int kStateWordSlot = 5;
constexpr int kTreeWidthSlot = 6;
constexpr int kLimitCells = 5;  // the splitter stays 5 average characters from either side

int DefaultFontWidth() { return std::max(1, TFont::SystemFixed().GetAveWidth()); }

}  // namespace

// The low 14 bits hold the id of the node last under the cursor bar, the top two bits are display
// flags.
uint16_t IoStateWord() { return static_cast<uint16_t>(Layout.OptWin[kStateWordSlot]); }

// The layout slot and the iodef copy must agree, so changes go through here and not to one of them
// alone.
void SetIoStateWord(uint16_t word) {
  Layout.OptWin[kStateWordSlot] = word;
  IoView.IoStateWord = word;
}

// Width 0 means that none has been stored yet; LayoutPanes then works one out.
uint16_t IoTreeWidth() { return static_cast<uint16_t>(Layout.OptWin[kTreeWidthSlot]); }
void SetIoTreeWidth(uint16_t width) { Layout.OptWin[kTreeWidthSlot] = width; }

int SplitterMinimumX() { return kLimitCells * DefaultFontWidth(); }
int SplitterMaximumX(int clientWidth) {
  return clientWidth - GetSystemMetrics(SM_CXVSCROLL) - kLimitCells * DefaultFontWidth();
}

// With an 8-pixel font and a 17-pixel scroll bar, a client of 600 pixels allows 40 to 543, so a
// stored 700 becomes 543. A stored 0 takes the fitting width, or a third of the client (200) when
// there is no fit.
int UsableTreeWidth(int stored, int clientWidth, int fit) {
  const int low = SplitterMinimumX(), high = SplitterMaximumX(clientWidth);
  if (stored == 0) stored = fit > 0 ? fit : clientWidth / 3;
  // std::clamp is undefined when the upper limit is below the lower one, so this return must come
  // first.
  if (high < low) return stored;  // too narrow for both limits: the splitter stays
  return std::clamp(stored, low, high);
}

TIOWindow* OpenIoWindow() {
  auto* w = dynamic_cast<TIOWindow*>(WindowTable.Windows[kIOWindow]);
  return w && w->IsWindow() ? w : nullptr;
}

const TResponseEntry TIOWindow::kResponses[] = {
    OnMessage<WM_LBUTTONDOWN, &TIOWindow::EvLButtonDown>(),
    OnCommand<kCmIoShowName, &TIOWindow::CmShowName>(),  OnEnabler<kCmIoShowName, &TIOWindow::CeShowName>(),
    OnCommand<kCmIoShowTitle, &TIOWindow::CmShowTitle>(), OnEnabler<kCmIoShowTitle, &TIOWindow::CeShowTitle>(),
    OnCommand<kCmIoShowHelp, &TIOWindow::CmShowHelp>(),  OnEnabler<kCmIoShowHelp, &TIOWindow::CeShowHelp>(),
    OnCommand<kCmIoReload, &TIOWindow::CmReload>(),    OnEnabler<kCmIoReload, &TIOWindow::CeReload>(),
};

bool TIOWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TSubWindow::Find(ev); }

// The order matters: the layout supplies the state word and tree width, and the definitions must
// be open before LocateSelection can look up the saved node. The panes made here may not be real
// windows yet, which is why other methods test IsWindow before moving or updating them.
TIOWindow::TIOWindow(TMDIClient& parent, const char* title) : TSubWindow(parent, title, kIOWindow) {
  ApplyLayout(0);
  IoView.IoStateWord = IoStateWord();
  SplitterX = IoTreeWidth();
  SplitterWidth = kIoSplitterWidth;
  info_ = new TIOInfo(*this);
  help_ = new TIOHelp(*this);
  separater_ = new TIOSeparater(*this);
  const WindowLayoutRecord& r = Record();
  info_->SetColors(TColor(r.colours[1]), TColor(r.colours[0]));
  scrlbar_ = new TIOscrlbar(*this);
  iodef::IoDefOpen();
  LocateSelection();
  IoWin.IoWindowClosing = 0;
  IoWin.IoDetailMode = kIoDetailNone;
}

TIOWindow::~TIOWindow() {
  delete help_;  // it tells the window when it goes
  iodef::IoDefClose();
  IoWin.IoDetailMode = kIoDetailNone;
  // Ids start at 1, so 0 matches no node and the next window to open reads its item afresh.
  IoWin.IoCurrentNodeId = 0;
}

void TIOWindow::SetupWindow() {
  TSubWindow::SetupWindow();
  // The list's scroll bar is the tree's own, at the tree pane's right edge.
  UseScrollBarControl(scrlbar_);
}

void TIOWindow::LocateSelection() {
  uint32_t line = 0;
  LineCount = static_cast<uint32_t>(iodef::IoDefLocate(IoStateWord() & 0x3FFF, &line));
  TopLine = SavedTopLine = line ? line - 1 : 0;
  CursorRow = SavedCursorRow = 0;
}

// Painting also drives the detail pane: the row under the cursor bar decides the detail mode, the
// current register and the saved node id, while the other rows only return their label. List lines
// count from 0 here and from 1 in the iodef calls.
int TIOWindow::GetRowLine(int row, uint32_t line, char* buffer, size_t size) {
  if (RowAnsweredByBase(line, buffer, size)) return kRowNormal;
  if (LineCount == 0) {
    buffer[0] = 0;
    IoWin.IoDetailMode = kIoDetailNone;
    return kRowNormal;
  }
  uint16_t id = 0;
  iodef::IoNode* node = iodef::IoDefNodeAt(line + 1, &id);
  if (!node) {
    buffer[0] = 0;
    return kRowNormal;
  }
  iodef::FormatIoNodeLabel(id, buffer, size, 0);
  if (row != CursorRow) return kRowNormal;
  if (node->flags & iodef::kNodeGroup) {
    // Moving to a different group puts the group cursor back to 1; repainting the same group keeps
    // it.
    if (IoWin.IoLastGroupId != kIoNoGroup && IoWin.IoLastGroupId != id) IoWin.IoGroupCursor = 1;
    IoWin.IoLastGroupId = id;
    IoWin.IoDetailMode = kIoDetailGroup;
    IoView.IoCurrentRegister = *node;
    if (info_) info_->ResetView();
  } else {
    IoWin.IoGroupCursor = 1;
    // A nonzero result means that the item could not be opened, so the detail pane gets nothing to
    // show.
    if (iodef::IoDefOpenItem(line + 1, 0) != 0) {
      IoWin.IoDetailMode = kIoDetailNone;
    } else {
      // Only a change of item copies the node and reads the register. Without this test each
      // repaint would read again and reset the selected field and the pane's view.
      if (id != IoWin.IoCurrentNodeId) {
        // The second pass filled in the node's fields of this item.
        if (iodef::IoNode* fresh = iodef::IoDefNode(id)) IoView.IoCurrentRegister = *fresh;
        if (!(IoView.IoCurrentRegister.flags & iodef::kNodeLayout)) {
          iodef::IoReadRegister();
          IoView.IoCurrentRegister.selectedField = 0;
        }
        if (info_) info_->ResetView();
      }
      IoWin.IoDetailMode = kIoDetailItem;
    }
  }
  // Set only after the comparison above, which needs the id from the previous paint.
  IoWin.IoCurrentNodeId = id;
  // Replaces the node id and keeps the two flag bits: 0x8005 with the bar on node 7 becomes
  // 0x8007.
  SetIoStateWord(static_cast<uint16_t>((IoStateWord() & 0xC000) | (id & 0x3FFF)));
  if (info_ && info_->IsWindow()) info_->Update(false);
  return kRowCursor;
}

uint16_t TIOWindow::GetNodeIdAtLine(uint32_t line) {
  uint16_t id = 0;
  iodef::IoDefNodeAt(line + 1, &id);
  return id;
}

// Searching runs over node ids and not over list lines, so nodes inside closed groups are found
// too. Search line n is node n + 1.
int TIOWindow::GetLine(int line, char* buffer) {
  if (line < 0 || static_cast<uint32_t>(line) >= SearchLineCount()) return -1;
  iodef::FormatIoNodeLabel(static_cast<uint32_t>(line) + 1, buffer, kRowTextSize, 0);
  return kRowNormal;
}

// The search line of the node under the cursor bar, which is its id less 1; an empty list or a
// line without a node starts at 0.
uint32_t TIOWindow::SearchStartLine() const {
  uint16_t id = 0;
  if (LineCount > 0) iodef::IoDefNodeAt(CursorLine() + 1, &id);
  return id > 0 ? id - 1u : 0u;
}

uint32_t TIOWindow::SearchLineCount() const { return LineCount > 0 ? iodef::IoStores.HighestNode : 0; }

// The search leaves a node id, but the base expects a list line. The id is therefore swapped for
// its line during the base call and put back afterwards, so that a following search still works
// with node ids.
void TIOWindow::GotoLine() {
  const int id = FoundLine();
  if (id <= 0) return;
  uint32_t line = 0;
  LineCount = static_cast<uint32_t>(iodef::IoDefLocate(static_cast<uint32_t>(id), &line));
  if (line == 0) return;
  // The base places the cursor bar on the list line; the groups opened above it move the rows.
  SetFoundLine(static_cast<int>(line));
  TSubWindow::GotoLine();
  UpdateScrollBar(1);
  SetFoundLine(id);
}

int TIOWindow::EvLButtonDblClk(unsigned flags, const TPoint& p) {
  if (LineCount == 0) return CursorRow;
  // Enter, or a point of exactly (0,0), acts on the cursor row. Otherwise the row comes from the
  // height: y 50 with 16-pixel cells is row 3.
  const bool enter = flags == kEnterAction || (p.x == 0 && p.y == 0);
  const int row = enter ? CursorRow : (CellHeight() > 0 ? p.y / CellHeight() : 0);
  if (row < 0 || static_cast<uint32_t>(row) >= LineCount - TopLine) return CursorRow;
  const uint32_t line = TopLine + static_cast<uint32_t>(row) + 1;
  iodef::IoNode* node = iodef::IoDefNodeAt(line, nullptr);
  if (!node || !(node->flags & iodef::kNodeGroup)) return CursorRow;
  // Both calls return the new number of visible lines, which the scroll bar update below depends
  // on.
  LineCount = static_cast<uint32_t>(node->collapsed ? iodef::IoDefExpand(line) : iodef::IoDefCollapse(line));
  UpdateScrollBar(1);
  return CursorRow;
}

// The argument is ignored and the base gets 1. The tree's scroll bar is a separate control, so its
// visibility is carried over by hand, and the detail pane is updated along with the list.
void TIOWindow::UpdateScrollBar(int) {
  TSubWindow::UpdateScrollBar(1);
  if (scrlbar_) {
    scrlbar_->Visible = (ScrollBarState & 2) ? 1 : 0;
    scrlbar_->UpdateVisibility();
  }
  if (info_ && info_->IsWindow()) info_->Update(false);
}

void TIOWindow::Refresh() {
  TOVWindow::Refresh();
  if (!info_) return;
  const WindowLayoutRecord& r = Record();
  info_->SetColors(TColor(r.colours[1]), TColor(r.colours[0]));
  info_->Invalidate(false);
}

void TIOWindow::EvSize(unsigned sizeType, const TSize& size) {
  TSubWindow::EvSize(sizeType, size);
  // A minimized window has no useful client area, so the panes keep their places.
  if (sizeType == SIZE_MINIMIZED) return;
  const TRect c = GetClientRect();
  LayoutPanes(c.Width(), c.Height());
}

void TIOWindow::LayoutPanes(int w, int h) {
  // The stored width is kept within the drag limits whenever the panes are laid out.
  const int tree = UsableTreeWidth(IoTreeWidth(), w, IoTreeWidth() == 0 ? FittingTreeWidth() : 0);
  // The limited width is written back, so a tree narrowed by a small window does not widen again
  // when the window grows.
  if (tree != IoTreeWidth()) SetIoTreeWidth(static_cast<uint16_t>(tree));
  SplitterX = tree;
  if (info_ && info_->IsWindow()) info_->MoveWindow(tree + SplitterWidth, 0, std::max(0, w - (tree + SplitterWidth) + 1), h);
  if (separater_ && separater_->IsWindow()) {
    separater_->MoveWindow(tree, 0, SplitterWidth, h);
    separater_->Invalidate(false);
    separater_->UpdateWindow();
  }
  if (scrlbar_ && scrlbar_->IsWindow()) {
    const int s = GetSystemMetrics(SM_CXVSCROLL);
    // The scroll bar lies inside the tree's width: a tree of 200 pixels with a 17-pixel bar puts
    // it at x 183.
    scrlbar_->MoveWindow(tree - s, 0, s, h);
    scrlbar_->UpdateVisibility();
  }
}

// Measures all nodes, including those in closed groups, so opening a group does not outgrow the
// width. A longest label of 20 characters with 8-pixel cells and a 17-pixel bar gives 21 * 8 + 17
// = 185. Without labels the result is 0, and UsableTreeWidth takes a third of the client.
int TIOWindow::FittingTreeWidth() {
  size_t widest = 0;
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    char label[kRowTextSize];
    widest = std::max(widest, std::strlen(iodef::FormatIoNodeLabel(id, label, sizeof label, 0)));
  }
  if (widest == 0) return 0;
  // One blank cell between the longest label and the scroll bar.
  return static_cast<int>(widest + 1) * CellWidth() + GetSystemMetrics(SM_CXVSCROLL);
}

void TIOWindow::Paint(TDC& dc, bool erase, TRect& rect) {
  TSubWindow::Paint(dc, erase, rect);
}

bool TIOWindow::CanClose() {
  IoWin.IoWindowClosing = 1;
  return TSubWindow::CanClose();
}

void TIOWindow::EvLButtonDown(unsigned modKeys, const TPoint& p) {
  // A click in the tree takes the active state back from the detail pane.
  IoWin.IoDetailActive = 0;
  TOVWindow::EvLButtonDown(modKeys, p);
}

void TIOWindow::SetFont(const LOGFONT& lf) {
  TSubWindow::SetFont(lf);
  if (info_) info_->SetFont(LayoutFont(Record()));
}

void TIOWindow::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  // Tab alone moves to the detail pane. The high bit of GetKeyState means that Ctrl is down, and
  // Ctrl+Tab goes on to the base.
  if (key == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000) && info_ && info_->IsWindow()) {
    IoWin.IoDetailActive = 1;
    info_->SetFocus();
    UpdateScrollBar(1);
    return;
  }
  TSubWindow::EvKeyDown(key, repeat, flags);
}

// Calls the base directly, so a forwarded Tab does not run into the pane switch in EvKeyDown.
void TIOWindow::ForwardKeyDown(unsigned key, unsigned repeat, unsigned flags) { TSubWindow::EvKeyDown(key, repeat, flags); }
void TIOWindow::ForwardChar(unsigned ch, unsigned repeat, unsigned flags) { TSubWindow::EvChar(ch, repeat, flags); }

void TIOWindow::SelectNode(uint16_t id) {
  uint32_t line = 0;
  LineCount = static_cast<uint32_t>(iodef::IoDefLocate(id, &line));
  if (line == 0) {
    UpdateScrollBar(1);
    return;
  }
  const uint32_t index = line - 1;
  const uint32_t rows = static_cast<uint32_t>(std::max(1, Rows()));
  // A node already in view keeps the top line: with TopLine 10 and 5 rows, index 12 goes to cursor
  // row 2. Index 15 is outside, so it becomes the top line with the cursor on row 0.
  if (index < TopLine || index >= TopLine + rows) {
    SavedTopLine = index;
    SavedCursorRow = 0;
  } else {
    SavedCursorRow = static_cast<uint16_t>(index - TopLine);
    SavedTopLine = TopLine;
  }
  UpdateScrollBar(1);
}

void TIOWindow::ShowHelpPane(const char* caption, uint32_t helpPosition, int x, int y, int width, int height) {
  if (!help_) return;
  // Must be read before the new position is stored, since a nonzero HelpPosition is what marks the
  // pane as visible.
  const bool wasVisible = help_->HelpPosition != 0;
  help_->HelpPosition = helpPosition;
  if (wasVisible) {
    // Where the pane's client area is now: the pane does not move.
    const TPoint at = help_->ClientToScreen(TPoint(0, 0));
    x = at.x;
    y = at.y;
  }
  if (!help_->IsWindow()) help_->Create();
  help_->MoveWindow(x, y, width, height);
  help_->SetCaption(caption);
  help_->Invalidate(true);
  help_->ShowWindow(SW_SHOW);
  // Showing the pane must not take the keyboard from the tree.
  SetFocus();
}

// ---- commands

void TIOWindow::CmShowName() {
  if (!(IoStateWord() & iodef::kStateShowTitles)) return;
  SetIoStateWord(static_cast<uint16_t>(IoStateWord() & ~iodef::kStateShowTitles));
  UpdateScrollBar(1);
}

void TIOWindow::CmShowTitle() {
  if (IoStateWord() & iodef::kStateShowTitles) return;
  SetIoStateWord(static_cast<uint16_t>(IoStateWord() | iodef::kStateShowTitles));
  UpdateScrollBar(1);
}

void TIOWindow::CeShowName(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(!(IoStateWord() & iodef::kStateShowTitles));
}

void TIOWindow::CeShowTitle(TCommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck((IoStateWord() & iodef::kStateShowTitles) != 0);
}

// The help's place and size are given in character cells and are scaled by the detail pane's cell
// size: column 10 with 8-pixel cells is 80 pixels from this window's left edge. Width and height
// each get one extra cell.
void TIOWindow::CmShowHelp() {
  const iodef::IoNode& r = IoView.IoCurrentRegister;
  if (IoWin.IoDetailMode == kIoDetailNone || r.helpPosition == 0 || !info_) return;
  char caption[iodef::kIoDefStringSize];
  iodef::IoDefString((IoStateWord() & iodef::kStateShowTitles) ? r.title : r.name, caption, sizeof caption);
  const int cw = info_->CellWidth(), ch = info_->LineHeight();
  const TPoint at = ClientToScreen(TPoint(cw * r.helpColumn, ch * r.helpRow));
  // ShowHelpPane does not receive the line count, so it is set on the pane beforehand.
  if (help_) help_->HelpLines = r.helpLines;
  ShowHelpPane(caption, r.helpPosition, at.x, at.y, cw * (r.helpWidth + 1), ch * (r.helpLines + 1));
}

void TIOWindow::CeShowHelp(TCommandEnabler& ce) {
  ce.Enable(IoWin.IoDetailMode != kIoDetailNone && IoView.IoCurrentRegister.helpPosition != 0);
}

// The saved state word survives the reload, so LocateSelection looks for the same node id in the
// new definitions and sets LineCount again. Clearing the current id makes the next paint read the
// item anew even when its id has not changed.
void TIOWindow::CmReload() {
  LineCount = static_cast<uint32_t>(iodef::IoDefOpen());
  IoWin.IoDetailMode = kIoDetailNone;
  IoWin.IoCurrentNodeId = 0;
  LocateSelection();
  if (info_) {
    info_->ClearFrames();
    info_->Invalidate(false);
  }
  UpdateScrollBar(1);
}

}  // namespace frontend
