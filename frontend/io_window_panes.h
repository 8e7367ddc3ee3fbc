#pragma once
// The three small panes of the I/O window: the tree's scroll bar (its keys and focus go to the
// detail pane), the splitter between the tree and the detail pane, and the pop-up help pane.
#include <cstdint>

#include "ui/ui.h"

namespace frontend {

class TIOWindow;

class TIOscrlbar : public ui::TScrollBar {
 public:
  explicit TIOscrlbar(TIOWindow& window);
  bool Find(ui::TEventInfo& ev) override;
  // Shows the bar when the tree needs it, else hides it.
  void UpdateVisibility();
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvChar(unsigned ch, unsigned repeat, unsigned flags);
  void EvSetFocus(ui::HWND lost);
  uint16_t Visible = 0;

 private:
  TIOWindow& window_;
  static const ui::TResponseEntry kResponses[];
};

class TIOSeparater : public ui::TWindow {
 public:
  explicit TIOSeparater(TIOWindow& window);
  bool Find(ui::TEventInfo& ev) override;
  void SetupWindow() override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void EvLButtonDown(unsigned modKeys, const ui::TPoint& p);
  void EvMouseMove(unsigned modKeys, const ui::TPoint& p);
  void EvLButtonUp(unsigned modKeys, const ui::TPoint& p);
  void EvSize(unsigned sizeType, const ui::TSize& size);
  bool EvEraseBkgnd(ui::TDC&) { return true; }
  bool Dragging() const { return dragging_; }
  // The drag line's centre in the I/O window's client coordinates while dragging.
  int LineX() const { return lineX_; }

 private:
  void DrawDragLine(bool show);
  TIOWindow& window_;
  bool dragging_ = false;
  int lineX_ = 0, lineWidth_ = 0, lineHeight_ = 0, minX_ = 0, maxX_ = 0;
  ui::TWindow* line_ = nullptr;  // the drag line while dragging (a child of the I/O window)
  static const ui::TResponseEntry kResponses[];
};

class TIOHelp : public ui::TWindow {
 public:
  explicit TIOHelp(TIOWindow& window);
  ~TIOHelp() override;
  bool CanClose() override;
  void Paint(ui::TDC& dc, bool erase, ui::TRect& rect) override;
  void GetWindowClass(ui::TWindowClass& wc) override;
  uint32_t HelpPosition = 0;
  int HelpLines = 0;  // the shown item's help line count
  // The lines drawn by the last paint (tests).
  int LinesDrawn = 0;

 private:
  TIOWindow& window_;
};

}  // namespace frontend
