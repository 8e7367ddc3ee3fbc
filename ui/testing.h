#pragma once
// Helpers for tests of windows built on this layer: they read what a window shows, feed it input
// the way the toolkit would, and answer the boxes and dialogs that open.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {
class TWindow;
class TDialog;
}  // namespace ui

namespace ui::testing {

struct TImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  TColor At(int x, int y) const;
};

// The window's client-area picture as painted (the caret not included).
TImage GrabClient(TWindow& window);

// Runs the message loop for ms milliseconds, or until done() holds (true then).
void RunFor(int ms);
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Input as the toolkit delivers it to the window that has the focus (or to `window`).
// Modifiers: MK_SHIFT, MK_CONTROL, and kAlt.
inline constexpr unsigned kAlt = 0x100;
void PressKey(TWindow& window, unsigned vk, unsigned modifiers = 0);
void TypeText(TWindow& window, const char* utf8);
void MouseDown(TWindow& window, TPoint p, bool right = false, unsigned modifiers = 0);
void MouseUp(TWindow& window, TPoint p, bool right = false, unsigned modifiers = 0);
void MouseMove(TWindow& window, TPoint p, bool leftHeld = false);
void DoubleClick(TWindow& window, TPoint p);

// What the buttons of a window's title bar do.
void UserCloses(TWindow& window);
enum UserState { kMinimized, kMaximized, kRestored };
void UserSetsState(TWindow& window, UserState state);

// The message box open now.
struct OpenBox {
  std::string caption, text;  // CP932
  bool stopIcon = false, exclamationIcon = false, informationIcon = false;
  std::vector<int> buttons;   // IDOK, IDCANCEL, IDYES, IDNO in order
  int defaultButton = 0;      // the id of the default button
};
bool FindOpenMessageBox(OpenBox& box);
bool AnswerMessageBox(int id);
// The modal dialog open now, or null.
TDialog* OpenDialog();
// Presses a key in the open box or dialog.
void PressKeyInModal(unsigned vk);
// Alt and a letter in the open dialog as the keyboard gives them: true when a mnemonic took them.
bool PressMnemonicInModal(char letter);
// The id of the dialog's control that has the keyboard focus; -1 when none has it.
int FocusedItem(TDialog& dialog);
// The text a static of the dialog whose resource text is utf8 shows (a mnemonic's "&" is drawn as
// the underline of its letter); empty when there is no such static.
std::string LabelShown(TDialog& dialog, const char* utf8);
// Whether the dialog's list box `id` is wide enough for the picture and text of every item.
bool ListShowsWholeItems(TDialog& dialog, int id);
// Runs action from the loop as soon as a modal box or dialog is open (once).
void WhenModal(std::function<void()> action);

// The file-open box open now: the file names it lists in its directory (UTF-8, after its filter
// has been applied), and choosing a path (OK) or Cancel. False when no such box is open.
bool FileDialogOpen();
std::vector<std::string> FileDialogNames();
bool AnswerFileDialog(const std::string& utf8Path);
bool CancelFileDialog();
// Runs action from the loop as soon as a file-open box is open (once).
void WhenFileDialog(std::function<void()> action);

// Warnings and errors the toolkit reports (as it prints them), from the first call of
// WatchToolkitWarnings on; each call starts the list afresh.
void WatchToolkitWarnings();
std::vector<std::string> ToolkitWarnings();

// Runs action as soon as a popup menu is open (once), with the popup's title as shown (UTF-8),
// then closes the popup.
void WhenPopup(std::function<void(const std::string& title)> action);

// The items of the popup menu open now (separators left out), and choosing one of them by id
// (false when no popup is open or the item is not there or greyed).
struct PopupItem {
  unsigned id = 0;
  std::string text;  // UTF-8
  bool enabled = true, checked = false;
};
std::vector<PopupItem> OpenPopupItems();
bool ChoosePopupItem(unsigned id);

// Puts text on the clipboard as another program would (any characters, not only CP932 ones).
void SetClipboardUtf8(const char* utf8);

// Chooses the item with this command id in the frame's menu bar, as a click on it would.
bool ActivateMenuItem(TWindow& frame, unsigned id);

// The text of a menu bar popup's items as shown (UTF-8), for checking merges.
std::vector<std::string> MenuBarTitles(TWindow& frame);
// Every menu the frame's menu bar holds now, one entry per menu: first the bar itself (its
// popups' titles), then each popup and nested popup with its items (separators left out). Ids are
// the commands' (0 for a popup).
struct MenuItemShown {
  std::string text;  // UTF-8
  unsigned id = 0;
};
std::vector<std::vector<MenuItemShown>> MenuBarMenus(TWindow& frame);

}  // namespace ui::testing

namespace ui::testing {

// Saves a top-level window as shown to a PNG file, with its caption bar drawn above it (under a
// virtual display without a window manager nothing else draws one). False when it cannot.
bool SaveWindowPicture(TWindow& window, const std::string& pngPath);

}  // namespace ui::testing
