#pragma once
// The font chooser: screen fonts of fixed pitch, by face and size, starting from a given font.
// The toolkit's own idea of "fixed pitch" misses the CJK faces whose Latin letters are one cell and
// whose full-width letters are two (IPAGothic among them), so a face is offered when it passes that
// two-cell check itself.
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace ui {

// The faces of this system that pass the two-cell check (UTF-8), sorted.
std::vector<std::string> CellFaces();

// The dialog: list box kFaceList of faces, combo box kSizeBox of pixel sizes, OK, Cancel and a
// Help button that sends the registered "commdlg_help" message to the owner.
class TChooseFontDialog : public TDialog {
 public:
  enum : int { kFaceList = 1136, kSizeBox = 1138, kHelpButton = 1038 };
  struct TData {
    LOGFONT lf;
    bool helpButton = false;
  };
  TChooseFontDialog(TWindow* parent, TData& data);
  void SetupWindow() override;
  void CmOk() override;
  LRESULT EvCommand(unsigned id, HWND control, unsigned notifyCode) override;

 private:
  TData& data_;
  TListBox faces_;
  TComboBox sizes_;
};

}  // namespace ui
