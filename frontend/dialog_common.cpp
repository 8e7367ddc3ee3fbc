/*
 * Gives the debugger's dialogs their shared behaviour: placement over the frame, a Help button and
 * combo box histories that survive the dialog. A history makes a round trip: AddComboHistory puts
 * the accepted text at the top of the combo box's list, then StoreComboHistory copies list and
 * edit text into the lasting data. The find text is read back from the top of its list, so it
 * relies on that newest-first order.
 */
#include "frontend/dialog_common.h"

#include <algorithm>
#include <cstring>

#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "host/codepage.h"

namespace frontend {

using namespace ui;

DialogHistoryLists DialogHistory;

void ResetDialogHistory() { DialogHistory = DialogHistoryLists{}; }

void CenterDialogOnMain(TWindow& window) {
  TWindow* frame = WindowTable.Frame;
  if (!frame || !frame->IsWindow()) return;
  TRect main = frame->GetWindowRect();
  TRect own = window.GetWindowRect();
  int w = own.Width(), h = own.Height();
  // A frame at left 100 that is 800 wide puts a 300 wide dialog at 100 + 250 = 350.
  int x = main.left + (main.Width() - w) / 2;
  int y = main.top + (main.Height() - h) / 2;
  x = std::max(x, 0);
  y = std::max(y, 0);
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // On a 1024 wide screen a 300 wide dialog at 900 moves back to 724. One wider than the screen
  // starts at 0, which keeps its left edge visible.
  if (x + w > screenW) x = std::max(0, screenW - w);
  if (y + h > screenH) y = std::max(0, screenH - h);
  window.MoveWindow(x, y, w, h, false);
}

// A lead byte with nothing after it counts as a single-byte character, so the index cannot pass
// the end of the text.
std::string LimitCharacters(const std::string& text, int characters) {
  size_t i = 0;
  for (int n = 0; i < text.size() && n < characters; ++n)
    i += host::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  return text.substr(0, i);
}

// The buffer out receives at most size - 1 bytes and a terminating zero, also when the text is
// empty; the returned string is not shortened to size.
std::string AddComboHistory(TComboBox& combo, char* out, size_t size) {
  std::string text = LimitCharacters(combo.GetText(), kDialogTextLimit);
  if (out && size > 0) {
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
  }
  if (text.empty()) return text;  // nothing typed: the list stays as it is
  // Runs from the end because a deletion shifts the entries behind it, which have already been
  // checked.
  for (int i = combo.GetCount() - 1; i >= 0; --i)
    if (combo.GetString(i) == text) combo.DeleteString(i);
  while (combo.GetCount() >= kHistoryLimit) combo.DeleteString(kHistoryLimit - 1);
  // At most 29 entries are left at this point, so the insertion keeps the list within 30.
  combo.InsertString(text.c_str(), 0);
  combo.SetText(text.c_str());
  return text;
}

std::string CurrentFindText() {
  const auto& list = DialogHistory.FindHistory.GetStrings();
  return list.empty() ? std::string() : list.front();
}

// Replaces the stored list completely, keeping the combo box's order, newest first.
void StoreComboHistory(const TComboBox& combo, TComboBoxData& data) {
  std::string text = combo.GetText();
  data.Clear();
  for (int i = 0; i < combo.GetCount(); ++i) data.AddString(combo.GetString(i));
  data.SetSelString(text);
}

void ShowDialogHelp(unsigned context) {
  WinHelp(WindowTable.Frame, Front.HelpFilePath.c_str(), HELP_CONTEXT, context);
}

// The help file's topics: the contents (4) for no command word, a topic per command token.
unsigned HelpContextOfToken(unsigned index) { return index == 0 || index >= 128 ? 4 : 2000 + index; }

// Index 5, for example, opens topic 2005, while 0 and anything from 128 up open the contents.
void ShowHelpContext(unsigned index) { ShowDialogHelp(HelpContextOfToken(index)); }

const TResponseEntry TDebugDialog::kResponses[] = {
    OnCommand<kHelpButton, &TDebugDialog::CmHelp>(),
};

// The Help button is looked up first; whatever this table does not hold falls through to the base
// dialog.
bool TDebugDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDialog::Find(ev); }

void TDebugDialog::SetupWindow() {
  CenterDialogOnMain(*this);
  TDialog::SetupWindow();
}

}  // namespace frontend
