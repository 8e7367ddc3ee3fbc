#pragma once
// The inspect windows' engine side: INS, the request that opens a window, and the producers
// of an inspect window's lines. Each producer captures the console output into the caller's
// buffer (200 bytes) and runs under its own restart context, so that an evaluation error
// leaves the line as far as it was written.
#include <cstdint>

#include "program/evaluator.h"
#include "program/type_records.h"

namespace program {

constexpr int kInspectLineSize = 200;
// Bytes of an INS expression's text, its NUL included.
constexpr int kInsExpressionSize = 1024;

// Flags of the producers: the low four bits the item's inspect kind (2 a pointer), bit 7
// a title only, bits 12 to 15 the nesting level.
enum : uint16_t { kInspectKindMask = 0x0F, kInspectTitleOnly = 0x80 };

struct InspectItemWords {
  uint32_t Scope = 0;                      // the scope address inspect texts are evaluated in
  char Line[kInspectLineSize] = {};        // the head line of the window request 1 opens
  char Word[kInsExpressionSize] = {};  // its expression
  // Set while a window's INS event is served: the place of request 1 is then given in
  // MDI-client pixels (PlaceX, PlaceY) instead of the clicked text cell.
  bool PlaceInPixels = false;
  intptr_t PlaceX = 0, PlaceY = 0;
};
extern InspectItemWords InspectItems;

// Evaluates the word in the scope; when it names a variable, captures its head line and posts
// request 1 (parameters: click column and row, the line, the word). 0 done, 1 not a variable.
int OpenInspectWindow(const char* word, uint32_t scope);

// The head line: a blank, the type prefix, the expression, " = " and the value (flags 0:
// the expression is evaluated first into value). With kInspectTitleOnly: four blanks, two per
// nesting level, and the text. 1 when done, 0 after an error.
int PrintVariable(uint16_t flags, EvalValue& value, char* buffer, const char* expression);
// "  [index] = " and element index of an array (or, for a pointer item, of the memory it
// points to).
int PrintArrayElement(uint16_t flags, const EvalValue& value, char* buffer, int32_t index, uint32_t elementSize);
// Member n of a struct value: its type prefix, name, " = " and value.
int PrintVariableMembers(uint16_t flags, const EvalValue& value, char* buffer, uint32_t member, const MemberWalk& walk);
// Extend parent (kInsExpressionSize bytes) in place to the expression of the element whose
// "[n]" starts lineText (for a pointer item, elementFlag 0 means the pointed-to value) or of
// the member lineText shows, and print that expression's head line into lineText.
int BuildElementExpression(uint16_t flags, const EvalValue& value, char* lineText, char* parent, int elementFlag);
int BuildMemberExpression(uint16_t flags, const EvalValue& value, char* lineText, char* parent);

// 1 when the expression's value cannot be changed (an aggregate, a function, or a value
// that is not stored anywhere).
int IsExpressionReadOnly(const char* text);
// Evaluates with assignments allowed: 1 done; 0 failed (status kind 1 reported).
int AssignExpression(const char* text);
// "first[,last]": both read-only values; first and end = last + 1 (counted in 64 bits, so that
// a range up to 0xFFFFFFFF stays a range); a single number n gives n and n. 0 (status kind 1)
// when either fails or last lies below first.
int ParseElementRange(const char* text, uint32_t& first, uint64_t& end);

}  // namespace program
