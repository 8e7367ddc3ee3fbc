// Symbols: the name hash and lookup modes, the sorted index under loads, definitions and
// deletions, and lookups by address.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "program/symbol_name_index.h"
#include "program/symbol_queries.h"
#include "program/symbol_store.h"
#include "tests/program/store_fixture.h"

using namespace program;

namespace {

std::string NameAt(uint32_t position) {
  char buffer[256];
  FetchText(SortedSymbolRecord(position)->name, buffer, sizeof buffer);
  return buffer;
}

// The index is a permutation of the symbol numbers, in ascending order of value.
void ExpectIndexSorted() {
  std::set<uint32_t> seen;
  for (uint32_t p = 0; p < Store.SymbolCount; ++p) {
    seen.insert(SortedIndexEntry(p));
    if (p) { EXPECT_LE(SortedSymbolRecord(p - 1)->value, SortedSymbolRecord(p)->value) << p; }
  }
  EXPECT_EQ(seen.size(), Store.SymbolCount);
  if (!seen.empty()) { EXPECT_EQ(*seen.rbegin(), Store.SymbolCount - 1); }
}

TEST_F(StoreTest, HashFoldsCaseUnderscoreAndAt) {
  EXPECT_EQ(SymbolNameHash("main"), SymbolNameHash("MAIN"));
  EXPECT_EQ(SymbolNameHash("_main"), SymbolNameHash("ma@in"));
  EXPECT_NE(SymbolNameHash("main"), SymbolNameHash("mian"));
  EXPECT_EQ(SymbolNameHash(""), 0);
  // 16-bit wrap-around, bytes above 0x7F masked like the others.
  EXPECT_EQ(SymbolNameHash("\xE1"), (0xE1 & 0xDF) * 17);
}

TEST_F(StoreTest, LookupModesFollowTheUnderscoreRules) {
  AddSymbol("_start", 0x10, 0);  // 0
  AddSymbol("main", 0x20, 0);    // 1
  AddSymbol("_main", 0x30, 0);   // 2
  AddSymbol("__x", 0x40, 0);     // 3
  AddSymbol("value", 0x50, 0);   // 4
  SortSymbolsIfDirty();
  struct Case {
    const char* name;
    int mode;
    uint32_t found;  // number + 1
  };
  const Case cases[] = {
      {"start", kLookupAny, 1},    {"_start", kLookupAny, 1},  {"main", kLookupAny, 2},
      {"_main", kLookupAny, 3},    {"_x", kLookupAny, 4},      {"x", kLookupAny, 0},
      {"main", kLookupExact, 2},   {"_main", kLookupExact, 3}, {"start", kLookupExact, 0},
      {"main", kLookupCNames, 3},  {"value", kLookupCNames, 0}, {"start", kLookupCNames, 1},
      {"MAIN", kLookupAny, 2},     {"Start", kLookupAny, 1},   {"nothing", kLookupAny, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(LookupSymbol(c.name, c.mode), c.found);
  }
  SymbolQuery.CaseWord = 1;
  EXPECT_EQ(LookupSymbol("MAIN", kLookupAny), 0u);
  EXPECT_EQ(LookupSymbol("main", kLookupAny), 2u);
  SymbolQuery.CaseWord = 0;
  Store.NoUnderscoreNames = 1;
  EXPECT_EQ(LookupSymbol("start", kLookupAny), 0u);
  EXPECT_EQ(LookupSymbol("value", kLookupCNames), 5u);
  uint32_t v = 0;
  EXPECT_EQ(GetProgramSymbolValue("_value", v), 1);
  EXPECT_EQ(v, 0x50u);
}

// The loader's name index finds what LookupSymbol's exact mode finds: the first symbol of
// the name under the case word, across names that share a hash chain, after symbols are
// appended and after one is deleted.
TEST_F(StoreTest, LinkNameIndexAgreesWithExactLookup) {
  const char* names[] = {"Shape", "shape", "f1_23", "f12_3", "f123", "_main", "main", "MAIN", "shape", "x@y", "xy"};
  uint32_t value = 0x100;
  for (const char* n : names) AddSymbol(n, value += 4, 0);
  const char* queries[] = {"shape", "SHAPE", "Shape", "f1_23", "f12_3", "f123", "f_123", "main", "Main", "_main",
                           "xy", "x@y", "nothing", ""};
  auto agree = [&](const char* when) {
    for (const char* q : queries) EXPECT_EQ(FindLinkSymbol(q), *q ? LookupSymbol(q, kLookupExact) : 0u) << when << ": " << q;
  };
  for (uint16_t caseWord : {0, 1, 0}) {
    SymbolQuery.CaseWord = caseWord;
    agree(caseWord ? "case kept" : "case folded");
  }
  AddSymbol("nothing", value += 4, 0);
  AddSymbol("Nothing", value += 4, 0);
  agree("appended");
  ASSERT_EQ(DeleteSymbol("Shape"), 0);
  agree("deleted");
  SymbolQuery.CaseWord = 0;
}

// Functions looked up with their addresses (as the loader links them) find what the exact
// lookup finds, whichever way the lookups go through the addresses: also for a name given
// twice (the lower number wins), names equal but for case, two names at one address and a
// wrong address. In the order of the addresses, up or down, the lookups are found in order.
TEST_F(StoreTest, LinkFunctionLookupsAgreeWithExactLookupInAnyOrder) {
  struct Function {
    std::string name;
    uint32_t address;
  };
  std::vector<Function> functions;
  for (uint32_t i = 0; i < 300; ++i) functions.push_back({"f" + std::to_string(i), 0x1000 + 16 * i});
  functions[40].name = functions[200].name = "twice";
  functions[60].name = "Mixed";
  functions[61].name = "mixed";
  functions[90].address = functions[91].address;  // two names at one address
  // Symbol numbers in no order of address, as a linker's hash table gives them, and a data
  // symbol between.
  std::vector<size_t> order(functions.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(11);
  std::shuffle(order.begin(), order.end(), random);
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 150) {
      ASSERT_EQ(AddSymbol("data", 0x1000 + 16 * 120 + 8, 0), 0);
    }
    ASSERT_EQ(AddSymbol(functions[order[k]].name.c_str(), functions[order[k]].address, 0), 0);
  }
  SortSymbolsIfDirty();
  auto agree = [&](const std::vector<size_t>& sequence, const char* when) {
    for (size_t i : sequence) {
      const Function& f = functions[i];
      EXPECT_EQ(FindLinkFunction(f.name.c_str(), f.address), LookupSymbol(f.name.c_str(), kLookupExact)) << when << ": " << f.name;
    }
    EXPECT_EQ(FindLinkFunction("f5", 0x9999), LookupSymbol("f5", kLookupExact)) << when;
  };
  std::vector<size_t> up(functions.size()), down, shuffled;
  for (size_t i = 0; i < up.size(); ++i) up[i] = i;
  down.assign(up.rbegin(), up.rend());
  shuffled = up;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  for (uint16_t caseWord : {0, 1}) {
    SymbolQuery.CaseWord = caseWord;
    agree(up, caseWord ? "up, case kept" : "up");
    agree(down, caseWord ? "down, case kept" : "down");
    for (size_t i = 0; i < 20; ++i) FindLinkFunction(functions[up[i]].name.c_str(), functions[up[i]].address);
    EXPECT_TRUE(LinkFunctionsInOrder());
    for (size_t i = 280; i > 260; --i) FindLinkFunction(functions[i].name.c_str(), functions[i].address);
    EXPECT_TRUE(LinkFunctionsInOrder());
    agree(shuffled, caseWord ? "shuffled, case kept" : "shuffled");
    EXPECT_FALSE(LinkFunctionsInOrder());
  }
  SymbolQuery.CaseWord = 0;
}

// The index's table outlives a store: after a reset it answers for the new store only, also
// where the new store holds the old names at the old places under other numbers, and when
// the table then grows past its first size again.
TEST_F(StoreTest, LinkNameIndexAnswersForTheStoreAfterAReset) {
  char name[16];
  auto add = [&](char prefix, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "%c%u", prefix, i);
      ASSERT_EQ(AddSymbol(name, i * 4 + 16, 0), 0);
    }
  };
  auto expect = [&](char prefix, uint32_t count, uint32_t firstNumber) {
    for (uint32_t i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "%c%u", prefix, i);
      ASSERT_EQ(FindLinkSymbol(name), firstNumber + i) << name;
    }
  };
  ASSERT_EQ(AddSymbol("pad", 0, 0), 0);
  add('f', 5000);
  expect('f', 5000, 2);
  ResetSymbolTables();
  // The same texts at the same places, the first one no symbol now: fewer symbols, each
  // numbered one lower than before.
  ASSERT_NE(StoreText(4, "pad"), 0u);
  add('f', 2000);
  expect('f', 2000, 1);
  EXPECT_EQ(FindLinkSymbol("pad"), 0u);
  EXPECT_EQ(FindLinkSymbol("f2000"), 0u);
  add('h', 7000);
  expect('f', 2000, 1);
  expect('h', 7000, 2001);
  EXPECT_EQ(FindLinkSymbol("f2000"), 0u);
}

