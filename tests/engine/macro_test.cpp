// The macro language end to end: definitions, arguments, nesting, blocks, loops, KILL, MLIST.
#include <gtest/gtest.h>

#include "engine/host_services.h"
#include "engine/macro_table.h"
#include "host/tick.h"
#include "tests/engine/lang_session.h"

namespace {

// Counts overlapping matches too, because the search resumes one character after each hit: "aa"
// occurs twice in "aaa". The searched text must not be empty, since an empty one matches at every
// position.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Echoed input follows the ">" prompt while printed text starts its own line. Searching for a
// leading line feed therefore finds what PF printed and not the echo of the command.
TEST(Macros, ArgumentsReachTheBody) {
  ScratchDir dir;
  // Brackets hold an argument together across its comma, so "x, [a,b]" passes two arguments, %0 =
  // x and %1 = a,b. A doubled percent sign in a body comes out as one.
  std::string out = RunLines({"{HI", "PF 'hi %0 %1'", "}", "HI x,y",                 //
                              "{MAC", "PF '[%0][%1][%5]'", "PF 'p%%'", "}", "MAC x, [a,b]"});
  EXPECT_NE(out.find("\nhi x y"), std::string::npos) << out;
  EXPECT_NE(out.find("\n[x][a,b][]"), std::string::npos) << out;  // absent %5 is empty, brackets go
  EXPECT_NE(out.find("\np%"), std::string::npos) << out;
}

TEST(Macros, LongerNamesComeFirstAndBuiltinsCannotBeRedefined) {
  ScratchDir dir;
  // The second {DX replaces the first, so the call prints "two 100" and the name is listed once. Q
  // appears in the listing without being typed here because it is a built-in macro.
  std::string out = RunLines({"{DX", "PF 'one %0'", "}", "{DX", "PF 'two %0'", "}", "DX 100", "MLIST", "{D", "X", "}"});
  EXPECT_NE(out.find("\ntwo 100"), std::string::npos) << out;  // DX, not the dump command D
  EXPECT_EQ(out.find("\none"), std::string::npos) << out;
  EXPECT_NE(out.find(">MLIST\nDX\nQ\n"), std::string::npos) << out;  // one entry for DX
  EXPECT_NE(out.find(">{D\n マクロ名が内部コマンドと重複しています"), std::string::npos) << out;
}

TEST(Macros, NamesEnteredInAnyOrderListSortedAndRedefineInPlace) {
  ScratchDir dir;
  std::vector<std::string> lines;
  // Nine definitions with QA and JA entered twice leave seven names, and the built-in Q makes the
  // eight lines of the listing. JA and JAA check that a name sorts before a longer one that begins
  // with it.
  for (const char* name : {"QA", "ZB", "JA", "ZA", "JAA", "QB", "QA", "ZZZ", "JA"}) {
    lines.push_back(std::string("{") + name);
    lines.push_back(std::string("PF '") + name + "'");
    lines.push_back("}");
  }
  for (const char* line : {"MLIST", "{WHILE{", "}", "{!", "}", "ZA", "QA"}) lines.push_back(line);
  std::string out = RunLines(lines);
  EXPECT_NE(out.find(">MLIST\nJA\nJAA\nQ\nQA\nQB\nZA\nZB\nZZZ\n"), std::string::npos) << out;
  // The two refusals are for WHILE{ and !, which are command names although they are not plain
  // words.
  EXPECT_EQ(Count(out, "マクロ名が内部コマンドと重複しています"), 2u) << out;
  EXPECT_NE(out.find(">ZA\n>PF 'ZA'\nZA"), std::string::npos) << out;
  EXPECT_NE(out.find(">QA\n>PF 'QA'\nQA"), std::string::npos) << out;
}

TEST(Macros, SelfCallStopsAtTheSixteenthLevelOnce) {
  ScratchDir dir;
  std::string out = RunLines({"{ZZ", "ZZ", "}", "ZZ", "VER"});
  // One report for sixteen nested calls shows that the error ends all levels together; if each
  // caller carried on, the message would be repeated on the way out.
  EXPECT_EQ(Count(out, "マクロが１６レベル以上入れ子になっています"), 1u) << out;
  EXPECT_EQ(Count(out, ">ZZ"), 16u) << out;  // the typed line and fifteen levels
  EXPECT_NE(out.find(">VER\nORVALE-V831"), std::string::npos) << out;
}

struct IfCase {
  std::vector<std::string> lines;
  std::string ran;  // letters of the branches that printed, in order
  bool error;
};

// The branches print their letter followed by \101, the octal escape for A. The output "XA" thus
// differs from the echoed source 'X\101', and only a branch that really ran is counted.
TEST(Macros, IfElseIfElseRunsExactlyOneBranch) {
  // The fourth case puts a complete IF inside a skipped branch: its }ELSE{ must be matched to the
  // inner IF, or M would print. The last case has a second }ELSE{, which is a command error but
  // must not undo or repeat the X already printed.
  const IfCase cases[] = {
      {{"IF{ 0", "PF 'X\\101'", "}ELSEIF{ 1", "PF 'Y\\101'", "}ELSE{", "PF 'Z\\101'", "}"}, "Y", false},
      {{"IF{ 0", "PF 'X\\101'", "}ELSEIF{ 0", "PF 'Y\\101'", "}ELSE{", "PF 'Z\\101'", "}"}, "Z", false},
      // The first branch ran: the later "}ELSEIF{" and "}ELSE{" belong to the same construct.
      {{"IF{ 1", "PF 'X\\101'", "}ELSEIF{ 1", "PF 'Y\\101'", "}ELSE{", "PF 'Z\\101'", "}"}, "X", false},
      {{"IF{ 0", "IF{ 1", "PF 'N\\101'", "}ELSE{", "PF 'M\\101'", "}", "}ELSE{", "PF 'Z\\101'", "}"}, "Z", false},
      {{"IF{ 1", "PF 'X\\101'", "}ELSE{", "PF 'Y\\101'", "}ELSE{", "PF 'W\\101'", "}"}, "X", true},
  };
  // Each construct is typed at the console and then run as a macro body; "PF '---'" separates them.
  std::vector<std::string> session;
  for (const IfCase& c : cases) {
    session.insert(session.end(), c.lines.begin(), c.lines.end());
    session.push_back("{TT");
    session.insert(session.end(), c.lines.begin(), c.lines.end());
    session.push_back("}");
    session.push_back("TT");
    session.push_back("PF '---'");
  }
  ScratchDir dir;
  std::string out = AfterBanner(RunLines(session));
  size_t from = 0;
  for (const IfCase& c : cases) {
    // Only the printed separator starts a line with the dashes, as its echo has the prompt and PF
    // before them. The search starts after the previous separator, so each part holds the output
    // of one case.
    size_t to = out.find("\n---", from);
    ASSERT_NE(to, std::string::npos);
    std::string part = out.substr(from, to - from);
    from = to + 4;
    std::string ran;
    for (char letter : std::string("XYZNMW"))
      for (size_t i = 0; i < Count(part, std::string("\n") + letter + "A"); ++i) ran += letter;
    // The expected letter is doubled because the construct ran twice, once at the console and once
    // inside TT. Letters are gathered in the fixed order XYZNMW, not in order of output, which is
    // enough while a case expects a single letter.
    EXPECT_EQ(ran, c.ran + c.ran) << part;
    EXPECT_EQ(part.find("コマンド エラー") != std::string::npos, c.error) << part;
  }
}

TEST(Macros, LoopsRunTheirBodiesAndGiveTheHeapBack) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // Loop bodies are kept on the macro heap while they run, so the pointer is noted before the
  // first loop and must be the same after the last.
  char* heap = engine::Macro.HeapPointer;
  for (const char* line : {"WHILE{ 1", "PF 'L\\101'", "BREAK", "}",            //
                           "REPEAT{ 1,2,3", "PF 'v&d', %0", "}",                //
                           "DO{", "PF 'D\\101'", "}WHILE 0",                    //
                           "FOR{ [PF 'I\\101'], 0, [PF 'S\\101']", "PF 'B\\101'", "}"})
    ASSERT_TRUE(driver.TypeLine(line));
  EXPECT_EQ(engine::Macro.HeapPointer, heap);
  ASSERT_TRUE(driver.Quit());
  std::string out = driver.TranscriptUtf8();
  EXPECT_EQ(Count(out, "\nLA"), 1u) << out;
  EXPECT_NE(out.find("\nv1"), std::string::npos) << out;
  EXPECT_NE(out.find("\nv3"), std::string::npos) << out;
  // DO{ tests its condition after the body, so a condition of 0 still gives one pass. FOR{ tests
  // before the body: with 0 its first part runs once, and neither the body nor the step part runs.
  EXPECT_EQ(Count(out, "\nDA"), 1u) << out;
  EXPECT_EQ(Count(out, "\nIA"), 1u) << out;
  EXPECT_EQ(Count(out, "\nBA") + Count(out, "\nSA"), 0u) << out;
  EXPECT_EQ(out.find("コマンド エラー"), std::string::npos) << out;
}

