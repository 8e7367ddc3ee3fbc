#pragma once
// TStackWindow (3): 128 stack words from SP up. TBtraceWindow (5): the frames of the call
// chain, innermost first; going to a frame shows it in the code window.
#include "frontend/sub_window.h"

namespace frontend {

constexpr uint32_t kStackWindowLines = 128;

class TStackWindow : public TSubWindow {
 public:
  TStackWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "StackWindow"; }
  bool Find(ui::TEventInfo& ev) override;
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  void KeyF6() override { CmSymbol(); }
  void KeyF7() override { CmAddress(); }

  void CmSymbol() { Toggle(1); }
  void CmAddress() { Toggle(2); }
  void CeSymbol(ui::TCommandEnabler& ce) { CeOption(ce, 1); }
  void CeAddress(ui::TCommandEnabler& ce) { CeOption(ce, 2); }

 private:
  void Toggle(uint16_t bit);
  void CeOption(ui::TCommandEnabler& ce, uint16_t bit);
  static const ui::TResponseEntry kResponses[];
};

class TBtraceWindow : public TSubWindow {
 public:
  TBtraceWindow(ui::TMDIClient& parent, const char* title);
  const char* GetClassName() override { return "BtraceWindow"; }
  bool Find(ui::TEventInfo& ev) override;
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  void UpdateScrollBar(int force) override;
  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  void EvMDIActivate(ui::HWND activated, ui::HWND deactivated) override;
  void EvChar(unsigned ch, unsigned repeat, unsigned flags) override;
  void KeyF6() override { CmGotoFrame(); }
  void KeyF7() override { CmAddress(); }
  void KeyF9() override { CmSource(); }

  void CmGotoFrame();
  void CmSource() { Toggle(1); }
  void CmAddress() { Toggle(2); }
  void CeGotoFrame(ui::TCommandEnabler& ce);
  void CeSource(ui::TCommandEnabler& ce) { CeOption(ce, 1); }
  void CeAddress(ui::TCommandEnabler& ce) { CeOption(ce, 2); }

 private:
  void Toggle(uint16_t bit);
  void CeOption(ui::TCommandEnabler& ce, uint16_t bit);
  static const ui::TResponseEntry kResponses[];
};

// A back-trace line as the window shows it: the source column (options bit 0), the separator,
// and the text from column 21 without its first word unless options bit 1 is set. A line too
// short for the text column, or whose word has no end, shows no more than it has.
void ShapeBacktraceLine(const char* line, uint16_t options, char* out, size_t size);

}  // namespace frontend