// Every hash chain stays whole when symbols are appended after deletions and after a reset
// of the store (appending starts from each chain's remembered end).
TEST_F(StoreTest, AppendedSymbolsAreFoundAfterDeletionsAndAReset) {
  char name[16];
  for (int round = 0; round < 2; ++round) {
    for (uint32_t i = 0; i < 3000; ++i) {
      std::snprintf(name, sizeof name, "%c%u", round ? 'g' : 'f', i);
      ASSERT_EQ(AddSymbol(name, i * 4 + 16, 0), 0);
    }
    SortSymbolsIfDirty();
    for (uint32_t i = 0; i < 3000; i += 7) {
      std::snprintf(name, sizeof name, "%c%u", round ? 'g' : 'f', i);
      ASSERT_EQ(DeleteSymbol(name), 0);
    }
    for (uint32_t i = 0; i < 500; ++i) {
      std::snprintf(name, sizeof name, "h%u", i);
      ASSERT_EQ(AddSymbol(name, i, 0), 0);
    }
    for (uint32_t i = 0; i < 3500; ++i) {
      if (i < 3000) std::snprintf(name, sizeof name, "%c%u", round ? 'g' : 'f', i);
      else std::snprintf(name, sizeof name, "h%u", i - 3000);
      EXPECT_EQ(LookupSymbol(name, kLookupExact), i < 3000 && i % 7 == 0 ? 0u : i + 1) << name;
    }
    ResetSymbolTables();
  }
}

