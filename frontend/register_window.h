/*
 * Shows registers as text rows and turns keys, menu commands and double clicks into register
 * actions or view option changes. The base class handles scrolling and the cursor and asks
 * GetRowLine for each row's text; the commands act on the row under the cursor. Options are kept
 * outside the window as bits, and the command and enabler of one option must name the same bit.
 */
#pragma once
// TRegWindow: the register window (2), one row per register from the register layer.
#include "frontend/sub_window.h"

namespace frontend {

class TRegWindow : public TSubWindow {
 public:
  TRegWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "RegWindow"; }
  bool Find(ui::TEventInfo& ev) override;

  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  void UpdateScrollBar(int force) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  // The function keys call the command methods directly, so the enablers are not consulted; the
  // stopped-target test inside RowAction and ToggleOption still applies.
  void KeyF3() override { CmClear(); }
  void KeyF6() override { CmSymbol(); }
  void KeyF7() override { CmMemory(); }
  void KeyF9() override { CmDecimal(); }

  void CmChange();
  void CmClear();
  void CmIncrement();
  void CmDecrement();
  void CmDecimal() { ToggleOption(0x0001, false); }
  void CmMemory() { ToggleOption(0x0002, false); }
  void CmSymbol() { ToggleOption(0x0004, false); }
  // The one option here that changes the number of rows, hence true.
  void CmSystemRegs() { ToggleOption(0x0100, true); }
  void CeChange(ui::TCommandEnabler& ce);
  void CeIncrement(ui::TCommandEnabler& ce);
  void CeDecimal(ui::TCommandEnabler& ce) { CeOption(ce, 0x0001); }
  void CeMemory(ui::TCommandEnabler& ce) { CeOption(ce, 0x0002); }
  void CeSymbol(ui::TCommandEnabler& ce) { CeOption(ce, 0x0004); }
  void CeSystemRegs(ui::TCommandEnabler& ce) { CeOption(ce, 0x0100); }
  void CeNever(ui::TCommandEnabler& ce) { ce.Enable(false); }
  void CmNothing() {}

  // The cursor row's text as last fetched by GetRowLine, cut to kRowTextSize - 1 bytes.
  char CursorRowText[kRowTextSize] = {};

 private:
  void RowAction(int action);
  void ToggleOption(uint16_t bit, bool rowsChange);
  void CeOption(ui::TCommandEnabler& ce, uint16_t bit);
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
