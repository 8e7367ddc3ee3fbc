/*
 * Boxes and beeps go to the handler held in backEnd, or to standard error when none is set.
 */
#include "host/dialogs.h"

#include <cstdio>

#include "host/codepage.h"

namespace host {
namespace {
struct DialogBackEnd {
  MessageBoxHandler box;
  BeepHandler beep;
};
DialogBackEnd backEnd;

// The first button's answer, used without a handler: YesNo and YesNoCancel give Yes, and
// defaultButton plays no part.
BoxAnswer FirstAnswer(BoxButtons buttons) {
  return buttons == BoxButtons::Ok || buttons == BoxButtons::OkCancel ? BoxAnswer::Ok : BoxAnswer::Yes;
}
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) { backEnd.box = std::move(handler); }
void SetBeepHandler(BeepHandler handler) { backEnd.beep = std::move(handler); }

BoxAnswer ShowMessageBox(const BoxRequest& box) {
  if (backEnd.box) return backEnd.box(box);
  // Box texts are CP932, so they are converted for the UTF-8 outside world.
  std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8(box.caption).c_str(), Cp932ToUtf8(box.text).c_str());
  return FirstAnswer(box.buttons);
}

void SoundBeep() {
  if (backEnd.beep) {
    backEnd.beep();
    return;
  }
  std::fputs("[beep]\n", stderr);
}

}  // namespace host
