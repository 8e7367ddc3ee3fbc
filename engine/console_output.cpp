/*
 * Routes the engine's output characters to their current destination, reads input from the
 * keyboard or a command file, and holds the parse helpers that commands share. The destination and
 * input source are chosen by the words in Out, so changing one of them redirects later calls.
 * ReadCommandLine yields a line over a shared buffer, and the parse helpers then advance its
 * position. Number parsing reports trouble through Eng.ErrorFlag, which stays set and makes later
 * number parses return at once.
 */
#include "engine/console_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/command_file_ahead.h"
#include "engine/console_printf.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/macro_table.h"
#include "engine/output_file.h"
#include "engine/line_list.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/messages.h"

using enum host::MessageId;

namespace engine {

ConsoleOutputWords Out;
void (*ConsoleTranscriptHook)(int ch) = nullptr;

void ConsoleOut(int ch) {
  ConsoleCharOut(static_cast<uint8_t>(ch));
  // The observer sees only plain console output made inside the engine, not what goes to the
  // character screen.
  if (ConsoleTranscriptHook && Co.EngineEntered && EngineFlags.ScreenMode == 0) ConsoleTranscriptHook(ch);
}

// One byte is kept for the NUL: a CaptureSize of 81 gives a width of 80.
uint32_t CaptureWidth() { return Out.CaptureSize ? Out.CaptureSize - 1u : uint32_t{kConsoleColumnsMax}; }

void PutChar(int ch) {
  if (Out.LineListMode) {
    CaptureLineChar(ch);
    return;
  }
  if (Out.CaptureText) {
    // Outside the engine a capture drops the bytes 0xFE and 0xFF; inside it they are stored like
    // others.
    if (!Co.EngineEntered && (ch == 0xFE || ch == 0xFF)) return;
    // Characters past the width are dropped, and the text is terminated after each one, so it can
    // be read at any moment.
    if (Out.CaptureCount < CaptureWidth()) {
      Out.CaptureText[Out.CaptureCount++] = static_cast<char>(ch);
      Out.CaptureText[Out.CaptureCount] = 0;
    }
    return;
  }
  if (EngineFlags.ScreenMode != 0) {
    ScreenPutChar(ch);
    return;
  }
  // Switching console output off also stops the output file, since only characters that reached
  // the console are written there.
  if (!Out.ConsoleOutputOn) return;
  ConsoleOut(ch);
  if (Out.OutputFile && ch >= 8 && ch <= 0xFD) WriteOutputChar(ch);
  Out.LastPrintedChar = static_cast<uint8_t>(ch);
}

int PutString(const char* text) {
  while (*text) PutChar(static_cast<uint8_t>(*text++));
  return 0;
}

// Prints text from byte n on, and nothing when the text is shorter than that.
void PutStringN(const char* text, int n) {
  int length = static_cast<int>(std::strlen(text));
  if (length < n) return;
  // Find whether byte n is the second byte of a double-byte character.
  int i = 0;
  while (i < n) i += (host::IsLeadByte(static_cast<uint8_t>(text[i])) && text[i + 1]) ? 2 : 1;
  // The cut fell inside a double-byte character. With two such characters and n = 3, i goes 2, 4:
  // a space stands for the split half and printing resumes at byte 4, which keeps the columns
  // aligned.
  if (i > n) {
    PutChar(' ');
    PutString(text + i);
    return;
  }
  PutString(text + n);
}

void PutPaddedText(const char* text) {
  PutString("    ");
  // A leading minus takes the place of the fifth blank, so signed and unsigned texts line up after
  // the sign.
  if (*text != '-') PutChar(' ');
  PutString(text);
}

void PrintHex32(uint32_t value) { ConsolePrintf("%08lX ", value); }

void PrintNewlineHex32(uint32_t value) {
  PutChar('\n');
  PrintHex32(value);
}

CommandLine ReadCommandLine() {
  KeyInput.KeyWaitDepth = 0;
  Hs.BadFileNameShown.clear();
  FlushOutputFile();
  // AbortToMain throws, so the copy below runs only with a line that was read.
  if (!ReadMacroLine()) AbortToMain();
  // Parsing works on a copy because ParseNumberText writes into the text for a moment. The
  // returned line points into this buffer, so the next call overwrites it.
  std::memcpy(Interp.CommandText, Interp.LineBuffer, sizeof Interp.CommandText);
  return CommandLine(Interp.CommandText);
}

CommandFileAheadWords CommandFileAhead;

int ReadCommandFileChar() {
  CommandFileAheadWords& ahead = CommandFileAhead;
  if (Out.CommandFile && ahead.Next >= ahead.Held) {
    long got = SysReadFile(Out.CommandFile, ahead.Bytes, sizeof ahead.Bytes);
    ahead.Next = 0;
    ahead.Held = got > 0 ? static_cast<uint16_t>(got) : 0;
  }
  const bool more = Out.CommandFile && ahead.Next < ahead.Held;
  const uint8_t byte = more ? ahead.Bytes[ahead.Next++] : 0;
  // A Ctrl-Z byte ends the file just as running out of bytes does.
  if (!more || byte == 0x1A) {
    if (Out.CommandFile) SysCloseFile(Out.CommandFile);
    Out.CommandFile = 0;
    Out.InitMacroRunning = 0;
    return 0;
  }
  int ch = byte;
  if (ch == '\n' && Out.CommandFileLastChar != '\r') ch = '\r';
  else if (ch == '\n') ch = 0;  // the line feed of a CR LF pair
  Out.CommandFileLastChar = byte;
  return ch;
}

int ReadInputChar() {
  if (!Out.CommandFile) return GetKey();
  // While a command file is open, every second call returns 0 without reading, so callers must
  // take 0 as "nothing yet".
  if ((++Out.CommandFileAlternation & 1) == 0) return 0;
  int ch = ReadCommandFileChar();
  int key = PollKey();
  // Escape gives up the command file, turns console output back on and returns a carriage return
  // in place of the character just read, which ends the line being entered.
  if (key == 27) {
    if (Out.CommandFile) SysCloseFile(Out.CommandFile);
    Out.CommandFile = 0;
    Out.ConsoleOutputOn = 1;
    return '\r';
  }
  // Ctrl-S holds the input until some other key arrives.
  if (key == 0x13) {
    while (GetKey() == 0x13 || Hs.KeyChar == 0) {
    }
  }
  return Out.CommandFile || ch ? ch : 0;
}

int WaitKeyPress() {
  int ch;
  do {
    ch = ReadInputChar();
  } while (ch == 0 || ch == 3);
  Out.PagingCounter = 0;
  return ch;
}

int CheckBreakKey() {
  int key = PollKey();
  // A pending BreakRequest is used up by the report, so one request stops one operation.
  if (key == 3 || key == 27 || Out.BreakRequest) {
    Out.BreakRequest = 0;
    return 1;
  }
  return 0;
}

namespace {

void EraseBackward(int n) {
  for (int i = 0; i < n; ++i) PutChar(8);
}

}  // namespace

int WaitAnyKey() {
  // Outside the engine's own stack (a window's command through the engine gate) no key can
  // arrive: the listing goes on.
  if (!Co.EngineEntered) {
    PutChar('\n');
    return 0;
  }
  // A key that is already waiting answers without the prompt; Ctrl-C and Escape mean stop (1),
  // other keys go on (0).
  if (PollKey()) {
    PutChar('\n');
    return (Hs.KeyChar == 3 || Hs.KeyChar == 27) ? 1 : 0;
  }
  PutString(LoadMessageText(kMsgStopOrContinue));
  int ch = GetKey();
  while (ch == 0) ch = GetKey();
  EraseBackward(35);
  return (ch == 3 || ch == 27) ? 1 : 0;
}

// Parsing.

void SkipBlanks(CommandLine& line) { line.SkipBlanks(); }

char* SkipBlanksFrom(char* text) {
  while (static_cast<uint8_t>(*text) >= 1 && static_cast<uint8_t>(*text) <= 32) ++text;
  return text;
}

int ParseEntryNumberList(CommandLine& line, uint32_t count, bool* chosen) {
  char*& p = line.pos;
  int named = 0;
  for (;;) {
    SkipBlanks(line);
    uint32_t n = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      // Growth stops once n reaches 1000, so a long digit string can't overflow; n never exceeds
      // 9999.
      if (n < 1000) n = n * 10 + static_cast<uint32_t>(*p - '0');
      ++p;
      ++digits;
    }
    SkipBlanks(line);
    // A trailing comma fails too, since the next round finds no digits. Entries marked before the
    // failure stay marked, and a repeated number is counted again.
    if (digits == 0 || n < 1 || n > count || (*p != ',' && *p != 0)) {
      line.Fail(host::kMsgNoSuchSetting);
      return -1;
    }
    chosen[n - 1] = true;
    ++named;
    if (*p == 0) return named;
    ++p;
  }
}

