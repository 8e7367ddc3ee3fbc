#pragma once
// The memory window's two dialogs: the address (103: an address and a column count) and the data
// entry (104: a data text written unit after unit, open until Cancel). Their fields keep lists
// of the texts entered, newest first, in the window.
namespace frontend {

class TMemoryWindow;

enum : int { kMemoryAddressDialog = 103, kMemoryDataDialog = 104 };
// Help contexts of the two dialogs.
enum : int { kMemoryAddressHelp = 1066, kMemoryDataHelp = 1027 };
void RegisterMemoryDialogResources();
// Modal; the address dialog ends when the window takes the address, the data dialog on Cancel.
int RunMemoryAddressDialog(TMemoryWindow& window);
int RunMemoryDataDialog(TMemoryWindow& window);

}  // namespace frontend
