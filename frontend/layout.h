#pragma once
// Window layouts: one record per window number (0-13), the frame (14) and the reference client
// rectangle (15), the bar settings beside them, and the layout lines of the project file that
// carry them.
#include <cstdint>
#include <string>

#include "ui/types.h"

namespace frontend {

constexpr int kLayoutRecordCount = 16;
constexpr int kFrameRecord = 14;
constexpr int kClientRecord = 15;
constexpr int kToolbarSlots = 64;

enum LayoutState : uint8_t { kStateNormal = 0, kStateIconic = 1, kStateMaximized = 2, kStatePlaced = 4 };

#pragma pack(push, 1)
struct WindowLayoutRecord {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t state = 0;
  uint8_t zorder = 0;
  uint8_t flag = 0;
  uint32_t colours[3] = {};  // background, text, mark
  int32_t fontHeight = 0, fontWidth = 0, fontWeight = 0;
  uint8_t italic = 0, outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0, charSet = 0;
  char faceName[32] = {};
};
#pragma pack(pop)

// Keys of the layout lines: strings 600-615 name records 0-15, 625-628 the settings.
constexpr int kLayoutKeyString = 600;
enum SettingKey : int { kToolBarKey = 625, kStatusBarKey = 626, kResizeStatusKey = 627, kOptWinStatusKey = 628 };

struct LayoutWords {
  WindowLayoutRecord Records[kLayoutRecordCount];
  uint8_t BarSettings = 0;     // bit 0 toolbar shown, 1 at the left, 2 window bar shown, 3 at the left
  uint8_t StatusBarShown = 1;
  int32_t ResizeOption = 0;
  int32_t SavedHintWord = 0;
  int32_t OptWin[7] = {};
  int32_t Toolbar[kToolbarSlots] = {-2};  // ended by -2; -1 is a separator
  bool Stored[kLayoutRecordCount] = {};   // the record's rectangle came from a layout line
};
extern LayoutWords Layout;

// The records as a program without layout lines has them: black on white in the cell font.
LayoutWords DefaultLayout();
void ResetLayout();

// Parses the value of one layout line (text starts at the '='); key is a record number 0-15 or
// a SettingKey. Fields taken before a malformed value stay.
void ApplyLayoutLine(int key, const char* text);

// The layout line of record n (key included, CR LF at the end).
std::string FormatLayoutLine(int n);
// The same line appended to out.
void AppendLayoutLine(std::string& out, int n);
// The four setting lines of %SYS; statusShown and radixDecimal are the current values.
std::string FormatSettingLines(bool toolbarShown, bool windowBarShown, bool statusShown, bool radixDecimal);

// The record's font as LOGFONT fields (the fixed-pitch bit forced).
ui::LOGFONT LayoutFont(const WindowLayoutRecord& r);
void StoreLayoutFont(WindowLayoutRecord& r, const ui::LOGFONT& lf);

}  // namespace frontend
