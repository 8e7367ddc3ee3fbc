/*
 * Shows the About dialog in two stages: registration supplies a template with fallback texts, and
 * SetupWindow replaces each text for which the version block has a value.
 */
#include "frontend/about_dialog.h"

#include <string>

#include "frontend/version_block.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

// The pointer is kept without copying the name, so the caller's string must stay valid until
// SetupWindow has read it.
TAboutDlg::TAboutDlg(TWindow* parent, const char* programFile) : TDialog(parent, kAboutDialog), programFile_(programFile) {}

void TAboutDlg::SetupWindow() {
  TDialog::SetupWindow();
  const OVVer ver = programFile_ ? OVVer(programFile_) : OVVer();
  // One string serves all three queries; each result is handed to its control before the next
  // query reuses it.
  std::string text;
  if (ver.GetProductName(text)) SetDlgItemText(kAboutProduct, text.c_str());
  if (ver.GetFileVersion(text)) SetDlgItemText(kAboutVersion, text.c_str());
  if (ver.GetLegalCopyright(text)) SetDlgItemText(kAboutCopyright, text.c_str());
}

void RegisterAboutResources() {
  RegisterDialogResource(kAboutDialog, {"ORVALEについて",
                                        {{ControlKind::Icon, -1, "100", 0, 0, 3, 1},
                                         {ControlKind::Static, kAboutProduct, "ORVALE", 0, 1},
                                         {ControlKind::Static, kAboutVersion, "Version", 1, 1},
                                         {ControlKind::Static, kAboutCopyright, "Copyright", 2, 1},
                                         {ControlKind::DefButton, IDOK, "了解", 3, 0, 1, 2}}});
}

}  // namespace frontend
