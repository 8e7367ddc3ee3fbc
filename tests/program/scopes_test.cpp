// The scope list: links, the innermost and enclosing blocks at an address, variables by
// storage and by name, tag names, and range chains.
#include <cstring>
#include <string>

#include "program/program_hooks.h"
#include "program/scopes.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

// Length comes before type here, the reverse of the record's order, so that type can default to 0.
// A null name is stored as handle 0, as the end markers and the unnamed block need.
ScopeEntry Entry(int16_t kind, int32_t value, uint32_t length, const char* name, uint32_t type = 0) {
  return ScopeEntry{kind, value, type, length, 0, name ? StoreName(name) : 0, 0};
}

// Unit u.c holds two statics, function f at 0x1000-0x10FF with an unnamed inner block at
// 0x1040-0x105F, and function g in two separate pieces; v.c follows as a second unit. The numbers
// beside the entries are the indexes the tests expect, so inserting an entry shifts the expected
// values.
class ScopeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ProgramRange = {0x1000, 0x3000};
    chain_ = 0;
    uint32_t start = 0;
    // The second piece does not touch the first, so the pair turns from start and length into
    // kChainRange and a chain handle. Entry 10 takes that handle as its length.
    AddRange(start, chain_, 0x1200, 0x1210);
    AddRange(start, chain_, 0x1300, 0x1310);
    ASSERT_EQ(start, kChainRange);
    const ScopeEntry entries[] = {
        Entry(kScopeUnit, 0x1000, 0x1000, "u.c"),   // 0
        Entry(kScopeStatic, 0x5000, 0, "s1"),       // 1
        Entry(kScopeStatic, 0x5010, 0, "s2"),       // 2
        Entry(kScopeBlock, 0x1000, 0x100, "f"),     // 3
        Entry(kScopeFrame, -8, 0, "a"),             // 4
        Entry(kScopeRegister, 10, 0, "r"),          // 5
        Entry(kScopeBlock, 0x1040, 0x20, nullptr),  // 6
        Entry(kScopeFrame, -16, 0, "a"),            // 7
        Entry(kScopeEnd, 0, 0, nullptr),            // 8
        Entry(kScopeEnd, 0, 0, nullptr),            // 9
        Entry(kScopeBlock, -1, chain_, "g"),        // 10
        Entry(kScopeStatic, 0x6000, 0, "sv"),       // 11
        Entry(kScopeEnd, 0, 0, nullptr),            // 12
        Entry(kScopeUnit, 0x3000, 0x100, "v.c"),    // 13
        Entry(kScopeStatic, 0x7000, 0, "s1"),       // 14
    };
    for (const ScopeEntry& e : entries) ASSERT_EQ(AddScopeEntry(e), 0);
  }
  uint32_t chain_ = 0;
};

// Used as FindActiveFrameHook: it reports the innermost block at the address with a fixed frame
// base, so a variable at offset -16 must come out at 0x8000 - 16 = 0x7FF0. It fails where no block
// covers the address.
bool FrameOfBlock(uint32_t address, ActiveFrame& frame) {
  frame.innermostBlock = FindScopeAt(address);
  frame.frameBase = 0x8000;
  return frame.innermostBlock != 0;
}

// Describes a function stopped at its first instruction with two parameters, before they have
// reached the places their scope entries name.
bool FrameAtEntry(uint32_t address, ActiveFrame& frame) {
  FrameOfBlock(address, frame);
  frame.atEntry = true;
  frame.parameterCount = 2;
  frame.firstStackOffset = 8;
  return true;
}

// Unit links hold index + 1 and block links the plain index; 0 ends both lists. Blocks are chained
// in order of entry whatever their nesting, so f (3) leads to its own inner block (6). The unary
// plus passes a copy of the field, not a reference into the record.
TEST_F(ScopeTest, UnitsAndBlocksAreLinkedInOrder) {
  EXPECT_EQ(+ScopeRecord(0)->link, 14u);  // number + 1 of the next unit
  EXPECT_EQ(+ScopeRecord(3)->link, 6u);   // index of the next block
  EXPECT_EQ(+ScopeRecord(6)->link, 10u);
  EXPECT_EQ(+ScopeRecord(10)->link, 0u);
  EXPECT_EQ(+ScopeRecord(13)->link, 0u);
  EXPECT_EQ(+ScopeRecord(15), nullptr);
}

