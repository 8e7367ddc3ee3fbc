#pragma once
// The code view: the engine's picture of the program in the code-view rows of the text
// screen. It shows disassembly (with the symbol labels and source lines of the addresses mixed
// in) or a source file with line marks, keeps per-row tables of what each row shows, and
// marks the program counter, the breakpoints, the code cursor and the target of a jump-history
// step. The address it formats from is the listing address (Listing.CodeAddress).
#include <cstdint>

#include "engine/text_screen.h"
#include "host/hook.h"

namespace engine {

// Row kinds (CodeRowKind).
enum : uint8_t { kRowInstruction = 0, kRowLabel = 1, kRowSourceLine = 2 };
// Attributes of the marks.
constexpr uint8_t kAttrBreakRow = 15;
constexpr uint8_t kAttrCurrentLine = 0x60;
constexpr uint8_t kAttrJumpMark = 0x20;
constexpr uint8_t kAttrCursorOn = 0x30;
constexpr uint8_t kAttrCursorOff = 3;
constexpr int kCursorMarkCells = 4;
constexpr int kLinePrefixColumns = 5;  // "0012 " before a source line

constexpr uint16_t kPcNotInFile = 0x8000;
constexpr uint16_t kLineCountUnknown = 0x7FFF;
constexpr uint16_t kNoModule = 0xFFFF;
constexpr int kCodeTitleSize = 256;
constexpr int kSourceNameSize = 520;

constexpr int kJumpHistorySize = 32;
constexpr uint16_t kHistoryEnd = 0xFFFF;
constexpr uint16_t kHistoryDisassembly = 0xFFFE;

struct JumpHistoryEntry {
  uint16_t kind = kHistoryEnd;  // kHistoryEnd, kHistoryDisassembly, or the source module
  uint32_t place = 0;           // first row's address, or its line in the low 16 bits
  uint8_t rowKind = 0;          // the kind byte before the first row
  uint8_t spare = 0;
  uint16_t highlightRow = 0;    // 0: none
};

// Rows of the code-view find table the line reader walks (copies of the row tables).
struct CodeFindTable {
  uint32_t Rows[kScreenRowsMax + 1] = {};
  uint8_t Kinds[kScreenRowsMax + 1] = {};  // Kinds[i] is the kind of Rows[i]; Kinds[0] the one before
  uint16_t Length = 0;  // the code view's bottom row
  uint16_t Index = 0;   // the cursor row
  uint16_t EndFlag = 0;
};

struct CodeViewWords {
  // Per screen row: the address (disassembly) or line (source) shown, one entry beyond the last
  // row; and the row's kind, where RowKind[top - 1] is the byte before the first row.
  uint32_t RowTable[kScreenRowsMax + 1] = {};
  uint8_t RowKind[kScreenRowsMax + 1] = {};

  uint16_t Mode = kViewModeNone;
  uint16_t PreferredMode = 0;  // 2: show source whenever a source place is known
  uint16_t CursorRow = 1;
  uint16_t Shown = 0;          // 1 after a disassembly redraw, 2 after a source redraw
  uint32_t Focus = 0;          // the code cursor is on (a code window has the input focus)
  uint16_t DisasmColumnMode = 0;  // listing columns left out of instruction rows: 0, 9 or 21

  // Source mode.
  char SourceFileName[kSourceNameSize] = {};
  uint16_t SourceModule = kNoModule;
  uint16_t PcSourceLine = kPcNotInFile;
  uint16_t SourceLineCount = kLineCountUnknown;
  uint16_t SourceColumn = kLinePrefixColumns;        // cursor's column in the line + 5
  uint16_t SourceCursorColumn = kLinePrefixColumns;  // cursor's screen column
  uint16_t SourceHScroll = 0;                        // a multiple of 5
  uint16_t LeftSourceLine = 1;  // first line shown when source mode was last left

  // Marks with the attribute bytes they covered.
  uint16_t HighlightRow = 0;
  uint8_t HighlightSaved[kScreenColumns] = {};
  uint16_t JumpMarkRow = 0;
  uint8_t JumpMarkSaved[kScreenColumns] = {};

  // Title the front end shows as the code window's caption (CodeTitle()).
  char TitleText[kCodeTitleSize] = {};

