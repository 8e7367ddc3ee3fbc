#pragma once
// The memory window's two dialogs: the address (103: an address and a column count) and the data
// entry (104: a data text written unit after unit, open until Cancel). Their fields keep lists
// of the texts entered, newest first, in the window.
#include <string>

#include "host/hook.h"

namespace ui {
class TComboBoxData;
}

namespace frontend {

class TMemoryWindow;

enum : int { kMemoryAddressDialog = 103, kMemoryDataDialog = 104 };
// Help contexts of the two dialogs.
enum : int { kMemoryAddressHelp = 1066, kMemoryDataHelp = 1027 };
constexpr int kDialogTextLimit = 30;

struct MemoryDialogHookTable {
  // The help file's topic for a context number (the Help button).
  host::Hook<void(int context)> ShowHelpContext{"ShowHelpContext"};
};
extern MemoryDialogHookTable MemoryDialogHook;

void RegisterMemoryDialogResources();
// Modal; the address dialog ends when the window takes the address, the data dialog on Cancel.
int RunMemoryAddressDialog(TMemoryWindow& window);
int RunMemoryDataDialog(TMemoryWindow& window);

// The text at the top of the list, an equal entry taken out, at most 30 kept. The place where
// the dialogs' shared history lists will take over.
void AddToHistory(ui::TComboBoxData& history, const std::string& text);

}  // namespace frontend
