// Printed type names: "int *", "struct point ", "(int [3][4])", "(int (*)())".
#include <cstdio>

#include "engine/console_output.h"
#include "engine/interpreter.h"
#include "host/messages.h"
#include "program/type_records.h"

namespace program {

namespace {

constexpr const char* kBaseNames[16] = {"char",  "short",  "int", "", "uchar", "ushort", "uint", "",
                                        "float", "double", "",    "", "",      "",       "bool", "void"};
using enum host::MessageId;

void PutName(NameLeaf name) {
  for (uint8_t i = 0; i < name.length; ++i) engine::PutChar(static_cast<uint8_t>(name.text[i]));
}

// Dimensions beyond the limit are dropped from the printed name; the size that PrintName returns
// is unaffected.
void AddDimension(uint32_t count, bool empty) {
  if (Types.DimensionCount >= kMaxTypeDimensions) return;
  Types.TypeDimensions[Types.DimensionCount++] = {count, empty};
}

// Prints the base name and returns the type's size in bytes. Array bounds and the function mark
// are not printed here but left in Types for PrintTypePrefix, because they belong after the whole
// name.
uint32_t PrintName(TypeNumber type, int depth) {
  type = ResolveTypeAlias(type);
  if (type == kNoType) return 0;
  if (type < 256) {
    engine::PutString(kBaseNames[type & 15]);
    engine::PutChar(' ');
    if (type & kPointerBits) engine::PutChar('*');
    return TypeSize(type);
  }
  RecordCursor c;
  if (!FetchTypeRecord(type, c) || depth > kMaxTypeNesting) return 0;
  switch (ReadRecordByte(c)) {
    case kTagFunction: {
      ReadRecordByte(c);  // 0x80
      if (c.Peek() == kReturnsVoid) {
        engine::PutString("void ");
      } else {
        TypeNumber result = ReadTypeRef(c);
        if (!c.bad) PrintName(result, depth + 1);
      }
      // Opens the parenthesis that PrintTypePrefix closes with ")()". For a pointer to a function
      // returning int, the pointer case then adds its star, giving "(int (*)())".
      engine::PutChar('(');
      Types.FunctionFlag = true;
      return 0;
    }
    case kTagArray: {
      uint32_t size = ReadSizeLeaf(c) / 8;
      TypeNumber element = ReadTypeRef(c);
      // The element comes first, so inner bounds are recorded before outer ones: int [3][4] stores
      // 4, then 3.
      uint32_t elementSize = c.bad ? 0 : PrintName(element, depth + 1);
      uint32_t count, total;
      // In this format the leaf divided by 8 is the element count; otherwise it is the byte size.
      // An array of 12 ints reads as 12 here and gives 48 bytes, or reads as 48 there and gives 48
      // / 4 = 12.
      if (Types.DebugFormat == kFormatDwarf) {
        count = size;
        total = size * elementSize;
      } else {
        total = size;
        count = elementSize ? total / elementSize : 0;
      }
      AddDimension(count, false);
      return total;
    }
    case kTagStruct:
    case kTagClass: {
      RecordCursor head = c;
      // The switch has already consumed the tag, so it is the byte just behind the cursor.
      uint8_t tag = c.p[-1];
      uint32_t size = ReadSizeLeaf(head) / 8;
      MemberWalk walk;
      NameLeaf name;
      ReadMemberCount(head, walk, &name);
      engine::PutString(tag == kTagClass ? "class " : IsUnionRecord(type) ? "union " : "struct ");
      if (name.length) {
        PutName(name);
        engine::PutChar(' ');
      }
      return size;
    }
    case kTagPointer: {
      uint8_t kind = ReadRecordByte(c);
      TypeNumber target = ReadTypeRef(c);
      uint32_t targetSize = c.bad ? 0 : PrintName(target, depth + 1);
      // A reference adds no mark to the name and takes the size of its target.
      if (kind == kPointerReference) return targetSize;
      // Once a bound is recorded, a star would land before the brackets, so the pointer becomes an
      // empty dimension: a pointer to int [4] prints as "(int [][4])".
      if (Types.DimensionCount == 0) {
        engine::PutChar('*');
      } else {
        AddDimension(0, true);
      }
      return 4;
    }
    case kTagEnum: {
      // The underlying type is optional and is skipped to reach the name.
      if (c.Peek() == kTypeRef) ReadTypeRef(c);
      NameLeaf name = ReadNameLeaf(c);
      engine::PutString("enum ");
      PutName(name);
      return TypeSize(type);
    }
    default: engine::CommandError(kMsgInternalError);
  }
}

}  // namespace

uint32_t PrintTypeName(TypeNumber type) { return PrintName(type, 0); }

// Clears the dimensions and the function flag before printing, since PrintName only adds to them;
// calling PrintTypeName directly does not reset them.
void PrintTypePrefix(TypeNumber type) {
  Types.DimensionCount = 0;
  Types.FunctionFlag = false;
  engine::PutChar('(');
  PrintTypeName(type);
  // Walks backwards because the outermost bound was recorded last.
  for (int i = Types.DimensionCount - 1; i >= 0; --i) {
    const TypeDimension& d = Types.TypeDimensions[i];
    if (d.empty) {
      engine::PutString("[]");
    } else {
      char text[16];
      std::snprintf(text, sizeof text, "[%lu]", static_cast<unsigned long>(d.count));
      engine::PutString(text);
    }
  }
  if (Types.FunctionFlag) engine::PutString(")()");
  engine::PutChar(')');
}

}  // namespace program
