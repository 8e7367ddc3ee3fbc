// The value entry box of the I/O window's detail pane.
#include "frontend/io_window_entry.h"

#include "frontend/dialog_common.h"
#include "frontend/io_window_info.h"
#include "frontend/sub_window.h"

namespace frontend {

using namespace ui;

namespace {
constexpr int kBoxInset = 3;  // the box starts this many pixels left of and above its cell
constexpr size_t kMaxEntryText = 100;
}  // namespace

void RegisterIoEntryDialog() {
  RegisterDialogResource(kIoEntryDialog, {nullptr, {{ControlKind::FixedEdit, kIoEntryEdit, "", 0, 0}}, true});
}

const TResponseEntry TIOEdit::kResponses[] = {
    OnMessage<WM_CHAR, &TIOEdit::EvChar>(),
    OnMessage<WM_KEYDOWN, &TIOEdit::EvKeyDown>(),
};

bool TIOEdit::Find(TEventInfo& ev) { return ev.Search(kResponses) || TEdit::Find(ev); }

void TIOEdit::SetupWindow() {
  TEdit::SetupWindow();
  RouteKeysToWindow();
}

// Up and Down cancel just as Esc does, so leaving with an arrow key drops what was typed. Unlisted
// keys must reach the default handling, or caret keys would stop working.
void TIOEdit::EvKeyDown(unsigned key, unsigned, unsigned) {
  switch (key) {
    case VK_ESCAPE:
    case VK_UP:
    case VK_DOWN: GetParent()->SendMessage(WM_COMMAND, IDCANCEL); return;
    // The box has no default button: Enter confirms as the dialog's own keyboard handling would.
    case VK_RETURN: GetParent()->SendMessage(WM_COMMAND, IDOK); return;
    default: DefaultProcessing(); return;
  }
}

void TIOEdit::EvChar(unsigned ch, unsigned, unsigned) {
  if (ch == 10) {
    GetParent()->SendMessage(WM_COMMAND, IDOK);
    return;
  }
  if (ch == 13 || ch == 27) return;  // taken by the key-down
  DefaultProcessing();
}

IOinputDialog::IOinputDialog(TIOInfo& pane, int column, int row, int cells, const char* text, int limit)
    : TDialog(&pane, kIoEntryDialog), pane_(pane), text_(text ? text : "") {
  const int cw = pane.CellWidth(), lh = pane.LineHeight();
  // The cell is counted from the pane's scrolled origin: column 11 with origin 0 and cells 8
  // pixels wide starts at 88, and the inset moves the box to 85.
  x_ = (column - pane.OriginColumn()) * cw - kBoxInset;
  y_ = (row - pane.OriginRow()) * lh - kBoxInset;
  width_ = cells * cw;
  height_ = lh;
  edit_ = new TIOEdit(this, kIoEntryEdit, limit);
}

void IOinputDialog::SetupWindow() {
  CenterDialogOnMain(*this);
  TDialog::SetupWindow();
  // The stored position is in the pane's client pixels, so it is converted to screen pixels here.
  // The move has to come after the centring, which would otherwise decide the place.
  const TPoint at = pane_.ClientToScreen(TPoint(x_, y_));
  MoveWindow(at.x, at.y, width_, height_);
  if (const TFont* font = pane_.Font()) edit_->SetFont(*font);
  edit_->SetText(text_.c_str());
  edit_->SetSelection(0, -1);
  edit_->SetFocus();
}

void IOinputDialog::CmOk() {
  std::string text = edit_->GetText();
  if (text.size() > kMaxEntryText) text.resize(kMaxEntryText);
  // A refused text returns before CloseWindow, so the box stays open with the typed text for
  // correction.
  if (!pane_.AcceptInput(text.c_str())) {
    Beep();
    return;
  }
  CloseWindow(IDOK);
}

}  // namespace frontend
