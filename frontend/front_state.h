#pragma once
// The front end's global words: the window table, the start-up and shutdown flags, the active
// window and the selection owner, the saved project-file blocks and the program's directory.
#include <cstdint>
#include <string>

namespace ui {
class TWindow;
}

namespace frontend {

class TOVWindow;
class TMainWindow;
class OV_Frame;

// Window numbers: the index into the window table and the layout records.
enum WindowNumber : int {
  kWatchWindow = 0, kMemoryWindow = 1, kRegisterWindow = 2, kStackWindow = 3, kLocalWindow = 4,
  kBackTraceWindow = 5, kBreakWindow = 6, kMemoWindow = 7, kHistoryWindow = 8, kInspectWindow = 9,
  kIOWindow = 10, kCommandWindowNumber = 11, kCodeWindow = 12, kCode1Window = 13,
};
constexpr int kWindowCount = 14;
constexpr int kWindowTitleString = 950;  // title of window n: string 950 + n

struct WindowTableWords {
  TOVWindow* Windows[kWindowCount] = {};
  OV_Frame* Frame = nullptr;
  TMainWindow* CurrentCode = nullptr;
  TMainWindow* Command = nullptr;
  TOVWindow* FirstInspect = nullptr;
};
extern WindowTableWords WindowTable;

constexpr int kWorkBufferSize = 512;

struct FrontWords {
  std::string ProgramDirectory;
  std::string HelpFilePath;
  uint16_t FrameReady = 0;
  uint16_t CurrentWindowNumber = 0;
  ui::TWindow* FocusWindow = nullptr;
  TOVWindow* SelectionOwner = nullptr;
  uint32_t LastPopupTick = 0;
  uint16_t ExitPending = 0;          // bit 0: the program is ending
  uint16_t LoadProgressState = 0;    // 2 while the load progress dialog is open
  uint16_t HintMode = 2;
  uint16_t InspectSysCommandFlag = 0;
  uint16_t HistorySuppressed = 0;
  uint16_t StatusLegend = 0;
  // Blocks of the project file written back as they were read.
  std::string SavedOptText;
  std::string SavedPrjBlock;
  bool PrjBlockKept = false;
  // No project file at start-up: the program runs with the default layout and writes a new
  // file at the end.
  bool NewProjectFile = false;
  char ProjectDirectory[256] = {};
  // Shared row buffers of the line-view windows (text and attributes of one row).
  char RowText[kWorkBufferSize] = {};
  uint8_t RowAttr[kWorkBufferSize] = {};
};
extern FrontWords Front;

// A front-end tick: the unit of the click and activation delays (55 ms).
uint32_t FrontTicks();

// Back to the state of a program that has just started (tests).
void ResetFrontState();

}  // namespace frontend
