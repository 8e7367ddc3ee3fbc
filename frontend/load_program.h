#pragma once
// Loading from the front end: the Load command's file-open box and the load itself through the
// engine gate, with its error box.
#include "ui/file_dialog.h"

namespace frontend {

// The Load command's file-open box: centred over the frame.
class TFileLoadOVDialog : public ui::TFileOpenDialog {
 public:
  using ui::TFileOpenDialog::TFileOpenDialog;
};

// Runs "L path" (or "LP path" to reload) through the engine gate with the progress dialog; a
// failure shows the "ﾛｰﾄﾞｴﾗｰ" box. A path too long for the engine's name is refused the same way.
void LoadProgram(const char* path, bool reload);

// Strings 900 and 901: the Load command's filters without and with the ELF tool chain.
constexpr int kFilterOut = 900, kFilterElf = 901;
constexpr int kLoadErrorCaption = 1018;

}  // namespace frontend
