#pragma once
// Menus. Menu resources are registered by number from templates whose texts are UTF-8 (kept so in
// the source); every run-time text (item texts read or changed) is CP932. A menu descriptor splits
// a menu resource's popups into the six merge groups; an MDI child's descriptor is merged into the
// frame's while the child is active: each group the child has popups for replaces the frame's.
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

struct TMenuItemTemplate {
  TMenuItemTemplate() = default;  // a separator
  TMenuItemTemplate(const char* itemText, unsigned itemId = 0, std::vector<TMenuItemTemplate> items = {})
      : text(itemText), id(itemId), popup(std::move(items)) {}
  const char* text = nullptr;  // UTF-8; "&" marks the mnemonic, "\t" starts the key hint; null: separator
  unsigned id = 0;
  std::vector<TMenuItemTemplate> popup;  // non-empty: a popup
};

// Registers (or replaces) menu resource `id`: its top-level entries are popups.
void RegisterMenuResource(int id, std::vector<TMenuItemTemplate> popups);
bool HasMenuResource(int id);

class TMenuDescr {
 public:
  enum TGroup { FileGroup, EditGroup, ContainerGroup, ObjectGroup, WindowGroup, HelpGroup, NumGroups };
  TMenuDescr() = default;
  TMenuDescr(int resId, int fileCount, int editCount, int containerCount, int objectCount, int windowCount,
             int helpCount);
  int GetId() const { return resId_; }
  int GetGroupCount(int group) const { return counts_[group]; }

 private:
  int resId_ = 0;
  int counts_[NumGroups] = {};
};

// A menu by handle: the frame's menu bar (its popups by position) or a popup.
class TMenu {
 public:
  explicit TMenu(HMENU handle) : handle_(handle) {}
  HMENU GetHandle() const { return handle_; }
  int GetMenuItemCount() const;
  unsigned GetMenuItemID(int pos) const;  // 0 for a separator, 0xFFFFFFFF for a popup
  HMENU GetSubMenu(int pos) const;
  bool EnableMenuItem(unsigned item, unsigned flags);  // MF_BYCOMMAND/MF_BYPOSITION | MF_GRAYED...
  bool CheckMenuItem(unsigned item, unsigned flags);
  bool ModifyMenu(unsigned item, unsigned flags, unsigned newId, const char* cp932Text);
  std::string GetMenuString(unsigned item, unsigned flags) const;
  bool IsEnabled(unsigned id) const;
  bool IsChecked(unsigned id) const;
  // Shows a popup at a screen point; the chosen command goes to owner as WM_COMMAND.
  bool TrackPopupMenu(unsigned flags, int x, int y, HWND owner);

 private:
  HMENU handle_;
};

// A popup menu built at run time: items in order (MF_SEPARATOR, MF_GRAYED, MF_CHECKED), shown at
// a screen point; it answers the id of the item chosen, 0 when the user chose nothing. Item ids
// must not be 0.
class TPopupMenu {
 public:
  TPopupMenu();
  ~TPopupMenu();
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;
  void AppendMenu(unsigned flags, unsigned id = 0, const char* cp932 = nullptr);
  unsigned TrackPopupMenuReturn(int x, int y);

 private:
  struct Item {
    unsigned flags, id;
    std::string text;
  };
  std::vector<Item> items_;
};

}  // namespace ui
