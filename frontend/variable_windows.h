#pragma once
// The watch window (0) and the local window (4): lines of expressions and variables whose
// structured items expand into member and element lines. Both inspect an item (Tab, F6) and
// add it as a watch (Ctrl+W, F7); the watch window also adds, deletes and clears watches.
#include <string>

#include "frontend/sub_window.h"

namespace frontend {

class TVariableWindow : public TSubWindow {
 public:
  using TSubWindow::TSubWindow;
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  void EvChar(unsigned ch, unsigned repeat, unsigned flags) override;
  void KeyF6() override { CmInspect(); }
  void KeyF7() override { CmWatch(); }

  void CmInspect();
  virtual void CmWatch();
  void CmExpand() { RowAction(); }
  void CeExpand(ui::TCommandEnabler& ce);
  void RowAction();

  // The text of list line n (with bit 15: its item's expression), "" past the end.
  virtual std::string LineText(uint32_t n) = 0;
  virtual int ToggleItem(uint32_t line) = 0;
  char CursorRowText[kRowTextSize] = {};

 protected:
  // The window has items to act on (the watch window: watches exist).
  virtual bool HasItems() { return LineCount > 0; }
  bool CursorItemMarked();
  // Enabled while no run is in progress and the window has items.
  void CeItems(ui::TCommandEnabler& ce) { ce.Enable(NoRunInProgress() && HasItems()); }
};

class TWatchWindow : public TVariableWindow {
 public:
  TWatchWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "WatchWindow"; }
  bool Find(ui::TEventInfo& ev) override;
  void UpdateScrollBar(int force) override;
  void KeyIns() override { CmAdd(); }
  void KeyDel() override { CmDelete(); }
  void KeyF3() override { CmDeleteAll(); }
  std::string LineText(uint32_t n) override;
  int ToggleItem(uint32_t line) override;

  void CmWatch() override;
  void CmAdd();
  void CmDelete();
  void CmDeleteAll();
  void CeWatch(ui::TCommandEnabler& ce);
  void CeAdd(ui::TCommandEnabler& ce);
  void CeDelete(ui::TCommandEnabler& ce);

 protected:
  bool HasItems() override;

 private:
  // The cursor line is a member or element line of an entry.
  bool OnMemberLine();
  static const ui::TResponseEntry kResponses[];
};

class TLocalWindow : public TVariableWindow {
 public:
  TLocalWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "LocalWindow"; }
  bool Find(ui::TEventInfo& ev) override;
  void UpdateScrollBar(int force) override;
  void KeyF9() override { CmOffset(); }
  std::string LineText(uint32_t n) override;
  int ToggleItem(uint32_t line) override;

  void CmOffset();
  void CeOffset(ui::TCommandEnabler& ce);

 private:
  static const ui::TResponseEntry kResponses[];
};

constexpr int kWatchLimit = 16;

}  // namespace frontend
