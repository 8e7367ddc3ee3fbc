#pragma once
// The file-open box. Its filter is the resource form "description|patterns|description|patterns"
// (patterns separated by ';', an empty pair ends the list); names match a pattern whatever their
// case, as on the file systems the filters were written for. Texts are CP932.
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

struct TOpenSaveData {
  std::string Filter;
  std::string InitialDir;  // empty: the current directory
  std::string FileName;    // the chosen path after IDOK
};

class TFileOpenDialog {
 public:
  TFileOpenDialog(TWindow* parent, TOpenSaveData& data) : parent_(parent), data_(data) {}
  virtual ~TFileOpenDialog() = default;
  // Runs the box modally: IDOK with data.FileName set, or IDCANCEL.
  int Execute();

 protected:
  // Called once the box exists and before it shows (the box is centred over its parent by default).
  virtual void SetupWindow() {}

 private:
  TWindow* parent_;
  TOpenSaveData& data_;
};

// One filter of the resource form as the toolkit's name filter, every pattern letter matching
// either case: "実行ﾌｧｲﾙ (*.OUT)|*.OUT" gives "実行ﾌｧｲﾙ (*.OUT) (*.[oO][uU][tT])" (UTF-8).
std::vector<std::string> FileDialogNameFilters(const std::string& cp932Filter);

}  // namespace ui
