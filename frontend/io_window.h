#pragma once
// TIOWindow: the I/O register window (10). Its rows are the visible lines of the definition
// tree; the item under the cursor bar opens in the detail pane to the right. The client area
// holds, left to right, the tree (painted by the list base), the tree's own scroll bar, the
// splitter and the detail pane; a pop-up pane shows help texts.
#include <cstdint>

#include "frontend/sub_window.h"

namespace frontend {

class TIOInfo;
class TIOSeparater;
class TIOscrlbar;
class TIOHelp;

// State the window and its panes share (one window at a time).
struct IoWindowWords {
  uint16_t IoDetailMode = 0;  // 0 nothing, 1 register or text layout item, 2 group
  uint16_t IoCurrentNodeId = 0;
  uint16_t IoLastGroupId = 0;     // 0x8000: none
  uint16_t IoGroupCursor = 0;     // 1-based item of the group view
  uint16_t IoDetailActive = 0;    // 1 while the keyboard works in the detail pane
  uint16_t IoWindowClosing = 0;
  uint16_t IoGroupItemCount = 0;
  uint16_t IoGroupCursorNode = 0;
};
extern IoWindowWords IoWin;

enum : int { kIoDetailNone = 0, kIoDetailItem = 1, kIoDetailGroup = 2 };
constexpr uint16_t kIoNoGroup = 0x8000;
constexpr int kIoSplitterWidth = 4;
constexpr int kIoScrollBarId = 100;

// The two display words kept in the project file as the last "OptWin Status" values:
// IoStateWord (labels show titles in bit 15; bits 0-13 the node last shown) and IoTreeWidth
// (the tree pane's width in pixels).
uint16_t IoStateWord();
void SetIoStateWord(uint16_t word);
uint16_t IoTreeWidth();
void SetIoTreeWidth(uint16_t width);
// The tree width to lay the panes out with in a client `clientWidth` wide: the stored one
// within the splitter's drag limits; 0 (none chosen yet) takes `fit`, the width that shows the
// tree's labels whole, and without one (0) a third of the width; a window narrower than the two
// limits keeps the stored width.
int UsableTreeWidth(int stored, int clientWidth, int fit = 0);
// The splitter's drag limits in a client `clientWidth` wide (client x).
int SplitterMinimumX();
int SplitterMaximumX(int clientWidth);

class TIOWindow : public TSubWindow {
 public:
  TIOWindow(ui::TMDIClient& parent, const char* title);
  ~TIOWindow() override;
  bool Find(ui::TEventInfo& ev) override;
  void SetupWindow() override;

  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  void Refresh() override;
  void EvSize(unsigned sizeType, const ui::TSize& size) override;
  void UpdateScrollBar(int force) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  bool CanClose() override;
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void SetFont(const ui::LOGFONT& lf) override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;

  // The node shown at list line `line` (0-based).
  uint16_t GetNodeIdAtLine(uint32_t line);
  // The find searches every node, shown or inside a closed group: its line n is the label of
  // node n + 1, and a match opens the groups on the way to the node and selects it.
  int GetLine(int line, char* buffer) override;
  uint32_t SearchStartLine() const override;
  uint32_t SearchLineCount() const override;
  void GotoLine() override;
  void ShowHelpPane(const char* caption, uint32_t helpPosition, int x, int y, int width, int height);
  // Tab gives the keyboard to the detail pane (whose own Tab gives it back).
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
  // Keys the panes do not take, run on the tree.
  void ForwardKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void ForwardChar(unsigned ch, unsigned repeat, unsigned flags);
  void ForwardDefault() {}
  void LayoutPanes(int width, int height);
  // The tree width that shows the widest label of every node (at its depth, groups open) beside
  // the tree's scroll bar; 0 when there are no nodes.
  int FittingTreeWidth();
  // Puts node `id` under the cursor bar (its groups expanded): on the top row when it is not in
  // view, else the cursor moves to it.
  void SelectNode(uint16_t id);

  void CmShowName();
  void CmShowTitle();
  void CmShowHelp();
  void CmReload();
  void CeShowName(ui::TCommandEnabler& ce);
  void CeShowTitle(ui::TCommandEnabler& ce);
  void CeShowHelp(ui::TCommandEnabler& ce);
  void CeReload(ui::TCommandEnabler& ce) { ce.Enable(true); }

  TIOInfo* Info() const { return info_; }
  TIOHelp* Help() const { return help_; }
  TIOSeparater* Separater() const { return separater_; }
  TIOscrlbar* ScrollBar() const { return scrlbar_; }
  void HelpGone() { help_ = nullptr; }
  int SplitterX = 0;
  int SplitterWidth = kIoSplitterWidth;

 private:
  // The selection restored from IoStateWord at the top of the list.
  void LocateSelection();
  TIOInfo* info_ = nullptr;
  TIOHelp* help_ = nullptr;
  TIOSeparater* separater_ = nullptr;
  TIOscrlbar* scrlbar_ = nullptr;
  static const ui::TResponseEntry kResponses[];
};

// The I/O window when it is open.
TIOWindow* OpenIoWindow();
// The demonstration's view: the window placed at the bottom left with the timer counter open.
void ShowIoWindowForDemo();
// The window's menu (4106), legend and strings.
void RegisterIoWindowResources();

}  // namespace frontend
