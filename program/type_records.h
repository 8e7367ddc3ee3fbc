#pragma once
// Type numbers and the byte-coded type records kept in the text store.
//
// A TypeNumber below 256 is a basic type (low four bits: base index; either of the bits
// 0x60 makes it a pointer to that base), 512 and up names the record in type slot
// (number - 512), 0 is "no type" and 0xFFFFFFFF (a plain number) resolves to 0.
//
// Records (multi-byte numbers little-endian), by their first byte:
//   0x83 T [0xA0 N]             alias of T (optionally naming the reference by text N)
//   'x' SIZE 0x83 E             array of E (SIZE: count under DWARF, else total size)
//   'y' SIZE COUNT NAME members struct or union;  '|' ... class
//   'z' K 0x83 T                pointer to T ('s'), or reference ('u')
//   'u' 0x80 (0x81 | 0x83 R) ['d' n] [params]   function returning R (0x81: void)
//   '{' [0x83 B] NAME enumerators               enumeration over base B
// Every reader here stays inside the stored record, and every walk that follows one type to
// another (aliases, elements, targets, members) stops after a bounded number of steps.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace program {

using TypeNumber = uint32_t;

constexpr TypeNumber kNoType = 0;
constexpr TypeNumber kPlainNumber = 0xFFFFFFFF;
constexpr uint32_t kPointerBits = 0x60;
constexpr TypeNumber kFirstRecordType = 512;

// Record tags and leaf bytes.
enum : uint8_t {
  kTagAlias = 0x83, kTagArray = 'x', kTagStruct = 'y', kTagClass = '|', kTagPointer = 'z',
  kTagFunction = 'u', kTagEnum = '{',
};
enum : uint8_t {
  kTypeRef = 0x83,        // followed by a u32 TypeNumber
  kBaseClassRef = 0xA1,   // a member that is a base class
  kRefName = 0xA0,        // followed by the u32 TextHandle naming an alias
  kNameLeaf = 0x82,       // length byte and the bytes
  kReturnsVoid = 0x81,
  kBitFieldPlacement = 0x5C,
  kStaticPlacement = 0x5D,
  kPointerPlain = 's',
  kPointerReference = 'u',
};
// Debug formats (which change how arrays and member lists read).
enum : uint16_t { kFormatCoff = 0, kFormatDwarf = 1, kFormatVendor = 2 };

constexpr int kMaxTypeDimensions = 8;
// Steps an alias chain may take, and how deeply sizes and names follow one type into
// another, before the walk gives up (a record that refers to itself).
constexpr int kMaxAliasSteps = 64;
constexpr int kMaxTypeNesting = 64;

struct TypeDimension {
  uint32_t count;  // elements of this dimension
  bool empty;      // printed "[]" (a pointer met inside an array name)
};

struct TypeRecordWords {
  uint16_t DebugFormat = kFormatCoff;  // set by the loaders
  // Collected while a type name prints, used by PrintTypePrefix.
  TypeDimension TypeDimensions[kMaxTypeDimensions] = {};
  uint16_t DimensionCount = 0;
  bool FunctionFlag = false;
};
extern TypeRecordWords Types;

// ---- Reading records ---------------------------------------------------------------------

// A position in one record. Reads past the record's end give 0 and mark the cursor bad.
struct RecordCursor {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  bool bad = false;

  size_t Left() const { return p && end > p ? static_cast<size_t>(end - p) : 0; }
  uint8_t Peek(size_t ahead = 0) const { return ahead < Left() ? p[ahead] : 0; }
};
uint8_t ReadRecordByte(RecordCursor& c);
uint16_t ReadRecordU16(RecordCursor& c);
uint32_t ReadRecordU32(RecordCursor& c);

// A NAME leaf's bytes (not terminated).
struct NameLeaf {
  const char* text = "";
  uint8_t length = 0;
  std::string_view View() const { return {text, length}; }
};