TEST_F(StoreTest, SortAfterALoadOrdersTheIndexAndSetsTheRange) {
  // Values in a small range, some of them equal; values that all differ, over every byte;
  // each after a larger sort of both kinds, whose memory the sort keeps.
  for (const uint32_t count : {3000u, 1000u}) {
    for (const bool spread : {false, true}) {
      SCOPED_TRACE(testing::Message() << count << (spread ? " distinct values over 32 bits" : " values below 100016"));
      ResetSymbolTables();
      std::mt19937 random(7);
      char name[16];
      for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "f%u", i);
        AddSymbol(name, spread ? (i + 1) * 2654435761u : random() % 100000 + 16, i);
      }
      EXPECT_EQ(Store.SortState, kAppended);
      SortSymbolsIfDirty();
      EXPECT_EQ(Store.SortState, kSorted);
      ExpectIndexSorted();
      EXPECT_EQ(Store.RangeLow, SortedSymbolRecord(0)->value);
      EXPECT_EQ(Store.RangeHigh, SortedSymbolRecord(count - 1)->value);
    }
  }
}

// Two symbols of one value: the address shows the one the sort leaves last. The sort is not
// stable, so which one that is depends on the symbols around them, after a load and after
// symbols appended to a sorted index.
TEST_F(StoreTest, AnAddressOfTwoEqualSymbolsShowsTheOneSortedLast) {
  struct Symbol {
    const char* name;
    uint32_t value;
  };
  struct Case {
    std::vector<Symbol> loaded, appended;
    const char* shown;
  };
  const Case cases[] = {
      {{{"first", 0x100}, {"second", 0x100}}, {}, "second"},
      {{{"high", 0x300}, {"first", 0x100}, {"second", 0x100}}, {}, "first"},
      {{{"high", 0x300}, {"first", 0x100}, {"low", 0}, {"second", 0x100}}, {}, "second"},
      {{{"first", 0x100}, {"high", 0x300}}, {{"low", 0}, {"second", 0x100}}, "first"},
      {{{"first", 0x100}}, {{"high", 0x300}, {"second", 0x100}}, "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    ResetSymbolTables();
    AllocSymbolTables();
    for (const std::vector<Symbol>* group : {&c.loaded, &c.appended}) {
      for (const Symbol& s : *group) ASSERT_EQ(AddSymbol(s.name, s.value, 0), 0);
      SortSymbolsIfDirty();
    }
    EXPECT_STREQ(AddressToSymbol(0x100, false), c.shown);
  }
}

TEST_F(StoreTest, DefineKeepsTheIndexSortedAndDeleteMovesToTheEnd) {
  std::mt19937 random(3);
  char name[16];
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < 400; ++i) {
    std::snprintf(name, sizeof name, "d%u", i);
    uint32_t value = random() % 5000;
    values.push_back(value);
    ASSERT_EQ(DefineSymbol(name, value), 0);
  }
  EXPECT_EQ(Store.SortState, kSorted);
  ExpectIndexSorted();
  EXPECT_EQ(Store.RangeLow, *std::min_element(values.begin(), values.end()));
  EXPECT_EQ(Store.RangeHigh, *std::max_element(values.begin(), values.end()));

  // Delete the lowest symbol and some others.
  uint32_t lowest = static_cast<uint32_t>(std::min_element(values.begin(), values.end()) - values.begin());
  std::snprintf(name, sizeof name, "d%u", lowest);
  ASSERT_EQ(DeleteSymbol(name), 0);
  EXPECT_EQ(DeleteSymbol(name), 1);
  EXPECT_EQ(DeleteSymbol("D5"), 0);  // exact mode, case folded by the case word
  EXPECT_EQ(DeleteSymbol("nothing"), 1);
  SymbolEntry* gone = SymbolRecord(lowest);
  EXPECT_EQ(gone->value, kDeletedValue);
  EXPECT_EQ(gone->chain, kDeletedValue);
  EXPECT_EQ(SortedIndexEntry(Store.SymbolCount - 2), lowest);
  EXPECT_EQ(SortedIndexEntry(Store.SymbolCount - 1), 5u);
  EXPECT_EQ(NameAt(Store.SymbolCount - 1), "");
  EXPECT_EQ(LookupSymbol(name, kLookupAny), 0u);
  EXPECT_EQ(Store.RangeLow, SortedSymbolRecord(0)->value);
  ExpectIndexSorted();

  // A definition above the range goes before the deleted ones; a later sort keeps them last.
  ASSERT_EQ(DefineSymbol("top", 90000), 0);
  EXPECT_EQ(NameAt(Store.SymbolCount - 3), "top");
  EXPECT_EQ(Store.RangeHigh, 90000u);

  // Symbols a loader appends afterwards still land on their own index positions.
  for (uint32_t i = 0; i < 50; ++i) {
    std::snprintf(name, sizeof name, "late%u", i);
    AddSymbol(name, 6000 + i, 0);
  }
  SortSymbolsIfDirty();
  ExpectIndexSorted();
  EXPECT_EQ(Store.RangeHigh, 90000u);  // the deleted ones are skipped
  EXPECT_EQ(LookupSymbol("late49", kLookupAny), Store.SymbolCount);
}

