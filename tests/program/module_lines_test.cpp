// Modules and line tables: building, the sort at the end of a load, and the searches by
// file, line and address.
#include <string>

#include "engine/engine_words.h"
#include "program/module_lines.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

// The record keeps its name as a text handle, so the text is fetched into a local buffer and
// returned as a std::string, which copies it before the buffer goes away.
std::string ModuleName(uint32_t m) {
  char buffer[kFileNameSize];
  FetchText(ModuleRecord(m)->name, buffer, sizeof buffer);
  return buffer;
}

TEST_F(StoreTest, UnorderedLinesAreSortedOnceAndAnAddressKeepsTheLaterLine) {
  ASSERT_EQ(BeginModule("src/Main.c", ""), 0);
  EXPECT_EQ(ModuleName(0), "MAIN.C");
  AddLineEntry(10, 0x1000);
  AddLineEntry(12, 0x1010);
  AddLineEntry(13, 0x1010);  // same address: the entry takes line 13
  AddLineEntry(13, 0x1020);  // same line as the last: ignored
  AddLineEntry(20, 0x1008);  // below the last address
  AddLineEntry(21, 0x1030);
  EndModule();
  EXPECT_EQ(ModuleRecord(0)->unsorted, 1);
  SortSymbolsIfDirty();  // finishes the open module
  EXPECT_EQ(Modules.Open, 0);
  ModuleEntry* m = ModuleRecord(0);
  EXPECT_EQ(m->unsorted, 0);
  ASSERT_EQ(m->lineCount, 4u);
  const uint32_t lines[] = {10, 20, 13, 21}, addresses[] = {0x1000, 0x1008, 0x1010, 0x1030};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(LineRecord(i)->line, lines[i]);
    EXPECT_EQ(LineRecord(i)->address, addresses[i]);
  }
  // The length is the distance from the lowest to the last address, 0x1030 - 0x1000 = 0x30, so the
  // last line's own code is not counted. The offset index has one entry for each full 20 lines: 21
  // / 20 = 1.
  EXPECT_EQ(m->low, 0x1000u);
  EXPECT_EQ(m->length, 0x30u);
  EXPECT_EQ(m->indexEntries, 1);
  EXPECT_NE(m->lineIndex, 0u);
  EXPECT_EQ(*LineIndexEntry(0), 0u);
}

TEST_F(StoreTest, LineNumbersAboveThe15BitRangeAreClamped) {
  BeginModule("big.c", "");
  AddLineEntry(40000, 0x10);
  AddLineEntry(70000, 0x20);  // clamped to the same line: ignored
  AddLineEntry(5, 0x30);
  EndModule();
  SortSymbolsIfDirty();
  ModuleEntry* m = ModuleRecord(0);
  EXPECT_EQ(m->lineCount, 2u);
  EXPECT_EQ(m->maxLine, kMaxLineNumber);
  EXPECT_EQ(m->indexEntries, static_cast<int16_t>(kMaxLineNumber / 20));
  uint32_t address = 0;
  EXPECT_EQ(SourceLineToAddress("BIG.C", 40000, address), -1);
  EXPECT_EQ(SourceLineToAddress("BIG.C", 6, address), static_cast<int32_t>(kMaxLineNumber));
  int32_t line = 0;
  ASSERT_NE(AddressToSourceLine(0x10, line), nullptr);
  EXPECT_EQ(line, static_cast<int32_t>(kMaxLineNumber));
}

class ModuleSearchTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // util.s and util.c (the default extension) and main.c; main.c has line 7 twice.
    BeginModule("util.s", "");
    AddLineEntry(1, 0x3000);
    EndModule();
    BeginModule("main.c", "");
    AddLineEntry(5, 0x1000);
    AddLineEntry(7, 0x1010);
    AddLineEntry(9, 0x1020);
    AddLineEntry(7, 0x1030);
    EndModule();
    BeginModule("util.c", "");
    AddLineEntry(3, 0x2000);
    AddLineEntry(4, 0x2004);
    EndModule();
    SortSymbolsIfDirty();
  }
};

