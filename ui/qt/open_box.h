#pragma once
// The message box open now, for the test helpers. Private to the layer.
#include <QMessageBox>
#include <map>

namespace ui {

struct OpenBoxState {
  QMessageBox* box = nullptr;
  unsigned flags = 0;
  std::map<QAbstractButton*, int> ids;  // button -> IDOK, IDCANCEL, IDYES, IDNO
};

// The innermost box open, or one with box == null.
OpenBoxState& CurrentBox();

}  // namespace ui