// 0x1050 lies in the inner block (6 + 1 = 7), whose encloser is f (3 + 1 = 4). 0x120F is the last
// byte of g's first piece and 0x1250 falls in the gap between its pieces. 0x3010 is inside v.c,
// which has no blocks, so only the search for units finds it.
TEST_F(ScopeTest, InnermostAndEnclosingBlocks) {
  struct Case {
    uint32_t address;
    uint32_t innermost;  // index + 1
    uint32_t enclosing;
  };
  const Case cases[] = {
      {0x1050, 7, 4}, {0x1010, 4, 0}, {0x1305, 11, 0}, {0x120F, 11, 0},
      {0x1250, 0, 0}, {0x5000, 0, 0}, {0x3010, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    uint32_t b = FindScopeAt(c.address);
    EXPECT_EQ(b, c.innermost);
    if (b) { EXPECT_EQ(EnclosingScope(b), c.enclosing); }
  }
  EXPECT_EQ(FindScopeEntry(0, kScopeUnit, 0x3010), 14u);
}

// FindScopeVariable returns index + 1. An offset inside a variable finds the entry at or below it:
// -12 is 4 past the inner a at -16, hence "a+4". For a register the storage argument is the
// register number itself.
TEST_F(ScopeTest, VariablesByStorageAndTheirTexts) {
  EXPECT_EQ(FindScopeVariable(0x1050, static_cast<uint32_t>(-16), kStorageFrame), 8u);
  EXPECT_EQ(FindScopeVariable(0x1050, static_cast<uint32_t>(-12), kStorageFrame), 8u);
  EXPECT_EQ(FindScopeVariable(0x1010, static_cast<uint32_t>(-8), kStorageFrame), 5u);
  EXPECT_EQ(FindScopeVariable(0x1050, 10, 10), 6u);  // register 10, found in the enclosing block
  EXPECT_EQ(FindScopeVariable(0x1050, 11, 11), 0u);
  EXPECT_EQ(FindScopeVariable(0x1305, 0x6004, kStorageStatic), 12u);
  EXPECT_STREQ(LocalSymbolText(0x1050, static_cast<uint32_t>(-12), kStorageFrame), "a+4");
  EXPECT_STREQ(LocalSymbolText(0x1050, 10, 10), "r");
  EXPECT_EQ(LocalSymbolText(0x2000, 10, 10), nullptr);
}

// These searches return the plain index, unlike FindScopeVariable; 0 can mean none because entry 0
// is a unit. The nearest static has no limit on distance: 0x5FFF still belongs to s2 at 0x5010,
// while 0x4FFF is below the first static.
TEST_F(ScopeTest, StaticsOfTheUnitByNameAndByAddress) {
  EXPECT_EQ(FindStaticByName("s2", 0x1010), 2u);
  EXPECT_EQ(FindStaticByName("sv", 0x1010), 0u);  // a function's static is not the unit's
  EXPECT_EQ(FindStaticByName("s1", 0x3010), 14u);
  EXPECT_EQ(FindNearestStatic(0x1010, 0x500F), 1u);
  EXPECT_EQ(FindNearestStatic(0x1010, 0x5FFF), 2u);
  EXPECT_EQ(FindNearestStatic(0x1010, 0x4FFF), 0u);
}

TEST_F(ScopeTest, LocalVariablesNeedTheActiveFrame) {
  EXPECT_EQ(FindLocalVariable("a", 0x1050), 0u);  // no back-trace yet
  FindActiveFrameHook = FrameOfBlock;
  EXPECT_EQ(FindLocalVariable("a", 0x1050), 7u);  // the inner one hides the outer
  EXPECT_EQ(FindLocalVariable("a", 0x1010), 4u);
  EXPECT_EQ(FindLocalVariable("r", 0x1050), 5u);
  EXPECT_EQ(FindLocalVariable("zz", 0x1050), 0u);
  uint32_t address = 0;
  EXPECT_EQ(LocateVariable("a", address, 0x1050), 1);
  EXPECT_EQ(address, 0x8000u - 16);
  EXPECT_EQ(LocateVariable("s2", address, 0x1010), 1);
  EXPECT_EQ(address, 0x5010u);
  // A register variable has no memory address, so LocateVariable returns 0 although the name is
  // known.
  EXPECT_EQ(LocateVariable("r", address, 0x1050), 0);

  // At the first instruction the parameters sit in r6, r7, ... by the calling convention.
  FindActiveFrameHook = FrameAtEntry;
  // The parameter order decides the register: a is f's first variable and gets r6, r the second
  // and gets r7. These replace the declared places, offset -8 and register 10, in Scopes.EntryKind
  // and EntryValue.
  EXPECT_EQ(FindLocalVariable("r", 0x1010), 5u);
  EXPECT_EQ(Scopes.EntryKind, kScopeRegister);
  EXPECT_EQ(Scopes.EntryValue, 7);
  EXPECT_EQ(FindLocalVariable("a", 0x1010), 4u);
  EXPECT_EQ(Scopes.EntryValue, 6);
  // The hook is global and must not stay set for the tests that run after this one.
  FindActiveFrameHook = nullptr;
}

// The tag's handle sits at byte 6 of the type record, and the name "%%S" is replaced by the text
// it leads to. Type 513 lies past the one type counted, so there the placeholder is returned
// unchanged.
TEST_F(ScopeTest, PlaceholderNameComesFromTheTypeRecord) {
  ASSERT_EQ(GrowTypeTable(), 0);
  TextHandle tag = StoreName("point_tag");
  uint8_t record[10] = {0x83, 0x86, 0, 0, 0, 0xA0};
  std::memcpy(record + 6, &tag, 4);
  Store.TypeCount = 1;
  *TypeSlot(512) = StoreText(sizeof record, record);
  ASSERT_EQ(AddScopeEntry(Entry(kScopeStatic, 0x1000, 0, "%%S", 512)), 0);
  char name[64];
  ScopeEntryName(*ScopeRecord(15), name, sizeof name);
  EXPECT_STREQ(name, "point_tag");
  ScopeEntryName(Entry(kScopeStatic, 0, 0, "%%S", 513), name, sizeof name);  // no such type
  EXPECT_STREQ(name, "%%S");
}

// Touching ranges merge: 0x100-0x200 grows to 0x280, then down to 0x80, giving length 0x200. The
// separate piece at 0x400 forces a chain, whose nodes end as 0x80-0x280, 0x380-0x510 and
// 0x900-0x910. Ends are exclusive, so 0x27F is in and 0x280 is not.
TEST_F(StoreTest, RangesGrowAndTurnIntoChains) {
  uint32_t start = 0, length = 0;
  EXPECT_EQ(AddRange(start, length, 0x200, 0x100), 0);  // empty: nothing
  EXPECT_EQ(length, 0u);
  AddRange(start, length, 0x100, 0x200);
  AddRange(start, length, 0x200, 0x280);  // grows upwards
  AddRange(start, length, 0x80, 0x100);   // and downwards
  EXPECT_EQ(start, 0x80u);
  EXPECT_EQ(length, 0x200u);
  AddRange(start, length, 0x400, 0x500);
  ASSERT_EQ(start, kChainRange);
  AddRange(start, length, 0x500, 0x510);  // a node grows upwards
  AddRange(start, length, 0x380, 0x400);  // and downwards
  AddRange(start, length, 0x900, 0x910);  // a third node
  struct Case {
    uint32_t address;
    int in;
  };
  for (const Case& c : {Case{0x7F, 0}, Case{0x80, 1}, Case{0x27F, 1}, Case{0x280, 0}, Case{0x380, 1},
                        Case{0x50F, 1}, Case{0x510, 0}, Case{0x905, 1}, Case{0x910, 0}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(AddressInRange(c.address, start, length), c.in);
  }
  EXPECT_EQ(AddressInRange(5, 0, 0), 0);
}

}  // namespace
