/*
 * Shows how far a program load has come, in a dialog or on the console line, and carries the wish
 * to cancel back to the loader. LoadProgressOpen chooses the form and sets the state to 2,
 * LoadProgressPercent reports steps while that state holds, and LoadProgressClose ends the display
 * and sets the state to 0. They share LoadProgress and Front.LoadProgressState. Work on the dialog
 * goes through RunOnGuiStack.
 */
#include "frontend/load_progress.h"

#include <cstdio>
#include <cstring>

#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "frontend/front_state.h"
#include "frontend/frame.h"
#include "program/load_command.h"
#include "program/symbol_queries.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

LoadProgressWords LoadProgress;
LoadProgressHooks LoadProgressHook;

namespace {

constexpr int kStatusSystemCallOn = 14;  // kind 5: "Sysc ON：tarvik_syscallを登録しました"
constexpr uint32_t kCloseDrainMs = 500;

}  // namespace

// Dialog 200: its bar takes the keys; Esc asks the load to stop. It cannot be moved or closed
// by the user; the load closes it.
class TLoadProgressDialog : public TDialog {
 public:
  explicit TLoadProgressDialog(TWindow* parent) : TDialog(parent, kProgressDialog), bar_(this, kProgressBar) {}
  void SetupWindow() override {
    TDialog::SetupWindow();
    bar_.SetRange(0, 100);
    bar_.SetStep(1);
    bar_.SetFocus();
  }
  // Only sets the flag; the load learns of it from the next LoadProgressPercent.
  void CmCancel() override { LoadProgress.Cancel = 1; }
  // Empty so that Enter does not end the dialog.
  void CmOk() override {}
  void Show(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", percent);
    SetDlgItemText(kProgressText, text);
    bar_.SetValue(percent);
  }

 private:
  TProgressBar bar_;
};

const char* BaseNameOf(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  return base;
}

void ResetLoadProgress() {
  // Deleted before the assignment below overwrites the only pointer to it.
  delete LoadProgress.Dialog;
  LoadProgress = LoadProgressWords{};
}

int LoadProgressOpen(const char* path) {
  LoadProgress.Updates = 0;
  LoadProgress.LastPercent = 0;
  LoadProgress.Cancel = 0;
  int result = 1;
  if (Front.LoadProgressState == 1) {
    engine::RunOnGuiStack([&] {
      auto* dialog = new TLoadProgressDialog(WindowTable.Frame);
      dialog->SetCaption(BaseNameOf(path));
      if (!dialog->Create()) {
        delete dialog;
        result = 0;
        return;
      }
      dialog->ShowWindow(SW_SHOW);
      LoadProgress.Dialog = dialog;
      PumpWaitingMessages();
    });
  }
  // After a failed Create the state stays 1, so LoadProgressPercent returns 0 without showing
  // anything.
  if (result) Front.LoadProgressState = 2;
  return result;
}

int LoadProgressPercent(int percent) {
  if (Front.LoadProgressState != 2) return 0;
  if (LoadProgress.Cancel) return 1;
  // The test for no updates lets a first 0 through, which is not larger than the initial
  // LastPercent of 0; a second 0 is skipped.
  if (LoadProgress.Updates == 0 || percent > LoadProgress.LastPercent) {
    if (LoadProgress.Dialog) {
      engine::RunOnGuiStack([percent] {
        static_cast<TLoadProgressDialog*>(LoadProgress.Dialog)->Show(percent);
        // Lets the bar repaint and Esc arrive while the load keeps the thread busy.
        PumpWaitingMessages();
      });
    } else {
      engine::ConsolePrintf("\r%3d %%", percent);
      if (engine::Co.EngineEntered && engine::PollKey() == 27) LoadProgress.Cancel = 1;
    }
    ++LoadProgress.Updates;
    LoadProgress.LastPercent = static_cast<int16_t>(percent);
  }
  return 0;
}

int LoadProgressClose(int error) {
  if (!error && !LoadProgress.Cancel) {
    uint32_t address = 0;
    // The status appears only if the symbol exists and the hook reports a newly set breakpoint.
    if (program::GetSymbolValue("tarvik_syscall", address) && LoadProgressHook.RegisterSystemCall(address))
      engine::SetStatusCode(kStatusSystemCallOn, 5);
    engine::Eng.ErrorFlag = 0;
  }
  if (LoadProgress.Dialog) {
    engine::RunOnGuiStack([] {
      TDialog* dialog = LoadProgress.Dialog;
      // Cleared first so that nothing run by Destroy finds a dialog on its way out.
      LoadProgress.Dialog = nullptr;
      dialog->Destroy();
      delete dialog;
      // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is 512
      // ms.
      uint32_t start = GetTickCount();
      while (GetTickCount() - start < kCloseDrainMs) PumpWaitingMessages();
    });
    Front.LoadProgressState = 0;
  } else {
    // All three words fill eight columns and so cover the percentage.
    engine::ConsolePrintf(LoadProgress.Cancel ? "\rCancel  " : !error ? "\rComplete" : "\rError   ");
    if (engine::Co.EngineEntered) engine::YieldForInput(engine::kEnginePollingRun);
    Front.LoadProgressState = 0;
  }
  // Cleared last, since the branches above still read it.
  LoadProgress.Cancel = 0;
  LoadProgress.Updates = 0;
  LoadProgress.LastPercent = 0;
  return 1;
}

}  // namespace frontend
