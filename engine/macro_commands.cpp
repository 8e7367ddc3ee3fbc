// The control words of the macro language other than the blocks: KILL, MLIST, BREAK, WAIT,
// the output switches, the redirections and the dispatch of all control words.
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_hooks.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/key_input.h"
#include "engine/macro_table.h"
#include "engine/output_file.h"
#include "engine/program_calls.h"
#include "engine/standins.h"
#include "host/messages.h"

using enum host::MessageId;

namespace engine {

// Carries out the control words of the macro language. RunControlWord takes a token and flips a
// switch word, calls one of the handlers here or passes the token on to the loop, IF and output
// routines; an unknown token sets Eng.ErrorFlag. Handlers that need operand text rejoin it from
// Interp.Args, and KILL and MLIST work on the shared Macro table and heap. Stopping a macro is
// indirect: BREAK, or Esc during WAIT, sets Macro.MacroStop, which takes effect when the body loop
// asks for its next line.
void RunPrintfWord();
void RunScreenWord(int token);

namespace {

// The text after the control word: the first argument without leading blanks, and the
// further arguments joined by ','.
void RestOfLine(char* out, size_t size) {
  // The test n + 1 < size keeps a byte for the closing zero, so overlong text is cut. With no
  // arguments the result is an empty string.
  size_t n = 0;
  const ArgumentListWords& a = Interp.Args;
  for (int i = 0; i < a.argc && a.argv[i]; ++i) {
    const char* p = a.argv[i];
    if (i == 0)
      while (*p == ' ' || *p == '\t') ++p;
    else if (n + 1 < size)
      out[n++] = ',';
    while (*p && n + 1 < size) out[n++] = *p++;
  }
  out[n] = 0;
}

// The cast to unsigned char matters: toupper is undefined for negative values other than EOF.
void UpperCase(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Gives -1 for a built-in name as well, so KILL and MLIST treat the command words as unknown
// names.
int FindUserMacro(const char* name) {
  for (uint32_t i = 0; i < Macro.Count; ++i)
    if (std::strcmp(Macro.Table[i], name) == 0) return IsBuiltin(Macro.Table[i]) ? -1 : static_cast<int>(i);
  return -1;
}

void RunKill() {
  // KillMacro shifts the heap, and the next pointer of a running frame points into a body there.
  if (Macro.Depth > 0) CommandError(kMsgKillInMacro);
  char name[kLineSize];
  RestOfLine(name, sizeof name);
  if (!name[0]) {
    PrintMessageId(kMsgBadFormat);
    return;
  }
  if (std::strcmp(name, "*") == 0) {
    PutChar('\n');
    // ResetMacroTable empties the table and points the feed at the first built-in definition, so
    // the next lines read enter the command words again.
    Macro.FeedAgain = 1;
    ResetMacroTable();
    AbortToMain();
  }
  UpperCase(name);
  if (FindUserMacro(name) < 0) {
    PutChar('\n');
    PutString(name);
    PrintMessageId(kMsgNotRegistered);
    return;
  }
  KillMacro(name);
}

// Writes text to the output file, a carriage return of a body line as a line end.
void WriteFileText(const char* text) {
  for (; *text; ++text) WriteOutputChar(*text == '\r' ? '\n' : static_cast<uint8_t>(*text));
}

// Writes each user macro in the form that defines it: the name A with the body "D 0\r" becomes the
// lines "{A", "D 0" and "}".
void WriteMacroFile(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  // The name is qualified in a copy, since the heading line below still writes the text as it was
  // typed.
  char name[kLineSize];
  size_t n = strnlen(text, sizeof name - 1);
  std::memcpy(name, text, n);
  name[n] = 0;
  if (!name[0]) return;
  ProgramCalls.QualifyFileName(name, sizeof name);
  FileCommandHook(0);
  OpenOutputFile(name, false);
  WriteFileText("* loading ");
  WriteFileText(text);
  WriteFileText("\nnlist\n");
  // The table is in falling name order, so walking it backwards lists the names in rising order.
  for (uint32_t i = Macro.Count; i-- > 0;) {
    const char* entry = Macro.Table[i];
    if (IsBuiltin(entry)) continue;
    WriteFileText("{");
    WriteFileText(entry);
    WriteFileText("\n");
    WriteFileText(MacroBody(entry));
    WriteFileText("}\n");
  }
  WriteFileText("list\n* load end\n");
  CloseOutputFile();
}

void RunMlist() {
  char text[kLineSize];
  RestOfLine(text, sizeof text);
  if (text[0] == '>') {
    WriteMacroFile(text + 1);
    return;
  }
  if (text[0]) {
    UpperCase(text);
    int slot = FindUserMacro(text);
    if (slot < 0) return;
    const char* p = MacroBody(Macro.Table[slot]);
    ProgramCalls.StartListing();
    while (*p) {
      while (*p && *p != '\r') PutChar(static_cast<uint8_t>(*p++));
      if (*p == '\r') ++p;
      if (ProgramCalls.NextListingLine()) return;
    }
    return;
  }
  ProgramCalls.StartListing();
  for (uint32_t i = Macro.Count; i-- > 0;) {
    if (IsBuiltin(Macro.Table[i])) continue;
    PutString(Macro.Table[i]);
    if (ProgramCalls.NextListingLine()) return;
  }
}

// Forgets a key already polled. RunWait needs this before the loop, or an old key would end the
// wait at once, and after it, so that the ending key is not taken as input.
void DropWaitingKeys() {
  Hs.KeyChar = 0;
  Hs.PollResult = 0;
}

void RunWait() {
  char text[kLineSize];
  RestOfLine(text, sizeof text);
  uint32_t count = 65535;
  if (text[0]) {
    CommandLine line(text);
    intptr_t n = ParseDecimal(line);
    // A bad, zero or negative count means no wait and is not reported as an error.
    if (Eng.ErrorFlag || n <= 0) {
      Eng.ErrorFlag = 0;
      return;
    }
    count = static_cast<uint32_t>(n > 65535 ? 65535 : n);
  }
  uint32_t start = GetTicks();
  DropWaitingKeys();
  // Each count is 100 ticks, so WAIT 3 lasts 300. The limit of 65535 keeps the product within 32
  // bits, and the unsigned difference stays right when the tick counter wraps.
  while (GetTicks() - start < count * 100) {
    int key = PollKey();
    if (key == 27) {
      Macro.MacroStop = 2;
      CloseCommandFile();
      Out.ConsoleOutputOn = 1;
    }
    if (key) break;
    DelayMs(5);
  }
  DropWaitingKeys();
}

}  // namespace

// Removes the name and body from the heap and closes both gaps. Killing "AB" with the body "D\r"
// frees 3 + 3 = 6 bytes, so a later entry at offset 120 moves to 114.
void KillMacro(const char* name) {
  int slot = FindUserMacro(name);
  if (slot < 0) return;
  char* start = Macro.Table[slot];
  const char* body = MacroBody(start);
  char* end = const_cast<char*>(body) + std::strlen(body) + 1;
  size_t length = static_cast<size_t>(end - start);
  std::memmove(start, end, static_cast<size_t>(Macro.HeapPointer - end));
  Macro.HeapPointer -= length;
  std::memset(Macro.HeapPointer, 0, length);
  std::memmove(&Macro.Table[slot], &Macro.Table[slot + 1], sizeof(char*) * (Macro.Count - slot - 1));
  --Macro.Count;
  Macro.Table[Macro.Count] = nullptr;
  // Table order is name order, not heap order, so every remaining pointer must be compared with
  // the removed start.
  for (uint32_t i = 0; i < Macro.Count; ++i)
    if (Macro.Table[i] > start) Macro.Table[i] -= length;
}

void RunControlWord(int token) {
  switch (token) {
    case 0: CloseBlock(); break;
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x88: RunLoopWord(token); break;
    case 0x85:
    case 0x86:
    case 0x87: RunIfWord(token); break;
    case 0x89: RunKill(); break;
    case 0x8A:
      PutChar('\n');
      RunMlist();
      break;
    case 0x8B:
      // RunTextMacro clears the value 1 again, so BREAK leaves one text macro and its caller goes
      // on.
      if (Macro.Depth > 0) Macro.MacroStop = 1;
      break;
    case 0x8C: AssignSymbol(Interp.Args.argv[0]); break;
    case 0x8F: RunWait(); break;
    case 0x92: Out.EchoFlag = 0; break;
    case 0x93: Out.EchoFlag = 1; break;
    case 0x95: RunPrintfWord(); break;
    case 0x96: break;  // comment
    case 0x97: Out.ConsoleOutputOn = 1; break;
    case 0x98: Out.ConsoleOutputOn = 0; break;
    case 0x99: Beep(); break;
    case 0x9A:
    case 0x9B:
    case 0x9C: RunScreenWord(token); break;
    case 0x9D:
    case 0x9E:
    case 0x9F: {
      char text[kLineSize];
      RestOfLine(text, sizeof text);
      if (token == 0x9F)
        CmdCommandFile(text);
      else
        CmdOutputFile(text, token == 0x9D);
      break;
    }
    default: Eng.ErrorFlag = 1; break;
  }
}

}  // namespace engine
