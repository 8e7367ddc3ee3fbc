/*
 * Works on two list boxes whose item data is the command id, so the right list itself is the
 * working copy of the toolbar. SetupWindow fills both lists, EvCommand sends list notifications
 * and button clicks to their handlers, and the edit handlers change the right list, select an
 * entry and call ShowSelection to bring the hint and the Up and Down buttons into line. The
 * current toolbar definition stays untouched until CmOk reads the list back through Entries and
 * passes it to SetCurrentToolbar.
 */
#include "frontend/toolbar_dialog.h"

#include <string>

#include "engine/engine_words.h"
#include "frontend/dialog_common.h"
#include "frontend/toolbar.h"
#include "host/codepage.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

// In the engine's message language.
std::string SeparatorLabel() { return engine::Eng.JapaneseFlag ? host::Utf8ToCp932("- ｾﾊﾟﾚｰﾀ -") : "- Separator -"; }
std::string SeparatorHint() { return engine::Eng.JapaneseFlag ? host::Utf8ToCp932("ｾﾊﾟﾚｰﾀ") : "Separator"; }

}  // namespace

void TToolListBox::SetupWindow() {
  TListBox::SetupWindow();
  EnableListKeys(Role == 1);
}

// Returns the index the item got, which the callers select, or a negative value when the insertion
// failed; no item data or picture is set then. Command 500 would take its label from string 1500.
int TToolListBox::AddCommand(int32_t id, int index) {
  std::string label = id == kSeparator ? SeparatorLabel() : GetResourceString(static_cast<unsigned>(id) + 1000);
  int at = InsertString(label.c_str(), index);
  if (at < 0) return at;
  // The id is widened with its sign, so the separator's -1 comes back as -1 when CommandAt narrows
  // the item data to 32 bits.
  SetItemData(at, static_cast<uintptr_t>(static_cast<intptr_t>(id)));
  if (id != kSeparator) SetItemPicture(at, id, kButtonFace);
  SetItemHeight(kToolItemHeight);
  return at;
}

// The last argument is the role, which ShowSelection and Focused test to tell the two lists apart.
TCustomDialog::TCustomDialog(TWindow* parent)
    : TDialog(parent, kToolbarDialog),
      buttons_(new TToolListBox(this, kToolButtonList, 0)),
      definition_(new TToolListBox(this, kToolDefinitionList, 1)) {}

void TCustomDialog::SetupWindow() {
  TDialog::SetupWindow();
  CenterDialogOnMain(*this);
  for (int32_t id : PlaceableCommands()) buttons_->AddCommand(id);
  for (int32_t id : CurrentToolbar()) definition_->AddCommand(id);
  // Add moves any command into the toolbar's list: both lists are as wide as the longest label.
  buttons_->WidenFor(*definition_);
  definition_->WidenFor(*buttons_);
  buttons_->SetSelIndex(0);
  definition_->SetSelIndex(0);
  ShowSelection(*buttons_);
  // Starts the dialog as if the left list had the focus: Add is enabled, while Delete, Up and Down
  // are disabled.
  Focused(*buttons_);
}

// Without a selection the hint and the buttons stay as they were. With three entries in the right
// list, index 0 enables only Down, index 1 both, and index 2 only Up.
void TCustomDialog::ShowSelection(TToolListBox& list) {
  const int sel = list.GetSelIndex();
  if (sel < 0) return;
  const int32_t id = list.CommandAt(sel);
  std::string hint = id == kSeparator ? SeparatorHint() : CommandHint(id);
  SetDlgItemText(kToolDescription, hint.c_str());
  if (list.Role == 1) {
    EnableDlgItem(kToolUp, sel > 0);
    EnableDlgItem(kToolDown, sel + 1 < list.GetCount());
  }
}

// Add takes its command from the left list, the other three act on the right list's selection, so
// the focus decides which of them are enabled.
void TCustomDialog::Focused(TToolListBox& list) {
  const bool definition = list.Role == 1;
  const bool selected = definition && definition_->GetSelIndex() >= 0;
  EnableDlgItem(kToolAdd, !definition);
  EnableDlgItem(kToolDelete, selected);
  EnableDlgItem(kToolUp, selected);
  EnableDlgItem(kToolDown, selected);
  // Up and Down were just enabled for any selection; this call disables the one that has nowhere
  // to go at either end of the list.
  if (selected) ShowSelection(*definition_);
}

LRESULT TCustomDialog::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  if (id == kToolButtonList || id == kToolDefinitionList) {
    TToolListBox& list = id == kToolButtonList ? *buttons_ : *definition_;
    if (notifyCode == LBN_SELCHANGE) ShowSelection(list);
    if (notifyCode == LBN_SETFOCUS) Focused(list);
    if (notifyCode == LBN_DELETEKEY && list.Role == 1) CmDelete();
    // List notifications end here, handled or not; of the clicks, those without a case, OK and
    // Cancel among them, go on to TDialog.
    return 0;
  }
  if (notifyCode == BN_CLICKED) {
    switch (id) {
      case kToolAdd: CmAdd(); return 0;
      case kToolDelete: CmDelete(); return 0;
      case kToolUp: CmUp(); return 0;
      case kToolDown: CmDown(); return 0;
      case kToolReset: CmReset(); return 0;
      case kToolHelp: ShowDialogHelp(kToolbarHelpContext); return 0;
      default: break;
    }
  }
  return TDialog::EvCommand(id, control, notifyCode);
}