// Only text is folded to upper case, so keyword must be given in capitals. There is no check for a
// word end: "LIST" also matches the start of "LISTING".
const char* MatchPrefix(const char* keyword, const char* text) {
  while (*keyword) {
    unsigned char t = static_cast<unsigned char>(*text);
    if (t >= 'a' && t <= 'z') t = static_cast<unsigned char>(t - 32);
    if (static_cast<unsigned char>(*keyword) != t) return nullptr;
    ++keyword;
    ++text;
  }
  return text;
}

// Returns 0 for a match and 1 otherwise; without a match the position stays put, so keywords can
// be tried in turn.
int MatchKeyword(CommandLine& line, const char* keyword) {
  const char* after = MatchPrefix(keyword, line.pos);
  if (!after) return 1;
  line.pos = const_cast<char*>(after);
  return 0;
}

void ParseUnitSuffix(CommandLine& line) {
  char c = *line.pos;
  char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (upper == 'B' || upper == 'D' || upper == 'L' || upper == 'S' || upper == 'W') {
    EngineFlags.UnitLetter = static_cast<uint16_t>(upper);
    ++line.pos;
  } else {
    // Without a known letter the unit is B and the character is left for the next parser.
    EngineFlags.UnitLetter = 'B';
  }
}

void ResetBracketState() { Out.BracketState = 0; }

