// The inspection listings of X (scopes, type slots, line tables) and the name patterns.
#include <cstring>
#include <string>

#include "engine/command_handlers.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "program/listing.h"
#include "program/module_lines.h"
#include "program/scopes.h"
#include "program/symbol_queries.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

// Runs X with an argument outside the engine: its output is captured.
std::string ListX(const char* argument) {
  static char text[256];
  std::snprintf(text, sizeof text, "%s", argument);
  engine::CommandLine line(text);
  // The capture is shared, so it is emptied first and the result holds the output of this call
  // alone.
  engine::Hs.HostCapture.clear();
  engine::CmdSymbols(line);
  return engine::Hs.HostCapture;
}

TEST(WildcardTest, PatternsMatchWithQuestionMarksAndStars) {
  struct Case {
    const char* pattern;
    const char* name;
    int result;
  };
  // The result is 1 for a match without wildcards, 2 for one through a wildcard and 0 for none. A
  // question mark needs one character, so "m?" fails on "m", while a star also matches nothing.
  const Case cases[] = {
      {"main", "main", 1}, {"MAIN", "main", 1}, {"main", "mai", 0},   {"mai", "main", 0},
      {"m?in", "main", 2}, {"m?", "m", 0},      {"*", "", 2},         {"*in", "main", 2},
      {"m*n", "main", 2},  {"m*x", "main", 0},  {"*a*?", "main", 2},  {"_*", "main", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.result);
  }
  // This word is global state: it must go back to 0, or later tests would stop folding case.
  SymbolQuery.CaseWord = 1;
  EXPECT_EQ(MatchWildcard("MAIN", "main"), 0);
  SymbolQuery.CaseWord = 0;
}

TEST_F(StoreTest, InspectionListingsShowScopesSlotsAndLines) {
  AddSymbol("main", 0x1000, 7);
  BeginModule("m.c", "");
  AddLineEntry(3, 0x1000);
  AddLineEntry(4, 0x1008);
  EndModule();
  BeginModule("src/sample_main.c", "");  // a name too long to be packed into its handle
  AddLineEntry(9, 0x2000);
  EndModule();
  SortSymbolsIfDirty();
  AddScopeEntry(ScopeEntry{kScopeUnit, 0x1000, 0, 0x100, 0, StoreName("m.c"), 0});
  AddScopeEntry(ScopeEntry{kScopeBlock, 0x1000, 9, 0x10, 0, StoreName("main"), 0});
  AddScopeEntry(ScopeEntry{kScopeFrame, -4, 0x82, 0, 0, StoreName("i"), 0});
  // The fives must not show: the end entry lists as zeros, just as the block's 9 lists as c:0.
  AddScopeEntry(ScopeEntry{kScopeEnd, 5, 5, 5, 5, 0, 0});
  ASSERT_EQ(GrowTypeTable(), 0);
  // Slots are numbered from 512, so a count of 2 makes 512 and 513 valid. Slot 512 stays empty and
  // lists as NULL.
  Store.TypeCount = 2;
  const uint8_t record[40] = {0x79, 0x20, 1};
  *TypeSlot(513) = StoreText(sizeof record, record);

  // Module names list in upper case without their directory, each followed by its addresses in
  // hexadecimal and line numbers.
  EXPECT_EQ(ListX("%%LINE%%"), "\n M.C\n\t00001000 3\n\t00001008 4\n SAMPLE_MAIN.C\n\t00002000 9");
  EXPECT_EQ(ListX("%%LOCAL%%"),
            "\n   0 t:1        c:0        s:100  n:0     00001000 m.c"
            "\n   1    t:2     c:0        s:10   n:0     00001000 main"
            "\n   2        t:4 c:82       s:0    n:0     FFFFFFFC i"
            "\n   3    t:ff    c:0        s:0    n:0     00000000 ");
  std::string chain = ListX("%%CHAIN%%");
  // The NULL line is 14 characters long with its newline, so slot 513 starts at offset 14; its
  // record length, 40, prints in decimal.
  EXPECT_EQ(chain.substr(0, 14), "\n00000200 NULL");
  EXPECT_EQ(chain.substr(14, 24), "\n00000201    40 79 20 01");
  EXPECT_EQ(chain.substr(chain.size() - 6), " 00 ..");
  EXPECT_EQ(ListX("%%GLOBAL%%"), "\n00001000 main CHAIN=7(00000007)");
  EXPECT_EQ(ListX("ma*"), "\n00001000 main");
  // A pattern without a match in a filled store prints nothing, not even a message.
  EXPECT_EQ(ListX("x*"), "");
}

}  // namespace
