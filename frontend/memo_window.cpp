// The memo window and its edit control.
#include "frontend/memo_window.h"

#include <algorithm>

#include "engine/host_services.h"
#include "frontend/command_ids.h"
#include "frontend/debug_dialogs.h"
#include "frontend/dialog_common.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/main_window.h"
#include "frontend/window_helpers.h"
#include "host/codepage.h"

namespace frontend {

using namespace ui;

namespace {

// Control characters of the memo's keys.
enum : unsigned {
  kCtrlB = 2, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kCtrlL = 12, kCtrlO = 15, kCtrlQ = 17, kCtrlR = 18,
  kCtrlS = 19, kCtrlX = 24, kEsc = 27,
};
constexpr uint16_t kShiftCtrl = 16, kShiftAlt = 8;

}  // namespace

// Walks the CP932 bytes from the line's start, because a byte's role depends on the bytes before
// it. A lead byte with a byte after it covers two cells, and a lead byte that ends the line counts
// as one. For "A", a double-byte character and "B", two characters give column 3. A count past the
// end gives the whole line's width.
int MemoCellColumn(const std::string& line, int characters) {
  int column = 0;
  size_t i = 0;
  for (int n = 0; n < characters && i < line.size(); ++n) {
    const int width = host::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    column += width;
    i += static_cast<size_t>(width);
  }
  return column;
}

// The inverse of MemoCellColumn. A column that falls inside a double-byte character stops before
// it: for "A", a double-byte character and "B", column 2 gives character 1, since 1 + 2 exceeds 2.
// A column past the end gives the line's character count.
int MemoCharacterAtColumn(const std::string& line, int column) {
  int at = 0, n = 0;
  size_t i = 0;
  while (i < line.size()) {
    const int width = host::IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    if (at + width > column) break;
    at += width;
    i += static_cast<size_t>(width);
    ++n;
  }
  return n;
}

// ---- the edit control

const TResponseEntry TEditMemo::kResponses[] = {
    OnMessage<WM_SYSKEYDOWN, &TEditMemo::EvSysKeyDown>(),
    OnMessage<WM_KEYDOWN, &TEditMemo::EvKeyDown>(),
    OnMessage<WM_CHAR, &TEditMemo::EvChar>(),
    OnMessage<WM_SETFOCUS, &TEditMemo::EvSetFocus>(),
    OnMessage<WM_RBUTTONDOWN, &TEditMemo::EvRButtonDown>(),
    OnCommand<kCmPaste, &TEditMemo::CmPaste>(),
    OnEnabler<kCmPaste, &TEditMemo::CePaste>(),
    OnCommand<kCmFind, &TEditMemo::CmFind>(),
    OnCommand<kCmFindNext, &TEditMemo::CmFindNext>(),
    OnEnabler<kCmFindNext, &TEditMemo::CeFindNext>(),
};

// The memo's own table is searched first, so its handlers for keys, paste and find win over those
// of NEditFile.
bool TEditMemo::Find(TEventInfo& ev) { return ev.Search(kResponses) || NEditFile::Find(ev); }

// The search text starts empty but the flags are already set, because CmFind and CmFindNext carry
// the flags over from the stored search data.
TEditMemo::TEditMemo(TMemoWindow* parent, const char* fileName)
    : NEditFile(parent, kMemoEditId, "", 0, 0, 0, 0, fileName), memo_(parent) {
  SetSearchData("", kMemoSearchFlags);
}

// Closing is not refused, even when the write fails. A memo without a file name is dropped with no
// question asked.
bool TEditMemo::CanClose() {
  if (IsModified() && !GetFileName().empty()) Write();  // a failed write has shown its message
  return true;
}

void TEditMemo::EvSetFocus(HWND) {
  if (const NFont* font = memo_->Font()) SetFont(*font);
  DefaultProcessing();
}

void TEditMemo::EvRButtonDown(unsigned modKeys, const TPoint& p) { memo_->PopupMenu(modKeys, p); }

// With Alt held, and for F10 even alone, Windows sends WM_SYSKEYDOWN instead of WM_KEYDOWN.
// Ctrl+Alt combinations, F10 and F6 are passed on to EvKeyDown so that one place decides on them.
// Other Alt keys take the default path, which keeps the menu letters working.
void TEditMemo::EvSysKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  const uint16_t mods = GetShiftState();
  if ((mods & (kShiftCtrl | kShiftAlt)) == (kShiftCtrl | kShiftAlt) || key == VK_F10 || key == VK_F6) {
    EvKeyDown(key, repeat, flags);
    return;
  }
  DefaultProcessing();
}