// Returns nonzero when the argument may end here, outside quotes and brackets. The state carries
// over between calls, so ResetBracketState comes first. For "(a[1])" the count runs 1, 1, 2, 2, 1,
// 0.
int ScanArgumentChar(int ch) {
  if (ch == 0) {
    if (Out.BracketState) {
      Eng.ErrorFlag = 1;
      return 1;
    }
    return 1;
  }
  if (ch == '\'') Out.BracketState ^= 0x8000;
  if (!(Out.BracketState & 0x8000)) {
    // Round and square brackets share one count, and a closing one with nothing open is ignored.
    if (ch == '(' || ch == '[') ++Out.BracketState;
    else if ((ch == ')' || ch == ']') && (Out.BracketState & 0x7FFF)) --Out.BracketState;
  }
  return Out.BracketState == 0;
}

namespace {

bool IsRadixSwitch(const char* p) {
  if (p[0] != '/') return false;
  char c = p[1];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (c != 'D' && c != 'H' && c != 'N' && c != 'O') return false;
  // Only a letter followed by a comma or the end makes a switch; otherwise the slash stays part of
  // the expression.
  return p[2] == 0 || p[2] == ',';
}

// Passes over a "<...>" group when it holds no blank, control character or byte of 0x80 and above.
char* SkipAngleGroup(char* p) {
  int depth = 0;
  char* q = p;
  for (;; ++q) {
    unsigned char c = static_cast<unsigned char>(*q);
    // An unclosed group also ends here at the NUL, and returning p unchanged tells the caller to
    // treat '<' as an ordinary character.
    if (c <= ' ' || c >= 0x80) return p;
    if (c == '<') ++depth;
    else if (c == '>' && --depth == 0) return q + 1;
  }
}

}  // namespace