// The record of a type number (after no alias resolution): false for basic numbers, empty
// slots and numbers outside the table. The cursor then stands on the tag.
bool FetchTypeRecord(TypeNumber type, RecordCursor& record);
// The record's first byte, or 0 when the number has no record.
uint8_t TypeRecordTag(TypeNumber type);

uint32_t ReadSizeLeaf(RecordCursor& c);    // SIZE: a size in bits
uint32_t ReadCountLeaf(RecordCursor& c);   // COUNT
uint32_t ReadOffsetLeaf(RecordCursor& c);  // VALUE / OFFSET
NameLeaf ReadNameLeaf(RecordCursor& c);    // NAME; a missing leaf marks the cursor bad
// A type reference (0x83 or 0xA1 and a u32); the tag byte is left in *tag.
TypeNumber ReadTypeRef(RecordCursor& c, uint8_t* tag = nullptr);

// ---- Members of structs, unions and classes ----------------------------------------------

enum class MemberPlacement : uint8_t { Offset, BitField, Static };

struct MemberInfo {
  uint8_t ref = kTypeRef;  // kTypeRef, or kBaseClassRef for a base class
  TypeNumber type = kNoType;
  NameLeaf name;
  MemberPlacement placement = MemberPlacement::Offset;
  uint32_t offset = 0;       // byte offset; for a bit-field, of its 32-bit unit
  uint8_t bitWidth = 0;
  uint8_t bitPosition = 0;   // bit 0 = least significant bit of the unit
  NameLeaf className;        // static member: the class whose "class::member" symbol holds it
};

// The member list's two cursors: the next type reference and the next name with its
// placement (the same cursor when the members are stored interleaved).
struct MemberWalk {
  RecordCursor refs;
  RecordCursor names;
  uint32_t count = 0;
  uint32_t index = 0;
  bool interleaved = false;
};

// With the cursor after a struct's SIZE: reads COUNT and the record's NAME, and positions
// the walk. Returns the member count.
uint32_t ReadMemberCount(RecordCursor& c, MemberWalk& walk, NameLeaf* recordName = nullptr);
// Skips one member's NAME and placement.
void SkipMemberLeaves(RecordCursor& c);
// The next member; false after the last one or at a malformed member.
bool NextMember(MemberWalk& walk, MemberInfo& member);

// A struct, union or class record read up to its members.
struct AggregateRecord {
  uint8_t tag = 0;       // kTagStruct or kTagClass
  uint32_t sizeBits = 0;
  NameLeaf name;
  MemberWalk members;
};
// false unless the type resolves to a 'y' or '|' record.
bool ReadAggregateRecord(TypeNumber type, AggregateRecord& record);
// A 'y' record with at least two members, all placed at offset 0.
bool IsUnionRecord(TypeNumber type);

// ---- Operations --------------------------------------------------------------------------

TypeNumber ResolveTypeAlias(TypeNumber type);
// Size in bytes. A record with a tag no reader knows is the internal-error command error.
uint32_t TypeSize(TypeNumber type);
// Stores a record in a new slot; 0 with EvalError -1 when the table or the text store is full.
TypeNumber AddDerivedType(const uint8_t* bytes, uint32_t length);
TypeNumber MakePointerType(TypeNumber target, uint8_t kind = kPointerPlain);
// Writes a SIZE leaf for a size in bytes (out needs 5 bytes); returns its length.
int EncodeSizeLeaf(uint8_t* out, uint32_t bytes);
// 1 when the two types are the same; the walk below depth 15 counts as equal.
int TypesEqual(TypeNumber a, TypeNumber b, int depth = 0);
// Value of the symbol "className::member", 0 when there is none.
uint32_t LookupScopedName(std::string_view className, std::string_view member);
// The first struct or class record with that tag name, or 0.
TypeNumber FindStructByTag(std::string_view name);

// ---- Printed names -----------------------------------------------------------------------

// Prints the type's name through the console output and returns its size.
uint32_t PrintTypeName(TypeNumber type);
// Prints "(" name dimensions ")", e.g. "(int [3][4])" or "(int (*)())".
void PrintTypePrefix(TypeNumber type);

}  // namespace program
