#pragma once
// The frame's status bar: the value field (the program counter, black on white), the message
// field (the active window's key legend, or a message of the heartbeat in one of two warning
// styles) and, in place of both while one shows, the hint of a menu item or button.
#include <cstdint>
#include <memory>

#include "ui/bars.h"

namespace frontend {

constexpr int kMessageGadget = 0;
constexpr int kValueGadget = 1;

class TOVStatusBar;

// A field of the status bar: the value field (id 1) or the message field (id 0).
class TOVText : public ui::TTextGadget {
 public:
  TOVText(int id, int numChars, TBorderStyle border, bool wide) : ui::TTextGadget(id, numChars, border, wide) {}
  ~TOVText() override = default;
  // Takes the colours of its kind: the value field black on white; the message field white on red
  // for message kind 1, blue on yellow for kind 2 (while it has text), else the bar's.
  void Paint(uint32_t messageKind);
};

class TOVStatusBar : public ui::TStatusBar {
 public:
  TOVStatusBar();
  ~TOVStatusBar() override;
  void SetHintText(const char* cp932) override;

  uint32_t MessageKind = 0;  // 0 legend, 1 and 2 the two message styles
  bool HintShown = false;
  TOVText* Value = nullptr;
  TOVText* Message = nullptr;
};

// Puts text into the message field and keeps mode as its kind.
void SetStatusText(TOVStatusBar& bar, const char* text, int mode);

// Left over from the frame's first paint to its end; nothing reads it.
struct HBPdat {
  char Text1[1024] = "1";
  char Text2[1024] = "";
  uint16_t Word = 2;
};

struct StatusBarWords {
  TOVStatusBar* Bar = nullptr;   // the frame's status bar (owned by the frame)
  TOVText* ValueGadget = nullptr;
  std::unique_ptr<HBPdat> Pdat;
};
extern StatusBarWords StatusBarState;

// The heartbeat's ways into the bar (its hooks).
void ShowStatusText(int mode, const char* text);
void ShowAddressText(const char* text);
void RemoveMenuHint();

void CreateHBPdat();
void DeleteHBPdat();

}  // namespace frontend
