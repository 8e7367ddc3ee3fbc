/*
 * Holds the dialogs that ask for a range, a value, a module, a search text, a breakpoint and
 * similar input, together with their templates. SetupWindow fills the controls from engine or
 * front-end state, and CmOk hands the answer on: through engine::Hs.EngineRequest, a caller's
 * buffer or string, an option word, or an engine command. Where an engine command or action checks
 * the input, the dialog stays open until it is accepted. The combo boxes load their lists from
 * DialogHistory and store them back on OK.
 */
#include "frontend/debug_dialogs.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "commands/code_view.h"
#include "commands/code_view_ops.h"
#include "engine/coroutine.h"
#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/line_editor.h"
#include "engine/option_words.h"
#include "frontend/color_dialog.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/frame.h"
#include "frontend/ov_window.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"
#include "program/module_lines.h"
#include "program/symbol_queries.h"

namespace frontend {

using namespace ui;
using K = ControlKind;

namespace {

// The same number serves different controls because an id has to be unique just within its own
// dialog.
constexpr int kListBox = 100, kCombo = 100, kLabel = 100;
// The find dialog's direction boxes.
constexpr int kFindUpward = 102, kFindDownward = 103;

// OK, Cancel and Help in the last row.
std::vector<TControlTemplate> WithButtons(std::vector<TControlTemplate> controls, int row, const char* ok = "了解") {
  controls.emplace_back(K::DefButton, IDOK, ok, row, 0);
  controls.emplace_back(K::Button, IDCANCEL, "ｷｬﾝｾﾙ", row, 1);
  controls.emplace_back(K::Button, kHelpButton, "ﾍﾙﾌﾟ(&H)", row, 2);
  return controls;
}

// buttonRow is the row below the last control: the find dialog has its boxes in row 2 and so
// passes 3.
void Register(int id, const char* caption, std::vector<TControlTemplate> controls, int buttonRow, const char* ok = "了解") {
  RegisterDialogResource(id, {caption, WithButtons(std::move(controls), buttonRow, ok)});
}

// Cuts the text to size - 1 bytes and terminates it. A null buffer or a zero size is ignored.
void CopyOut(const std::string& text, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

void RegisterDebugDialogResources() {
  Register(kRangeDialog, "範囲指定", {{K::Static, -1, "範囲(&R)", 0, 0}, {K::ComboBox, kCombo, "", 0, 1, 1, 2}}, 1);
  Register(kChangeDialog, "ﾃﾞｰﾀ変更", {{K::Static, -1, "ﾃﾞｰﾀ(&D)", 0, 0}, {K::ComboBox, kCombo, "", 0, 1, 1, 2}}, 1);
  Register(kModuleDialog, "ﾓｼﾞｭｰﾙ", {{K::Static, 101, "ﾓｼﾞｭｰﾙ名(&M)", 0, 0}, {K::ListBox, kListBox, "", 1, 0, 1, 3}}, 2);
  Register(kFindDialog, "文字列検索",
           {{K::Static, -1, "文字列(&F)", 0, 0},
            {K::ComboBox, kCombo, "", 0, 1, 1, 2},
            {K::GroupBox, 101, "方向(&X)", 1, 0, 1, 3},
            {K::CheckBox, kFindUpward, "先頭へ(&U)", 2, 0},
            {K::CheckBox, kFindDownward, "最後へ(&D)", 2, 1}},
           3, "検索(&N)");
  // The radio ids run against the modes: mode 0 is 103, mode 1 is 102 and mode 2 is 101. TOptDlg
  // depends on this when it reads and sets them.
  Register(kRunOptionDialog, "各種状態の設定",
           {{K::GroupBox, 100, "実行ﾓｰﾄﾞ(&M)", 0, 0, 1, 3},
            {K::RadioButton, 103, "ﾓｰﾄﾞ0(&0)", 1, 0},
            {K::RadioButton, 102, "ﾓｰﾄﾞ1(&1)", 1, 1},
            {K::RadioButton, 101, "ﾓｰﾄﾞ2(&2)", 1, 2},
            {K::CheckBox, 105, "大文字/小文字判別(&C)", 2, 0, 1, 3}},
           3);
  Register(kHistoryListDialog, "ｺﾏﾝﾄﾞ履歴", {{K::SortedListBox, kListBox, "", 0, 0, 1, 3}}, 1);
  Register(kCodeLineDialog, "行番号指定", {{K::Static, kLabel, "行番号(&L)", 0, 0}, {K::Edit, 101, "", 0, 1, 1, 2}}, 1);
  Register(kExpressionDialog, "ｲﾝｽﾍﾟｸﾄかｳｫｯﾁ", {{K::Static, kLabel, "", 0, 0}, {K::ComboBox, 101, "", 0, 1, 1, 2}}, 1);
  Register(kBreakPointDialog, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの設定",
           {{K::Static, -1, "ｱﾄﾞﾚｽ(&A)", 0, 0},
            {K::ComboBox, kCombo, "", 0, 1, 1, 2},
            {K::Static, -1, "ﾊﾟｽｶｳﾝﾄ(&P)", 1, 0},
            {K::Edit, 101, "", 1, 1, 1, 2},
            {K::Static, -1, "ｺﾏﾝﾄﾞ(&M)", 2, 0},
            {K::Edit, 102, "", 2, 1, 1, 2}},
           3);
  RegisterColorDialogResource();
  Register(kFrameNumberDialog, "ﾌﾚｰﾑ番号へｼﾞｬﾝﾌﾟ", {{K::Static, -1, "ﾌﾚｰﾑ番号(&F)", 0, 0}, {K::Edit, 100, "", 0, 1, 1, 2}}, 1);
}

// ---- 101, 102

InsTextDialog::InsTextDialog(TWindow* parent, int resId, TComboBoxData& history, std::string initial, Action action)
    : TDebugDialog(parent, resId, resId == kRangeDialog ? 1031 : 1024), combo_(this, kCombo, kDialogTextLimit + 1),
      history_(history), initial_(std::move(initial)), action_(std::move(action)) {}

// The initial text is set after the history is loaded, so that it is what the field shows.
void InsTextDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  combo_.SetData(history_);
  combo_.SetText(initial_.c_str());
}

// The history is stored before the action runs, so a text that the action turns down is still
// there to pick and correct. A result of 1 means accepted; anything else keeps the dialog open.
void InsTextDialog::CmOk() {
  std::string text = AddComboHistory(combo_);
  StoreComboHistory(combo_, history_);
  if (action_(text.c_str()) == 1) CloseWindow(IDOK);
}

// Starts with the current range in the field, whereas the change dialog below starts empty. Beyond
// that the two differ in template, history list and action.
InsRngDialog::InsRngDialog(TWindow* parent, std::string current, Action setRange)
    : InsTextDialog(parent, kRangeDialog, DialogHistory.RangeHistory, std::move(current), std::move(setRange)) {}

InsChgDialog::InsChgDialog(TWindow* parent, Action changeValue)
    : InsTextDialog(parent, kChangeDialog, DialogHistory.ChangeHistory, "", std::move(changeValue)) {}

// ---- 105

const TResponseEntry ModuleDialog::kResponses[] = {
    OnNotify<kListBox, LBN_DBLCLK, &ModuleDialog::EvListDoubleClick>(),
};
bool ModuleDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDebugDialog::Find(ev); }

ModuleDialog::ModuleDialog(TWindow* parent) : TDebugDialog(parent, kModuleDialog, 1073), list_(this, kListBox) {}

// Param[0] packs two numbers: the module count in the low 16 bits and the row to select in the
// high 16. Param[1] is the display order and Param[2] the module table it indexes. If either
// pointer is null the list stays empty.
void ModuleDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  const uint32_t word = static_cast<uint32_t>(rq.Param[0]);
  const int count = static_cast<int>(word & 0xFFFF);
  const auto* order = reinterpret_cast<const uint16_t*>(rq.Param[1]);
  const auto* modules = reinterpret_cast<const uint16_t*>(rq.Param[2]);
  for (int i = 0; order && modules && i < count; ++i) {
    // Row i shows modules[order[i]], so the row handed back by CmOk is a position in the display
    // order, not an index into the module table.
    std::string name = engine::ModuleNameOf(modules[order[i]]);
    if (engine::Eng.BaseNameFlag) name = program::BaseName(name.c_str());
    list_.AddString(name.c_str());
  }
  list_.SetSelIndex(static_cast<int>(word >> 16));
  // Puts 0xFFFF in the selection half so that closing without OK reports no choice. With 5 modules
  // and row 2 selected, 0x00020005 becomes 0xFFFF0005; OK on row 3 then makes it 0x00030005.
  rq.Param[0] = static_cast<intptr_t>(0xFFFFu << 16 | (word & 0xFFFF));
}

