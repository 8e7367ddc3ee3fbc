#pragma once
// The macro name table and body heap. Command words and user macros share the table, kept
// in descending byte order of the names so a longer name is tried before its prefixes.
#include <cstdint>

namespace engine {

struct MacroFrame {
  const char* args[10] = {};
  const char* next = nullptr;  // next body line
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
  char* TextMacroHeap = nullptr;  // heap pointer kept while a text macro runs at depth 0
  // Definition feed of the built-in commands.
  const char* Feed = nullptr;
  int FeedIndex = 0;
  uint16_t FeedAgain = 0;
  uint16_t AnswerInput = 0;    // the "?" input flag
  uint16_t PendingBreakCommand = 0;
};
extern MacroWords Macro;

void AllocMacroTables();
void ResetMacroTable();
void ResetInputState();
int ReadMacroLine();
int ReadBlockLine();
void DefineMacro();
void ReadBlockBody(char* destination);
bool IsBlockOpener(const char* arg);

// The first table entry whose name is a prefix of text (compared upper-cased), or null.
// *body receives the body that follows the name.
const char* FindMacro(const char* text, const char** body);
inline const char* MacroBody(const char* name) {
  const char* p = name;
  while (*p) ++p;
  return p + 1;
}
inline bool IsBuiltin(const char* name) { return static_cast<uint8_t>(*MacroBody(name)) >= 0x80; }

// Runs a text macro's body with the current arguments (control words and text macros).
void RunTextMacro(const char* body);
// Runs a control word of the macro language (tokens 0x82 to 0x9F).
void RunControlWord(int token);

}  // namespace engine