void TEditMemo::EvKeyDown(unsigned key, unsigned repeat, unsigned flags) {
  const uint16_t mods = GetShiftState();
  // Ctrl keys go to the memo window's general handler first, and most then run on into the switch
  // below, which looks at the Ctrl bit again for F2 and F4. A modifier word of 24 is Ctrl (16)
  // plus Alt (8): such a key ends with the window's handler.
  if (mods & kShiftCtrl) {
    memo_->TOVWindow::EvKeyDown(key, repeat, flags);
    if (memo_->KeyModifierWord() == 24) return;
    if (key == VK_DELETE) {
      ClearAll();
      return;
    }
  }
  switch (key) {
    case VK_HOME:
    // Home, and the keypad's 5 without NumLock, lead to the current code window rather than to the
    // start of the line. Without a code window the key does nothing.
    case VK_CLEAR:
      if (TMainWindow* code = WindowTable.CurrentCode) ActivateChildWindow(code->WindowNumber());
      return;
    case VK_F1: ToggleMaximizeChild(); return;
    case VK_F2: CycleChildWindow((mods & kShiftCtrl) ? 1 : 0); return;
    case VK_F3: Save(); return;
    case VK_F4:
      if (mods & kShiftCtrl)
        CmFindNext();
      else
        CmFind();
      return;
    case VK_F5: PostEngineKey(kActionGo); return;
    case VK_F8: PostEngineKey(kActionTrace); return;
    case VK_F10:
      if (mods & kShiftAlt)
        memo_->PopupMenu(0, TPoint(0, 0));
      else
        PostEngineKey(kActionStep);
      return;
    default: DefaultProcessing(); return;
  }
}

// Ctrl with a letter arrives here as a control character, so this table replaces some of the edit
// control's usual shortcuts: Ctrl+C pages down instead of copying, and Ctrl+X moves a line down
// instead of cutting. Codes not listed keep their default meaning.
void TEditMemo::EvChar(unsigned key, unsigned, unsigned) {
  switch (key) {
    case kCtrlB: CycleChildWindow(1); return;
    case kCtrlO: CycleChildWindow(0); return;
    case kCtrlQ: return;
    case kEsc:
      // Esc both requests the break and still reaches the edit control.
      PostEngineKey(kActionForceBreak);
      DefaultProcessing();
      return;
    case kCtrlF: CmFind(); return;
    case kCtrlL: CmFindNext(); return;
    case kCtrlE: MoveLines(-1, false); return;
    case kCtrlX: MoveLines(1, false); return;
    case kCtrlS: MoveCharacter(-1); return;
    case kCtrlD: MoveCharacter(1); return;
    case kCtrlR: MoveLines(-PageLines(), true); return;
    case kCtrlC: MoveLines(PageLines(), true); return;
    default: DefaultProcessing(); return;
  }
}

int TEditMemo::PageLines() const {
  const int rows = memo_->Rows();
  // One row of the old page stays in view. The result is at least 1, so that paging still moves in
  // a window one row high.
  return rows > 1 ? rows - 1 : 1;
}

// The caret's end of a selection is the starting point, and the selection collapses at the target.
void TEditMemo::MoveLines(int lines, bool scroll) {
  int anchor = 0, caret = 0;
  GetSelection(anchor, caret);
  const int line = GetLineFromPos(caret);
  const int target = std::clamp(line + lines, 0, GetNumLines() - 1);
  if (target == line && !scroll) return;
  // Caret positions count characters while the column counts cells, hence the way through both
  // helpers: a caret behind two double-byte characters (column 4) lands behind four single-byte
  // ones.
  const int column = MemoCellColumn(GetLine(line), caret - GetLineIndex(line));
  const int at = GetLineIndex(target) + MemoCharacterAtColumn(GetLine(target), column);
  // Scrolls by the distance really moved after the clamp, 7 lines in the example above and not 19.
  if (scroll) ScrollLines(target - line);
  SetSelection(at, at);
}

void TEditMemo::MoveCharacter(int step) {
  int anchor = 0, caret = 0;
  GetSelection(anchor, caret);
  const int at = std::clamp(caret + step, 0, GetTextLength());
  SetSelection(at, at);
}

void TEditMemo::CePaste(TCommandEnabler& ce) { ce.Enable(IsClipboardTextAvailable()); }

