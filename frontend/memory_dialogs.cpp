// The memory window's address and data entry dialogs.
#include "frontend/memory_dialogs.h"

#include <cstdio>
#include <string>

#include "commands/engine_gate.h"
#include "engine/host_services.h"
#include "frontend/dialog_common.h"
#include "frontend/memory_window.h"
#include "ui/ui.h"

namespace frontend {

using namespace ui;

namespace {

// The address field has the same id in both dialogs. These ids tie the control objects below to
// the resources registered at the end.
enum : int { kAddressCombo = 100, kColumnEdit = 101, kDataCombo = 102 };

// Reads a combo box's text into its list (at the top) and keeps the list for the next time.
std::string TakeIntoHistory(TComboBox& box, TComboBoxData& history) {
  // The text must enter the box's list before the list is copied to the history, otherwise the
  // newest entry would be missing the next time.
  const std::string text = AddComboHistory(box);
  StoreComboHistory(box, history);
  return text;
}

// The memory window's dialogs: centred over the frame, Help asks for their context.
class TMemoryDialog : public TDebugDialog {
 public:
  TMemoryDialog(TMemoryWindow& window, int resId, int helpContext)
      : TDebugDialog(&window, resId, static_cast<unsigned>(helpContext)), window_(window) {}

 protected:
  // A reference is enough: the dialogs are temporaries that live only for one modal Execute() call
  // on this window.
  TMemoryWindow& window_;
};

// 103: the address and the number of units a line.
class TMemAdrDialog : public TMemoryDialog {
 public:
  explicit TMemAdrDialog(TMemoryWindow& window)
      : TMemoryDialog(window, kMemoryAddressDialog, kMemoryAddressHelp),
        address_(this, kAddressCombo, kDialogTextLimit + 1),
        columns_(this, kColumnEdit, kDialogTextLimit + 1) {}
  // The base class runs first, because the fields can be filled only once their windows exist.
  void SetupWindow() override {
    TMemoryDialog::SetupWindow();
    address_.SetData(window_.AddressHistory);
    columns_.SetText(std::to_string(window_.DumpLayout().Count).c_str());
  }
  // Joins both fields into one command text, such as "1000,16", and lets the engine evaluate it.
  // If the engine or the window refuses, the dialog stays open with the fields as typed. The
  // address enters the list before it is evaluated, so refused texts are kept there too.
  void CmOk() override {
    std::string text = TakeIntoHistory(address_, window_.AddressHistory);
    const std::string columns = LimitCharacters(columns_.GetText());
    if (!columns.empty()) text += "," + columns;
    // Cleared because the request block is shared and may hold an old value. With an emptied
    // column field the count then stays 0 unless the command sets it, and SetAddress takes 0 as
    // "keep the present columns".
    engine::Hs.EngineRequest.Param[1] = 0;
    if (engine::RunEngineCommand(text.c_str(), engine::kGateAddress) != 0) return;
    const auto address = static_cast<uint32_t>(engine::Hs.EngineRequest.Param[0]);
    const auto count = static_cast<int>(engine::Hs.EngineRequest.Param[1]);
    if (window_.SetAddress(address, count)) CloseWindow(IDOK);
  }

