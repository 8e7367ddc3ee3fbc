#pragma once
// IOinputDialog: the small captionless box in which the user types an address, a register
// value, a field value or a string field's text, laid over the detail pane's cells that hold
// it, in the pane's font with the text selected. Enter or Ctrl+Enter confirm (the pane decides
// whether it takes the text; a refused text beeps and keeps the box); Esc, Up and Down cancel.
#include <memory>
#include <string>

#include "ui/ui.h"

namespace frontend {

class TIOInfo;

constexpr int kIoEntryDialog = 160;
constexpr int kIoEntryEdit = 101;

class TIOEdit : public ui::TEdit {
 public:
  TIOEdit(ui::TDialog* parent, int id, int textLimit) : ui::TEdit(parent, id, textLimit) {}
  bool Find(ui::TEventInfo& ev) override;
  void SetupWindow() override;
  void EvChar(unsigned ch, unsigned repeat, unsigned flags);
  void EvKeyDown(unsigned key, unsigned repeat, unsigned flags);

 private:
  static const ui::TResponseEntry kResponses[];
};

class IOinputDialog : public ui::TDialog {
 public:
  // column and row: the value's place in the pane's content; cells: the width; limit counts the
  // terminating NUL (the box takes limit - 1 characters).
  IOinputDialog(TIOInfo& pane, int column, int row, int cells, const char* text, int limit);
  void SetupWindow() override;
  void CmOk() override;
  TIOEdit* Edit() const { return edit_; }

 private:
  TIOInfo& pane_;
  int x_, y_, width_, height_;
  std::string text_;
  TIOEdit* edit_;  // owned as the box's child window
};

void RegisterIoEntryDialog();

}  // namespace frontend
