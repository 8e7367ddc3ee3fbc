// The INS window's menu, and its range and value-change dialogs over the window's own actions
// (each stays open while the window refuses the text).
#include "frontend/command_ids.h"
#include "frontend/debug_dialogs.h"
#include "frontend/frame.h"
#include "frontend/ins_window.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

// The range (101) and change (102) dialogs of the debug windows, answered by this window.
int RunInsRangeDialog(TInsWindow& parent, const char* text) {
  InsRngDialog dialog(&parent, text ? text : "", [&parent](const char* t) { return parent.SetRange(t); });
  return dialog.Execute() == IDOK ? 1 : 0;
}

int RunInsChangeDialog(TInsWindow& parent) {
  InsChgDialog dialog(&parent, [&parent](const char* t) { return parent.ChangeValue(t); });
  return dialog.Execute() == IDOK ? 1 : 0;
}

void RegisterInsWindowResources() {
  RegisterMenuResource(kWindowMenuBase + kInspectWindow, {
      {"ｲﾝｽﾍﾟｸﾄ(&I)", 0, {{"ｲﾝｽﾍﾟｸﾄ(&I)\tF6 , I , Ctrl+I", kCmInspect}, {"ｳｫｯﾁ(&W)\tF7 , W , Ctrl+W", kCmWatch},
                          {"ﾋﾞｭｰ(&V)\tF8 , V , Ctrl+V", kCmInsView}, {"範囲(&R)..\tF9 , R", kCmInsRange},
                          {"変更(&C)..\tF10 , C", kCmInsChange}, {"基数変更(&D)\tF5", kCmInsRadix}}},
  });
}

}  // namespace frontend