void ModuleDialog::CmOk() {
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  // The mask turns a selection of -1 into 0xFFFF, the same answer as a dialog closed without OK.
  const uint32_t sel = static_cast<uint32_t>(list_.GetSelIndex()) & 0xFFFF;
  rq.Param[0] = static_cast<intptr_t>(sel << 16 | (static_cast<uint32_t>(rq.Param[0]) & 0xFFFF));
  CloseWindow(IDOK);
}

void ModuleDialog::EvListDoubleClick() { CmOk(); }

// ---- 107

const TResponseEntry FindDialog::kResponses[] = {
    OnCommand<kFindUpward, &FindDialog::CmUp>(),
    OnCommand<kFindDownward, &FindDialog::CmDown>(),
};
bool FindDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDebugDialog::Find(ev); }

FindDialog::FindDialog(TOVWindow* parent, std::string& out)
    : TDebugDialog(parent, kFindDialog, 1076), owner_(parent), out_(out), combo_(this, kCombo, kDialogTextLimit + 1) {}

void FindDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  // Bit 0 of the word means downward and bit 15 forbids upward, so 0x8001 shows downward checked
  // and the upward box disabled. Without an owner the search is downward.
  const uint16_t word = owner_ ? owner_->SearchDirection() : 1;
  EnableDlgItem(kFindDownward, true);
  EnableDlgItem(kFindUpward, !(word & 0x8000));
  CheckDlgButton(kFindDownward, word & 1);
  CheckDlgButton(kFindUpward, !(word & 1));
  // The parent's word stays as it is until a search is asked for: Cancel or an empty text keep
  // the direction (and the history window's downward-only bit).
  combo_.SetData(DialogHistory.FindHistory);
}

