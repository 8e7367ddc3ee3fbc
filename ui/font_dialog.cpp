/*
 * Lets the user pick a two-cell face and a pixel size and stores them in the caller's LOGFONT. The
 * constructor registers the dialog resource before the base class is given its id, SetupWindow
 * fills both boxes from the LOGFONT, and CmOk checks the choice and writes it back. data_ refers
 * to the caller's TData, which must outlive the dialog and is changed only by an accepted OK.
 * CellFaces works in UTF-8, while the list box and the LOGFONT hold CP932.
 */
#include "ui/font_dialog.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/codepage.h"
#include "ui/application.h"

namespace ui {

namespace {

constexpr int kFontDialogResource = 0x7F10;
constexpr int kSizes[] = {10, 12, 14, 16, 18, 20, 24, 28, 32};

// Measures narrow and wide Latin characters against '0', so a proportional face fails at the first
// that differs. With a cell of 8 pixels, the kana and the kanji must both measure 16. Only the 16
// pixel size is tried.
bool PassesCellCheck(const QString& family) {
  QFont f(family);
  f.setPixelSize(16);
  f.setKerning(false);
  QFontMetrics fm(f);
  int cell = fm.horizontalAdvance(QLatin1Char('0'));
  if (cell <= 0) return false;
  for (QChar c : QStringLiteral("iW.mM_"))
    if (fm.horizontalAdvance(c) != cell) return false;
  return fm.horizontalAdvance(QChar(0x3042)) == 2 * cell && fm.horizontalAdvance(QChar(0x6F22)) == 2 * cell;
}

void RegisterFontDialog() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterDialogResource(kFontDialogResource,
                         {"フォント", {{ControlKind::Static, -1, "フォント名(&F):", 0, 0},
                                       {ControlKind::ListBox, TChooseFontDialog::kFaceList, "", 1, 0, 4, 1},
                                       {ControlKind::Static, -1, "サイズ(&S):", 0, 1},
                                       {ControlKind::ComboBox, TChooseFontDialog::kSizeBox, "", 1, 1},
                                       {ControlKind::DefButton, IDOK, "了解", 1, 2},
                                       {ControlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 2, 2},
                                       {ControlKind::Button, TChooseFontDialog::kHelpButton, "ﾍﾙﾌﾟ(&H)", 3, 2}}});
}

}  // namespace

std::vector<std::string> CellFaces() {
  std::vector<std::string> faces;
  for (const QString& family : QFontDatabase::families()) {
    // Fixed-size bitmap faces are left out, since CmOk accepts any size from 6 to 96.
    if (!QFontDatabase::isSmoothlyScalable(family) && !QFontDatabase::isBitmapScalable(family)) continue;
    std::string utf8 = family.toStdString();
    std::string cp932;
    // The face must fit the font description's 32 bytes.
    if (!host::Utf8ToCp932Exact(utf8, cp932) || cp932.size() >= sizeof(LOGFONT{}.lfFaceName)) continue;
    if (PassesCellCheck(family)) faces.push_back(utf8);
  }
  std::sort(faces.begin(), faces.end());
  // unique drops only neighbouring duplicates, so it relies on the sort before it.
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// The comma expression registers the resource and then yields its id, so registration comes before
// the base constructor runs.
TChooseFontDialog::TChooseFontDialog(TWindow* parent, TData& data)
    : TDialog(parent, (RegisterFontDialog(), kFontDialogResource)), data_(data), faces_(this, kFaceList),
      sizes_(this, kSizeBox, 4) {}

void TChooseFontDialog::SetupWindow() {
  TDialog::SetupWindow();
  EnableDlgItem(kHelpButton, data_.helpButton);
  char face[sizeof data_.lf.lfFaceName + 1] = {};
  std::memcpy(face, data_.lf.lfFaceName, sizeof data_.lf.lfFaceName);
  int select = -1;
  for (const std::string& utf8 : CellFaces()) {
    std::string cp932 = host::Utf8ToCp932(utf8);
    int at = faces_.AddString(cp932.c_str());
    // The comparison is by exact bytes, case included. With no match the first face is selected,
    // or none when the list is empty.
    if (cp932 == face) select = at;
  }
  if (select < 0 && faces_.GetCount() > 0) select = 0;
  faces_.SetSelIndex(select);
  int pixels = data_.lf.lfHeight == 0 ? 16 : std::abs(data_.lf.lfHeight);
  for (int s : kSizes) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", s);
    sizes_.AddString(text);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", pixels);
  // The current size is shown even when kSizes lacks it: a height of -15 shows "15".
  sizes_.SetText(text);
}

void TChooseFontDialog::CmOk() {
  int sel = faces_.GetSelIndex();
  int pixels = std::atoi(sizes_.GetText().c_str());
  // Text without a leading number reads as 0 and so fails the lower limit. A refusal beeps and
  // keeps the dialog open with data_ untouched.
  if (sel < 0 || pixels < 6 || pixels > 96) {
    MessageBeep(0);
    return;
  }
  std::string face = faces_.GetString(sel);
  std::memset(data_.lf.lfFaceName, 0, sizeof data_.lf.lfFaceName);
  // Copies one byte less than the field, so the cleared last byte stays as the terminator.
  std::memcpy(data_.lf.lfFaceName, face.data(), std::min(face.size(), sizeof data_.lf.lfFaceName - 1));
  // A negative height asks for character height rather than cell height; width 0 leaves the width
  // to follow from it.
  data_.lf.lfHeight = -pixels;
  data_.lf.lfWidth = 0;
  data_.lf.lfPitchAndFamily = static_cast<uint8_t>((data_.lf.lfPitchAndFamily & ~3) | FIXED_PITCH);
  TDialog::CmOk();
}

LRESULT TChooseFontDialog::EvCommand(unsigned id, HWND control, unsigned notifyCode) {
  if (id == static_cast<unsigned>(kHelpButton) && notifyCode == BN_CLICKED) {
    if (TWindow* owner = GetParent()) owner->SendMessage(RegisterWindowMessage("commdlg_help"), 0, 0);
    return 0;
  }
  return TDialog::EvCommand(id, control, notifyCode);
}

}  // namespace ui