TEST(Macros, EscStopsEveryLevelAndAnAbortGivesTheLoopBodyBack) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"{IN", "WHILE{ 1", "PF 'w'", "}", "}", "{OUT", "IN", "}"}) ASSERT_TRUE(driver.TypeLine(line));
  // Noted after the definitions, which stay on the heap, so that a difference later can only come
  // from a loop body left behind.
  char* heap = engine::Macro.HeapPointer;
  ASSERT_TRUE(driver.TypeLine("OUT"));  // returns once the loop polls for keys
  // Character 27 is Esc. It arrives two macro levels deep inside an endless loop, and VER can run
  // at the prompt only if the loop, IN and OUT have all ended.
  ASSERT_TRUE(driver.SendKey(27, 0, 0));
  ASSERT_TRUE(driver.TypeLine("VER"));
  EXPECT_EQ(engine::Macro.Depth, 0);
  EXPECT_EQ(engine::Macro.HeapPointer, heap);
  // A loop typed at the console that aborts leaves no body behind either.
  ASSERT_TRUE(driver.TypeLine("WHILE{ 1"));
  // The incomplete D command fails when the closing brace starts the loop, which ends it by an
  // abort instead of by its condition or a BREAK.
  ASSERT_TRUE(driver.TypeLine("D 1,"));
  ASSERT_TRUE(driver.TypeLine("}"));
  EXPECT_EQ(engine::Macro.HeapPointer, heap);
  ASSERT_TRUE(driver.Quit());
  EXPECT_NE(driver.TranscriptUtf8().find(">VER\nORVALE-V831"), std::string::npos) << driver.TranscriptUtf8();
}

