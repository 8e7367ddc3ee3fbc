#pragma once
// The colour dialog (106): the background, text and mark colours of the window layouts, edited as
// red, green and blue on three scroll bars with a preview.
#include <array>
#include <cstdint>

#include "frontend/dialog_common.h"
#include "frontend/layout.h"

namespace frontend {

constexpr int kColorEntries = 27;  // windows 0-12 twice, and the code window's mark colour

// A component after a scroll bar message: line ±1, page ±16, top 0, bottom 255, thumb as given.
int ColorComponentAfter(int value, unsigned code, int thumb);

class SetupColorDialog : public TDebugDialog {
 public:
  enum : int { kRed = 100, kGreen = 101, kBlue = 102, kList = 103, kPreview = 104 };
  explicit SetupColorDialog(ui::TWindow* parent);
  void SetupWindow() override;
  void CmOk() override;
  bool Find(ui::TEventInfo& ev) override;
  void EvVScroll(unsigned code, unsigned thumb, ui::HWND control);
  void EvSelChange();
  // The entry being edited and its colour in the dialog's copy.
  int Entry() const { return entry_; }
  // Selects list entry e as a click on it would.
  void SelectEntry(int e) { list_.SetSelIndex(e); }
  uint32_t EditedColor() const;
  void SetEditedColor(uint32_t c);

 private:
  void Select(int entry);
  void PaintPreview(ui::TDC& dc, const ui::TRect& r);
  std::array<WindowLayoutRecord, 15> copies_{};
  int entry_ = 0;
  ui::TListBox list_;
  ui::TDialogScrollBar bars_[3];
  ui::TOwnerDrawStatic preview_;
  static const ui::TResponseEntry kResponses[];
};

void RegisterColorDialogResource();
// Menu command kCmColors.
void RunColorDialog();

}  // namespace frontend
