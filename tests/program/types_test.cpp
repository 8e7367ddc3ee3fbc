/*
 * Checks how type records are stored, sized, compared, searched and printed, using records
 * assembled by hand. The builder appends raw leaves to a byte vector, its last call hands the
 * bytes to the type store, and the number that comes back goes to the functions under test or into
 * a further record. The store, the debug format, the error flag and the output capture are shared
 * by the whole process, so the fixture sets them up anew for each test. Type numbers depend on the
 * order of adding, and several tests count on that order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "engine/text_screen.h"
#include "program/symbol_store.h"
#include "program/type_records.h"

using namespace program;

namespace {

// Builds a record byte by byte.
struct Rec {
  // The leaves appended so far, in record order. Nothing checks that they form a valid record,
  // which lets tests build damaged ones.
  std::vector<uint8_t> b;
  Rec& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Low byte first: 544 (0x220) becomes 20 02 00 00.
  Rec& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  // Five bytes: the tag, then the number. A caller passes kBaseClassRef instead of the default to
  // mark a base class.
  Rec& ref(TypeNumber t, uint8_t tag = kTypeRef) { return u8(tag).u32(t); }
  Rec& size(uint32_t bytes) {
    // The longest form is a prefix byte and four value bytes; n says how many of the five were
    // used.
    uint8_t leaf[5];
    int n = EncodeSizeLeaf(leaf, bytes);
    b.insert(b.end(), leaf, leaf + n);
    return *this;
  }
  Rec& name(const std::string& s) {
    // The length has one byte, so a name may have at most 255 characters. A longer one would get a
    // length that disagrees with the bytes behind it.
    u8(kNameLeaf).u8(static_cast<uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Rec& offset(uint8_t v) { return u8(0x88).u8(v); }
  // Leaves the bytes unchanged, so a second call stores an equal record under a new number.
  TypeNumber add() const { return AddDerivedType(b.data(), static_cast<uint32_t>(b.size())); }
};

// These numbers need no record of their own. Setting 0x20 gives a pointer to the basic type: kChar
// | 0x20 is 0xA0 and prints as (char *).
constexpr TypeNumber kInt = 0x82, kChar = 0x80, kUchar = 0x84, kDouble = 0x89, kVoid = 0x8F;

Rec Alias(TypeNumber t) { return Rec().u8(kTagAlias).u32(t); }
Rec Array(uint32_t sizeLeafBytes, TypeNumber element) { return Rec().u8(kTagArray).size(sizeLeafBytes).ref(element); }
Rec Pointer(TypeNumber t, uint8_t kind = kPointerPlain) { return Rec().u8(kTagPointer).u8(kind).ref(t); }
// A struct whose members are all at offset 0 (a union when there are two or more).
Rec Struct(const std::string& tag, uint32_t bytes, std::vector<TypeNumber> members, uint8_t kind = kTagStruct) {
  Rec r;
  r.u8(kind).size(bytes).u8(static_cast<uint8_t>(members.size())).name(tag);
  // This is the grouped layout: first every reference, then the names and offsets in the same
  // order. Two members give ref, ref, "m0" 0, "m1" 0.
  for (TypeNumber m : members) r.ref(m);
  for (size_t i = 0; i < members.size(); ++i) r.name("m" + std::to_string(i)).offset(0);
  return r;
}

// Each test starts with new symbol tables, so its first record is number 544; tests that write
// record numbers as literals rely on this.
class TypeRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Eng.DebugAreaSize = 4;
    engine::Eng.ErrorFlag = 0;
    AllocSymbolTables();
    // Tests switch DebugFormat in this global, so fresh words keep one test's format out of the
    // next.
    program::Types = TypeRecordWords{};
    engine::Out.CaptureText = captured;
    engine::Out.CaptureCount = 0;
    captured[0] = 0;
    engine::Scr.ConsoleColumns = 200;
    engine::PushRetMain();
  }
  void TearDown() override {
    engine::PopRetMain();
    // The buffer is a member of the fixture, so the global pointer to it must be gone before the
    // fixture object is destroyed.
    engine::Out.CaptureText = nullptr;
    ResetSymbolTables();
  }
  std::string Prefix(TypeNumber t) {
    // Rewinding first makes the result hold just this call's text, even if an earlier call threw
    // halfway through its output.
    engine::Out.CaptureCount = 0;
    captured[0] = 0;
    PrintTypePrefix(t);
    return captured;
  }
  char captured[256] = {};
};

TEST_F(TypeRecords, NumbersStartAt544AndContinueOnTheNextPage) {
  EXPECT_EQ(MakePointerType(kInt), 544u);
  EXPECT_EQ(MakePointerType(kInt), 545u);
  EXPECT_EQ(Store.TypePageCount, 1);
  TypeNumber last = 0;
  // A record's slot is its number less 512, so 544 and 545 took slots 32 and 33. The loop goes on
  // from 34, and its last record gets slot 8192, number 8704, the first one past a page of 8192
  // slots.
  for (uint32_t slot = 34; slot <= kTypeSlotsPerPage; ++slot) last = Pointer(545).add();
  EXPECT_EQ(last, kFirstRecordType + kTypeSlotsPerPage);  // slot 8192: the second page
  EXPECT_EQ(Store.TypePageCount, 2);
  EXPECT_EQ(TypeRecordTag(last), kTagPointer);
  EXPECT_EQ(TypeSize(last), 4u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
}

TEST_F(TypeRecords, FullTableOrTextStoreGivesEvalErrorAndCountsNothing) {
  // With no page allowed, the first record already fails: the result is 0, which is no type, and
  // the count stays untouched.
  Store.TypePageLimit = 0;
  EXPECT_EQ(MakePointerType(kInt), 0u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0xFFFF);
  EXPECT_EQ(Store.TypeCount, 0u);

  // The flag still holds the first failure; without clearing it the second check would prove
  // nothing.
  engine::Eng.ErrorFlag = 0;
  Store.TypePageLimit = 8;
  ASSERT_EQ(MakePointerType(kInt), 544u);
  // No further text page may be opened and the current one has four bytes left, too few for a
  // pointer record.
  Store.TextPageLimit = Store.TextPageCount;
  Store.TextPageUsed = kPageBytes - 4;
  EXPECT_EQ(MakePointerType(kInt), 0u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0xFFFF);
  // The 32 slots before number 544 plus the one record that succeeded; the failed one is not
  // counted.
  EXPECT_EQ(Store.TypeCount, 33u);
}

TEST_F(TypeRecords, SizeLeavesEncodeAndReadBack) {
  struct Case {
    uint32_t bytes;
    std::vector<uint8_t> leaf;
  } cases[] = {
      {0, {0}},
      {31, {248}},
      {32, {0x85, 0x00, 0x01}},
      {8191, {0x85, 0xF8, 0xFF}},
      {8192, {0x86, 0x00, 0x00, 0x01, 0x00}},
  };
  // A leaf holds bits. 31 bytes are 248 bits and fit one byte, 32 bytes are 256 and need prefix
  // 0x85 with two bytes, and 8192 bytes are 65536 and need 0x86 with four. A one-byte leaf is a
  // multiple of 8, so it can't be mistaken for either prefix.
  for (const Case& c : cases) {
    uint8_t out[5] = {};
    int n = EncodeSizeLeaf(out, c.bytes);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.leaf) << c.bytes;
    // The cursor ends exactly at the leaf, so reading even one byte too many would show up as bad.
    RecordCursor cursor{out, out + n};
    EXPECT_EQ(ReadSizeLeaf(cursor) / 8, c.bytes);
    EXPECT_FALSE(cursor.bad);
  }
}

TEST_F(TypeRecords, SizesOfBasicNumbersAndRecords) {
  TypeNumber tenInts = Array(10, kInt).add();
  TypeNumber point = Struct("point", 8, {kInt, kInt}).add();
  TypeNumber ref = Pointer(kDouble, kPointerReference).add();
  TypeNumber enumPlain = Rec().u8(kTagEnum).name("color").name("red").offset(0).add();
  TypeNumber enumByte = Rec().u8(kTagEnum).ref(kUchar).name("small").add();
  TypeNumber function = Rec().u8(kTagFunction).u8(0x80).ref(kInt).add();
  TypeNumber typedefs = Alias(Alias(point).add()).add();
  struct Case {
    TypeNumber type;
    uint32_t size;
  } cases[] = {
      {0, 0},        {kPlainNumber, 0}, {2, 4},          {0x81, 2},         {kChar, 1},
      {kDouble, 8},  {kVoid, 0},        {kChar | 0x20, 4}, {kVoid | 0x40, 4}, {0x83, 8},
      {point, 8},    {typedefs, 8},     {ref, 8},        {MakePointerType(point), 4},
      {enumPlain, 4}, {enumByte, 1},    {function, 0},   {300, 0},          {99999, 0},
  };
  // A reference has the size of its target while a pointer is 4 bytes. An enum is 4 bytes unless
  // it names a base type, and numbers without a record, such as 300 and 99999, give 0.
  for (const Case& c : cases) EXPECT_EQ(TypeSize(c.type), c.size) << std::hex << c.type;

  // The array's size leaf is a count under DWARF and a byte size otherwise.
  program::Types.DebugFormat = kFormatDwarf;
  // Ten elements of 4 bytes each.
  EXPECT_EQ(TypeSize(tenInts), 40u);
  program::Types.DebugFormat = kFormatCoff;
  EXPECT_EQ(TypeSize(tenInts), 10u);
}

TEST_F(TypeRecords, UnknownTagIsTheInternalError) {
  // 'Q' is no known tag, yet adding the record succeeds: the store accepts the bytes, and the
  // error comes when the record is read.
  TypeNumber odd = Rec().u8('Q').u32(0).add();
  EXPECT_THROW(TypeSize(odd), engine::EngineAbort);
  EXPECT_EQ(engine::Hs.PendingMessage, 115);
  // The abort must also come through an alias, where the bad record is reached one step later.
  EXPECT_THROW(PrintTypePrefix(Alias(odd).add()), engine::EngineAbort);
}

TEST_F(TypeRecords, RecordsThatReferToThemselvesEndTheWalk) {
  // Aliases in a circle name no type.
  TypeNumber a = Alias(545).add();  // 544 -> 545 -> 546 -> 544 ...
  Alias(546).add();
  Alias(a).add();
  // The literals 545 and 546 close the circle only if the first record got number 544, so the test
  // stops here otherwise.
  ASSERT_EQ(a, 544u);
  EXPECT_EQ(ResolveTypeAlias(a), kNoType);
  EXPECT_EQ(TypeSize(a), 0u);
  EXPECT_EQ(Prefix(a), "()");

  // Arrays, references and pointers whose target is themselves.
  program::Types.DebugFormat = kFormatDwarf;
  // TypeCount + kFirstRecordType is the number the next add() hands out, and it is computed before
  // that call, so the record names itself.
  TypeNumber selfArray = Array(2, Store.TypeCount + kFirstRecordType).add();
  TypeNumber selfRef = Pointer(Store.TypeCount + kFirstRecordType, kPointerReference).add();
  TypeNumber selfPointer = Pointer(Store.TypeCount + kFirstRecordType).add();
  EXPECT_EQ(TypeSize(selfArray), 0u);
  EXPECT_EQ(TypeSize(selfRef), 0u);
  // A pointer's size doesn't depend on its target, so no walk is needed; the array and the
  // reference must ask their target and have to give up.
  EXPECT_EQ(TypeSize(selfPointer), 4u);
  EXPECT_FALSE(Prefix(selfPointer).empty());
  EXPECT_FALSE(Prefix(selfArray).empty());
  EXPECT_EQ(TypesEqual(selfPointer, Pointer(selfPointer).add()), 1);

  // Two distinct structs of fifty members of their own type: the comparison stays small.
  std::vector<TypeNumber> own(50, Store.TypeCount + kFirstRecordType);
  TypeNumber s1 = Struct("s", 4, own).add();
  std::vector<TypeNumber> own2(50, Store.TypeCount + kFirstRecordType);
  TypeNumber s2 = Struct("s", 4, own2).add();
  // Following each member afresh would branch fifty ways at every level without end, so the
  // comparison has to stop at pairs it is already comparing.
  EXPECT_EQ(TypesEqual(s1, s2), 1);
}

TEST_F(TypeRecords, Equality) {
  TypeNumber point = Struct("point", 8, {kInt, kInt}).add();
  // A record of its own with the same content, so equality can't come from comparing the numbers.
  TypeNumber samePoint = Struct("point", 8, {kInt, kInt}).add();
  TypeNumber otherPoint = Struct("point", 8, {kInt, kChar}).add();
  TypeNumber chain1 = Alias(Alias(point).add()).add();
  TypeNumber chain2 = Alias(point).add();
  struct Case {
    TypeNumber a, b;
    int equal;
  } cases[] = {
      {chain1, chain2, 1},
      {kInt, point, 0},
      {point, kInt, 0},
      {kInt, kInt, 1},
      {point, samePoint, 1},
      {point, otherPoint, 0},
      {MakePointerType(point), MakePointerType(samePoint), 1},
      {MakePointerType(point), MakePointerType(otherPoint), 0},
      {MakePointerType(point), Pointer(point, kPointerReference).add(), 0},
      {Array(3, kInt).add(), Array(3, kInt).add(), 1},
      {Array(3, kInt).add(), Array(4, kInt).add(), 0},
      {Array(3, kInt).add(), Array(3, 0x86).add(), 0},
      {Struct("point", 8, {kInt, kInt}, kTagClass).add(), point, 0},
  };
  // Aliases are looked through on both sides, even when the chains differ in length. Pointer kind,
  // array size, member types and the class or struct tag each make a difference.
  for (const Case& c : cases) EXPECT_EQ(TypesEqual(c.a, c.b, 0), c.equal) << c.a << " " << c.b;
}

TEST_F(TypeRecords, MembersInterleavedOrGroupedWithEveryPlacement) {
  TypeNumber base = Struct("base", 4, {kInt}).add();
  // Writes the same four members in either layout. Interleaved puts name and placement right
  // behind each reference; grouped writes all references first.
  auto build = [&](bool interleaved) {
    Rec r;
    r.u8(kTagClass).size(12).u8(4).name("shape");
    struct M {
      uint8_t ref;
      TypeNumber type;
      std::string name;
      std::vector<uint8_t> placement;
    } members[] = {
        {kBaseClassRef, base, "", {0x88, 0}},
        {kTypeRef, kInt, "x", {0x89, 4, 0}},
        {kTypeRef, 0x81, "bits", {0x5C, 0x90, 8, 0, 0, 0, 3, 5}},
        {kTypeRef, kInt, "count", {0x5D, 5, 's', 'h', 'a', 'p', 'e'}},
    };
    for (const M& m : members) {
      r.ref(m.type, m.ref);
      // The placement must follow the name. C++17 evaluates the object before the arguments, so
      // r.b.end() is taken after name() has grown the vector; an earlier iterator could be
      // invalid.
      if (interleaved) r.name(m.name).b.insert(r.b.end(), m.placement.begin(), m.placement.end());
    }
    if (!interleaved)
      for (const M& m : members) r.name(m.name).b.insert(r.b.end(), m.placement.begin(), m.placement.end());
    return r.add();
  };
  // A static member has no offset, so its address has to come from a symbol named class::member.
  ASSERT_EQ(DefineSymbol("shape::count", 0x1234), 0);

  for (bool interleaved : {false, true}) {
    program::Types.DebugFormat = interleaved ? kFormatDwarf : kFormatCoff;
    AggregateRecord record;
    // The alias around the record makes the reader resolve it first.
    ASSERT_TRUE(ReadAggregateRecord(Alias(build(interleaved)).add(), record));
    EXPECT_EQ(record.members.interleaved, interleaved);
    EXPECT_EQ(record.name.View(), "shape");
    EXPECT_EQ(record.sizeBits, 96u);
    MemberInfo m;
    ASSERT_TRUE(NextMember(record.members, m));
    EXPECT_EQ(m.ref, kBaseClassRef);
    EXPECT_EQ(m.type, base);
    ASSERT_TRUE(NextMember(record.members, m));
    EXPECT_EQ(m.name.View(), "x");
    EXPECT_EQ(m.offset, 4u);
    ASSERT_TRUE(NextMember(record.members, m));
    EXPECT_EQ(m.placement, MemberPlacement::BitField);
    // The placement bytes are 0x5C, then 0x90 with the four-byte offset 8, then width 3 and
    // position 5.
    EXPECT_EQ(m.offset, 8u);
    EXPECT_EQ(m.bitWidth, 3);
    EXPECT_EQ(m.bitPosition, 5);
    ASSERT_TRUE(NextMember(record.members, m));
    EXPECT_EQ(m.placement, MemberPlacement::Static);
    EXPECT_EQ(LookupScopedName(m.className.View(), m.name.View()), 0x1234u);
    // The record announces four members, so a fifth request must report the end.
    EXPECT_FALSE(NextMember(record.members, m));
  }
  EXPECT_EQ(LookupScopedName("shape", "none"), 0u);
}

TEST_F(TypeRecords, StructsAreFoundByTag) {
  Alias(kInt).add();
  TypeNumber point = Struct("point", 8, {kInt, kInt}).add();
  // A second record with the same tag: the search has to return the earlier one.
  Struct("point", 8, {kInt}).add();
  TypeNumber shape = Struct("shape", 4, {kInt}, kTagClass).add();
  EXPECT_EQ(FindStructByTag("point"), point);
  EXPECT_EQ(FindStructByTag("shape"), shape);
  // The tag must match in full, so neither a shorter nor a longer name finds the struct.
  EXPECT_EQ(FindStructByTag("poin"), 0u);
  EXPECT_EQ(FindStructByTag("points"), 0u);
}

TEST_F(TypeRecords, PrintedTypeNames) {
  TypeNumber point = Struct("point", 8, {kInt, kInt}).add();
  // One member at offset 0 prints as struct, while the two of point overlap and print as union,
  // although both records carry the same tag byte.
  TypeNumber single = Struct("point", 4, {kInt}).add();
  TypeNumber unnamed = Struct("", 4, {kInt}).add();
  TypeNumber shape = Struct("shape", 4, {kInt}, kTagClass).add();
  TypeNumber color = Rec().u8(kTagEnum).name("color").name("red").offset(0).add();
  TypeNumber function = Rec().u8(kTagFunction).u8(0x80).ref(kInt).u8('d').u8(0).add();
  TypeNumber procedure = Rec().u8(kTagFunction).u8(0x80).u8(kReturnsVoid).add();
  struct Case {
    TypeNumber type;
    uint16_t format;
    const char* text;
  } cases[] = {
      {kInt, kFormatDwarf, "(int )"},
      {kChar | 0x20, kFormatDwarf, "(char *)"},
      {MakePointerType(kChar), kFormatDwarf, "(char *)"},
      {point, kFormatDwarf, "(union point )"},
      {single, kFormatDwarf, "(struct point )"},
      {unnamed, kFormatDwarf, "(struct )"},
      {shape, kFormatDwarf, "(class shape )"},
      {color, kFormatDwarf, "(enum color)"},
      {Array(3, Array(4, kInt).add()).add(), kFormatDwarf, "(int [3][4])"},
      {Array(48, Array(16, kInt).add()).add(), kFormatCoff, "(int [3][4])"},
      {Array(2, kVoid).add(), kFormatCoff, "(void [0])"},
      {MakePointerType(function), kFormatDwarf, "(int (*)())"},
      {MakePointerType(procedure), kFormatDwarf, "(void (*)())"},
      {Pointer(kDouble, kPointerReference).add(), kFormatDwarf, "(double )"},
      {Alias(Alias(kUchar).add()).add(), kFormatDwarf, "(uchar )"},
  };
  for (const Case& c : cases) {
    program::Types.DebugFormat = c.format;
    // Under COFF the dimensions come from dividing sizes: 48 / 16 gives [3] and 16 / 4 gives [4].
    // An element of size 0, as in the void array, gives [0] instead of a division.
    EXPECT_EQ(Prefix(c.type), c.text);
  }
}

// Every truncation and many corruptions of well-formed records are read without a read
// outside the record or a walk that never ends.
TEST_F(TypeRecords, DamagedRecordsAreReadSafely) {
  program::Types.DebugFormat = kFormatDwarf;
  TypeNumber point = Struct("point", 8, {kInt, kInt}).add();
  // The last sample is damaged from the start: its static member announces a class name of 40
  // bytes, but one byte follows.
  std::vector<Rec> samples = {
      Struct("point", 8, {kInt, point}),
      Array(3, point),
      Pointer(point),
      Alias(point).u8(kRefName).u32(0),
      Rec().u8(kTagEnum).ref(kUchar).name("color").name("red").offset(1),
      Rec().u8(kTagFunction).u8(0x80).ref(kInt).u8('d').u8(1).ref(kInt).u8(kRefName).u32(0),
      Rec().u8(kTagStruct).size(8).u8(2).name("bits").ref(kInt).name("a").u8(0x5C).u8(0x90).u32(0).u8(3).u8(0)
          .ref(kInt).name("b").u8(0x5D).u8(40).u8('x'),
  };
  // A fixed seed repeats the same corruptions on each run, so a failure can be reproduced.
  std::mt19937 random(8);
  std::vector<TypeNumber> damaged;
  for (const Rec& sample : samples) {
    // Cuts the sample after each byte but the last, so the end falls inside every kind of leaf it
    // has.
    for (size_t n = 1; n < sample.b.size(); ++n) damaged.push_back(AddDerivedType(sample.b.data(), static_cast<uint32_t>(n)));
    for (int i = 0; i < 40; ++i) {
      Rec copy = sample;
      // One byte changes per copy. The new value may turn a tag into an unknown one, stretch a
      // length or redirect a type number to another record.
      copy.b[random() % copy.b.size()] = static_cast<uint8_t>(random());
      damaged.push_back(copy.add());
    }
  }
  for (TypeNumber t : damaged) {
    ASSERT_NE(t, 0u);
    for (uint16_t format : {kFormatCoff, kFormatDwarf}) {
      program::Types.DebugFormat = format;
      // An unknown tag may end in the internal error, which is an accepted outcome for size and
      // printing.
      try {
        TypeSize(t);
      } catch (const engine::EngineAbort&) {
      }
      try {
        Prefix(t);
      } catch (const engine::EngineAbort&) {
      }
      // These calls stand outside the try blocks, so an abort from them fails the test.
      TypesEqual(t, point, 0);
      IsUnionRecord(t);
      AggregateRecord record;
      if (ReadAggregateRecord(t, record)) {
        MemberInfo m;
        while (NextMember(record.members, m)) {
        }
      }
    }
  }
  // Searches through all the damaged records; reaching the end is the whole check, and the result
  // is not looked at.
  FindStructByTag("point");
}

}  // namespace