TEST(Macros, FullHeapEndsTheDefinitionAndPutsTheTableBack) {
  ScratchDir dir;
  EngineDriver::Options o;
  o.engineOptions = "-B 0,3";  // the smallest macro area
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"{KEEP", "PF 'kept'", "}"}) ASSERT_TRUE(driver.TypeLine(line));
  // The state with KEEP defined is what the failed definition must return to, for both the entry
  // count and the heap pointer.
  uint32_t count = engine::Macro.Count;
  char* heap = engine::Macro.HeapPointer;
  std::string line(200, 'x');
  ASSERT_TRUE(driver.TypeLine("{BIG"));
  // The loop stops as soon as the engine drops the definition. Its limit of 20 lines, 4000
  // characters in all, keeps the test finite if that never happens.
  for (int i = 0; i < 20 && engine::Macro.DefinitionActive; ++i) ASSERT_TRUE(driver.TypeLine(line));
  EXPECT_EQ(engine::Macro.DefinitionActive, 0);
  EXPECT_EQ(engine::Macro.Count, count);
  EXPECT_EQ(engine::Macro.HeapPointer, heap);
  // Fill the heap to its last bytes, then a long name must not be copied past its end.
  int n = 0;
  // Each call uses a new name, F1, F2 and so on, because redefining one name would replace its
  // body instead of filling the heap.
  auto define = [&](size_t length) {
    ASSERT_TRUE(driver.TypeLine("{F" + std::to_string(++n)));
    ASSERT_TRUE(driver.TypeLine(std::string(length, 'y')));
    ASSERT_TRUE(driver.TypeLine("}"));
  };
  auto room = [] { return engine::Macro.HeapEnd - engine::Macro.HeapPointer; };
  while (room() > 400) define(200);
  while (room() > 170) define(40);
  // A name of 200 characters needs 201 bytes with its terminator, so it cannot fit in the room
  // that is left.
  ASSERT_LT(room(), 201);
  heap = engine::Macro.HeapPointer;
  ASSERT_TRUE(driver.TypeLine("{" + std::string(200, 'N')));
  EXPECT_EQ(engine::Macro.HeapPointer, heap);
  ASSERT_TRUE(driver.TypeLine("KEEP"));
  ASSERT_TRUE(driver.Quit());
  std::string out = driver.TranscriptUtf8();
  // One report comes from BIG and one from the long name. KEEP still printing its text shows that
  // neither failure damaged the earlier entry.
  EXPECT_GE(Count(out, "マクロ バッファがいっぱいです"), 2u) << out;
  EXPECT_NE(out.find("\nkept"), std::string::npos) << out;
}