// Cancel leaves the stored search data as it was. On OK the direction bit is rebuilt from the
// window's setting, and the other flags, such as the case option, are kept.
void TEditMemo::CmFind() {
  std::string text = GetSearchText();
  if (FindDialog(memo_, text).Execute() != IDOK) return;
  // The dialog's one option, its direction, is bit 0 of the flags.
  unsigned flags = GetSearchFlags() & ~static_cast<unsigned>(kSearchDown);
  if (memo_->SearchDirection() & 1) flags |= kSearchDown;
  SetSearchData(text, flags);
  DoSearch();
}

// Uses the same text that CeFindNext tests, with the flags of the last search. The test for an
// empty text is needed here too, since Ctrl+L and Ctrl+F4 call this without going through the
// enabler.
void TEditMemo::CmFindNext() {
  const std::string text = CurrentFindText();
  if (text.empty()) return;
  SetSearchData(text, GetSearchFlags());
  DoSearch();
}

void TEditMemo::CeFindNext(TCommandEnabler& ce) { ce.Enable(!CurrentFindText().empty()); }

// ---- the window

const TResponseEntry TMemoWindow::kResponses[] = {
    OnMessage<WM_CTLCOLOREDIT, &TMemoWindow::EvCtlColor>(),
    OnMessage<WM_SETFOCUS, &TMemoWindow::EvSetFocus>(),
};

bool TMemoWindow::Find(TEventInfo& ev) { return ev.Search(kResponses) || TOVWindow::Find(ev); }

TMemoWindow::TMemoWindow(TMDIClient& parent, const char* title, const char* fileName) : TOVWindow(parent, title) {
  SetWindowNumber(kMemoWindow);
  ApplyLayout(0);
  // Only the object is made here; its window comes later. That is why EvSetFocus, SetFont and
  // EvSize ask IsWindow() before they touch it.
  edit_ = new TEditMemo(this, fileName);
}

TMemoWindow::~TMemoWindow() = default;

const TBrush* TMemoWindow::EvCtlColor(TDC& dc, HWND) {
  const WindowLayoutRecord& r = Record();
  // The brush is kept until the background colour changes. The null test is needed besides the
  // comparison, because brushColour_ starts at 0, which is also a valid colour (black). The window
  // keeps ownership: the system paints with the brush after this handler has returned.
  if (!brush_ || brushColour_ != r.colours[0]) {
    brush_ = std::make_unique<NBrush>(TColor(r.colours[0]));
    brushColour_ = r.colours[0];
  }
  dc.SetBkColor(TColor(r.colours[0]));
  dc.SetTextColor(TColor(r.colours[1]));
  return brush_.get();
}

void TMemoWindow::SetupWindow() {
  TOVWindow::SetupWindow();
  if (Font()) edit_->SetFont(*Font());
  edit_->MoveWindow(GetClientRect());
}

void TMemoWindow::EvSetFocus(HWND) {
  // The edit fills the client area, so the window hands the focus on and typing reaches the text.
  if (edit_->IsWindow()) edit_->SetFocus();
}

void TMemoWindow::SetFont(const LOGFONT& lf) {
  TOVWindow::SetFont(lf);
  if (edit_->IsWindow() && Font()) edit_->SetFont(*Font());
}

void TMemoWindow::EvSize(unsigned sizeType, const TSize& size) {
  TOVWindow::EvSize(sizeType, size);
  // While minimised the window leaves the edit at its last size.
  if (sizeType != SIZE_MINIMIZED && edit_->IsWindow()) edit_->MoveWindow(GetClientRect());
}

void RegisterMemoWindowResources() {
  // The key names behind the tabs are only text; the keys themselves are handled in EvKeyDown and
  // EvChar. Paste, find and find next are answered by TEditMemo's table, while the CM_ commands
  // are not in it and go on to NEditFile.
  RegisterMenuResource(kWindowMenuBase + kMemoWindow, {
      {"編集(&E)", 0, {{"元に戻す(&U)", CM_EDITUNDO}, {}, {"切り取り(&T)", CM_EDITCUT}, {"ｺﾋﾟｰ(&C)", CM_EDITCOPY},
                       {"貼り付け(&P)", kCmPaste}, {"削除(&D)\tDel", CM_EDITDELETE}}},
      {"検索(&S)", 0, {{"文字列の検索..(&F)\tF4", kCmFind}, {"次を検索(&N)\tCtrl+L", kCmFindNext}}},
      {"ﾒﾓ(&M)", 0, {{"保存(&S)\tF3", CM_FILESAVE}, {}, {"全て削除(&A)\tCtrl+Del", CM_EDITCLEAR}}},
  });
}

TOVWindow* CreateMemoWindow(TMDIClient& client, const char* title) {
  return new TMemoWindow(client, title, engine::IsMemoFileUnavailable() ? nullptr : kMemoFileName);
}

}  // namespace frontend