// A name without an extension matches the module with the default one, so "util" gives util.c (2)
// although util.s (0) was added earlier. A name with an extension must match whole, and a
// shortened one such as "mai" finds nothing. A hit also makes the module current.
TEST_F(ModuleSearchTest, NamesMatchIgnoringCaseAndWithoutTheirExtension) {
  struct Case {
    const char* name;
    int module;  // -1: none
    bool byExtension;
  };
  const Case cases[] = {
      {"main.c", 1, false}, {"MAIN.C", 1, false}, {"main", 1, true},
      {"util", 2, true},    {"util.s", 0, false}, {"mai", -1, false}, {"main.cc", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleEntry* m = FindModuleByName(c.name, 0);
    if (c.module < 0) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    EXPECT_EQ(m, ModuleRecord(c.module));
    EXPECT_EQ(Modules.Current, c.module);
    EXPECT_EQ(Modules.FoundByExtension, c.byExtension ? 1 : 0);
  }
  // LookupModuleName writes the full module name back into the caller's buffer, so the buffer
  // needs room for kFileNameSize characters and not just for the short name typed.
  char name[kFileNameSize] = "util";
  ASSERT_NE(LookupModuleName(name, 0), nullptr);
  EXPECT_STREQ(name, "UTIL.C");
}

TEST_F(ModuleSearchTest, SourceLineGivesTheNextLineWithCodeAndChainsEqualLines) {
  struct Case {
    uint32_t line;
    int32_t found;
    uint32_t address;
  };
  const Case cases[] = {{1, 5, 0x1000}, {5, 5, 0x1000}, {6, 7, 0x1010}, {8, 9, 0x1020}, {10, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t address = 0;
    EXPECT_EQ(SourceLineToAddress("main", c.line, address), c.found);
    if (c.found >= 0) { EXPECT_EQ(address, c.address); }
  }
  uint32_t address = 0;
  EXPECT_EQ(SourceLineToAddress("nosuch.c", 1, address), -1);
  EXPECT_EQ(SourceLineToAddress("main.c", 7, address), 7);
  EXPECT_EQ(Modules.SameLinePosition, 2u);
  EXPECT_EQ(Modules.SameLineNext, 3);
  EXPECT_EQ(LineRecord(3)->sameLineLink, -1);
}

TEST_F(ModuleSearchTest, AddressGivesTheExactLineOrTheNearestBefore) {
  struct Case {
    uint32_t address;
    const char* exact;    // file of an exact line start
    const char* nearest;  // file of the entry at or before
    int32_t line;
  };
  const Case cases[] = {
      {0x1010, "MAIN.C", "MAIN.C", 7}, {0x1014, nullptr, "MAIN.C", 7}, {0x2004, "UTIL.C", "UTIL.C", 4},
      {0x0FFF, nullptr, nullptr, 0},   {0x2005, nullptr, nullptr, 0},  {0x3000, "UTIL.S", "UTIL.S", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    int32_t line = 0;
    const char* exact = AddressToSourceLine(c.address, line);
    EXPECT_EQ(exact ? std::string(exact) : "-", c.exact ? c.exact : "-");
    if (c.exact) { EXPECT_EQ(line, c.line); }
    line = 0;
    const char* nearest = AddressToNearestSourceLine(c.address, line);
    EXPECT_EQ(nearest ? std::string(nearest) : "-", c.nearest ? c.nearest : "-");
    if (c.nearest) { EXPECT_EQ(line, c.line); }
  }
  int32_t line = 0;
  // The exact search fails here, yet it records the module and position of the entry before the
  // address, so the result is ignored and only those words are checked.
  AddressToSourceLine(0x1014, line);
  EXPECT_EQ(Modules.NearestModule, 1);
  EXPECT_EQ(Modules.NearestPosition, 2u);
}

TEST_F(StoreTest, ModuleIsReopenedByItsNameAndKeepsItsDirectoryWhenAsked) {
  BeginModule("a.c", "");
  AddLineEntry(1, 0x100);
  EndModule();
  BeginModule("b.c", "");
  EndModule();
  BeginModule("a.c", "");  // reopened: the building state continues
  AddLineEntry(2, 0x104);
  EndModule();
  EXPECT_EQ(Modules.Count, 2);
  EXPECT_EQ(ModuleRecord(0)->lineCount, 2u);

  // With this flag set the directory becomes part of the module name. "/home/src" has no drive and
  // takes ProgramDrive, slashes turn into backslashes and letters into capitals. "c:\w\" already
  // has its drive and final separator, so neither is added again.
  engine::Eng.BaseNameFlag = 1;
  Modules.ProgramDrive = 'D';
  BeginModule("sub/x.c", "/home/src");
  EXPECT_EQ(ModuleName(2), "D:\\HOME\\SRC\\SUB\\X.C");
  BeginModule("y.c", "c:\\w\\");
  EXPECT_EQ(ModuleName(3), "C:\\W\\Y.C");
  EXPECT_EQ(FindModuleByName("y.c", 0), ModuleRecord(3));
  EXPECT_EQ(FindModuleByName("C:\\W\\Y.C", 0), ModuleRecord(3));
  EXPECT_EQ(std::string(BaseName("a\\b/c:d.c")), "d.c");
  EXPECT_EQ(std::string(BaseName("\x95\\x.c")), "\x95\\x.c");  // 0x5C is the pair's second byte
}

TEST_F(StoreTest, ModulePagesAndLinePagesHaveTheirLimits) {
  char name[16];
  int added = 0;
  // The first name refused is not counted, so added ends as the number of modules that fitted. The
  // bound of 1000 only keeps the loop finite.
  for (; added < 1000; ++added) {
    std::snprintf(name, sizeof name, "m%d.c", added);
    if (BeginModule(name, "") != 0) break;
    EndModule();
  }
  EXPECT_EQ(added, static_cast<int>(4 * 4 * kModulesPerPage));
  ResetSymbolTables();
  BeginModule("lines.c", "");
  int result = 0;
  uint32_t line = 1;
  // Lines alternate between 1 and 2 while addresses rise by 2, so no entry is dropped as a
  // repeated line or merged into an equal address. Each call takes a new slot until the table is
  // full and the call returns 1.
  for (; line < 200000 && result == 0; ++line) result = AddLineEntry(line % 2 ? 1 : 2, line * 2);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Modules.LineCount, kMaxLinePages * kLinesPerPage);
}

}  // namespace
