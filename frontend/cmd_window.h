#pragma once
// TCMDWindow: the command window (window 11), the engine's console. Typing goes to the engine
// through TMainWindow; it adds paste, the history and symbol lists, and hands the focus to the
// code window when the engine turns the code cursor on.
#include "frontend/main_window.h"

namespace frontend {

class TCMDWindow : public TMainWindow {
 public:
  TCMDWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "OVCMD"; }
  bool Find(ui::TEventInfo& ev) override;
  void RunEngine() override;

  // kCmCommandHistory and kCmSymbolList: Shift+F2 and Shift+F6 to the engine, which asks for the list.
  void CmHistory();
  void CmSymbolList();
  // Request 12. The list dialog is not part of the program yet: the list is cancelled.
  void HistoryList();
  // kCmPaste and request 15: the clipboard's text becomes the engine's pending input, read
  // as typing at its next key wait; the heartbeat frees it once read.
  void PasteText();
  void CePaste(ui::TCommandEnabler& ce);

 private:
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