// These are check boxes, not radio buttons, so the handlers keep them exclusive. Setting both also
// keeps a box checked when it is clicked a second time.
void FindDialog::CmUp() {
  CheckDlgButton(kFindUpward, true);
  CheckDlgButton(kFindDownward, false);
}

void FindDialog::CmDown() {
  CheckDlgButton(kFindDownward, true);
  CheckDlgButton(kFindUpward, false);
}

void FindDialog::CmOk() {
  std::string text = AddComboHistory(combo_);
  StoreComboHistory(combo_, DialogHistory.FindHistory);
  // An empty text ends as Cancel, before out_ or the owner's direction is touched.
  if (text.empty()) {
    CloseWindow(IDCANCEL);
    return;
  }
  out_ = text;
  if (owner_) {
    // Carries bit 15 over and takes bit 0 from the downward box, so a downward-only window stays
    // downward-only.
    const uint16_t keep = owner_->SearchDirection() & 0x8000;
    owner_->SetSearchDirection(static_cast<uint16_t>(keep | (IsDlgButtonChecked(kFindDownward) ? 1 : 0)));
  }
  CloseWindow(IDOK);
}

// ---- 108

TOptDlg::TOptDlg(TWindow* parent) : TDebugDialog(parent, kRunOptionDialog, 74) {}

// The run mode is the low four bits of TargetOption. A value other than 1 or 2 shows as mode 0.
void TOptDlg::SetupWindow() {
  TDebugDialog::SetupWindow();
  const int mode = engine::ExecutionOptions.TargetOption & 0x0F;
  CheckDlgButton(mode == 2 ? 101 : mode == 1 ? 102 : 103, true);
  CheckDlgButton(105, program::SymbolQuery.CaseWord != 0);
}

void TOptDlg::CmOk() {
  uint16_t mode = IsDlgButtonChecked(101) ? 2 : IsDlgButtonChecked(102) ? 1 : 0;
  uint16_t& word = engine::ExecutionOptions.TargetOption;
  // Replaces the low four bits and keeps the rest: 0x0032 with mode 1 chosen becomes 0x0031.
  word = static_cast<uint16_t>((word & ~0x0Fu) | mode);
  program::SymbolQuery.CaseWord = IsDlgButtonChecked(105) ? 1 : 0;
  CloseWindow(IDOK);
}

// ---- 113

const TResponseEntry HistSymExtDialog::kResponses[] = {
    OnNotify<kListBox, LBN_DBLCLK, &HistSymExtDialog::EvListDoubleClick>(),
};
bool HistSymExtDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDebugDialog::Find(ev); }