TEST_F(StoreTest, DefineAcrossIndexPageBoundary) {
  char name[16];
  for (uint32_t i = 0; i < 8300; ++i) {
    std::snprintf(name, sizeof name, "p%u", i);
    AddSymbol(name, 10 + 2 * i, 0);
  }
  SortSymbolsIfDirty();
  ASSERT_EQ(DefineSymbol("first", 0), 0);
  ASSERT_EQ(DefineSymbol("mid", 10 + 2 * 8191 + 1), 0);
  ExpectIndexSorted();
  EXPECT_EQ(NameAt(0), "first");
  EXPECT_EQ(NameAt(8193), "mid");
  ASSERT_EQ(DeleteSymbol("first"), 0);
  ExpectIndexSorted();
  EXPECT_EQ(NameAt(8192), "mid");
}


// Reassigning a name reuses its record: the index stays sorted whichever way the value moves,
// and however often it is done the store stays as it was after the first definition.
TEST_F(StoreTest, RedefineReusesTheRecordAndTheStoreStaysTheSame) {
  char name[16];
  for (uint32_t i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "s%u", i);
    ASSERT_EQ(DefineSymbol(name, 1000 + 10 * i), 0);
  }
  ASSERT_EQ(DefineSymbol("I", 0), 0);
  const uint32_t number = LookupSymbol("I", kLookupExact) - 1;
  const uint32_t symbols = Store.SymbolCount, blocks = Store.BlockCount, blockUsed = Store.BlockUsed;
  const uint32_t textPages = Store.TextPageCount, textUsed = Store.TextPageUsed;

  struct Case {
    uint32_t value;
    const char* where;
  } cases[] = {
      {1500, "inside the range"}, {5, "below the range"}, {90000, "above the range"},
      {1000, "equal to the lowest other"}, {3990, "equal to the highest other"}, {0, "back to the start"},
  };
  for (int round = 0; round < 2000; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      ASSERT_EQ(RedefineSymbol("I", c.value, 7), 0);
      if (round > 0) continue;
      ExpectIndexSorted();
      EXPECT_EQ(LookupSymbol("I", kLookupAny), number + 1);
      EXPECT_EQ(SymbolRecord(number)->value, c.value);
      EXPECT_EQ(SymbolRecord(number)->chain, 7u);
      EXPECT_EQ(Store.RangeLow, SortedSymbolRecord(0)->value);
      EXPECT_GE(Store.RangeHigh, SortedSymbolRecord(Store.SymbolCount - 1)->value);
    }
  }
  EXPECT_EQ(Store.SymbolCount, symbols);
  EXPECT_EQ(Store.BlockCount, blocks);
  EXPECT_EQ(Store.BlockUsed, blockUsed);
  EXPECT_EQ(Store.TextPageCount, textPages);
  EXPECT_EQ(Store.TextPageUsed, textUsed);
  ExpectIndexSorted();

  // Only the same spelling is reused; a name that differs in case, or none, is left alone.
  EXPECT_EQ(RedefineSymbol("i", 1), 1);
  EXPECT_EQ(RedefineSymbol("nothing", 1), 1);
  ASSERT_EQ(DeleteSymbol("I"), 0);
  EXPECT_EQ(RedefineSymbol("I", 1), 1);
  EXPECT_EQ(Store.SymbolCount, symbols);
}
TEST_F(StoreTest, LookupByAddressFindsTheLastSymbolAtOrBelow) {
  EXPECT_EQ(FindSymbolByAddress(0x100), 0u);  // empty table
  DefineSymbol("a", 0x100);
  DefineSymbol("b", 0x200);
  DefineSymbol("c", 0x300);
  DefineSymbol("b2", 0x200);
  struct Case {
    uint32_t address;
    const char* name;  // nullptr: none
  };
  const Case cases[] = {
      {0xFF, nullptr}, {0x100, "a"}, {0x1FF, "a"}, {0x200, "b2"},
      {0x2FF, "b2"},   {0x300, "c"}, {0x301, nullptr}, {0xFFFFFFFF, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    uint32_t p = FindSymbolByAddress(c.address);
    if (!c.name) {
      EXPECT_EQ(p, 0u);
      continue;
    }
    ASSERT_NE(p, 0u);
    EXPECT_EQ(NameAt(p - 1), c.name);
  }
  EXPECT_STREQ(AddressToSymbol(0x100, false), "a");
  EXPECT_EQ(AddressToSymbol(0x104, false), nullptr);
  EXPECT_STREQ(AddressToSymbol(0x12345 - 0x12345 + 0x2A0, true), "b2+A0");
  EXPECT_EQ(SymbolQuery.LastSymbolValue, 0x200u);
  EXPECT_STREQ(SymbolOffsetText(StoreName("lbl"), -0x1234, false, 0), "lbl-1234");
  EXPECT_STREQ(SymbolOffsetText(StoreName("lbl"), 0x123456, false, 0), "lbl+123456");
  EXPECT_STREQ(SymbolOffsetText(StoreName("lbl"), 0, true, 0x40),
               "                  : 00000040 lbl");
}

}  // namespace
