#pragma once
// What the front end's dialogs share: centring over the frame, the history lists of their combo
// boxes, the Help button and the common dialog base.
#include <cstddef>
#include <string>

#include "ui/ui.h"

namespace frontend {

constexpr int kDialogTextLimit = 30;   // characters of a dialog's text field
constexpr int kHistoryLimit = 30;      // entries of a history list
constexpr int kHelpButton = 9;

// Moves the window so that its centre lies on the frame's, kept on the screen; size unchanged.
void CenterDialogOnMain(ui::TWindow& window);

// At most that many characters of a CP932 text (a double-byte character is one), never cut
// inside one.
std::string LimitCharacters(const std::string& text, int characters = kDialogTextLimit);

// Takes the combo box's edit text (at most 30 characters) into out (also returned), moves it to
// the top of the list without duplicates, at most 30 entries.
std::string AddComboHistory(ui::TComboBox& combo, char* out = nullptr, size_t size = 0);

// The history lists that outlive the dialogs.
struct DialogHistoryLists {
  ui::TComboBoxData ChangeHistory;        // dialog 102
  ui::TComboBoxData RangeHistory;         // 101
  ui::TComboBoxData ExpressionHistory;    // 115
  ui::TComboBoxData BreakAddressHistory;  // 116
  ui::TComboBoxData FindHistory;          // 107
};
extern DialogHistoryLists DialogHistory;
void ResetDialogHistory();

// The text of the last search: the newest entry of the find history.
std::string CurrentFindText();

// The combo box's list and edit text after AddComboHistory, kept in data.
void StoreComboHistory(const ui::TComboBox& combo, ui::TComboBoxData& data);

// The help file with HELP_CONTEXT and the context.
void ShowDialogHelp(unsigned context);
// Request 14: the help topic of a command token (index = token - 0x80; 0 the contents).
unsigned HelpContextOfToken(unsigned index);
void ShowHelpContext(unsigned index);

// A dialog of the debugger: it centres itself over the frame and its Help button (9) asks the help
// file for its context.
class TDebugDialog : public ui::TDialog {
 public:
  TDebugDialog(ui::TWindow* parent, int resId, unsigned helpContext)
      : ui::TDialog(parent, resId), helpContext_(helpContext) {}
  void SetupWindow() override;
  bool Find(ui::TEventInfo& ev) override;
  void CmHelp() { ShowDialogHelp(helpContext_); }
  void SetHelpContext(unsigned context) { helpContext_ = context; }
  unsigned HelpContext() const { return helpContext_; }

 private:
  unsigned helpContext_;
  static const ui::TResponseEntry kResponses[];
};

}  // namespace frontend
