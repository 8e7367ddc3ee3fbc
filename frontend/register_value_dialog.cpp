// Dialog 110: the value of one register, an option dialog over the register table's option
// callback (the register window's edit and run control's register edit reach it).
#include <algorithm>
#include <cstring>
#include <string>

#include "frontend/option_dialog.h"
#include "target/register_table.h"
#include "ui/ui.h"

using namespace target;

namespace frontend {

namespace {

// The register layer knows the dialog only by its window number, so the dialog is looked up at
// each call. A number that belongs to no option dialog is ignored.
void SetItemText(int window, int item, const char* text) {
  if (TOptDialog* dialog = OptionDialogByHandle(window)) dialog->SetDlgItemText(item, text);
}

// Copies at most size - 1 bytes and always terminates them: with size 4, the value "12345" arrives
// as "123". A size of 0 leaves the buffer untouched.
void GetItemText(int window, int item, char* text, size_t size) {
  if (size == 0) return;
  // Set before the lookup, so that a caller whose dialog is not found reads an empty string
  // instead of old buffer contents.
  text[0] = 0;
  TOptDialog* dialog = OptionDialogByHandle(window);
  if (!dialog) return;
  const std::string value = dialog->GetDlgItemText(item);
  const size_t n = std::min(value.size(), size - 1);
  std::memcpy(text, value.data(), n);
  text[n] = 0;
}

// The register number travels in the value of the edit item, next to the RegisterOption callback
// that serves it. The first argument is not used.
bool EditRegisterValue(int, int reg, const char* title) {
  OptionItem items[] = {
      {.controlId = kRegisterValueEdit, .kind = kOptCallback, .callback = RegisterOption, .value = reg},
      {.controlId = kRegisterValueGroup, .kind = kOptStatic},
  };
  // The 2 is the number of entries in items and has to change with the array. Only a result of 1
  // counts as true; every other result reports that no edit was made.
  return RunOptionDialog(kRegisterValueDialog, kRegisterValueHelp, 2, items, title) == 1;
}

}  // namespace

void RegisterOptionDialogResources() {
  using ui::ControlKind;
  // The group and edit ids must be the ones EditRegisterValue lists in its items, since the two
  // are matched by id. The title is empty here because the caller supplies it for each register.
  ui::RegisterDialogResource(kRegisterValueDialog, {"", {{ControlKind::GroupBox, kRegisterValueGroup, "", 0, 0, 1, 3},
                                                         {ControlKind::Edit, kRegisterValueEdit, "", 1, 0, 1, 3},
                                                         {ControlKind::DefButton, kOptOkButton, "了解", 2, 0},
                                                         {ControlKind::Button, kOptCancelButton, "ｷｬﾝｾﾙ", 2, 1},
                                                         {ControlKind::Button, kOptHelpButton, "ﾍﾙﾌﾟ(&H)", 2, 2}}});
}

// Gives the register layer its way into the dialogs without a direct call to the frontend. The two
// text functions serve the layer while a dialog is open, and the third opens one.
void InstallOptionDialogHooks() {
  RegisterHooks.SetDialogItemText = SetItemText;
  RegisterHooks.GetDialogItemText = GetItemText;
  RegisterHooks.EditRegisterDialog = EditRegisterValue;
}

}  // namespace frontend