HistSymExtDialog::HistSymExtDialog(TWindow* parent) : TDebugDialog(parent, kHistoryListDialog, 1009), list_(this, kListBox) {
  // One dialog serves two lists: a nonzero Param[0] asks for the command history, zero for the
  // symbol list. The help context is set again here because the base constructor ran before the
  // kind was known.
  history_ = engine::Hs.EngineRequest.Param[0] != 0;
  SetHelpContext(history_ ? 1009 : 1012);
}

void HistSymExtDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  SetCaption(GetResourceString(history_ ? 1019 : 1020).c_str());
  const int count = static_cast<int>(rq.Param[1]);
  const char* entry = reinterpret_cast<const char*>(rq.Param[2]);
  for (int i = 0; entry && i < count; ++i) {
    // The engine delivers the entries one at a time through the same buffer. Each resume brings
    // the next text, which has to be copied before the following resume replaces it, so the loop
    // must resume once per entry.
    engine::ResumeEngine();
    // The length is bounded by the buffer size in case the text has no terminator.
    std::string text(entry, strnlen(entry, engine::kEditBufferSize));
    if (history_) {
      char number[16];
      // Entries arrive with the highest number first: of 12, the first is " 12: " and the last "
      // 1: ". The list box sorts them, and the padding to three places keeps them in number order
      // up to 999.
      std::snprintf(number, sizeof number, "%3d: ", count - i);
      text = number + text;
    }
    list_.AddString(text.c_str());
  }
  // The history opens on its last row, which holds the highest number, and the symbol list on its
  // first.
  list_.SetSelIndex(history_ ? list_.GetCount() - 1 : 0);
}

// The chosen text goes back through the buffer the entries came in, so Param[2] serves both
// directions. With no buffer or no selection, OK acts as Cancel.
void HistSymExtDialog::CmOk() {
  engine::EngineRequestBlock& rq = engine::Hs.EngineRequest;
  auto* buffer = reinterpret_cast<char*>(rq.Param[2]);
  const int sel = list_.GetSelIndex();
  if (!buffer || sel < 0) {
    CmCancel();
    return;
  }
  std::string text = list_.GetString(sel);
  // Takes off the five characters of the number prefix added in SetupWindow, so " 12: G" gives
  // back "G".
  if (history_) text = text.size() > 5 ? text.substr(5) : std::string();
  CopyOut(text.substr(0, 1023), buffer, engine::kEditBufferSize);
  CloseWindow(IDOK);
}

void HistSymExtDialog::CmCancel() {
  // A null Param[2] tells the engine that nothing was chosen. CmOk leaves the pointer in place.
  engine::Hs.EngineRequest.Param[2] = 0;
  TDebugDialog::CmCancel();
}

void HistSymExtDialog::EvListDoubleClick() { CmOk(); }

// ---- 114

CodeLineDialog::CodeLineDialog(TWindow* parent)
    : TDebugDialog(parent, kCodeLineDialog, engine::CodeView.Mode == engine::kViewModeSource ? 1063 : 1000),
      edit_(this, 101, kDialogTextLimit + 1) {}

// Label and caption follow the view mode, as does the help context chosen in the constructor: one
// set for the source view, another for the other modes.
void CodeLineDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  const bool source = engine::CodeView.Mode == engine::kViewModeSource;
  SetDlgItemText(kLabel, GetResourceString(source ? 1012 : 1013).c_str());
  SetCaption(GetResourceString(source ? 1014 : 1015).c_str());
}

void CodeLineDialog::CmOk() {
  std::string text = edit_.GetText();
  // An empty field does nothing and leaves the dialog open, as does a nonzero result from the
  // engine.
  if (!text.empty() && engine::RunEngineCommand(text.c_str(), engine::kGateGoToLine) == 0) CloseWindow(IDOK);
}

// ---- 115

InsWatchString::InsWatchString(TWindow* parent, bool ins, char* out, size_t size)
    : TDebugDialog(parent, kExpressionDialog, ins ? 1003 : 1006), ins_(ins), out_(out), size_(size),
      combo_(this, 101, kDialogTextLimit + 1) {
  // Empties the caller's buffer at once, so it holds a valid empty string even before the dialog
  // is run.
  CopyOut("", out_, size_);
}

void InsWatchString::SetupWindow() {
  TDebugDialog::SetupWindow();
  combo_.SetData(DialogHistory.ExpressionHistory);
  SetCaption(GetResourceString(ins_ ? 1008 : 1009).c_str());
  SetDlgItemText(kLabel, GetResourceString(ins_ ? 1010 : 1011).c_str());
}

