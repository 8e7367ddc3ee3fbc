/*
 * Edits window colours on a private copy of the layout records and writes the copy back in CmOk,
 * so leaving the dialog any other way changes nothing. One list entry stands for one colour of one
 * window, and entry_ says which. Select shows that colour on the three bars; EvVScroll takes a
 * bar's message, changes one byte of the colour and has the preview redrawn. The list order, the
 * entry mapping and the order of the bars have to agree with one another.
 */
#include "frontend/color_dialog.h"

#include <algorithm>
#include <cstdio>

#include "frontend/debug_dialogs.h"
#include "frontend/frame.h"
#include "frontend/front_state.h"
#include "frontend/ov_window.h"
#include "frontend/window_helpers.h"

namespace frontend {

using namespace ui;
using K = ControlKind;

namespace {

constexpr int kProductString = 550;

// Entries run in pairs, background then text, so entry 5 is window 2, slot 1 (its text colour).
// Entry 26 falls outside the pairs and is the code window's slot 2, the mark colour.
int WindowOfEntry(int e) { return e >= 26 ? static_cast<int>(kCodeWindow) : e / 2; }
int SlotOfEntry(int e) { return e >= 26 ? 2 : e % 2; }

}  // namespace

// Downward moves raise the value because the bar's top is 0. The clamp at the end covers steps
// past either end: page down from 250 gives 266 and comes back as 255, page up from 10 gives -6
// and comes back as 0. An unknown code returns the old value, clamped.
int ColorComponentAfter(int value, unsigned code, int thumb) {
  switch (code) {
    case SB_LINEUP: value -= 1; break;
    case SB_LINEDOWN: value += 1; break;
    case SB_PAGEUP: value -= 16; break;
    case SB_PAGEDOWN: value += 16; break;
    case SB_TOP: value = 0; break;
    case SB_BOTTOM: value = 255; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: value = thumb; break;
    default: break;
  }
  return std::clamp(value, 0, 255);
}

void RegisterColorDialogResource() {
  // The control ids here are the ones the constructor binds its members to, so a changed id has to
  // change in both places.
  RegisterDialogResource(kColorDialog, {"色設定",
                                        {{K::Static, -1, "表示例", 0, 0},
                                         {K::OwnerDrawStatic, SetupColorDialog::kPreview, "", 1, 0, 4, 1},
                                         {K::Static, -1, "ｳｲﾝﾄﾞｳ(&W)", 0, 1},
                                         {K::ListBox, SetupColorDialog::kList, "", 1, 1, 4, 1},
                                         {K::Static, -1, "0", 0, 2},
                                         {K::Static, -1, "255", 4, 2},
                                         // Each letter's label before its bar: Alt and the letter reach the bar.
                                         {K::Static, -1, "(&R)", 5, 2},
                                         {K::VScrollBar, SetupColorDialog::kRed, "", 1, 2, 3, 1},
                                         {K::Static, -1, "(&G)", 5, 3},
                                         {K::VScrollBar, SetupColorDialog::kGreen, "", 1, 3, 3, 1},
                                         {K::Static, -1, "(&B)", 5, 4},
                                         {K::VScrollBar, SetupColorDialog::kBlue, "", 1, 4, 3, 1},
                                         {K::DefButton, IDOK, "了解", 6, 0},
                                         {K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 6, 1},
                                         {K::Button, kHelpButton, "ﾍﾙﾌﾟ(&H)", 6, 2, 1, 3}}});
}

const TResponseEntry SetupColorDialog::kResponses[] = {
    OnMessage<WM_VSCROLL, &SetupColorDialog::EvVScroll>(),
    OnNotify<kList, LBN_SELCHANGE, &SetupColorDialog::EvSelChange>(),
};

bool SetupColorDialog::Find(TEventInfo& ev) { return ev.Search(kResponses) || TDebugDialog::Find(ev); }

SetupColorDialog::SetupColorDialog(TWindow* parent)
    : TDebugDialog(parent, kColorDialog, 1056), list_(this, kList),
      bars_{TDialogScrollBar(this, kRed), TDialogScrollBar(this, kGreen), TDialogScrollBar(this, kBlue)},
      preview_(this, kPreview, [this](TDC& dc, const TRect& r) { PaintPreview(dc, r); }) {
  // Takes as many records as copies_ holds. CmOk writes the same number back.
  std::copy(Layout.Records, Layout.Records + copies_.size(), copies_.begin());
}

uint32_t SetupColorDialog::EditedColor() const { return copies_[WindowOfEntry(entry_)].colours[SlotOfEntry(entry_)]; }
void SetupColorDialog::SetEditedColor(uint32_t c) { copies_[WindowOfEntry(entry_)].colours[SlotOfEntry(entry_)] = c; }

void SetupColorDialog::SetupWindow() {
  TDebugDialog::SetupWindow();
  // The strings must go in as background and text per window, with the single mark entry last,
  // because a list index is used directly as an entry number.
  for (int n = 0; n <= kCodeWindow; ++n) {
    list_.AddString(GetResourceString(600 + n).c_str());
    list_.AddString(GetResourceString(551 + n).c_str());
  }
  list_.AddString(GetResourceString(564).c_str());
  for (TDialogScrollBar& b : bars_) b.SetRange(0, 255);
  // The second code window has no entries of its own: CmOk gives it the code window's colours. The
  // dialog therefore opens on the code window's entry for it. Higher window numbers have no
  // entries either and fall back to window 0.
  int current = Front.CurrentWindowNumber == kCode1Window ? static_cast<int>(kCodeWindow) : Front.CurrentWindowNumber;
  if (current > kCodeWindow) current = 0;
  Select(2 * current);
}

// Out-of-range entries are clamped, so a negative window number from SetupWindow ends at entry 0.
// entry_ is set before the list is touched: if the list reports the change, EvSelChange finds the
// selection equal to entry_ and does not call Select again.
void SetupColorDialog::Select(int entry) {
  entry_ = std::clamp(entry, 0, kColorEntries - 1);
  if (list_.GetSelIndex() != entry_) list_.SetSelIndex(entry_);
  const uint32_t c = EditedColor();
  // Red is the low byte, green the next, blue the third: 0x00C08040 sets the bars to 64, 128 and
  // 192.
  for (int i = 0; i < 3; ++i) bars_[i].SetPosition(static_cast<int>(c >> (8 * i) & 0xFF));
  preview_.Invalidate(false);
}

void SetupColorDialog::EvSelChange() {
  int sel = list_.GetSelIndex();
  if (sel >= 0 && sel != entry_) Select(sel);
}

void SetupColorDialog::EvVScroll(unsigned code, unsigned thumb, HWND control) {
  int i = -1;
  for (int k = 0; k < 3; ++k)
    if (control == &bars_[k]) i = k;
  // Messages from a control that is not one of the bars are dropped. SB_ENDSCROLL just marks the
  // end of a scroll and carries no new value.
  if (i < 0 || code == SB_ENDSCROLL) return;
  const uint32_t c = EditedColor();
  int value = ColorComponentAfter(static_cast<int>(c >> (8 * i) & 0xFF), code, static_cast<int>(thumb));
  // Clears the bar's byte and puts the new value in, leaving the other two components alone. With
  // 0x00C08040, the green bar and value 0x90 the result is 0x00C09040. The value is already
  // clamped to one byte, so it cannot spill into its neighbour.
  SetEditedColor((c & ~(0xFFu << (8 * i))) | static_cast<uint32_t>(value) << (8 * i));
  bars_[i].SetPosition(value);
  preview_.Invalidate(false);
}

// Draws a small model window from the copy, not from Layout, so unsaved changes show at once. The
// mark colour appears just for the code window, as its line numbers.
void SetupColorDialog::PaintPreview(TDC& dc, const TRect& r) {
  const WindowLayoutRecord& rec = copies_[WindowOfEntry(entry_)];
  const bool code = WindowOfEntry(entry_) == kCodeWindow;
  TFont font = TFont::SystemFixed();
  dc.SelectObject(font);
  const int h = font.GetHeight(), w = font.GetAveWidth();
  const std::string name = GetResourceString(kProductString);
  // The caption is one and a half text rows high: a 16 pixel font gives 24, and the name is then
  // set 4 pixels down to centre it.
  const int caption = h * 3 / 2;
  dc.FillSolidRect(TRect(r.left, r.top, r.right, r.top + caption), TColor(GetSysColor(COLOR_HIGHLIGHT)));
  dc.SetTextColor(TColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
  dc.SetBkColor(TColor(GetSysColor(COLOR_HIGHLIGHT)));
  dc.TextOut(r.left + (r.Width() - w * static_cast<int>(name.size())) / 2, r.top + (caption - h) / 2, name);
  const TColor back(rec.colours[0]), text(rec.colours[1]), mark(rec.colours[2]);
  dc.FillSolidRect(TRect(r.left, r.top + caption, r.right, r.bottom), back);
  for (int row = 0; r.top + caption + row * h < r.bottom; ++row) {
    const int y = r.top + caption + row * h;
    int x = r.left;
    if (code) {
      char number[16];
      std::snprintf(number, sizeof number, "%04d|", row);
      dc.SetTextColor(mark);
      dc.SetBkColor(back);
      dc.TextOut(x, y, number);
      // The number and its bar take five characters, so the text and the cursor bar start five
      // widths to the right.
      x += 5 * w;
    }
    // Row 2 is the cursor bar: the row in the complements of both colours.
    const bool cursor = row == 2;
    if (cursor) dc.FillSolidRect(TRect(x, y, r.right, std::min(y + h, r.bottom)), back.Complement());
    dc.SetTextColor(cursor ? text.Complement() : text);
    dc.SetBkColor(cursor ? back.Complement() : back);
    // Each row starts one character further right than the one above.
    dc.TextOut(x + row * w, y, name);
  }
}

void SetupColorDialog::CmOk() {
  // The second code window takes all three code colours, while the history and command windows
  // take just the mark colour. This has to happen before the copy goes back to Layout, or the
  // derived colours would be missing there.
  for (int k = 0; k < 3; ++k) copies_[kCode1Window].colours[k] = copies_[kCodeWindow].colours[k];
  copies_[kHistoryWindow].colours[2] = copies_[kCodeWindow].colours[2];
  copies_[kCommandWindowNumber].colours[2] = copies_[kCodeWindow].colours[2];
  std::copy(copies_.begin(), copies_.end(), Layout.Records);
  const int edited = WindowOfEntry(entry_);
  if (TOVWindow* w = WindowByNumber(edited)) w->Refresh();
  if (edited == kCodeWindow) {
    if (TOVWindow* w = WindowByNumber(kCode1Window)) w->Refresh();
    if (TOVWindow* w = WindowByNumber(kCommandWindowNumber)) w->Repaint();
  }
  CloseWindow(IDOK);
}

void RunColorDialog() { SetupColorDialog(WindowTable.Frame).Execute(); }

}  // namespace frontend
