#pragma once
// The About box (dialog 100): product name, version and copyright notice from the program
// file's version block; a value the block lacks leaves the dialog's own text.
#include "frontend/n_classes.h"

namespace frontend {

constexpr int kAboutDialog = 100;
constexpr int kAboutProduct = 100, kAboutVersion = 101, kAboutCopyright = 102;

class TAboutDlg : public ui::TDialog {
 public:
  explicit TAboutDlg(ui::TWindow* parent, const char* programFile = nullptr);
  ~TAboutDlg() override = default;
  void SetupWindow() override;

 private:
  const char* programFile_;  // null: the running program
};

void RegisterAboutResources();

}  // namespace frontend
