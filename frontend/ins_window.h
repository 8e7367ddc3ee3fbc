#pragma once
// TInsWindow: the INS window (window number 9). It shows one C expression of the debugged
// program: a header line and, for a structure, array or pointer, one line per member or
// element, all printed by the INS line producers of the program model at each paint. INS
// windows form a chain of at most 21: an INS on a line opens the next window on that member
// or element; activating a window of the chain closes the windows after it, and activating any
// other window closes the whole chain.
#include <cstddef>
#include <cstdint>

#include "frontend/sub_window.h"
#include "program/ins_window_items.h"
#include "program/value_format.h"

namespace frontend {

constexpr int kInsChainLimit = 21;
constexpr int kInsTextSize = 1024;    // HeaderText and ExpressionText, NUL included
constexpr int kInsRowLimit = 20;      // rows a new window opens with at most
constexpr int kInsRangeRowLimit = 10; // rows a window keeps after a range at most
constexpr int kInsColumnLimit = 80;
constexpr int kInsTitleString = 1007;
constexpr int kInsLegendString = 709;

// Shared state of all INS windows.
struct InsWindowWords {
  uint16_t InspectRadix = 16;  // 10 or 16: the radix every INS window shows numbers in
  // The expression and LineCount of the last range set in any INS window.
  char RangeExpression[kInsTextSize + 2] = {};
  uint32_t RangeLineCount = 0;
};
extern InsWindowWords InsWindows;

class TInsWindow : public TSubWindow {
 public:
  TInsWindow(ui::TMDIClient& parent, const char* title);
  ~TInsWindow() override;

  const char* GetClassName() override { return "InsWindow"; }
  bool Find(ui::TEventInfo& ev) override;
  void Destroy(int retVal = 0) override;
  int GetRowLine(int row, uint32_t line, char* buffer, size_t size) override;
  int FirstSearchLine() const override { return 1; }  // line 0 is the header
  // Empties the header of every window of the chain and repaints them.
  void Refresh() override;

  int EvLButtonDblClk(unsigned flags, const ui::TPoint& p) override;
  void EvChar(unsigned ch, unsigned repeat, unsigned flags) override;
  void EvMDIActivate(ui::HWND activated, ui::HWND deactivated) override;
  void EvSysCommand(unsigned cmd, const ui::TPoint& p);

  void KeyF2() override {}
  void KeyF5() override { CmRadix(); }
  void KeyF6() override { CmInspect(); }
  void KeyF7() override { CmWatch(); }
  void KeyF8() override { CmView(); }
  void KeyF9() override { CmRange(); }
  void KeyF10() override { CmChange(); }

  void CmInspect();
  void CmWatch();
  void CmView();
  void CmRange();
  void CmChange();
  void CmRadix();
  void CeInspect(ui::TCommandEnabler& ce);
  void CeRange(ui::TCommandEnabler& ce);
  void CeChange(ui::TCommandEnabler& ce);

  // Brings the window that opened the chain to the top (which closes the chain).
  void ReturnToOwner();
  // The range dialog's text ("first,last" or a single element); 0 keeps the dialog open.
  int SetRange(const char* text);
  // The change dialog's text: assigned to the cursor line's expression; 0 keeps the dialog open.
  int ChangeValue(const char* text);
  // 1 when the cursor line's value cannot be assigned.
  int IsReadOnly();
  // The cursor line's expression and its header-form line; false (status 2 reported) when
  // the member or element expression does not fit.
  bool BuildLineExpression(char* expression, size_t expressionSize, char* line, size_t lineSize);

  TInsWindow* NextInspector = nullptr;
  int OwnerWindow = 0;       // window number of the window that opened the chain
  program::InspectStateWords State;
  uint32_t ElementBase = 0;  // element shown on list line 1
  char HeaderText[kInsTextSize] = {};
  char ExpressionText[kInsTextSize] = {};

 private:
  // The data line `line` (1 and up) into buffer (at least kInspectLineSize bytes).
  void PrintDataLine(uint32_t line, char* buffer);
  // BuildLineExpression without the status report.
  bool MakeLineExpression(char* expression, size_t expressionSize, char* line, size_t lineSize);
  // Takes the window out of the chain; slot 9 names the window before it.
  void Unlink();
  // Fits the window to r rows after a range, moving it up when it would pass the client.
  void ResizeToRows(int r);

  static const ui::TResponseEntry kResponses[];
};

// The first window of the chain, or null.
TInsWindow* FirstInsWindow();
int InsWindowCount();

// Opens an INS window from the engine's request parameters: x, y in MDI-client pixels, the
// header line and the expression; program::InspectState describes the value. A 22nd window is
// refused with a beep.
void OpenInspectWindow();
// Request 1: the place is a text cell of the serving window unless a window's INS event
// gave it in pixels.
void ServeInsRequest(TOVWindow& serving);
// The window title's note on the location shown: "(r10)" for a register, else "(@%08lx)".
void FormatAddressNote(const program::EvalValue& value, char* buffer, size_t size);

// The menu (4105) and the dialogs of the INS window.
void RegisterInsWindowResources();
// The range (101) and change (102) dialogs, modal over the window: 1 when OK closed them.
int RunInsRangeDialog(TInsWindow& parent, const char* text);
int RunInsChangeDialog(TInsWindow& parent);

}  // namespace frontend
