// The watch list (W, Y and the Watch window's lines), child expressions, INS and the inspect
// producers, over the expression fixture on the board in this process.
#include <gtest/gtest.h>

#include <string>

#include "engine/command_handlers.h"
#include "host/codepage.h"
#include "host/messages.h"
#include "program/evaluator.h"
#include "program/ins_window_items.h"
#include "program/value_format.h"
#include "program/watch_list.h"
#include "program/window_lines.h"
#include "target/run_control_engine.h"
#include "tests/program/program_on_board.h"

using namespace program;

namespace {

// Calls the W, Y, DEF and INS handlers directly and reads back the message number each returns. In
// these tests -1 means the command was carried out with no message, and a positive number is the
// message that refused it.
class Watches : public programtest::ProgramOnBoard {
 protected:
  // The run state and the watch list are not part of the fixture object, so they would carry over
  // into the next test. Both are put back before the base class takes its own setup down.
  void TearDown() override {
    target::SetRunState(0);
    ForgetWatches();
    ProgramOnBoard::TearDown();
  }
  // The last argument is the length of the command word: 1 for W and Y, 3 for DEF and INS.
  int Watch(const std::string& arguments) { return Run(engine::CmdWatch, ("W " + arguments).c_str(), 1).message; }
  int Delete(const std::string& arguments) { return Run(engine::CmdDeleteWatch, ("Y " + arguments).c_str(), 1).message; }
  // Formats watch n straight from the watch table, with no refresh needed. n counts from 0 while
  // the printed number counts from 1. Line() below instead reads the window's lines, which hold
  // what the last refresh built, child lines included.
  std::string WatchLine(int n, int* current = nullptr) {
    char text[kWindowLineSize];
    const int c = FormatWatchLine(text, n);
    if (current) *current = c;
    return text;
  }
  std::string Line(uint16_t n) {
    char text[kWindowLineSize];
    return GetWatchLineText(n, text) == 0 ? text : "<none>";
  }
};

TEST_F(Watches, RefusalsOfW) {
  EXPECT_EQ(Watch("?counter"), -1);
  // Blanks around the expression do not make it a different watch.
  EXPECT_EQ(Watch("? counter "), 50);  // the same text again
  EXPECT_EQ(Watch("?5"), 1);            // no variable in it
  EXPECT_EQ(Watch("?nosuch"), 1);
  EXPECT_EQ(Watch("1000"), -1);          // a memory watch: the dump command's settings
  EXPECT_EQ(Watch("1000"), 50);          // the same settings again
  EXPECT_EQ(Watch("1000,,4"), 0);        // a memory watch has no end address
  // Takes the memory watch out again and leaves only counter. The 15 names that follow bring the
  // list to 16, which must be exactly kMaxWatches for the next W to be refused.
  EXPECT_EQ(Delete("2"), -1);
  for (const char* name : {"big", "total", "neg", "small", "letter", "table", "grid", "origin", "fl", "hue", "second",
                           "first", "head", "cursor", "ratio"})
    ASSERT_EQ(Watch(std::string("?") + name), -1) << name;
  EXPECT_EQ(WatchTable.Count, kMaxWatches);
  EXPECT_EQ(Watch("?scale"), 107);
  EXPECT_EQ(WatchTable.Count, kMaxWatches);
}

TEST_F(Watches, YDeletesByNumberAndTheOthersMoveUp) {
  for (const char* w : {"?counter", "?big", "?total"}) ASSERT_EQ(Watch(w), -1);
  EXPECT_EQ(Delete("2"), -1);
  ASSERT_EQ(WatchTable.Count, 2);
  EXPECT_EQ(WatchLine(0), " 1| (int )counter = 7 (0x7)");
  EXPECT_EQ(WatchLine(1), " 2| (uint )total = 3 (0x3)");
  EXPECT_EQ(Delete("3"), 13);
  // One bad entry refuses the whole list: watch 1 is valid but is not deleted, as the count of 2
  // shows.
  EXPECT_EQ(Delete("1,x"), 13);
  EXPECT_EQ(WatchTable.Count, 2);
  EXPECT_EQ(Delete("*"), -1);
  EXPECT_EQ(WatchTable.Count, 0);
}

TEST_F(Watches, WhileTheTargetRunsNothingIsEvaluated) {
  ASSERT_EQ(Watch("?counter"), -1);
  target::SetRunState(1);
  // Starts at the opposite of the expected value, so the check fails if the call leaves it alone.
  // A watch that is merely not evaluated during a run still counts as current, unlike one whose
  // evaluation fails.
  int current = 0;
  EXPECT_EQ(WatchLine(0, &current), " 1| ----------");
  EXPECT_EQ(current, 1);
  EXPECT_EQ(Watch("?big"), 125);
  EXPECT_EQ(Delete("*"), 125);
  // During a run the window holds one line with a message in place of the watches. Its text is in
  // code page 932 and is converted before the comparison.
  EXPECT_EQ(RefreshWatches(), 1);
  EXPECT_EQ(host::Cp932ToUtf8(Line(0)), " ターゲット実行中は使用できません");
}

TEST_F(Watches, AWatchThatNoLongerEvaluatesShowsItsOldTypeAndStaleChildren) {
  // The watch keeps the text X and not what X stood for, so redefining X later changes what the
  // watch evaluates without touching the watch itself.
  ASSERT_EQ(Run(engine::CmdDefine, "DEF X origin", 3).message, -1);
  ASSERT_EQ(Watch("?X"), -1);
  ASSERT_EQ(RefreshWatches(), 1);
  // A first argument of 1 toggles the item and returns 1 if it did, 0 if it could not; a first
  // argument of 0 only returns the item's flags. Toggling does not rebuild the lines, so a refresh
  // follows: one line becomes three, X and its two members.
  ASSERT_EQ(ToggleWatchItem(1, 0), 1);
  ASSERT_EQ(RefreshWatches(), 3);
  EXPECT_EQ(Line(0), " 1|-(struct point )X = @00020038 {x=ffff,y=9}");
  EXPECT_EQ(Line(1), "  |   (short )X.x = -1 (0xffff)");
  ASSERT_EQ(Run(engine::CmdDefine, "DEF X nosuch", 3).message, -1);
  int current = 1;
  EXPECT_EQ(WatchLine(0, &current), " 1| (struct point )X = ????");
  EXPECT_EQ(current, 0);
  // The failed evaluation keeps the item open. Its child lines stay in place with their old types
  // and question marks for values, so the count is still 3.
  ASSERT_EQ(RefreshWatches(), 3);
  EXPECT_EQ(Line(0), " 1|-(struct point )X = ????");
  EXPECT_EQ(Line(1), "  |   (short )X.x = ???");
  EXPECT_EQ(Line(2), "  |   (int )X.y = ???");
  EXPECT_EQ(ToggleWatchItem(0, 0), kItemExpandable | kItemExpanded | kItemStale);
  // A stale item collapses, and then cannot be expanded until it evaluates again.
  EXPECT_EQ(ToggleWatchItem(1, 0), 1);
  ASSERT_EQ(RefreshWatches(), 1);
  EXPECT_EQ(ToggleWatchItem(1, 0), 0);
}

TEST_F(Watches, ExpandedItemsShowTheirChildren) {
  for (const char* w : {"?head", "?table"}) ASSERT_EQ(Watch(w), -1);
  ASSERT_EQ(RefreshWatches(), 2);
  EXPECT_EQ(Line(0), " 1|+(struct node *)head = *00020060");
  EXPECT_EQ(Line(1), " 2|+(int [4])table = @00020010 {a,14,1e,28}");
  ToggleWatchItem(1, 0);
  // Index 1 is still table here although head was just opened, because the lines are not rebuilt
  // until the refresh. That gives head, *head, table and four elements: 7 lines.
  ToggleWatchItem(1, 1);
  ASSERT_EQ(RefreshWatches(), 7);
  EXPECT_EQ(Line(1), "  |  +(struct node )*head = @00020060 {value=1,next=*00020048,pts={{x=7,y=8},{x=9,y=a}}}");
  EXPECT_EQ(Line(6), "  |   (int )table[3] = 40 (0x28)");
  // After the refresh index 1 is *head. Its three members raise the count from 7 to 10.
  ToggleWatchItem(1, 1);
  ASSERT_EQ(RefreshWatches(), 10);
  EXPECT_EQ(Line(2), "  |     (int )head->value = 1 (0x1)");
  EXPECT_EQ(Line(3), "  |    +(struct node *)head->next = *00020048");
  EXPECT_EQ(Line(4), "  |    +(struct point [2])head->pts = @00020068 {{x=7,y=8},{x=9,y=a}}");
  // With kItemTextLine the call gives only the item's expression, without number, type or value.
  char text[kWindowLineSize];
  ASSERT_EQ(GetWatchLineText(kItemTextLine | 2, text), 0);
  EXPECT_STREQ(text, "head->value");
  // Collapsing the outer item drops the inner lines; expanding it again brings them back.
  ToggleWatchItem(1, 0);
  // *head and its three members go, 10 - 4 = 6.
  ASSERT_EQ(RefreshWatches(), 6);
  ToggleWatchItem(1, 0);
  ASSERT_EQ(RefreshWatches(), 7);  // the inner item comes back collapsed
  // Y removes a watch with its child lines.
  ASSERT_EQ(Delete("1"), -1);
  ASSERT_EQ(WindowLines.Watch.Count, 5);
  // No refresh has run since Y, so the line still shows the number 2 it was built with.
  EXPECT_EQ(Line(0), " 2|-(int [4])table = @00020010 {a,14,1e,28}");
}

TEST_F(Watches, RefreshingTakesNoStoreSpaceAndAReloadEmptiesTheList) {
  // This expression needs a type of its own, int *, so evaluating it again and again would show up
  // in the store if each refresh kept what it made. The counts are taken after a first refresh,
  // and 200 more must leave them unchanged.
  ASSERT_EQ(Watch("?&counter"), -1);
  RefreshWatches();
  const uint16_t textUsed = Store.TextPageUsed, textPages = Store.TextPageCount;
  const uint32_t types = Store.TypeCount;
  for (int i = 0; i < 200; ++i) RefreshWatches();
  EXPECT_EQ(Store.TextPageUsed, textUsed);
  EXPECT_EQ(Store.TextPageCount, textPages);
  EXPECT_EQ(Store.TypeCount, types);
  EXPECT_EQ(Line(0), " 1|+(int *)&counter = *00020000");
  // The result of the load is not looked at: the list is emptied by the attempt itself.
  LoadObjectFile("missing.elf", 0);
  EXPECT_EQ(WatchTable.Count, 0);
  EXPECT_EQ(RefreshWatches(), 0);
}

TEST(ChildExpressions, ElementsPointersAndMembers) {
  struct Case {
    const char* parent;
    ChildKind kind;
    int32_t index;
    const char* member;
    const char* child;
  };
  // The parent is put in parentheses only where the text needs it. "grid[1]" takes another index
  // as it is, while "s.t" and "a+b" are wrapped. A member of "*q" turns into q->m, and "**pp"
  // loses one star to give (*pp)->m. A class prefix such as C:: is dropped from the member's name.
  const Case cases[] = {
      {"table", ChildKind::ArrayElement, 3, nullptr, "table[3]"},
      {"grid[1]", ChildKind::ArrayElement, 2, nullptr, "grid[1][2]"},
      {"s.t", ChildKind::ArrayElement, 1, nullptr, "(s.t)[1]"},
      {"cursor", ChildKind::PointerElement, 3, nullptr, "*(cursor+3)"},
      {"cursor", ChildKind::PointerElement, -3, nullptr, "*(cursor-3)"},
      {"p", ChildKind::PointedTo, 0, nullptr, "*p"},
      {"*p", ChildKind::PointedTo, 0, nullptr, "**p"},
      {"a+b", ChildKind::PointedTo, 0, nullptr, "*(a+b)"},
      {"*q", ChildKind::Member, 0, "m", "q->m"},
      {"**pp", ChildKind::Member, 0, "m", "(*pp)->m"},
      {"x", ChildKind::Member, 0, "C::m", "x.m"},
      {"head->next", ChildKind::Member, 0, "value", "(head->next).value"},
  };
  for (const Case& c : cases) {
    char out[kItemTextSize];
    ASSERT_TRUE(BuildChildExpression(out, c.parent, c.kind, c.index, c.member)) << c.child;
    EXPECT_STREQ(out, c.child);
  }
  char out[kItemTextSize];
  // The name has kItemTextSize - 3 characters; "[100]" adds five and the ending zero one, three
  // more than fit. The call must then leave an empty string and not a shortened expression, which
  // could name something else.
  const std::string longName(kItemTextSize - 3, 'a');
  EXPECT_FALSE(BuildChildExpression(out, longName.c_str(), ChildKind::ArrayElement, 100, nullptr));
  EXPECT_STREQ(out, "");
}

TEST_F(Watches, InsOpensAnInspectWindowOnAVariable) {
  // INS does not open the window itself. It leaves a request whose parameters 2 and 3 hold the
  // addresses of the first line and of the expression.
  Result r = Run(engine::CmdInspect, "INS head", 3);
  EXPECT_EQ(r.message, -1);
  ASSERT_EQ(engine::Hs.EngineRequest.Code, engine::kReqInspect);
  EXPECT_STREQ(reinterpret_cast<const char*>(engine::Hs.EngineRequest.Param[2]), " (struct node *)head = *00020060");
  EXPECT_STREQ(reinterpret_cast<const char*>(engine::Hs.EngineRequest.Param[3]), "head");
  // Cleared so that the check after the refused INS cannot be answered by the request the first
  // one left.
  engine::Hs.EngineRequest.Code = 0;
  EXPECT_EQ(Run(engine::CmdInspect, "INS 5", 3).message, 1);
  EXPECT_EQ(engine::Hs.EngineRequest.Code, 0);
}

TEST_F(Watches, InspectProducersBuildTheLinesOfAnItem) {
  char line[kInspectLineSize];
  EvalValue v;
  // Besides the line, this fills v and InspectState, which the calls that follow depend on; a call
  // for elements or members must come after the one for its variable.
  ASSERT_EQ(PrintVariable(0, v, line, "cursor"), 1);
  EXPECT_STREQ(line, " (int *)cursor = *00020014");
  EXPECT_EQ(InspectState.Kind, kInspectPointer);
  // cursor holds 20014, the address of table[1], so element 3 is at 20014 + 12 = 20020, just past
  // the four ints of table.
  ASSERT_EQ(PrintArrayElement(kInspectPointer, v, line, 3, 0), 1);
  EXPECT_STREQ(line, "  [3] = 1 (0x1)");  // grid[0], right after table
  ASSERT_EQ(PrintVariable(kInspectTitleOnly | 0x2000, v, line, "cursor"), 1);
  EXPECT_STREQ(line, "        cursor");

  // Sized like the real item buffer because the call rewrites it in place with a longer
  // expression.
  char parent[sizeof InspectItems.Word] = "cursor";
  std::snprintf(line, sizeof line, "  [3] = 1 (0x1)");
  // Takes the index from the "[3]" in the line and the base from parent, then rewrites both. The
  // line must therefore hold the element's text beforehand.
  ASSERT_EQ(BuildElementExpression(kInspectPointer, v, line, parent, 1), 1);
  EXPECT_STREQ(parent, "*(cursor+3)");
  EXPECT_STREQ(line, " (int )*(cursor+3) = 1 (0x1)");
  std::snprintf(parent, sizeof parent, "table");
  std::snprintf(line, sizeof line, "  [3] = 40 (0x28)");
  ASSERT_EQ(BuildElementExpression(kInspectArray, v, line, parent, 1), 1);
  EXPECT_STREQ(parent, "table[3]");

  ASSERT_EQ(PrintVariable(0, v, line, "*head"), 1);
  ASSERT_EQ(InspectState.Kind, kInspectStruct);
  // A copy of where the member walk starts, as PrintVariable left it.
  const MemberWalk walk = InspectState.Walk;
  ASSERT_EQ(PrintVariableMembers(kInspectStruct, v, line, 0, walk), 1);
  EXPECT_STREQ(line, "  (int )value = 1 (0x1)");
  std::snprintf(parent, sizeof parent, "*head");
  // The member's name comes from the line PrintVariableMembers has just written, so nothing may
  // overwrite the line between the two calls.
  ASSERT_EQ(BuildMemberExpression(kInspectStruct, v, line, parent), 1);
  EXPECT_STREQ(parent, "head->value");
  EXPECT_STREQ(line, " (int )head->value = 1 (0x1)");
  EXPECT_EQ(PrintVariable(0, v, line, "nosuch"), 0);
}

TEST_F(Watches, EditsOfInspectItems) {
  struct ReadOnlyCase {
    const char* text;
    int readOnly;
  };
  // Only a scalar that can be stored to is editable. A structure, an array, a computed value and a
  // name that does not evaluate all count as read-only.
  for (const ReadOnlyCase& c : {ReadOnlyCase{"origin", 1}, {"counter", 0}, {"ratio", 0}, {"counter + 1", 1},
                                {"table", 1}, {"nosuch", 1}})
    EXPECT_EQ(IsExpressionReadOnly(c.text), c.readOnly) << c.text;
  // The range "1,counter" further down relies on this value: counter is 3, the last element is
  // included, and so the end comes out as 4.
  EXPECT_EQ(AssignExpression("counter = 3"), 1);
  EXPECT_EQ(Dword(0x20000), 3u);
  EXPECT_EQ(AssignExpression("origin = 1"), 0);
  EXPECT_EQ(engine::Hs.StatusCode, 0x8015 + host::kStatusCannotInspect);
  uint32_t first = 0;
  uint64_t end = 0;
  EXPECT_EQ(ParseElementRange("1,counter", first, end), 1);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(end, 4u);
  // A single number gives an end equal to the number itself and not one past it, which is how it
  // differs from a range.
  EXPECT_EQ(ParseElementRange("2", first, end), 1);
  EXPECT_EQ(end, 2u);
  // The whole 32-bit range stays a range (its end does not wrap to the single number 0).
  EXPECT_EQ(ParseElementRange("0,0xFFFFFFFF", first, end), 1);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(end, 0x100000000u);
  EXPECT_EQ(ParseElementRange("3,1", first, end), 0);
  EXPECT_EQ(ParseElementRange("origin", first, end), 0);
}

}  // namespace