 private:
  TComboBox address_;
  TEdit columns_;
};

// 104: a data text for the unit at an address; stays open for the next unit.
class TMemEnterDialog : public TMemoryDialog {
 public:
  explicit TMemEnterDialog(TMemoryWindow& window)
      : TMemoryDialog(window, kMemoryDataDialog, kMemoryDataHelp),
        address_(this, kAddressCombo, kDialogTextLimit + 1),
        data_(this, kDataCombo, kDialogTextLimit + 1) {}
  // The histories supply the first texts: TMemoryWindow::CmData has put the cursor unit's address
  // and value there. Both are remembered as shown, so that CmOk can tell typed texts from proposed
  // ones. The focus goes to the data, the field most likely to change.
  void SetupWindow() override {
    TMemoryDialog::SetupWindow();
    address_.SetData(window_.AddressHistory);
    data_.SetData(window_.DataHistory);
    shownAddress_ = LimitCharacters(address_.GetText());
    shownData_ = LimitCharacters(data_.GetText());
    data_.SetFocus();
  }
  // Writes the data at the address, then proposes the following unit. There is no CloseWindow
  // here, so OK can be pressed again and again to step through memory.
  void CmOk() override {
    std::string address = LimitCharacters(address_.GetText());
    std::string data = LimitCharacters(data_.GetText());
    // Only texts the user changed enter the lists. Otherwise stepping with OK would fill them with
    // every address passed.
    if (address != shownAddress_ || data != shownData_) {
      TakeIntoHistory(address_, window_.AddressHistory);
      TakeIntoHistory(data_, window_.DataHistory);
    }
    if (engine::RunEngineCommand(address.c_str(), engine::kGateAddress) != 0) return;
    const auto at = static_cast<uint32_t>(engine::Hs.EngineRequest.Param[0]);
    char nextAddress[kDialogTextLimit + 2] = {};
    char nextData[kRowTextSize] = {};
    // The buffer works in both directions: EnterData reads the new value from it and leaves the
    // next unit's text in it.
    std::snprintf(nextData, sizeof nextData, "%s", data.c_str());
    // On failure the fields stay as typed, ready to be corrected.
    if (window_.EnterData(at, nextAddress, sizeof nextAddress, nextData, sizeof nextData) != 0) return;
    // The new proposals become the base for the next comparison. With byte units, a single byte
    // written at 1000 hex brings up 00001001 and the value found there.
    shownAddress_ = LimitCharacters(nextAddress);
    shownData_ = LimitCharacters(nextData);
    address_.SetText(shownAddress_.c_str());
    data_.SetText(shownData_.c_str());
    data_.SetFocus();
  }

 private:
  TComboBox address_;
  TComboBox data_;
  std::string shownAddress_, shownData_;
};

}  // namespace

// Call this before either dialog is opened. Each id here has to match the one its dialog class
// binds, while the labels share -1 because no code addresses them.
void RegisterMemoryDialogResources() {
  using K = ControlKind;
  RegisterDialogResource(kMemoryAddressDialog, {"ｱﾄﾞﾚｽ指定", {{K::Static, -1, "ｱﾄﾞﾚｽ(&A)", 0, 0},
                                                            {K::ComboBox, kAddressCombo, "", 0, 1, 1, 2},
                                                            {K::Static, -1, "表示列数(&C)", 1, 0},
                                                            {K::Edit, kColumnEdit, "", 1, 1, 1, 2},
                                                            {K::DefButton, IDOK, "了解", 2, 0},
                                                            {K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 2, 1},
                                                            {K::Button, kHelpButton, "ﾍﾙﾌﾟ(&H)", 2, 2}}});
  RegisterDialogResource(kMemoryDataDialog, {"ﾃﾞｰﾀ設定", {{K::Static, -1, "ﾃﾞｰﾀ(&D)", 0, 0},
                                                         {K::ComboBox, kDataCombo, "", 0, 1, 1, 2},
                                                         {K::Static, -1, "ｱﾄﾞﾚｽ(&A)", 1, 0},
                                                         {K::ComboBox, kAddressCombo, "", 1, 1, 1, 2},
                                                         {K::DefButton, IDOK, "了解", 2, 0},
                                                         {K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 2, 1},
                                                         {K::Button, kHelpButton, "ﾍﾙﾌﾟ(&H)", 2, 2}}});
}

// The dialog returns IDOK only after SetAddress has accepted the address, so the window has
// already moved by then.
int RunMemoryAddressDialog(TMemoryWindow& window) { return TMemAdrDialog(window).Execute(); }

int RunMemoryDataDialog(TMemoryWindow& window) { return TMemEnterDialog(window).Execute(); }

}  // namespace frontend