  JumpHistoryEntry History[kJumpHistorySize];
  uint16_t HistoryIndex = 0;

  CodeFindTable Find;
};
extern CodeViewWords CodeView;

// Where the code view reaches words of parts built elsewhere. A hook not installed answers 0.
struct CodeViewHookTable {
  // Run control's stop-display word passed with request 9 (0 or 0x1000).
  host::Hook<uint16_t()> StopDisplayWord{"StopDisplayWord"};
};
extern CodeViewHookTable CodeViewHooks;

// Code-view window rows (top inclusive, bottom exclusive), whichever context is current.
uint16_t CodeTopRow();
uint16_t CodeBottomRow();

// Switches the output window to the code view for as long as it lives.
class CodeViewContext {
 public:
  CodeViewContext();
  ~CodeViewContext();
  CodeViewContext(const CodeViewContext&) = delete;
  CodeViewContext& operator=(const CodeViewContext&) = delete;
  // Back to the window that was current, for a while (Enter returns to the code view).
  void Leave();
  void Enter();

 private:
  uint16_t saved_;
  bool inside_ = false;
};

// ---- Drawing -------------------------------------------------------------------------------

// Shows the program counter's place: its source file and line, or none (file null).
void ShowCodeAt(const char* file, uint32_t line);
// Shows an address the way run control wants it: its source line when source is preferred and
// the address has one, else disassembly from the address.
void ShowCodeAtAddress(uint32_t address);
void RedrawDisassembly();
void RedrawCodeView(int previousKind);
void FormatDisasmRow(uint16_t row);
void RefreshCodeView();
// The address of the first row while disassembly is shown, else the listing address.
uint32_t CodeViewFirstAddress();

// ---- Modes ---------------------------------------------------------------------------------

void SetViewMode(int mode);
void SwitchViewMode(int mode, int atCursor);
int CompareFileNames(const char* a, const char* b);

// ---- Source mode ---------------------------------------------------------------------------

int ShowSourceAt(const char* file, uint32_t line, int reset);
int ShowSourceInCodeView(const char* file, uint32_t line);
// Source mode with the program counter's line marked when it lies in the file; 1 on failure.
int ShowSourceFileLine(const char* file, uint32_t line);
void FormatSourceRow(uint16_t row);
// Text of source line n (1-based) of the shown file; null when there is none.
const char* SourceLineText(uint32_t n, uint32_t* length);
// Makes SourceLineCount known (reads to the end of the file when needed).
uint16_t TakeSourceLineCount();
void KeepSourceColumnVisible();
void RedrawSourceColumns();
void SourceCharLeft();
void SourceCharRight();
void SourceWordMove(int direction);
void SourceLineHome();
void SourceLineEnd();
// The module's remembered place in its file.
void SaveSourcePosition();
void RestoreSourcePosition();

// ---- Marks, cursor and title ---------------------------------------------------------------

void HighlightCodeRow(uint16_t row, uint8_t attribute);
void ClearLineHighlight();
void RemoveJumpMark();
void ShowCodeCursor();
void HideCodeCursor();
// Switches the code cursor on (kept inside the code-view rows, its mark drawn) or off, then
// places the caret again: with it on, the cursor keys work on the code view.
void ToggleCodeCursor();
void DrawCodeCursorMark(int on);
void SetCodeTitle(const char* text);
void SetCodeTitleFromCursor();
const char* CodeTitle();
int PublishCodeScrollPos();
void RequestViewRefresh();

// ---- Scrolling -----------------------------------------------------------------------------

// Goes back n rows from the first row: sets the listing address to the new first address and
// returns the kind byte to put before it (0 label, 1 source line, 2 instruction).
int BackInstructions(int n);
void CodeViewPageUp(int flag);
int CodeViewPageDown(int flag);
void CodeViewLineUp();
void CodeViewLineDown();

// ---- Jump history --------------------------------------------------------------------------

void AllocJumpHistory();
void ResetJumpHistory();
void RecordJumpHistory();
int StepJumpHistory(int direction);

// ---- Find and copy -------------------------------------------------------------------------

// Copies the row tables for the line reader before the find command asks the front end.
void PrepareCodeViewFind();
int CodeViewReadLine(char* buffer, int n);

// Back to the state at load (tests).
void ResetCodeView();

}  // namespace engine
