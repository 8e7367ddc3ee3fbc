/*
 * Builds the two fields of the status bar and passes text to them through the shared
 * StatusBarState. The Show functions do nothing while its pointers are null. The constructor
 * leaves those pointers alone, so they have to be set elsewhere, while the destructor clears them.
 * Whether a hint is showing is copied to the heartbeat's state.
 */
#include "frontend/status_bar.h"

#include "frontend/heartbeat.h"

namespace frontend {

using ui::TColor;

StatusBarWords StatusBarState;

namespace {
constexpr TColor kRed{255, 0, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr TColor kButtonText{0, 0, 0}, kButtonFace{240, 240, 240};
}  // namespace

void TOVText::Paint(uint32_t messageKind) {
  if (GetId() != 0)
    SetColors(TColor::Black, TColor::White);
  else if (messageKind == 1 && !GetText().empty())
    SetColors(TColor::White, kRed);
  else if (messageKind == 2 && !GetText().empty())
    SetColors(kBlue, kYellow);
  else
    SetColors(kButtonText, kButtonFace);
}

TOVStatusBar::TOVStatusBar() {
  Value = new TOVText(kValueGadget, 8, TOVText::Plain, false);
  Message = new TOVText(kMessageGadget, 10, TOVText::None, true);
  Insert(*Value);
  Insert(*Message);
  Value->Paint(0);
  Message->Paint(0);
}

TOVStatusBar::~TOVStatusBar() {
  // Only the registered bar clears the pointers; destroying another one leaves them in force.
  if (StatusBarState.Bar == this) {
    StatusBarState.Bar = nullptr;
    StatusBarState.ValueGadget = nullptr;
  }
}

void TOVStatusBar::SetHintText(const char* cp932) {
  HintShown = cp932 && *cp932;
  Heartbeat.HintShown = HintShown;
  if (Heartbeat.StatusShown & 0x2000) Heartbeat.StatusShown = 0;
  ui::TStatusBar::SetHintText(cp932);
}

void SetStatusText(TOVStatusBar& bar, const char* text, int mode) {
  bar.MessageKind = static_cast<uint32_t>(mode);
  // The text goes in before Paint, which picks a warning colour only for text that is not empty.
  bar.Message->SetText(text);
  bar.Message->Paint(bar.MessageKind);
}

void ShowStatusText(int mode, const char* text) {
  if (StatusBarState.Bar) SetStatusText(*StatusBarState.Bar, text, mode);
}

void ShowAddressText(const char* text) {
  if (StatusBarState.ValueGadget) StatusBarState.ValueGadget->SetText(text);
}

void RemoveMenuHint() {
  // Clearing the hint resets HintShown, so a repeated call does nothing.
  if (StatusBarState.Bar && StatusBarState.Bar->HintShown) StatusBarState.Bar->SetHintText(nullptr);
}

void CreateHBPdat() { StatusBarState.Pdat = std::make_unique<HBPdat>(); }

void DeleteHBPdat() { StatusBarState.Pdat.reset(); }

}  // namespace frontend
