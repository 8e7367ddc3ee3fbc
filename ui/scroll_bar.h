#pragma once
// TScrollBar: a scroll-bar control, a child of a window with its own id. Its scroll requests go
// to the parent as WM_VSCROLL (code, thumb) with the control as the third argument; keys and the
// focus come to the control's own response table.
#include "ui/window.h"

namespace ui {

class TScrollBar : public TWindow {
 public:
  TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool vertical = true);
  const char* GetClassName() override { return "TScrollBar"; }
  void SetRange(int minPos, int maxPos);
  void GetRange(int& minPos, int& maxPos) const;
  void SetPosition(int pos);
  int GetPosition() const;

 protected:
  bool PerformCreate() override;

 private:
  bool vertical_;
};

}  // namespace ui
