#pragma once
// The engine's character screen: 160 rows of 200 two-byte cells that the engine writes like
// video memory and the front end paints. The screen is split into output windows (console,
// code view, panel, whole screen), each with its own cursor and rows. Changed cells are
// reported through two dirty rectangles. Everything printed on the console is also kept in a
// 16 KB scroll-back ring, from which the console is scrolled back, redrawn, searched and copied.
#include <array>
#include <cstdint>

namespace engine {

constexpr int kScreenRowsMax = 160;      // rows of the cell buffer
constexpr int kScreenColumns = 200;      // cells of a row
constexpr int kRowBytes = kScreenColumns * 2;
constexpr int kScreenBytes = kScreenRowsMax * kRowBytes;  // 64000
constexpr int kGeometryRowsMax = 159;    // code and console rows together
constexpr int kConsoleColumnsMax = 159;  // widest console the engine writes into
constexpr uint16_t kBlankCell = 0x0720;  // space, attribute 7
constexpr uint16_t kSelectAttribute = 0xFFFF;  // the next byte selects the attribute
constexpr int kCommandWindow = 11;       // window numbers 12 and above are code windows

// Output windows, indexed by EngineFlags.ScreenMode.
enum ScreenModeIndex : uint16_t { kModeConsole = 0, kModeCodeView = 1, kModePanel = 2, kModeWholeScreen = 3 };

struct WindowContext {
  uint16_t CursorColumn = 0, CursorRow = 0, TopRow = 0, BottomRow = 0;  // bottom exclusive
};

struct DirtyRect {
  uint16_t Left = 0, Right = 0, Top = 0, Bottom = 0;  // right and bottom exclusive; bottom 0 = empty
};

// Bits of the character class table.
enum : uint8_t { kClassLead = 0x01, kClassTrail = 0x02, kClassKana = 0x04, kClassControl = 0x80 };
extern const std::array<uint8_t, 256> CharClassTable;

struct PushedWindow {
  uint16_t ScreenMode = 0, ColumnLimit = 0, Attribute = 0;
};

struct TextScreenWords {
  uint8_t* Cells = nullptr;  // kScreenBytes; cell = character byte, then attribute byte

  // Output cursor and the current window (the live copy of the current context).
  uint16_t CursorColumn = 0, CursorRow = 0;
  uint32_t CursorOffset = 0;  // CursorRow * 400 + CursorColumn * 2
  uint16_t TopRow = 0, BottomRow = 0;
  uint16_t ColumnLimit = 0;   // cells at or right of it are never written

  uint16_t Attribute = 7;     // kSelectAttribute: the next byte chooses one
  uint16_t SavedAttribute = 7;
  uint16_t LeadPending = 0;
  uint8_t LeadByte = 0;

  // Geometry published by the front end (SetScreenGeometry derives the rest).
  uint16_t ConsoleColumns = 0, ConsoleRows = 0;
  uint16_t CodeColumns = 0, CodeRows = 0;
  uint16_t ScreenRows = 0;
  uint16_t ScreenColumns = kScreenColumns;

  WindowContext Contexts[4] = {{0, 0, 0, 0}, {0, 1, 1, 17}, {0, 0, 0, 0}, {0, 0, 0, kScreenRowsMax}};
  PushedWindow Pushed[3];
  uint16_t PushDepth = 0;

  DirtyRect DirtyRegion[2];  // [1] code area (rows above the code view's bottom), [0] the rest
  uint16_t ScrollState = 0;  // bit 0: a view scrolled by a line; bit 15: front-end code-window scroll
};
extern TextScreenWords Scr;

constexpr uint32_t kRingBytes = 16384;
constexpr uint32_t kViewLive = 0xFFFFFFFF;  // view position of a console that is not scrolled back
constexpr int kCaptureMax = 1023;           // bytes of a line captured as text

struct ScrollbackWords {
  uint8_t* Base = nullptr;  // kRingBytes
  // Positions are offsets from Base.
  uint32_t Start = 0;       // first byte of the oldest kept line
  uint32_t End = 0;         // next byte to write; End == Start means empty
  uint32_t LineEnd = 0;     // the byte after the last line feed
  uint32_t ViewPos = 0;     // kViewLive, or a line start in the form ViewForm says
  uint16_t ViewForm = 0;    // 0: the line after the last history row; 1: the line above the first
  uint16_t KeptLines = 0;   // complete lines in the ring
  uint16_t ViewLines = 0;   // number of the line on the view's last history row (oldest = 1)
  char* CaptureText = nullptr;  // ReplayScrollbackLine writes here instead of the screen
  // Sequential line reader of the front end's find and copy.
  uint16_t ReaderRestart = 0;
  uint16_t ReaderLine = 0;
  uint32_t ReaderPos = 0;
  char LastLineText[1024] = {};
};
extern ScrollbackWords Ring;

// Buffers and geometry.
void AllocScreenBuffers();
void ClearScreenRows(int n);
void SetScreenGeometry(int window, int kind = 0);

// Cursor and windows.
void SetTextCursor(uint16_t column, uint16_t row);
void MoveCursor(uint16_t column, uint16_t row);
void SwitchWindowContext(uint16_t from, uint16_t to);
void ResetScreenMode();
void PushPopWindow(uint16_t attribute, int flag);

// Writing.
void ScreenPutChar(uint8_t byte);
void ScreenPutString(const char* text);
void ConsoleCharOut(uint8_t byte);
void ClearToEndOfRow(uint16_t column, uint16_t row);
int ScrollScreenRows(int direction);
uint8_t GetCellAttrAt(uint16_t column, uint16_t row);
void SetCellAttrAt(uint16_t column, uint16_t row, uint8_t attribute);

// Dirty rectangles.
void MarkDirtyCell(uint16_t column, uint16_t row);
void MarkDirtyRect(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);

// Scroll-back ring.
void ScrollbackAppend(uint8_t byte);
uint32_t ScrollbackSeek(int n, uint32_t position);
uint32_t ReplayScrollbackLine(uint16_t row, uint32_t position);
void RedrawConsole(int flag);

// Views: scroll the console or (with the input focus there) the code view.
void ViewPageUp(int flag);
int ViewPageDown(int flag);
void ViewLineUp();
void ViewLineDown();
int GetViewLineText(char* buffer, int n);
// Makes the next GetViewLineText call start at the line it names (the find command sets it).
void RestartViewLineReader();

// Internal helpers shared by the screen's source files.
uint16_t CodeViewBottomRow();
void ScrollRowsBetween(int direction, uint16_t top, uint16_t bottom);

// The code view's modes.
enum : uint16_t { kViewModeNone = 0, kViewModeDisassembly = 1, kViewModeSource = 2 };

// Hooks filled by the parts that own these things (screen_hooks.cpp).
enum class ViewScroll { PageUp, PageDown, LineUp, LineDown };
bool CodeViewShowsDisassembly();
bool CodeViewHasFocus();
int CodeViewScroll(ViewScroll op, int flag);
int CodeViewLineText(char* buffer, int n);
bool ListingCanContinue();
void PrintNextListingLine();
void PublishConsoleScroll();

}  // namespace engine