TEST(Macros, KillRemovesTheEntryAndCompactsTheHeap) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  for (const char* line : {"{A1", "PF 'one'", "}", "{A2", "PF 'two'", "}"}) ASSERT_TRUE(driver.TypeLine(line));
  // A1 was defined first, so removing it moves A2 down and its table entry must follow. KK is
  // added later, but its body is one character shorter than A1's (7 against 8), so the pointer
  // ends below this mark only if A1's space was given back.
  char* heap = engine::Macro.HeapPointer;
  for (const char* line : {"KILL a1", "A2", "MLIST", "KILL D", "KILL", "{KK", "KILL A2", "}", "KK"})
    ASSERT_TRUE(driver.TypeLine(line));
  EXPECT_LT(engine::Macro.HeapPointer, heap);
  ASSERT_TRUE(driver.Quit());
  std::string out = driver.TranscriptUtf8();
  EXPECT_NE(out.find(">A2\n>PF 'two'\ntwo"), std::string::npos) << out;
  EXPECT_NE(out.find(">MLIST\nA2\nQ\n"), std::string::npos) << out;
  EXPECT_NE(out.find(">KILL D\nD は登録されていません"), std::string::npos) << out;
  EXPECT_NE(out.find(">KILL\n コマンドのフォーマットが不正です"), std::string::npos) << out;
  EXPECT_NE(out.find("マクロ内でのマクロ削除はできません"), std::string::npos) << out;
}

TEST(Macros, MlistFileReadsBackToTheSameListing) {
  ScratchDir dir;
  std::string out = RunLines({"{AB", "PF 'a'", "PF 'b %0'", "}", "{CD", "VER", "}", "MLIST", "MLIST > m.mcr",
                              "KILL *", "MLIST", "< m.mcr", "MLIST", "AB 7"});
  // The file is itself a list of commands: each macro is written as the lines that define it, the
  // built-in Q included, so reading it back with "<" rebuilds the table. The last byte, 0x1A, is
  // the text end mark.
  std::string file = dir.Read("m.mcr");
  EXPECT_EQ(file,
            "* loading m.mcr\r\nnlist\r\n{AB\r\nPF 'a'\r\nPF 'b %0'\r\n}\r\n{CD\r\nVER\r\n}\r\n{Q\r\nEXIT %0\r\n}\r\n"
            "list\r\n* load end\r\n\x1A");
  EXPECT_EQ(Count(out, ">MLIST\nAB\nCD\nQ\n"), 2u) << out;
  EXPECT_NE(out.find(">MLIST\nQ\n"), std::string::npos) << out;  // after KILL *
  EXPECT_NE(out.find("\nb 7"), std::string::npos) << out;
}

