#pragma once
// What the engine does at the code cursor: its address, opening an INS window on or printing the word under
// it, finding a function's definition, running to it, toggling its breakpoint, adding a
// watch, picking a module, selecting a word interactively, and searching the console or the
// code view through the front end's find dialog; and the range of the file or function
// around the current address for the code windows' locks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/option_command.h"

namespace engine {

constexpr int kModuleListLimit = 16384;
constexpr uint16_t kModuleChoiceCancel = 0xFFFF;
constexpr int kSelectedWordSize = 1024;

// Status reports of kind 1 the code-view operations make.
enum CodeViewReport : int { kCodeReportNoWord = 2, kCodeReportNoAddress = 3, kCodeReportWatchRefused = 4 };

// The module list of request 2: Param[0] holds the count (low half) and the chosen position
// (high half, the current module's on the way out, 0xFFFF for cancel on the way back);
// Param[1] and Param[2] the addresses of these arrays. Entry i of the list is
// Modules[Order[i]].
struct ModuleChoiceWords {
  uint16_t Order[kModuleListLimit] = {};
  uint16_t Modules[kModuleListLimit] = {};
  uint16_t LastChosen = 0;  // the module NextModuleSource starts after
};
extern ModuleChoiceWords ModuleChoice;

// The find block of request 4; Param[0] holds its address. Fields hold addresses where they
// name tables, so they are pointer-sized.
enum : intptr_t { kFindConsole = 1, kFindSource = 2, kFindDisassembly = 4 };
struct FindRequestBlock {
  intptr_t Domain = 0;
  intptr_t Options = 0;       // both ways
  intptr_t StartLine = 0;
  intptr_t StartColumn = 0;
  intptr_t ContinueLine = 0;
  intptr_t ConsoleMark = 0;
  intptr_t BottomRow = 0;
  intptr_t Spare = 0;
  intptr_t FoundRow = 0;      // disassembly: the cursor row; back: the found row + 1
  intptr_t RowTable = 0;      // disassembly: 160 addresses (uint32_t)
  intptr_t RowKinds = 0;      // disassembly: 160 kind bytes
  intptr_t Found = 0;         // back: non-zero for a match
  intptr_t FoundLine = 0;     // back: console scroll-back line, or source line
  intptr_t MatchColumn = 0;   // back: the match in the found line's text (left in CommandText)
  intptr_t EndColumn = 0;
};

// One search state: the console's or the code view's.
struct SearchState {
  intptr_t Options = 0;
  intptr_t NextColumn = 0;     // the column after the last match
  intptr_t FoundLine = -1;     // console: the last found line
  uint16_t ViewLines = 0;      // console: the view line count at that time
  uint32_t ViewPos = 0;        // console: the view position at that time
  uint32_t FirstAddress = 0;   // disassembly: the first row's address and kind at that time
  uint8_t FirstKind = 0;
  uint16_t CursorRow = 0;      // disassembly: the cursor row at that time
  bool Valid = false;
};

struct ViewSearchWords {
  FindRequestBlock Block;
  SearchState Console;
  SearchState Code;
};
extern ViewSearchWords ViewSearch;

// ---- The code cursor ------------------------------------------------------------------------

// The address under the code cursor; 1 when there is one (a refusal beeps when beep is set).
int CursorAddress(uint32_t& out, int exactLine, int beep);
// The word at the cursor: opened in an INS window (mode 0), printed (1), printed and opened (2); with
// 0x8000 the word already stands in the shared text buffer.
void InspectWordAtCursor(int mode);
// The word in the shared text buffer evaluated in the scope of the address: its value shown,
// or the definition of the function it names looked for.
void InspectOrFindDefinition(int mode, uint32_t scope);
void GoToCursor();
void ToggleBreakAtCursor();
void AddWatchAtCursor();

// ---- Modules --------------------------------------------------------------------------------

int ModuleCount();
void NextModuleSource();
void ShowModule(int index);
void ChooseModule();
// The name of module index (empty when there is none).
std::string ModuleNameOf(int index);
// Sorts the module numbers 0..count-1 by their names (equal names by number) into order.
void SortModulesByName(uint16_t* order, int count, const char* const* names);

// ---- Search ---------------------------------------------------------------------------------

void FindInView(int options);

// ---- Words ----------------------------------------------------------------------------------

// The word at the cursor of the source view (interactive: the user works on it with keys).
// 1 when a word was taken into out (size bytes).
int SelectWordAtCursor(char* out, size_t size, int interactive);
// The expression around a column of a line of n bytes (the line need not end in a NUL): an
// identifier with its "." and "->" member steps and constant indexes. 1 when there is one.
int WordAtColumn(const char* line, size_t n, size_t column, char* out, size_t size);
// The operand word of the disassembly row at the cursor; 1 when there is one.
int WordAtDisassemblyCursor(char* out, size_t size);
int WordPartKind(const char* text, int flag);
bool IsIdentifierChar(int ch);
void DropLeadingChars(char* text, size_t n);
void PrependString(char* text, size_t size, const char* prefix);

// ---- The code windows' locks -----------------------------------------------------------------

// The source file (file 1) or the function (0) around the current address: its start, length
// and name (also left in MessageBuffer). False when there is none.
bool GetFunctionRange(int file, uint32_t& start, uint32_t& length, char* name, size_t size);

// ---- Run keys ---------------------------------------------------------------------------------

// The run keys: 0 go, 1 to the caller, 2 to the cursor, 3 trace, 4 step over.
uint16_t RunKeyCommand(int op);

// Back to the state after load (tests).
void ResetCodeViewOps();

}  // namespace engine
