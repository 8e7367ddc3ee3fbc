#pragma once
// Typed values as text. FormatValue prints an evaluated value by its type in the full form
// (the ? command, inspect lines), the list form (members and elements inside braces, argument
// lists) or the fetch form (nothing printed: the value and its kind are left in the fetch
// slot). All output goes through the engine's console output, so it lands on the console, in
// a window line or in a capture buffer.
//
// InspectState describes the first value printed after it was cleared: the expansion target
// of an inspect window or a window line.
#include <cstdint>

#include "program/evaluator.h"
#include "program/type_records.h"

namespace program {

enum ValueForm : int { kFormFull = 0, kFormList = 1, kFormFetch = 2 };

// Display classes besides the basic type indexes 0 to 15.
enum : int32_t {
  kClassFunction = -1, kClassEnum = -2, kClassPointer = 0x40, kClassAggregate = 0xC0,
  kClassCharPointer = 0x140,
};

enum InspectKind : uint16_t {
  kInspectUnset = 0, kInspectPlain = 1, kInspectPointer = 2, kInspectStruct = 3, kInspectArray = 4,
};

// Longest char string an inspected pointer item counts (its NUL included).
constexpr uint16_t kInspectStringMax = 200;

struct InspectStateWords {
  uint16_t Kind = kInspectUnset;
  uint16_t ItemCount = 0;
  uint16_t MemberWalkWord = 0;
  EvalValue Value;
  MemberWalk Walk;  // the member walk just after the opening brace
  uint32_t ElementSize = 0;
  uint32_t TotalSize = 0;
};
extern InspectStateWords InspectState;

// Fetch form results: kind 1 scalar, 2 pointer or array address, 0 none.
enum FetchKind : uint16_t { kFetchNone = 0, kFetchScalar = 1, kFetchAddress = 2 };
struct FetchSlotWords {
  uint32_t Value = 0;
  uint16_t Kind = kFetchNone;
};
extern FetchSlotWords FetchSlot;

void ClearInspectState();

// The display class of a type (see the enum above; basic types give their base index).
// enumBase receives the base type of an enumeration.
int32_t ValueDisplayClass(TypeNumber type, TypeNumber* enumBase = nullptr);

void FormatValue(const EvalValue& value, int form);
// The list form in list mode (EngineFlags.ListMode 2), else the full form.
void PrintValue(const EvalValue& value);

// Prints a character byte as itself or escaped; returns the width printed (1, 2 or 4).
int PrintEscapedChar(uint8_t c);
// A quoted string read from target memory: up to a NUL, count bytes, or the line's end.
void FormatStringValue(uint32_t address, uint32_t count);
// Decimal text of a 16-bit value.
void FormatUShort(char* out, uint16_t value);

// Where the output stands: the column it has reached and the width it may fill.
uint32_t OutputColumn();
uint32_t OutputLineWidth();

// The element type and count of an array type (count 0 when the element size is 0); false
// when the type is no array.
bool ArrayLayout(TypeNumber type, TypeNumber& element, uint32_t& count, uint32_t& elementSize);
// The address a value's object lies at (its held address for an array that decayed).
uint32_t ValueAddress(const EvalValue& value);

}  // namespace program
