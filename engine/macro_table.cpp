#include "engine/macro_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/interpreter.h"
#include "engine/line_editor.h"
#include "engine/standins.h"
#include "engine/target_calls.h"
#include "host/messages.h"

using enum host::MessageId;

namespace engine {

MacroWords Macro;
BuiltinTableCopy BuiltinCopy;

void AllocMacroTables() {
  uint32_t area = Eng.MacroAreaSize * 16;
  Macro.SlotCount = area / 64 + 100;
  uint32_t tableBytes = Macro.SlotCount * 4;
  uint32_t heapBytes = area > tableBytes ? area - tableBytes : 0;
  if (heapBytes < 1024) heapBytes = 1024;
  Macro.Table = static_cast<char**>(AllocMem(sizeof(char*) * Macro.SlotCount));
  Macro.Heap = static_cast<char*>(AllocMem(heapBytes));
  Macro.HeapEnd = Macro.Heap + heapBytes;
  ResetMacroTable();
}

void ResetMacroTable() {
  Macro.HeapPointer = Macro.Heap;
  std::memset(Macro.Table, 0, sizeof(char*) * Macro.SlotCount);
  std::memset(Macro.Heap, 0, static_cast<size_t>(Macro.HeapEnd - Macro.Heap));
  Out.EchoFlag = 1;
  Macro.Count = 0;
  Macro.DefinitionActive = 0;
  Macro.TextMacroHeap = nullptr;
  Macro.FeedIndex = 0;
  Macro.Feed = BuiltinCommandTable[0];
  Out.ConsoleOutputOn = 0;
}

void ResetInputState() {
  if (Macro.DefinitionActive) {
    // Put the table back exactly as it was before the cut-off definition.
    if (Macro.SlotInserted) {
      std::memmove(&Macro.Table[Macro.SavedSlot], &Macro.Table[Macro.SavedSlot + 1],
                   sizeof(char*) * (Macro.Count - Macro.SavedSlot - 1));
      Macro.Table[Macro.Count - 1] = nullptr;
    } else {
      Macro.Table[Macro.SavedSlot] = Macro.SavedSlotPointer;
    }
    Macro.Count = Macro.SavedCount;
    Macro.HeapPointer = Macro.SavedHeapPointer;
    Macro.DefinitionActive = 0;
  } else if (Macro.TextMacroHeap) {
    Macro.HeapPointer = Macro.TextMacroHeap;
  }
  Macro.TextMacroHeap = nullptr;
  Macro.MacroStop = 0;
  Macro.IfDepth = 0;
  Macro.ElseLevel = 0;
  Macro.Depth = 0;
  Macro.Frame = nullptr;
  Out.CaptureText = nullptr;
  Out.LastPrintedChar = static_cast<uint8_t>(EngineFlags.PromptChar);
}

namespace {

// Command names are ASCII: only a to z change, as toupper does in the C locale.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

const char* FindMacro(const char* text, const char** body) {
  for (uint32_t i = 0; i < Macro.Count; ++i) {
    const char* name = Macro.Table[i];
    const char* t = text;
    const char* n = name;
    while (*n && *n == AsciiUpper(*t)) {
      ++n;
      ++t;
    }
    if (*n == 0) {
      *body = n + 1;
      return name;
    }
  }
  return nullptr;
}

void SetPendingBreakCommand(uint16_t n) { Macro.PendingBreakCommand = n; }

namespace {

size_t BuiltinNameCount() {
  size_t n = 0;
  while (BuiltinCommandTable[n][0]) ++n;
  return n;
}

size_t HeapBytes() { return static_cast<size_t>(Macro.HeapEnd - Macro.Heap); }

bool CopyFitsTable() { return BuiltinCopy.SlotCount == Macro.SlotCount && BuiltinCopy.HeapBytes == HeapBytes(); }

// Keeps the table a whole feed into an empty table left: every built-in name and nothing else.
void KeepBuiltinCopy() {
  if (Macro.Count != BuiltinNameCount() || CopyFitsTable()) return;
  size_t used = HeapBytes();
  while (used > 0 && Macro.Heap[used - 1] == 0) --used;
  BuiltinCopy.SlotCount = Macro.SlotCount;
  BuiltinCopy.HeapBytes = HeapBytes();
  BuiltinCopy.Heap.assign(Macro.Heap, used);
  BuiltinCopy.HeapUsed = static_cast<size_t>(Macro.HeapPointer - Macro.Heap);
  BuiltinCopy.Names.clear();
  for (uint32_t i = 0; i < Macro.Count; ++i) BuiltinCopy.Names.push_back(static_cast<uint32_t>(Macro.Table[i] - Macro.Heap));
}

// At the start of a feed into the empty table, takes the kept copy and moves the feed to its
// end. The feed's lines print nothing while the console is off; a screen mode or a capture
// would see them, so then the text is read as ever.
void TakeBuiltinCopy() {
  if (!CopyFitsTable() || Macro.Count != 0 || Macro.HeapPointer != Macro.Heap) return;
  if (EngineFlags.ScreenMode != 0 || Out.LineListMode || Out.CaptureText || Out.ConsoleOutputOn) return;
  std::memcpy(Macro.Heap, BuiltinCopy.Heap.data(), BuiltinCopy.Heap.size());
  Macro.HeapPointer = Macro.Heap + BuiltinCopy.HeapUsed;
  for (uint32_t offset : BuiltinCopy.Names) Macro.Table[Macro.Count++] = Macro.Heap + offset;
  Macro.FeedIndex = static_cast<int>(BuiltinNameCount());
  Macro.Feed = BuiltinCommandTable[Macro.FeedIndex];
}

// Copies the next line of the built-in definitions into the line buffer.
int NextFeedLine() {
  if (Macro.Feed == BuiltinCommandTable[0] && Macro.FeedIndex == 0) TakeBuiltinCopy();
  for (;;) {
    const char* p = Macro.Feed;
    if (*p == 0 && BuiltinCommandTable[Macro.FeedIndex][0] == 0) {
      // The empty text ends the feed.
      KeepBuiltinCopy();
      Macro.FeedAgain = 0;
      Macro.Feed = nullptr;
      Out.ConsoleOutputOn = 1;
      Interp.CurrentCommandCode = 0;
      PutChar(EngineFlags.PromptChar);
      Interp.LineBuffer[0] = 0;
      return 1;
    }
    size_t n = 0;
    while (static_cast<uint8_t>(p[n]) >= 0x10 && n < kLineSize - 1) ++n;
    std::memcpy(Interp.LineBuffer, p, n);
    Interp.LineBuffer[n] = 0;
    p += n;
    if (*p == '\r') ++p;
    if (Interp.LineBuffer[0] == '}') {
      ++Macro.FeedIndex;
      Macro.Feed = BuiltinCommandTable[Macro.FeedIndex];
    } else {
      Macro.Feed = p;
    }
    if (n > 0) return 1;
  }
}

// The command text of a breakpoint that has just been hit, echoed; 0 when there is none.
int PendingBreakLine() {
  uint16_t n = Macro.PendingBreakCommand;
  Macro.PendingBreakCommand = 0;
  if (n < 1 || n > 15) return 0;
  const char* text = TargetCalls.BreakPointCommandText(n);
  if (!text || !*text) return 0;
  size_t length = strnlen(text, kLineSize - 1);
  std::memcpy(Interp.LineBuffer, text, length);
  Interp.LineBuffer[length] = 0;
  EchoLine();
  return 1;
}

}  // namespace

int ReadMacroLine() {
  if (Out.LastPrintedChar == '?' && !Macro.AnswerInput) PutChar(8);
  if (Macro.Feed) return NextFeedLine();
  if (Macro.PendingBreakCommand && PendingBreakLine()) return 1;
  if (Macro.Depth > 0 && Macro.Frame) return ReadRunningMacroLine();
  if (Macro.MacroStop == 2) {
    // Keys typed to stop the macro are not input.
    Hs.KeyChar = 0;
    Hs.PollResult = 0;
  }
  Macro.MacroStop = 0;
  ReadEditedLine(Interp.LineBuffer, kLineSize);
  return 1;
}

int ReadBlockLine() {
  if (Macro.Depth > 0) {
    EchoChar('\n');
    EchoChar('?');
  } else {
    PutChar('\n');
    PutChar('?');
  }
  Macro.AnswerInput = 1;
  int got = ReadMacroLine();
  Macro.AnswerInput = 0;
  return got;
}

bool IsBlockOpener(const char* arg) {
  if (!arg) return false;
  if (arg[0] == '{') return true;
  static const char* const openers[] = {"WHILE{", "DO{", "IF{", "}ELSEIF{", "FOR{", "}ELSE{", "REPEAT{"};
  // Most lines start with no opener's first letter: only the ones that do are compared whole.
  const char first = AsciiUpper(arg[0]);
  for (const char* opener : openers)
    if (opener[0] == first && MatchPrefix(opener, arg)) return true;
  return false;
}

void ReadBlockBody(char* destination) {
  int level = 1;
  char* dst = destination;
  for (;;) {
    if (!ReadBlockLine()) CommandError(kMsgMacroNotClosed);
    SplitArguments();
    const char* first = Interp.Args.argv[0];
    bool closes = first && first[0] == '}';
    bool opens = IsBlockOpener(first);
    if (opens && !closes) ++level;
    if (closes && !opens) --level;
    if (level == 0) {
      if (dst >= Macro.HeapEnd) CommandError(kMsgMacroBufferFull);
      *dst++ = 0;
      Macro.HeapPointer = dst;
      return;
    }
    // The line, its carriage return and the reserve must fit before anything is copied.
    size_t n = std::strlen(Interp.LineBuffer);
    if (static_cast<size_t>(Macro.HeapEnd - dst) < n + 2 + kHeapReserve) CommandError(kMsgMacroBufferFull);
    std::memcpy(dst, Interp.LineBuffer, n);
    dst += n;
    *dst++ = '\r';
  }
}

void DefineMacro() {
  Macro.SavedCount = Macro.Count;
  const char* p = Interp.LineBuffer;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '{') ++p;
  while (*p == ' ' || *p == '\t') ++p;
  size_t n = 0;
  while (static_cast<uint8_t>(p[n]) > ' ' && static_cast<uint8_t>(p[n]) < 0x80) ++n;
  if (n == 0) {
    Eng.ErrorFlag = 1;
    return;
  }
  Interp.CurrentCommandCode = 1;
  // Room for the name and the reserve is checked before the name is copied.
  if (static_cast<size_t>(Macro.HeapEnd - Macro.HeapPointer) < n + 1 + kHeapReserve) CommandError(kMsgMacroBufferFull);
  char* name = Macro.HeapPointer;
  for (size_t i = 0; i < n; ++i) name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[i])));
  name[n] = 0;

  // The table is kept in falling order of the names (compared as unsigned bytes): the slot is
  // the first name not greater than this one, the same name to replace or the place to insert.
  // A halving search: the start-up alone enters over a hundred built-in names.
  uint32_t slot = 0;
  for (uint32_t count = Macro.Count; count > 0;) {
    const uint32_t half = count / 2;
    if (std::strcmp(Macro.Table[slot + half], name) > 0) {
      slot += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  bool replace = false;
  if (slot < Macro.Count && std::strcmp(Macro.Table[slot], name) == 0) {
    if (IsBuiltin(Macro.Table[slot])) CommandError(kMsgBuiltinName);
    replace = true;
  }

  Macro.SavedSlot = slot;
  Macro.SavedHeapPointer = Macro.HeapPointer;
  Macro.SlotInserted = !replace;
  if (replace) {
    Macro.SavedSlotPointer = Macro.Table[slot];
  } else {
    std::memmove(&Macro.Table[slot + 1], &Macro.Table[slot], sizeof(char*) * (Macro.Count - slot));
    ++Macro.Count;
  }
  Macro.Table[slot] = name;
  Macro.DefinitionActive = 1;
  if (Macro.Count >= Macro.SlotCount - 1) CommandError(kMsgMacroBufferFull);
  ReadBlockBody(name + n + 1);
  Macro.DefinitionActive = 0;
}

}  // namespace engine