// Finds where the argument ends, then lets the evaluator see only that stretch. An error already
// set returns 0 without moving the position, so a handler can parse several values and test the
// flag once.
intptr_t ParseNumberText(CommandLine& line) {
  if (Eng.ErrorFlag) return 0;
  SkipBlanks(line);
  char* start = line.pos;
  ResetBracketState();
  char* p = start;
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == 0) {
      if (Out.BracketState) Eng.ErrorFlag = 1;
      break;
    }
    if (Out.BracketState == 0) {
      if (c == '\t' || c == ' ' || c == ',' || c == ';') break;
      if (IsRadixSwitch(p)) break;
      if (c == '<') {
        // Skipping the group whole keeps a comma inside it, as in "pair<int,char>", from ending
        // the argument.
        char* after = SkipAngleGroup(p);
        if (after != p) {
          p = after;
          continue;
        }
      }
    }
    ScanArgumentChar(c);
    // The second byte of a double-byte character can have the value of a bracket, so it is passed
    // over unexamined.
    if (host::IsLeadByte(c) && p[1]) ++p;
    ++p;
  }
  if (Eng.ErrorFlag) return 0;
  // The character at the end is replaced by a NUL during evaluation and then put back, so the line
  // must be writable.
  char saved = *p;
  *p = 0;
  const char* stop = start;
  intptr_t value = ProgramCalls.EvalNumber(start, &stop);
  *p = saved;
  // The position follows the evaluator, which may stop before the end found above.
  line.pos = const_cast<char*>(stop);
  return value;
}

intptr_t ParseValue(CommandLine& line) { return ParseNumberText(line); }
intptr_t ParseAddress(CommandLine& line) { return ParseNumberText(line); }
intptr_t ParseOperand(CommandLine& line) { return ParseNumberText(line); }

intptr_t ParseNextValue(CommandLine& line) {
  if (*line.pos == ',') ++line.pos;
  return ParseValue(line);
}

intptr_t ParseNextAddress(CommandLine& line) {
  if (*line.pos == ',') ++line.pos;
  return ParseAddress(line);
}

intptr_t ParseDecimal(CommandLine& line) {
  SkipBlanks(line);
  char c = *line.pos;
  // These prefixes are parsed under the current radix; other text is read with radix 10, which is
  // put back afterwards.
  if (c == '!' || c == '$' || c == '@') return ParseValue(line);
  uint16_t saved = Eng.Radix;
  Eng.Radix = 10;
  intptr_t value = ParseValue(line);
  Eng.Radix = saved;
  return value;
}

// On an error the flag is set and *out keeps its old value.
void ParseFloat(CommandLine& line, double* out) {
  if (Eng.ErrorFlag) return;
  SkipBlanks(line);
  if (*line.pos == '+') ++line.pos;
  char text[64];
  size_t n = 0;
  for (;;) {
    char c = *line.pos;
    if (c == 0 || c == '\t' || c == ' ' || c == ')' || c == ',') break;
    bool ok = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    // The letters allowed rule out forms strtod would otherwise take, such as "inf" or
    // hexadecimal; at most 63 characters fit.
    if (!ok || n + 1 >= sizeof text) {
      Eng.ErrorFlag = 1;
      return;
    }
    text[n++] = c;
    ++line.pos;
  }
  text[n] = 0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // The whole text must be consumed: "1.5e" passes the character test, but strtod stops at the
  // "e".
  if (n == 0 || *end != 0) {
    Eng.ErrorFlag = 1;
    return;
  }
  *out = value;
}

bool IsEndOfArguments(int ch) { return ch == 0 || ch == '.'; }
bool IsDotOrEnd(CommandLine& line) { return IsEndOfArguments(static_cast<uint8_t>(line.pos[0])); }

// Compares segment:offset pairs by the place they address, so different pairs can be equal:
// 1234:0010 and 1235:0000 both give paragraph 0x1235 with remainder 0.
int CompareSegmentedAddresses(uint32_t a, uint32_t b) {
  uint32_t pa = (a >> 16) + ((a & 0xFFFF) >> 4);
  uint32_t pb = (b >> 16) + ((b & 0xFFFF) >> 4);
  if (pa == pb) {
    uint32_t la = a & 0xF, lb = b & 0xF;
    if (la == lb) return 0;
    return la > lb ? 1 : -1;
  }
  return pa > pb ? 1 : -1;
}

}  // namespace engine