void TCustomDialog::CmAdd() {
  const int from = buttons_->GetSelIndex();
  if (from < 0) return;
  // The toolbar keeps 63 entries and its end mark.
  if (definition_->GetCount() >= kToolbarSlots - 1) {
    MessageBeep();
    return;
  }
  const int sel = definition_->GetSelIndex();
  // The new entry goes behind the selected one and becomes the selection, so repeated Adds keep
  // their order: with entry 2 selected they land at 3, 4 and 5. Without a selection, -1 appends.
  const int at = definition_->AddCommand(buttons_->CommandAt(from), sel < 0 ? -1 : sel + 1);
  definition_->SetSelIndex(at);
  ShowSelection(*definition_);
}

void TCustomDialog::CmDelete() {
  const int sel = definition_->GetSelIndex();
  // The last remaining entry cannot be deleted, so the list never becomes empty this way.
  if (sel < 0 || definition_->GetCount() <= 1) return;
  definition_->DeleteString(sel);
  const int count = definition_->GetCount();
  // The index is kept, which selects the entry that moved up; deleting index 4 of five leaves
  // four, so index 3 is selected.
  if (count > 0) definition_->SetSelIndex(sel < count ? sel : count - 1);
  EnableDlgItem(kToolDelete, count > 0);
  ShowSelection(*definition_);
}

void TCustomDialog::CmUp() {
  const int sel = definition_->GetSelIndex();
  if (sel <= 0) return;
  const int32_t id = definition_->CommandAt(sel);
  definition_->DeleteString(sel);
  // From A B C with C selected, the deletion leaves A B and the insertion at 1 gives A C B.
  definition_->SetSelIndex(definition_->AddCommand(id, sel - 1));
  ShowSelection(*definition_);
}

void TCustomDialog::CmDown() {
  const int sel = definition_->GetSelIndex();
  if (sel < 0 || sel + 1 >= definition_->GetCount()) return;
  const int32_t id = definition_->CommandAt(sel);
  definition_->DeleteString(sel);
  // The deletion moves the follower to sel, so sel + 1 is the place behind it: A B C with A
  // selected becomes B C, then B A C.
  definition_->SetSelIndex(definition_->AddCommand(id, sel + 1));
  ShowSelection(*definition_);
}

void TCustomDialog::CmReset() {
  definition_->ClearList();
  for (int32_t id : DefaultToolbar()) definition_->AddCommand(id);
  definition_->SetSelIndex(0);
  ShowSelection(*definition_);
}

// Gives the ids in list order, separators as -1, without the end mark -2.
std::vector<int32_t> TCustomDialog::Entries() const {
  std::vector<int32_t> out;
  for (int i = 0; i < definition_->GetCount(); ++i) out.push_back(definition_->CommandAt(i));
  return out;
}

void TCustomDialog::CmOk() {
  std::vector<int32_t> entries = Entries();
  // The list is read and stored before the base class ends the dialog.
  SetCurrentToolbar(entries);
  TDialog::CmOk();
}

void RegisterToolbarDialogResources() {
  RegisterDialogResource(kToolbarDialog, {"ﾂｰﾙﾊﾞｰの設定",
                                          {{ControlKind::Static, 0, "ﾎﾞﾀﾝ(&B):", 0, 0},
                                           {ControlKind::ListBox, kToolButtonList, "", 1, 0, 6, 1},
                                           {ControlKind::Button, kToolAdd, "追加 →(&A)", 1, 1},
                                           {ControlKind::Button, kToolDelete, "← 削除(&D)", 2, 1},
                                           {ControlKind::Button, kToolUp, "上へ(&U)", 3, 1},
                                           {ControlKind::Button, kToolDown, "下へ(&W)", 4, 1},
                                           {ControlKind::Button, kToolReset, "ﾘｾｯﾄ(&R)", 5, 1},
                                           {ControlKind::Static, 0, "ﾂｰﾙﾊﾞｰ(&T):", 0, 2},
                                           {ControlKind::ListBox, kToolDefinitionList, "", 1, 2, 6, 1},
                                           {ControlKind::Static, kToolDescription, "", 7, 0, 1, 3},
                                           {ControlKind::DefButton, IDOK, "了解", 8, 0},
                                           {ControlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 8, 1},
                                           {ControlKind::Button, kToolHelp, "ﾍﾙﾌﾟ(&H)", 8, 2}}});
}

}  // namespace frontend
