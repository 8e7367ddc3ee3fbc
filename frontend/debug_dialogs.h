#pragma once
// The modal dialogs of the debug windows: range (101), data change (102), module (105), find (107),
// run options (108), command history and symbol list (113), line number (114), INS or watch
// expression (115), breakpoint (116) and history frame number (118).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/dialog_common.h"

namespace frontend {

class TOVWindow;

enum DebugDialogId : int {
  kRangeDialog = 101, kChangeDialog = 102, kModuleDialog = 105, kColorDialog = 106, kFindDialog = 107,
  kRunOptionDialog = 108, kHistoryListDialog = 113, kCodeLineDialog = 114, kExpressionDialog = 115,
  kBreakPointDialog = 116, kFrameNumberDialog = 118,
};

void RegisterDebugDialogResources();

// 101 and 102: the text goes to the owning window's action (SetRange, ChangeValue), which answers
// 1 when it took the text; otherwise the dialog stays open.
class InsTextDialog : public TDebugDialog {
 public:
  using Action = std::function<int(const char* text)>;
  InsTextDialog(ui::TWindow* parent, int resId, ui::TComboBoxData& history, std::string initial, Action action);
  void SetupWindow() override;
  void CmOk() override;

 private:
  ui::TComboBox combo_;
  ui::TComboBoxData& history_;
  std::string initial_;
  Action action_;
};
class InsRngDialog : public InsTextDialog {
 public:
  InsRngDialog(ui::TWindow* parent, std::string current, Action setRange);
};
class InsChgDialog : public InsTextDialog {
 public:
  InsChgDialog(ui::TWindow* parent, Action changeValue);
};

// 105, over request 2's parameters.
class ModuleDialog : public TDebugDialog {
 public:
  explicit ModuleDialog(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;
  void EvListDoubleClick();
  bool Find(ui::TEventInfo& ev) override;

 private:
  ui::TListBox list_;
  static const ui::TResponseEntry kResponses[];
};

// 107: the text goes to out; the parent's direction word is read and, on a search, written.
class FindDialog : public TDebugDialog {
 public:
  FindDialog(TOVWindow* parent, std::string& out);
  void SetupWindow() override;
  void CmOk() override;
  void CmUp();
  void CmDown();
  bool Find(ui::TEventInfo& ev) override;

 private:
  TOVWindow* owner_;
  std::string& out_;
  ui::TComboBox combo_;
  static const ui::TResponseEntry kResponses[];
};

// 108: the execution mode (low four bits of the target-option word) and the case word.
class TOptDlg : public TDebugDialog {
 public:
  explicit TOptDlg(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;
};

// 113, over request 12's parameters.
class HistSymExtDialog : public TDebugDialog {
 public:
  explicit HistSymExtDialog(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;
  void EvListDoubleClick();
  bool Find(ui::TEventInfo& ev) override;

 private:
  ui::TListBox list_;
  bool history_ = true;
  static const ui::TResponseEntry kResponses[];
};

// 114: a line number or address for engine gate op 8.
class CodeLineDialog : public TDebugDialog {
 public:
  explicit CodeLineDialog(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;

 private:
  ui::TEdit edit_;
};

// 115: an expression for an INS window (ins true) or a watch; out is emptied first and on Cancel.
class InsWatchString : public TDebugDialog {
 public:
  InsWatchString(ui::TWindow* parent, bool ins, char* out, size_t size);
  void SetupWindow() override;
  void CmOk() override;
  void CmCancel() override;

 private:
  bool ins_;
  char* out_;
  size_t size_;
  ui::TComboBox combo_;
};

// 116: address, pass count and command, set through engine gate op 0.
class BreakPointDialog : public TDebugDialog {
 public:
  explicit BreakPointDialog(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;

 private:
  ui::TComboBox address_;
  ui::TEdit count_, command_;
};
constexpr int kBreakCommandLimit = 127;
// The breakpoint text: address, count and command joined by commas (no comma before an empty
// command); empty when it would not fit the engine's line.
std::string BuildBreakPointText(const std::string& address, const std::string& count, const std::string& command);

// 118: a cycle number (signed, 32 bits) into *out.
class HistFadrDialog : public TDebugDialog {
 public:
  HistFadrDialog(ui::TWindow* parent, int32_t* out);
  void CmOk() override;

 private:
  int32_t* out_;
  ui::TEdit edit_;
};

// The hooks of the breakpoint and watch windows' Ins.
int RunBreakPointDialog(ui::TWindow& parent);
int RunWatchDialog(ui::TWindow& parent, char* out, size_t size);

// Requests 2, 12 (through the command window), 18 and 23.
void ServeModuleDialog();
void ServeRunOptionDialog();
void ServeLineNumberDialog();
void ServeHistoryListDialog();

}  // namespace frontend
