#pragma once
// Console output and the parse primitives every command uses. All output of the engine goes
// through PutChar, which sends a character to a line list, a capture buffer, the character
// screen or the console (and from there into the ">" output file).
#include <cstdint>

#include "engine/command_line.h"

namespace engine {

struct ConsoleOutputWords {
  uint8_t ConsoleOutputOn = 1;    // LIST / NLIST
  uint8_t EchoFlag = 1;           // LALL / SALL
  uint8_t LastPrintedChar = 0;
  intptr_t OutputFile = 0;        // ">" / ">>" file, 0 = none
  uint16_t OutputLeadPending = 0;
  intptr_t CommandFile = 0;       // "<" file, 0 = none
  uint8_t CommandFileLastChar = 0;
  uint32_t CommandFileAlternation = 0;
  uint16_t InitMacroRunning = 0;
  char* CaptureText = nullptr;    // output capture, null = none
  uint16_t CaptureCount = 0;
  uint16_t CaptureSize = 0;       // bytes of the capture buffer (0: kConsoleColumnsMax + 1)
  uint16_t LineListMode = 0;
  uint16_t BreakRequest = 0;
  uint16_t PagingCounter = 0;
  uint16_t BracketState = 0;      // top bit: inside quotes; low bits: open brackets
};
extern ConsoleOutputWords Out;

// Output.
void PutChar(int ch);
// Characters a capture takes: its buffer less the NUL. A captured line belongs to a window of
// its own, whose width the console's does not decide.
uint32_t CaptureWidth();
// Writes one byte to the console (screen and scroll-back) and to the transcript observer.
void ConsoleOut(int ch);
// Sees every byte that reaches the console inside the engine (a transcript for tools).
extern void (*ConsoleTranscriptHook)(int ch);
int PutString(const char* text);
void PutStringN(const char* text, int n);
void PutPaddedText(const char* text);
void PrintHex32(uint32_t value);
void PrintNewlineHex32(uint32_t value);

// Input below the line editor.
// Reads the next line (typed, or from a macro or the command file) and returns it to be parsed.
CommandLine ReadCommandLine();
int ReadInputChar();
int ReadCommandFileChar();
int WaitKeyPress();
int CheckBreakKey();
int WaitAnyKey();

// Parsing at the line's position: each helper reads there and moves the position past what it took.
void SkipBlanks(CommandLine& line);
char* SkipBlanksFrom(char* text);
// A list of entry numbers "n[,n...]" (1 to count): marks chosen[n - 1] and returns how many
// were named; a bad or missing number is message kMsgNoSuchSetting and -1.
int ParseEntryNumberList(CommandLine& line, uint32_t count, bool* chosen);
const char* MatchPrefix(const char* keyword, const char* text);
int MatchKeyword(CommandLine& line, const char* keyword);
void ParseUnitSuffix(CommandLine& line);
intptr_t ParseValue(CommandLine& line);
intptr_t ParseAddress(CommandLine& line);
intptr_t ParseOperand(CommandLine& line);
intptr_t ParseNextValue(CommandLine& line);
intptr_t ParseNextAddress(CommandLine& line);
intptr_t ParseNumberText(CommandLine& line);
intptr_t ParseDecimal(CommandLine& line);
void ParseFloat(CommandLine& line, double* out);
bool IsEndOfArguments(int ch);
bool IsDotOrEnd(CommandLine& line);
inline bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }
int CompareSegmentedAddresses(uint32_t a, uint32_t b);
void ResetBracketState();
int ScanArgumentChar(int ch);

}  // namespace engine
