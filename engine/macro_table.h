#pragma once
// The macro name table and body heap. Command words and user macros share the table, kept
// in descending byte order of the names so a longer name is tried before its prefixes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interpreter.h"

namespace engine {

constexpr int kMacroArguments = 10;
constexpr int kMaxMacroDepth = 15;
constexpr int kHeapReserve = 80;  // bytes a body line may not eat into at the heap's end

// A running macro or loop body: its own copy of the arguments and the next body line.
struct MacroFrame {
  const char* args[kMacroArguments] = {};
  const char* next = nullptr;
  char text[kLineSize + kMacroArguments] = {};  // the arguments' text
};

struct MacroWords {
  char** Table = nullptr;      // name pointers; each name is followed by its body
  uint32_t SlotCount = 0;
  uint32_t Count = 0;
  char* Heap = nullptr;
  char* HeapEnd = nullptr;
  char* HeapPointer = nullptr;
  uint8_t Depth = 0;
  uint8_t MacroStop = 0;       // 1 BREAK, 2 Esc
  uint8_t IfDepth = 0;
  uint8_t ElseLevel = 0;
  MacroFrame* Frame = nullptr;
  // Restore words of a definition in progress.
  uint16_t DefinitionActive = 0;
  uint32_t SavedCount = 0;
  uint32_t SavedSlot = 0;
  char* SavedSlotPointer = nullptr;
  char* SavedHeapPointer = nullptr;
  bool SlotInserted = false;
  char* TextMacroHeap = nullptr;  // heap pointer kept while a macro or loop runs at depth 0
  // Definition feed of the built-in commands.
  const char* Feed = nullptr;
  int FeedIndex = 0;
  uint16_t FeedAgain = 0;
  uint16_t AnswerInput = 0;    // the "?" input flag
  uint16_t PendingBreakCommand = 0;
};
extern MacroWords Macro;

// The table the built-in feed leaves in an empty table, kept once per process: a later feed
// into an empty table of the same size takes this copy in place of reading the text again.
// It is kept only when every built-in name went in.
struct BuiltinTableCopy {
  uint32_t SlotCount = 0;
  size_t HeapBytes = 0;
  std::vector<uint32_t> Names;  // the table's entries as offsets into the heap
  std::string Heap;             // the heap up to its last byte written
  size_t HeapUsed = 0;          // HeapPointer as an offset from the heap
};
extern BuiltinTableCopy BuiltinCopy;

// Table and input.
void AllocMacroTables();
void ResetMacroTable();
void ResetInputState();
int ReadMacroLine();
int ReadBlockLine();
void DefineMacro();
void ReadBlockBody(char* destination);
bool IsBlockOpener(const char* arg);
void KillMacro(const char* name);
void SetPendingBreakCommand(uint16_t n);

// The first table entry whose name is a prefix of text (compared upper-cased), or null.
// *body receives the body that follows the name.
const char* FindMacro(const char* text, const char** body);
inline const char* MacroBody(const char* name) {
  const char* p = name;
  while (*p) ++p;
  return p + 1;
}
inline bool IsBuiltin(const char* name) { return static_cast<uint8_t>(*MacroBody(name)) >= 0x80; }

// Running bodies.
void RunTextMacro(const char* body);
void RunMacroBody(MacroFrame* frame);
int NextMacroLine();
int ReadRunningMacroLine();
// Copies up to ten arguments (from argument first on) into the frame's own text.
void CopyArgumentsToFrame(MacroFrame& frame, int first);

// Control words of the macro language (tokens 0x82 to 0x9F; 0 is the lone "}").
void RunControlWord(int token);
void RunLoopWord(int token);
void RunIfWord(int token);
void CloseBlock();
void SkipBlock();
// Evaluates a condition text; sets ErrorFlag when it is empty or bad.
intptr_t EvalCondition(const char* text);

}  // namespace engine
