// The INS window's menu and its two small dialogs: the range (101) and the value change (102).
// Each keeps a history of its texts and stays open while the window refuses the text.
#include <algorithm>
#include <string>
#include <vector>

#include "frontend/frame.h"
#include "frontend/ins_window.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

constexpr int kRangeDialog = 101;
constexpr int kChangeDialog = 102;
constexpr int kTextCombo = 100;
constexpr int kTextLimit = 30;  // characters a text field takes
constexpr size_t kHistoryLimit = 30;

struct InsDialogWords {
  std::vector<std::string> RangeHistory;   // newest first, CP932
  std::vector<std::string> ChangeHistory;
};
InsDialogWords InsDialogs;

void Remember(std::vector<std::string>& history, const std::string& text) {
  history.erase(std::remove(history.begin(), history.end(), text), history.end());
  history.insert(history.begin(), text);
  if (history.size() > kHistoryLimit) history.resize(kHistoryLimit);
}

// A dialog of one text combo box whose OK hands the text to the INS window.
class InsTextDialog : public TDialog {
 public:
  InsTextDialog(TInsWindow& parent, int resId, std::vector<std::string>& history, std::string text)
      : TDialog(&parent, resId), window_(parent), history_(history), text_(std::move(text)),
        combo_(new TComboBox(this, kTextCombo, kTextLimit + 1)), resId_(resId) {}

  void SetupWindow() override {
    TDialog::SetupWindow();
    TComboBoxData data;
    for (const std::string& s : history_) data.AddString(s);
    data.SetSelString(text_);
    combo_->SetData(data);
  }
  void CmOk() override {
    const std::string text = combo_->GetText();
    Remember(history_, text);
    const int accepted = resId_ == kRangeDialog ? window_.SetRange(text.c_str()) : window_.ChangeValue(text.c_str());
    if (accepted) CloseWindow(IDOK);
  }

 private:
  TInsWindow& window_;
  std::vector<std::string>& history_;
  std::string text_;
  TComboBox* combo_;
  int resId_;
};

int RunTextDialog(TInsWindow& parent, int resId, std::vector<std::string>& history, const char* text) {
  InsTextDialog dialog(parent, resId, history, text ? text : "");
  return dialog.Execute() == IDOK ? 1 : 0;
}

}  // namespace

int RunInsRangeDialog(TInsWindow& parent, const char* text) {
  return RunTextDialog(parent, kRangeDialog, InsDialogs.RangeHistory, text);
}

int RunInsChangeDialog(TInsWindow& parent) { return RunTextDialog(parent, kChangeDialog, InsDialogs.ChangeHistory, ""); }

void RegisterInsWindowResources() {
  RegisterMenuResource(kWindowMenuBase + kInspectWindow, {
      {"ｲﾝｽﾍﾟｸﾄ(&I)", 0, {{"ｲﾝｽﾍﾟｸﾄ(&I)\tF6 , I , Ctrl+I", 423}, {"ｳｫｯﾁ(&W)\tF7 , W , Ctrl+W", 422},
                          {"ﾋﾞｭｰ(&V)\tF8 , V , Ctrl+V", 441}, {"範囲(&R)..\tF9 , R", 442},
                          {"変更(&C)..\tF10 , C", 443}, {"基数変更(&D)\tF5", 444}}},
  });
  RegisterDialogResource(kRangeDialog, {"範囲指定",
                                        {{ControlKind::Static, -1, "範囲(&R)", 0, 0},
                                         {ControlKind::ComboBox, kTextCombo, "", 0, 1},
                                         {ControlKind::DefButton, IDOK, "了解", 1, 0},
                                         {ControlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 1, 1}}});
  RegisterDialogResource(kChangeDialog, {"ﾃﾞｰﾀ変更",
                                         {{ControlKind::Static, -1, "ﾃﾞｰﾀ(&D)", 0, 0},
                                          {ControlKind::ComboBox, kTextCombo, "", 0, 1},
                                          {ControlKind::DefButton, IDOK, "了解", 1, 0},
                                          {ControlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 1, 1}}});
}

}  // namespace frontend