// The combo's text goes to the caller's buffer without a check by the engine, so OK closes the
// dialog whatever was typed.
void InsWatchString::CmOk() {
  AddComboHistory(combo_, out_, size_);
  StoreComboHistory(combo_, DialogHistory.ExpressionHistory);
  CloseWindow(IDOK);
}

void InsWatchString::CmCancel() {
  // Cancel also leaves an empty string, so the caller can tell it from the text alone.
  CopyOut("", out_, size_);
  TDebugDialog::CmCancel();
}

// ---- 116

std::string BuildBreakPointText(const std::string& address, const std::string& count, const std::string& command) {
  // Joins the parts with commas: "1000", "1" and "G" give "1000,1,G", and without a command
  // "1000,1". The comma after the address is there even when the fields are blank, so a result
  // that fits is not empty.
  std::string text = address + "," + count;
  if (!command.empty()) text += "," + command;
  // An empty result therefore means too long: the command is over its own limit, or the whole text
  // leaves no room for a terminator in an engine line.
  if (command.size() > kBreakCommandLimit || text.size() >= static_cast<size_t>(engine::kLineSize)) return {};
  return text;
}

BreakPointDialog::BreakPointDialog(TWindow* parent)
    : TDebugDialog(parent, kBreakPointDialog, 1051), address_(this, kCombo, kDialogTextLimit + 1),
      count_(this, 101, kDialogTextLimit + 1), command_(this, 102, kBreakCommandLimit + 1) {}

void BreakPointDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  address_.SetData(DialogHistory.BreakAddressHistory);
  count_.SetText("1");
}

// The address enters the history before the length check and the engine call, so it is kept even
// if the breakpoint is refused.
void BreakPointDialog::CmOk() {
  std::string address = AddComboHistory(address_);
  StoreComboHistory(address_, DialogHistory.BreakAddressHistory);
  std::string text = BuildBreakPointText(address, count_.GetText(), command_.GetText());
  if (text.empty()) {
    // Said, not chopped: the user shortens the command and tries again.
    MessageBox(this, GetResourceString(1386).c_str(), GetCaption().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Zero means the engine took the breakpoint; otherwise the dialog stays open with the fields as
  // typed.
  if (engine::RunEngineCommand(text.c_str(), engine::kGateBreakPoint) == 0) CloseWindow(IDOK);
}

// ---- 118

HistFadrDialog::HistFadrDialog(TWindow* parent, int32_t* out)
    : TDebugDialog(parent, kFrameNumberDialog, 1070), out_(out), edit_(this, 100, kDialogTextLimit + 1) {}

void HistFadrDialog::CmOk() {
  std::string text = edit_.GetText();
  if (text.empty()) return;
  // The gate is given a pair, with a fixed 0 in front, so "12" is sent as "0,12". The frame number
  // is then the second value and is read from Param[1] right after the call. On failure *out_
  // keeps its old value.
  if (engine::RunEngineCommand(("0," + text).c_str(), engine::kGateAddress) != 0) return;
  if (out_) *out_ = static_cast<int32_t>(static_cast<uint32_t>(engine::Hs.EngineRequest.Param[1]));
  CloseWindow(IDOK);
}

// ---- hooks and requests

int RunBreakPointDialog(TWindow& parent) { return BreakPointDialog(&parent).Execute(); }

// Passing false picks the watch wording and help context of the shared expression dialog.
int RunWatchDialog(TWindow& parent, char* out, size_t size) { return InsWatchString(&parent, false, out, size).Execute(); }

// Returns nothing because the dialog leaves its answer in the engine's request block.
void ServeModuleDialog() { ModuleDialog(WindowTable.Frame).Execute(); }

void ServeRunOptionDialog() { TOptDlg(WindowTable.Frame).Execute(); }

// Belongs to the current code window when there is one, and to the frame otherwise.
void ServeLineNumberDialog() {
  TWindow* parent = WindowTable.CurrentCode ? static_cast<TWindow*>(WindowTable.CurrentCode)
                                            : static_cast<TWindow*>(WindowTable.Frame);
  CodeLineDialog(parent).Execute();
}

// The command window is the parent if it is open, with the frame as the fallback. The choice
// travels back in Param[2], so the result of Execute is not needed.
void ServeHistoryListDialog() {
  TWindow* parent = WindowTable.Command ? static_cast<TWindow*>(WindowTable.Command)
                                        : static_cast<TWindow*>(WindowTable.Frame);
  HistSymExtDialog(parent).Execute();
}

}  // namespace frontend
