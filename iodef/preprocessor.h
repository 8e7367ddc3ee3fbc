#pragma once
// The I/O definition preprocessor. It copies a definition file line by line into a private
// temporary file, keeping the lines of the #if branches that apply, writing its own
// directive lines as comment lines and blanking every other line, so that each output line
// stands at the line number of its input line. Directives: #define, #if, #ifdef, #ifndef,
// #elif, #else, #endif; a condition that cannot be evaluated leaves its group undetermined
// and the group is passed on to the reader unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

namespace iodef {

constexpr uint32_t kPpInputSize = 16384;
constexpr uint32_t kPpLineSize = 1024;
constexpr uint32_t kPpMaxSymbols = 100;
constexpr uint32_t kPpNameAreaSize = 8192;
constexpr uint32_t kPpMaxLevels = 100;

// Bits of a condition level.
enum : uint8_t { kLevelActive = 0x01, kLevelDone = 0x02, kLevelUndetermined = 0x80 };

struct PpSymbol {
  uint16_t name;  // offset of the NUL-terminated name in the name area
  int32_t value;
};

struct PpWords {
  intptr_t InputFile = -1;
  intptr_t OutputFile = -1;
  std::string OutputPath;  // the file PpOpen made, "" when none
  bool ExitCleanupSet = false;  // the output file is removed when the process ends
  uint8_t InputBuffer[kPpInputSize] = {};
  uint32_t InputCursor = 0, InputUnread = 0;
  bool InputEnded = false;
  bool LineFeedEndsLine = false;  // the last line ended with CR: an LF right after belongs to it
  char LineBuffer[kPpLineSize] = {};
  PpSymbol Symbols[kPpMaxSymbols] = {};
  uint16_t SymbolCount = 0;
  char NameArea[kPpNameAreaSize] = {};
  uint16_t NameUsed = 0;
  uint16_t EvalError = 0;
  const char* ExprCursor = nullptr;
  uint16_t ExprNesting = 0;  // steps open (parentheses and unary operators)
  uint16_t ExprParens = 0;   // parentheses open
  uint16_t LineEndPending = 1;
  uint8_t Levels[kPpMaxLevels] = {};
  uint16_t Depth = 1;
  uint16_t ExcessDepth = 0;  // groups opened beyond the level stack
  char OutputBuffer[kPpInputSize] = {};
  uint32_t OutputUsed = 0;
  bool WriteFailed = false;
};
extern PpWords Pp;

// Empties the symbols, creates the output file in the temporary folder (TMPDIR, else TMP,
// else TEMP, else /tmp) and opens ProgramDirectory + fileName. The output's handle, or -1.
// The output file is removed by PpCloseOutput, and at the latest when the process exits.
intptr_t PpOpen(const char* fileName);
// Defines a symbol from "NAME VALUE-TEXT" as #define does. False when the tables are full.
bool PpDefine(const char* text);
// Processes the whole input, closes it and rewinds the output for the reader. False when
// the output could not be written in full.
bool PpRun();
// Closes the input and output and deletes the output file.
void PpCloseOutput();
// Evaluates a NUL-terminated expression; Pp.EvalError tells whether it failed.
uint32_t PpEvaluate(const char* text);
// The newest value of a name (length bytes at name); 0 when it is not defined.
int32_t PpLookup(const char* name, size_t length, bool* defined = nullptr);
// Rewrites the line buffer from expression (a position in it) on: each defined identifier
// becomes the low 16 bits of its value in decimal, up to a comment.
void PpReplaceNames(char* expression);

// Line services of a run.
bool PpReadLine();
void PpProcessLine();
// Writes text and, when Pp.LineEndPending is set, CR LF; then sets the flag again.
void PpWriteLine(const char* text);
// PpWriteLine, but a line that begins with "@#" is written from its '#' on.
void PpPassLine(const char* text);

}  // namespace iodef
