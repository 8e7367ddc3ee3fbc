/*
 * Runs one command line from LineBuffer to its effect. ExecutePendingLine splits the line into
 * Interp.Args, and ExecuteLine picks out monitor lines, macro definitions, block ends and
 * assignments. What remains goes to RunCommandWord, where the first byte of the macro body found
 * selects a command token, a control word or a text macro. Errors travel in two ways: ReportError
 * sets ErrorFlag and returns, while CommandError cleans up and never comes back to its caller. The
 * line, its arguments and the flag are shared globals, so a nested line overwrites them.
 */
#include "engine/interpreter.h"

#include <cctype>
#include <cstring>

#include "engine/command_calls.h"
#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/key_input.h"
#include "engine/line_editor.h"
#include "engine/macro_table.h"
#include "engine/output_file.h"
#include "engine/output_capture.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "engine/text_screen.h"
#include "host/codepage.h"
#include "host/messages.h"

using enum host::MessageId;

namespace engine {

InterpreterWords Interp;

namespace {

// NUL is not a blank, so the loops that skip blanks stop at the end of the text.
bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

// Empties the argument list before leaving, so no half-split line stays behind.
[[noreturn]] void SplitError() {
  Interp.Args.argc = 0;
  Interp.Args.argv[0] = nullptr;
  Eng.ErrorFlag = 1;
  CommandError(kMsgBadFormat);
}

// Copies a quoted text (from the opening quote up to and including the closing one).
const char* CopyQuoted(const char* p, char*& dst, const char* dstEnd) {
  *dst++ = *p++;
  while (*p && *p != '\'') {
    if (dst >= dstEnd) SplitError();
    *dst++ = *p++;
  }
  // The loop also stops at the end of the text, which means the quote was never closed.
  if (*p != '\'') SplitError();
  *dst++ = *p++;
  return p;
}

// Copies a bracketed group up to and including its matching ']'.
const char* CopyBracketed(const char* p, char*& dst, const char* dstEnd) {
  // The caller stands on '[', so depth is 1 after the first character. "[a[1],b]" goes 1, 2, 1, 0,
  // and its comma is copied as plain text.
  int depth = 0;
  while (*p) {
    if (dst >= dstEnd) SplitError();
    if (*p == '[') ++depth;
    if (*p == ']') --depth;
    *dst++ = *p++;
    if (depth == 0) return p;
  }
  SplitError();
}

}  // namespace

// Splits LineBuffer at commas into copies held in split: "D 100, 200 ,X" gives "D 100", "200" and
// "X" with argc 3. The command word stays joined to its first operand in argv[0].
void SplitArguments() {
  ArgumentListWords& a = Interp.Args;
  a.argc = 0;
  const char* p = Interp.LineBuffer;
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  // Such a line is kept whole, and argv[0] then points into LineBuffer itself, not into split.
  if (*p == '*' || (p[0] == ',' && p[1] == 0)) {
    a.argv[0] = const_cast<char*>(p);
    a.argv[1] = nullptr;
    a.argc = 1;
    return;
  }
  char* dst = a.split;
  // A full line has 1023 characters. Each comma read pays for one NUL written, so at most 1024 of
  // the 1035 bytes are needed.
  const char* dstEnd = a.split + sizeof a.split - 1;
  for (int i = 0;; ++i) {
    // The null entry needs the last slot, argv[40]; text after the fortieth argument is dropped
    // without an error.
    if (*p == 0 || i == kMaxArguments) {
      a.argv[i] = nullptr;
      return;
    }
    a.argv[i] = dst;
    bool ended = false;
    while (*p && *p != ',' && !ended) {
      if (dst >= dstEnd) SplitError();
      unsigned char c = static_cast<unsigned char>(*p);
      if (c == '\'') {
        p = CopyQuoted(p, dst, dstEnd);
      } else if (c == '[' && i > 0 && dst != a.argv[i]) {
        SplitError();  // a bracketed group after other text in a later argument
      } else if (c == '[') {
        // A group that opens a later argument must be all of it: "B,[a,b] ,c" is accepted,
        // "B,[a]x" is an error.
        bool wholeArgument = dst == a.argv[i] && i > 0;
        p = CopyBracketed(p, dst, dstEnd);
        if (wholeArgument) {
          while (IsBlank(static_cast<unsigned char>(*p))) ++p;
          if (*p != ',' && *p != 0) SplitError();
          ended = true;
        }
      } else if (host::IsLeadByte(c) && p[1]) {
        // Both bytes are copied together, so the second is never tested as a comma, quote or
        // bracket.
        if (dst + 1 >= dstEnd) SplitError();
        *dst++ = *p++;
        *dst++ = *p++;
      } else {
        *dst++ = *p++;
      }
    }
    // Cut trailing blanks and end the argument.
    while (dst > a.argv[i] && IsBlank(static_cast<unsigned char>(dst[-1]))) --dst;
    *dst++ = 0;
    ++a.argc;
    if (*p == ',') {
      ++p;
      while (IsBlank(static_cast<unsigned char>(*p))) ++p;
      // A comma at the end of the line is an error, but "A,,B" is valid and gives an empty second
      // argument.
      if (*p == 0) SplitError();
    }
  }
}

void ExecutePendingLine() {
  Interp.CurrentCommandCode = 0;
  Eng.ErrorFlag = 0;
  Interp.Args.argv[0] = Interp.LineBuffer;
  Interp.Args.argv[1] = nullptr;
  if (Interp.LineBuffer[0]) SplitArguments();
  // A line of blanks alone ends here with a null argv[0]; an empty line goes on, so the background
  // run is still polled.
  if (!Interp.Args.argv[0]) return;
  ExecuteLine();
  if (Eng.ErrorFlag) Hs.PendingKeyInput = nullptr;
  Interp.LastLineError = Eng.ErrorFlag;
  Eng.ErrorFlag = 0;
}

namespace {

// True for a word followed directly by a single '=': "A=5" passes, "A==5" and "A =5" do not. Words
// matching VAL or G= remain commands.
bool IsAssignment(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* word = p;
  while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
  if (p[0] != '=' || p[1] == '=') return false;
  if (MatchPrefix("VAL", word) || MatchPrefix("G=", word)) return false;
  return true;
}

}  // namespace

void ExecuteLine() {
  TargetCalls.PollBackgroundRun();
  if (Eng.ErrorFlag) return;
  char* arg0 = Interp.Args.argv[0];
  if (arg0[0] == '&') {
    TargetCalls.MonitorCommand(Interp.LineBuffer);
    return;
  }
  if (Interp.LineBuffer[0] == '{' || arg0[0] == '{') {
    if (Macro.Depth > 0) CommandError(kMsgDefineInMacro);
    DefineMacro();
    return;
  }
  if (std::strcmp(arg0, "}") == 0) {
    RunControlWord(0);
    return;
  }
  if (IsAssignment(arg0)) {
    bool isRegister = false;
    TargetCalls.RegisterAssign(arg0, isRegister);
    // An error without isRegister means that the name is no register, so it is tried as a symbol.
    // An error on a real register stands.
    if (Eng.ErrorFlag && !isRegister) {
      Eng.ErrorFlag = 0;
      AssignSymbol(arg0);
    }
    return;
  }
  RunCommandWord();
}

void RunCommandWord() {
  ArgumentListWords& a = Interp.Args;
  char* arg0 = a.argv[0];
  const char* skipped = arg0;
  while (IsBlank(static_cast<unsigned char>(*skipped))) ++skipped;
  if (*skipped == 0 || std::strcmp(skipped, ".") == 0) {
    RunCommandToken(0xFF, 0);
    return;
  }
  const char* body = nullptr;
  const char* name = FindMacro(skipped, &body);
  // An unknown word runs as token 0xFF with offset 0, so that handler sees the whole line.
  if (!name) {
    RunCommandToken(0xFF, 0);
    return;
  }
  size_t nameLength = std::strlen(name);
  a.argv[0] = const_cast<char*>(skipped) + nameLength;
  uint8_t first = static_cast<uint8_t>(body[0]);
  Interp.CurrentCommandCode = static_cast<uint16_t>(first - 0x80);
  // Token 0x81 takes this path too, but lies below kFirstCommandToken and ends in CmdUnsupported.
  if (first == 0x81 || first >= 0xA0) {
    // Rebuild the line as the name followed by the arguments joined by ','.
    char rebuilt[kLineSize];
    size_t n = 0;
    auto append = [&](const char* text) {
      while (*text && n < sizeof rebuilt - 1) rebuilt[n++] = *text++;
    };
    append(name);
    append(a.argv[0]);
    for (int i = 1; i < a.argc && a.argv[i]; ++i) {
      append(",");
      append(a.argv[i]);
    }
    rebuilt[n] = 0;
    std::memcpy(Interp.LineBuffer, rebuilt, n + 1);
    // The offset puts the parse position just behind the name: for "D 100,20" it is 1.
    RunCommandToken(first, static_cast<int>(nameLength));
    return;
  }
  if (first >= 0x82 && first <= 0x9F) {
    RunControlWord(first);
    if (Eng.ErrorFlag) CommandError(kMsgCommandError);
    return;
  }
  bool outermost = Macro.Depth == 0;
  // Only the outermost text macro sets and clears the heap mark; nested ones leave it alone.
  if (outermost) Macro.TextMacroHeap = Macro.HeapPointer;
  RunTextMacro(body);
  if (outermost) Macro.TextMacroHeap = nullptr;
}

void RunCommandToken(int token, int offset) {
  // The handler parses this copy, not LineBuffer.
  std::memcpy(Interp.CommandText, Interp.LineBuffer, sizeof Interp.CommandText);
  Interp.CommandText[kLineSize - 1] = 0;
  CommandLine line(Interp.CommandText, Interp.CommandText + offset);
  DispatchCommandToken(token, line);
  ProgramCalls.SortSymbolsIfDirty();
}

void DispatchCommandToken(int token, CommandLine& line) {
  if (line.text[0] == 0) return;
  // Tokens 0xA0 to 0xFF become command numbers 0 to 95.
  if (token >= kFirstCommandToken && token <= 0xFF) {
    Interp.CommandPhase = 1;
    CommandCalls.RunCommand(token - kFirstCommandToken, line);
    Interp.CommandPhase = 0;
  } else {
    CmdUnsupported(line);
  }
  TargetCalls.InvalidateTargetReadCache();
}

void EchoLine() {
  if (!Out.EchoFlag) return;
  PutString(Interp.LineBuffer);
  if (Interp.LocateJustPlaced)
    Interp.LocateJustPlaced = 0;
  else
    PutChar('\r');
}

void EchoText(const char* text) {
  if (Out.EchoFlag) PutString(text);
}

void EchoChar(int ch) {
  if (Out.EchoFlag) PutChar(ch);
}

void ReportError(host::MessageId n) {
  if (!Co.EngineEntered) {
    // The number is stored plus one because a PendingMessage of zero means that none is waiting.
    Hs.PendingMessage = static_cast<uint16_t>(n + 1);
    Eng.ErrorFlag = 1;
    return;
  }
  if (KeyCommandActive) {
    ErrorBox(static_cast<host::MessageId>(n), nullptr);
  } else if (n == host::kMsgLastTargetError) {
    PutChar('\n');
    PutString(TargetCalls.LastTargetErrorText());
  } else {
    PrintMessageId(n);
  }
  Eng.ErrorFlag = 1;
}

void PrintMessageId(host::MessageId n) {
  if (Co.EngineEntered) PutString(host::MessageText(n));
}

[[noreturn]] void CommandError(host::MessageId n) {
  Hs.PendingKeyInput = nullptr;
  EndOutputCapture();
  // Output and echo may be off at this point; they are turned on before ReportError so that the
  // message is seen.
  Out.ConsoleOutputOn = 1;
  Out.EchoFlag = 1;
  ReportError(n);
  if (n == host::kMsgCommandError) Eng.ErrorFlag = 0;
  ProgramCalls.CloseSourceFiles();
  CloseCommandFile();
  CloseOutputFile();
  AbortToMain();
}

// Unlike CommandError this returns, so the handler must end itself.
void CommandLine::Fail(host::MessageId id) { ReportError(id); }

void AssignSymbol(char* text) {
  char* p = SkipBlanksFrom(text);
  if (*p == 0) CommandError(kMsgBadData);
  char* eq = std::strchr(p + 1, '=');
  char valueLine[kLineSize];
  if (!eq) {
    // No value on the line: ask for it.
    PutChar('\n');
    ReadEditedLine(valueLine, sizeof valueLine);
  }
  char* value = eq ? eq + 1 : valueLine;
  char name[kLineSize];
  size_t n = 0;
  for (char* q = p; q < (eq ? eq : p + std::strlen(p)) && static_cast<unsigned char>(*q) > ' ' && n < sizeof name - 1; ++q)
    name[n++] = *q;
  name[n] = 0;
  char* v = SkipBlanksFrom(value);
  const char* can = MatchPrefix("CAN", v);
  // "X=CAN" deletes X, while "X=CANDY" is read as a value.
  if (can && (*can == 0 || *can == ' ')) {
    if (ProgramCalls.DeleteSymbol(name) != 0) CommandError(kMsgBadData);
    return;
  }
  CommandLine valueText(v);
  intptr_t number = ParseOperand(valueText);
  if (Eng.ErrorFlag) CommandError(kMsgBadData);
  // A name that exists takes the new value in its own record; the store does not grow.
  if (ProgramCalls.RedefineSymbol(name, static_cast<uint32_t>(number)) != 0) {
    // The result is ignored because the name may not exist yet; only a failed definition is an
    // error.
    ProgramCalls.DeleteSymbol(name);
    if (ProgramCalls.DefineSymbol(name, static_cast<uint32_t>(number)) != 0) CommandError(kMsgDebugAreaFull);
  }
  if (Macro.Depth == 0) PrintMessageId(kMsgSymbolDefined);
}

void CmdUnsupported(CommandLine&) {
  Interp.CurrentCommandCode = 0;
  ReportError(kMsgCommandError);
}

void InternalError() {
  ResetScreenMode();
  CommandError(kMsgInternalError);
}

}  // namespace engine