TEST(Macros, WaitReturnsAfterItsTimeWithoutAKey) {
  ScratchDir dir;
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  uint32_t start = host::Tick();
  // WAIT counts tenths of a second, so 5 is 500 ms. The lower bound allows 50 ms of timer slack,
  // and the upper one is wide enough for a busy machine.
  ASSERT_TRUE(driver.TypeLine("WAIT 5"));
  while (engine::Hs.EngineStatus != 1) driver.RunFor(10);
  uint32_t elapsed = host::Tick() - start;
  EXPECT_GE(elapsed, 450u);
  EXPECT_LT(elapsed, 3000u);
  ASSERT_TRUE(driver.Quit());
}

TEST(Macros, PrintfDecodesEscapesAndFormatsItsArguments) {
  ScratchDir dir;
  // Formats start with & because % marks macro arguments. Arguments are read as hexadecimal: 1F
  // padded to four digits gives 001F, 5 left-aligned in three columns gives "5  ", and 41 as a
  // character is A.
  std::string out = RunLines({"PF 'a\\tb\\nc\\101\\\\&04x|&-3d|&c', 1F, 5, 41", "PRINTF 'pct %d &d'"});
  EXPECT_NE(out.find("\na\tb\ncA\\001F|5  |A"), std::string::npos) << out;
  EXPECT_NE(out.find("\npct %d 0"), std::string::npos) << out;  // no argument reads 0
}

// Every name and body of the table with the heap offset of its name, and the heap's fill.
std::string TableImage() {
  std::string image;
  for (uint32_t i = 0; i < engine::Macro.Count; ++i) {
    const char* name = engine::Macro.Table[i];
    // The offset from the heap's start is recorded instead of the address, so equal images mean
    // equal placement as well as equal text.
    image += std::to_string(name - engine::Macro.Heap) + ":" + name + "=" + engine::MacroBody(name) + "\n";
  }
  return image + "used " + std::to_string(engine::Macro.HeapPointer - engine::Macro.Heap);
}

TEST(Macros, KillAllGetsTheSameBuiltinTableTheStartRead) {
  ScratchDir dir;
  // Emptied before the engine starts, so that the copy checked below can only come from this
  // start.
  engine::BuiltinCopy = {};
  EngineDriver driver(EngineDriver::Options{});
  ASSERT_TRUE(driver.Start());
  // The start read the text and kept the table; KILL * takes the kept copy.
  const std::string fed = TableImage();
  ASSERT_GT(engine::BuiltinCopy.Names.size(), 100u);
  EXPECT_NE(fed.find(":Q=EXIT %0\r"), std::string::npos) << fed;
  // The second round shows that using the kept copy does not change it. MINE is defined anew each
  // time so that KILL * has something to remove.
  for (int round = 0; round < 2; ++round) {
    for (const char* line : {"{MINE", "PF 'mine'", "}", "KILL *"}) ASSERT_TRUE(driver.TypeLine(line));
    EXPECT_EQ(TableImage(), fed);
  }
  ASSERT_TRUE(driver.TypeLine("MINE"));
  ASSERT_TRUE(driver.TypeLine("PF 'after'"));
  ASSERT_TRUE(driver.Quit());
  std::string out = driver.TranscriptUtf8();
  EXPECT_EQ(out.find("\nmine"), std::string::npos) << out;
  EXPECT_NE(out.find("\nafter"), std::string::npos) << out;
}

}  // namespace
