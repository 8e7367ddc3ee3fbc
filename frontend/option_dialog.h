#pragma once
// Option dialogs described by data: each OptionItem binds a dialog control to a variable (or a
// callback) and says how the value is shown and read back. TOptDialog fills the controls when it
// opens, keeps dependent controls enabled with their master, and on OK reads the values back
// through the engine's parsers, staying open with the engine's message when one is refused.
#include <cstdint>
#include <vector>

#include "ui/dialog.h"

namespace frontend {

// (dialog window, control id, operation, the item's value) -> result. Operations 0 put the
// value into the control (256: update the dependants; 0: fill every control again), 1 the
// control was used (0: fill every control again), 2 read the control back (0: stay open).
using OptionCallback = int (*)(int window, int item, int operation, int argument);

// Bits 0-6 of the kind word: how the control shows the variable.
enum OptionKind : uint16_t {
  kOptMask8 = 1, kOptMask16 = 2, kOptMask32 = 3, kOptMask64 = 4,  // edit: value with mask
  kOptHex8 = 5, kOptHex16 = 6, kOptHex32 = 7, kOptHex64 = 8,       // edit: hexadecimal
  kOptDec8 = 9, kOptDec16 = 10, kOptDec32 = 11,                    // edit: decimal
  kOptFloat = 12,                                                  // edit: double in two halves
  kOptCheck8 = 13, kOptCheck16 = 14, kOptCheck32 = 15,             // check box: mask bits set
  kOptRadio8 = 16, kOptRadio16 = 17, kOptRadio32 = 18,             // radio button: equals value
  kOptCombo8 = 19, kOptCombo16 = 20, kOptCombo32 = 21,             // combo box item
  kOptUnless8 = 22, kOptUnless16 = 23, kOptUnless32 = 24,          // check box: differs from value
  kOptHexDword = 25,                                               // edit: "%08X"
  kOptCallback = 101, kOptCallbackReadAll = 102, kOptCallbackOnSelect = 103,
  kOptStatic = 127,
};
// Bits 8-15 of the kind word.
constexpr uint16_t kOptKindMask = 0x7F;
constexpr uint16_t kOptMaster = 0x100;          // its dependants need it checked
constexpr uint16_t kOptMasterInverted = 0x200;  // its dependants need it unchecked
constexpr uint16_t kOptDependant = 0x400;       // dependant of the nearest master before it
constexpr uint16_t kOptPositional = 0x800;      // (console form)
constexpr uint16_t kOptKeepEnabled = 0x1000;    // kinds 22-24: enabled with the master while it equals its value
constexpr uint16_t kOptAlwaysDisabled = 0x8000;

struct OptionItem {
  const char* keyword = nullptr;  // console form, none in dialogs
  uint16_t controlId = 0;
  const char* prefix = "";        // in front of a number, or a combo box item's text
  uint16_t kind = 0;
  void* target = nullptr;         // the variable; a static item's text (const char*)
  OptionCallback callback = nullptr;  // kinds 101-103
  // Value or mask (check boxes, radio buttons, combo items, kinds 22-24), width (6, 7), a
  // pointer to the mask (1-4) or to the high word (8, 12), or the callback's argument.
  intptr_t value = 0;
};

// Buttons of the option dialogs.
enum : int { kOptHelpButton = 9, kOptOkButton = 10, kOptCancelButton = 11 };

class TOptDialog : public ui::TDialog {
 public:
  TOptDialog(ui::TWindow* parent, int resId, uint16_t helpContext, uint16_t itemCount, OptionItem* items);
  ~TOptDialog() override;
  void SetupWindow() override;
  ui::LRESULT EvCommand(unsigned id, ui::HWND control, unsigned notifyCode) override;

  // Variables to controls; refresh 1 when filling again (combo lists are not extended then).
  void FillControls(int refresh);
  // Controls to variables; 1 when every value was accepted.
  int ReadControls(int buttonId);
  // The number the callbacks get as their window.
  int Handle() const { return handle_; }
  uint16_t HelpContext() const { return helpContext_; }

 private:
  int ShowItem(int index, int refresh);
  int ReadItem(int index, int buttonId);
  void UpdateDependants(int master);
  void ItemUsed(int index, unsigned notifyCode);
  ui::TComboBox* Combo(int id) const;

  uint16_t helpContext_;
  OptionItem* items_;
  int count_;
  int handle_ = 0;
  bool filling_ = false;  // notifications of the controls being filled are not uses
};

struct OptionDialogWords {
  std::vector<TOptDialog*> Open;  // innermost last
  int NextHandle = 0;
  uint16_t LastHelpContext = 0;   // the help asked for last (0 none)
};
extern OptionDialogWords OptionDialogs;

// Clears the engine's error flag and text and runs the dialog modally over the frame (with the
// caption given, or the resource's): 1 for OK, 0 for Cancel.
int RunOptionDialog(int dialogId, uint16_t helpContext, uint16_t itemCount, OptionItem* items,
                    const char* caption = nullptr);

// The option dialog open with this window number, or null.
TOptDialog* OptionDialogByHandle(int window);

// Help of an option dialog: its help context. WinHelp is not reachable from here yet.
void ShowOptionDialogHelp(uint16_t context);

// The register value dialog (110) over the register table's option callback.
constexpr int kRegisterValueDialog = 110;
constexpr uint16_t kRegisterValueHelp = 64;
constexpr int kRegisterValueEdit = 135;
constexpr int kRegisterValueGroup = 136;
void RegisterOptionDialogResources();
// Connects the register table's dialog hooks to dialog 110.
void InstallOptionDialogHooks();

}  // namespace frontend
