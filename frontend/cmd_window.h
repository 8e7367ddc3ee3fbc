#pragma once
// TCMDWindow: the command window (window 11), the engine's console. Typing goes to the engine
// through TMainWindow; it adds paste and the history list request.
#include "frontend/main_window.h"

namespace frontend {

class TCMDWindow : public TMainWindow {
 public:
  TCMDWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "OVCMD"; }
  bool Find(ui::TEventInfo& ev) override;

  // Request 12. The list dialog is not part of the program yet: the list is cancelled.
  void HistoryList();
  // Command 409 and request 15: the clipboard's text becomes the engine's pending input.
  void PasteText();
  void CePaste(ui::TCommandEnabler& ce);

 private:
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
