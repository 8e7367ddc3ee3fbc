#pragma once
// Dialog 112, the toolbar settings: the placeable commands on the left, the toolbar's entries on
// the right; Add, Delete, Up, Down and Reset edit the right list, OK makes it the toolbar.
#include <cstdint>
#include <vector>

#include "ui/dialog.h"

namespace frontend {

constexpr int kToolbarDialog = 112;
enum ToolbarDialogControl : int {
  kToolDescription = 100, kToolButtonList = 101, kToolDefinitionList = 102, kToolReset = 103, kToolAdd = 104,
  kToolDelete = 105, kToolUp = 106, kToolDown = 107, kToolHelp = 9
};
constexpr int kToolItemHeight = 30;
constexpr int kToolbarHelpContext = 1015;

// An owner-drawn list of commands: role 0 the placeable commands, 1 the toolbar's entries.
class TToolListBox : public ui::TListBox {
 public:
  TToolListBox(ui::TDialog* parent, int id, int role) : ui::TListBox(parent, id), Role(role) {}
  void SetupWindow() override;
  // Appends (or inserts at index) a command (-1 a separator) with its picture and label.
  int AddCommand(int32_t id, int index = -1);
  int32_t CommandAt(int index) const { return static_cast<int32_t>(GetItemData(index)); }
  int Role;
};

class TCustomDialog : public ui::TDialog {
 public:
  explicit TCustomDialog(ui::TWindow* parent);
  ~TCustomDialog() override = default;
  void SetupWindow() override;
  ui::LRESULT EvCommand(unsigned id, ui::HWND control, unsigned notifyCode) override;
  void CmOk() override;

  void CmAdd();
  void CmDelete();
  void CmUp();
  void CmDown();
  void CmReset();
  // The entries of the definition list.
  std::vector<int32_t> Entries() const;

 private:
  void ShowSelection(TToolListBox& list);
  void Focused(TToolListBox& list);
  TToolListBox* buttons_;
  TToolListBox* definition_;
};

void RegisterToolbarDialogResources();

}  // namespace frontend
