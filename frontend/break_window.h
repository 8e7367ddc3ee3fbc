#pragma once
// TBreakWindow: the breakpoint window (6): a header row and one line per breakpoint. Changes go
// to the engine as breakpoint-window events and gate operations.
#include "frontend/sub_window.h"

namespace frontend {

class TBreakWindow : public TSubWindow {
 public:
  TBreakWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "BreakWindow"; }
  bool Find(ui::TEventInfo& ev) override;

  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  void UpdateScrollBar(int force) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  void KeyIns() override { CmAdd(); }
  void KeyDel() override { CmDelete(); }
  void KeyF3() override { CmDeleteAll(); }
  void KeyF4() override { CmSave(); }
  void KeyF6() override { CmLoad(); }
  void KeyF7() override { AccessBreak(); }
  void KeyF9() override { CmToggle(); }

  // The next refresh puts the cursor on the last breakpoint.
  void SelectLastOnRefresh() { selectLast_ = true; }
  // The breakpoint number on the cursor line, with bit 15 when it is enabled; 0 when the
  // cursor is on no breakpoint.
  uint16_t CursorBreakState();

  void CmAdd();
  void CmToggle() { BreakOp(0x0000); }
  void CmDelete() { BreakOp(0x4000); }
  void CmDeleteAll() { BreakOp(0x8000); }
  void CmSave();
  void CmLoad();
  void AccessBreak();
  void CeAdd(ui::TCommandEnabler& ce);
  void CeOnBreak(ui::TCommandEnabler& ce);
  void CeToggle(ui::TCommandEnabler& ce);
  void CeAny(ui::TCommandEnabler& ce);
  void CeLoad(ui::TCommandEnabler& ce);
  void CeNever(ui::TCommandEnabler& ce) { ce.Enable(false); }

 private:
  int BreakCount() const;
  void BreakOp(uint16_t flags);
  bool selectLast_ = false;
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
