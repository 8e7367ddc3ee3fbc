/*
 * Runs the source file reader on real files in a temporary directory and checks how a name is
 * resolved, how one line is read and how it is shown. ShowSourceLines is the centre: it finds and
 * opens the file, reaches the line through the module's offset index if there is one, and delivers
 * it as text, listing or source view. Line numbers passed in count from 0, while printed ones
 * count from 1. State lives in the global SourceFiles and engine words, in OVSRC and in the
 * current directory. Found and missing files are remembered, so a test that changes files or
 * search paths calls ClearSourceFiles first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/console_output.h"
#include "engine/coroutine.h"
#include "engine/engine_words.h"
#include "engine/standins.h"
#include "engine/text_screen.h"
#include "program/module_lines.h"
#include "program/source_files.h"
#include "program/symbol_store.h"

using namespace program;
namespace fs = std::filesystem;

namespace {

// Each test gets its own directory and starts with empty symbol tables, no known files, no search
// path and text output. Settings not reset in SetUp or TearDown, such as the screen mode, must be
// put back by the test that changes them.
class SourceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vxo-sources-XXXXXX";
    root = mkdtemp(pattern);
    engine::Eng.DebugAreaSize = 4;
    engine::Eng.SourceDirs = nullptr;
    engine::Eng.TabWidth = 8;
    engine::Eng.BaseNameFlag = 0;
    AllocSymbolTables();
    ClearSourceFiles();
    SourceFiles.WorkDirectory[0] = 0;
    SourceFiles.LoadDirectory[0] = 0;
    SourceFiles.Output = SourceOutput::Text;
    SourceFiles.Highlight = 0;
    unsetenv("OVSRC");
    engine::Scr.ConsoleColumns = 200;
  }
  void TearDown() override {
    // The capture points into this fixture object, so it has to be off before the object is
    // destroyed.
    engine::Out.CaptureText = nullptr;
    engine::Co.EngineEntered = 0;
    ClearSourceFiles();
    ResetSymbolTables();
    unsetenv("OVSRC");
    fs::remove_all(root);
  }
  std::string Write(const std::string& relative, const std::string& contents) {
    fs::path path = fs::path(root) / relative;
    fs::create_directories(path.parent_path());
    // Binary mode keeps carriage returns, zero bytes and 0x1A exactly as given. The temporary
    // stream closes at the end of the statement, so the file is complete when its path is
    // returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }
  // Line n of the file in text mode, or "<end>".
  std::string Line(const std::string& file, uint32_t n) {
    SourceFiles.Output = SourceOutput::Text;
    if (!ShowSourceLines(file.c_str(), n)) return "<end>";
    // The length is passed explicitly because a line may contain zero bytes. Output stays in text
    // mode after the call.
    return std::string(SourceFiles.LineText, SourceFiles.LineLength);
  }
  // What ShowSourceLines prints, attribute codes included.
  std::string Printed(const std::string& file, uint32_t n, int* result = nullptr) {
    // Capture is switched on just for this one call. The text is built from CaptureCount, and the
    // reader's own result, 0 past the end, goes out through the optional pointer.
    engine::Co.EngineEntered = 1;
    engine::Out.CaptureText = captured;
    engine::Out.CaptureCount = 0;
    captured[0] = 0;
    int r = ShowSourceLines(file.c_str(), n);
    if (result) *result = r;
    engine::Out.CaptureText = nullptr;
    engine::Co.EngineEntered = 0;
    return std::string(captured, engine::Out.CaptureCount);
  }
  // A module of that name whose line table reaches maxLine (its offset index covers it).
  void AddModule(const char* name, uint32_t maxLine) {
    // The highest line sets the size of the index, one entry for each full 20 lines: 45 gives 2
    // and 1000 gives 50. FinishModules completes the module so that the reader can use it.
    ASSERT_EQ(BeginModule(name, ""), 0);
    ASSERT_EQ(AddLineEntry(1, 0x1000), 0);
    ASSERT_EQ(AddLineEntry(maxLine, 0x2000), 0);
    EndModule();
    FinishModules();
  }
  void SetOvsrc(const std::string& value) { setenv("OVSRC", value.c_str(), 1); }

  std::string root;
  char captured[1024] = {};
};

// Entries end at a semicolon or a line end, and empty ones are skipped. The added separator is a
// slash where the entry uses slashes and otherwise a backslash; a bare drive such as "A:" gets
// none. The variable's name is looked up without regard to case.
TEST_F(SourceFilesTest, PathListEntriesGetASeparator) {
  struct Case {
    const char* list;
    std::vector<std::string> dirs;
  } cases[] = {
      {"C:\\SRC;D:\\X\\", {"C:\\SRC\\", "D:\\X\\"}},
      {"/a/b\r\n/c/\r\n", {"/a/b/", "/c/"}},
      {"A:;;rel", {"A:", "rel\\"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    setenv("OVSRC", c.list, 1);
    SetSourcePathFromEnv("ovsrc");
    std::vector<std::string> got;
    char buffer[kSourcePathSize];
    while (char* end = NextSourcePathDir(buffer)) got.emplace_back(buffer, end);
    EXPECT_EQ(got, c.dirs) << c.list;
  }
}

// Names match whole but in either case, and leading blanks and tabs are skipped in the value. Once
// SourceDirs is set it answers for OVSRC alone; other names still come from the environment.
TEST_F(SourceFilesTest, EnvironmentLookupAndTheSdList) {
  setenv("VXO_TEST_VALUE", "  \t value", 1);
  EXPECT_STREQ(GetEnvValue("vxo_test_Value"), "value");
  EXPECT_EQ(GetEnvValue("VXO_TEST_VALU"), nullptr);
  SetOvsrc("/env");
  char sd[] = "/sd1;/sd2";
  engine::Eng.SourceDirs = sd;
  EXPECT_STREQ(GetEnvValue("OVSRC"), "/sd1;/sd2");
  EXPECT_STREQ(GetEnvValue("VXO_TEST_VALUE"), "value");
  unsetenv("VXO_TEST_VALUE");
}

// The name is completed in place. One that starts with a slash, a backslash or a drive is left as
// it is, as is any name while there is no work directory. The joining separator follows the work
// directory's style, and the name's own separators are not converted.
TEST_F(SourceFilesTest, QualifyCompletesRelativeNames) {
  struct Case {
    const char* work;
    const char* name;
    const char* result;
    int completed;
  } cases[] = {
      {"/w", "x.c", "/w/x.c", 1},
      {"/w/", "sub\\x.c", "/w/sub\\x.c", 1},
      {"C:\\W", "x.c", "C:\\W\\x.c", 1},
      {"/w", ".\\x.c", "/w/.\\x.c", 1},
      {"/w", "/abs/x.c", "/abs/x.c", 0},
      {"/w", "\\abs\\x.c", "\\abs\\x.c", 0},
      {"/w", "D:x.c", "D:x.c", 0},
      {"", "x.c", "x.c", 0},
  };
  for (const Case& c : cases) {
    std::snprintf(SourceFiles.WorkDirectory, sizeof SourceFiles.WorkDirectory, "%s", c.work);
    char name[64];
    std::snprintf(name, sizeof name, "%s", c.name);
    EXPECT_EQ(QualifyFileName(name, sizeof name), c.completed) << c.name;
    EXPECT_STREQ(name, c.result);
  }
  // A result that does not fit leaves the name alone.
  std::snprintf(SourceFiles.WorkDirectory, sizeof SourceFiles.WorkDirectory, "/a/long/work/directory");
  // The joined name needs far more than 12 bytes, so the call reports 0 and must not leave a
  // half-written name behind.
  char small[12] = "name.c";
  EXPECT_EQ(QualifyFileName(small, sizeof small), 0);
  EXPECT_STREQ(small, "name.c");
}

TEST_F(SourceFilesTest, WorkDirectoryIsMadeAbsoluteAndTheCurrentOneKept) {
  fs::create_directories(fs::path(root) / "prog");
  std::string before = fs::current_path().string();
  fs::current_path(root);
  SetWorkDirectory("prog");
  EXPECT_EQ(fs::path(SourceFiles.WorkDirectory), fs::canonical(fs::path(root) / "prog"));
  EXPECT_EQ(fs::current_path(), fs::canonical(root));
  // A folder whose full name is too long to keep: the name is kept as given, and the current
  // folder is still the one it was.
  const std::string deep = "prog/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  fs::create_directories(fs::path(root) / deep);
  SetWorkDirectory(deep.c_str());
  EXPECT_STREQ(SourceFiles.WorkDirectory, deep.c_str());
  EXPECT_EQ(fs::current_path(), fs::canonical(root));
  // The current directory belongs to the whole process, and TearDown deletes the root it points
  // to, so it has to be restored.
  fs::current_path(before);
}

// The first directory exists but lacks the file, so the search has to go on to the second. The
// path recorded for the open file shows which directory supplied it.
TEST_F(SourceFilesTest, ModuleSourceIsFoundInTheSecondOvsrcDirectory) {
  Write("first/OTHER.C", "other\n");
  Write("second/MAIN.C", "int main() {\n  return 0;\n}\n");
  SetOvsrc(root + "/first;" + root + "/second");
  AddModule("main.c", 3);
  EXPECT_EQ(Line("MAIN.C", 1), "  return 0;");
  EXPECT_STREQ(SourceFiles.OpenFiles[0].Path, (root + "/second/MAIN.C").c_str());
}

// Each directory's a.c names its origin, so the text read shows which place won. "A.C" also finds
// the lower-case a.c, so the match ignores case on a case-sensitive file system too.
TEST_F(SourceFilesTest, SearchOrderLoadDirectoryThenNameThenPathList) {
  Write("load/a.c", "from load\n");
  Write("dir1/a.c", "from dir1\n");
  Write("dir2/a.c", "from dir2\n");
  Write("dir2/b.c", "b from dir2\n");
  SetOvsrc(root + "/dir1;" + root + "/dir2");
  EXPECT_EQ(Line("a.c", 0), "from dir1");
  EXPECT_EQ(Line("b.c", 0), "b from dir2");
  ClearSourceFiles();  // forget where a.c was found
  std::snprintf(SourceFiles.LoadDirectory, sizeof SourceFiles.LoadDirectory, "%s/load", root.c_str());
  EXPECT_EQ(Line("A.C", 0), "from load");
  // An absolute name is opened as it stands.
  EXPECT_EQ(Line(root + "/dir2/a.c", 0), "from dir2");
  // -SD takes the place of OVSRC.
  std::string sd = root + "/dir2";
  engine::Eng.SourceDirs = sd.data();
  // The load directory would win over the path list, so it is emptied before the -SD list is
  // tried.
  SourceFiles.LoadDirectory[0] = 0;
  ClearSourceFiles();
  EXPECT_EQ(Line("a.c", 0), "from dir2");
  engine::Eng.SourceDirs = nullptr;
}

// The build directory in the name does not exist here. Only its last part, UTIL.C, is looked for
// along the path list, and it matches util.c ignoring case.
TEST_F(SourceFilesTest, KeptDirectoriesAreSearchedByBaseName) {
  Write("src/util.c", "util\n");
  SetOvsrc(root + "/src");
  engine::Eng.BaseNameFlag = 1;
  EXPECT_EQ(Line("C:\\BUILD\\LIB\\UTIL.C", 0), "util");
}

TEST_F(SourceFilesTest, AMissingFileIsRememberedAndShowsEmptyLines) {
  SetOvsrc(root + "/src");
  AddModule("GONE.C", 45);  // index of 2 words: lines up to 40, then 9 more
  EXPECT_EQ(Line("GONE.C", 0), "<end>");  // text mode ends at once
  SourceFiles.Output = SourceOutput::SourceView;
  int result = 0;
  // The literal is split because a hex escape takes every hex digit that follows, so "\x06" would
  // swallow the line number. Index 48 is the last of the 40 + 9 lines and is shown as 0049; 49
  // returns 0.
  EXPECT_EQ(Printed("GONE.C", 48, &result), "\xFF\x06" "0049\xFE ");
  EXPECT_EQ(result, 1);
  Printed("GONE.C", 49, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(SourceFiles.LastLine, 49u);

  // Not searched again while the record lasts, even when the file appears.
  Write("src/GONE.C", "here now\n");
  // Clearing drops the record that the file is missing, so the same name is searched for again and
  // now found.
  ClearSourceFiles();
  EXPECT_EQ(Line("GONE.C", 0), "here now");
  fs::remove(fs::path(root) / "src/GONE.C");
  ClearSourceFiles();
  EXPECT_EQ(OpenSourceFile("GONE.C"), -1);
  Write("src/GONE.C", "here now\n");
  EXPECT_EQ(OpenSourceFile("GONE.C"), -1);
}

// A tab fills up to the next multiple of the width: "ab" ends at column 2, so width 4 gives two
// blanks. A lone carriage return ends the text and hides the rest up to the newline. An overlong
// line is cut, but the next one still starts after its real end.
TEST_F(SourceFilesTest, LineTextTabsLineEndsAndLimits) {
  std::string longLine(2000, 'x');
  std::string contents = "ab\tc\r\n"
                         "abcdef\tg\n"
                         "cr only\rhidden\n" +
                         longLine + "\n" + "next\n" + std::string("nul\0inside\n", 11) + "last";
  std::string file = Write("t.c", contents);
  engine::Eng.TabWidth = 4;
  EXPECT_EQ(Line(file, 0), "ab  c");
  EXPECT_EQ(Line(file, 1), "abcdef  g");  // a tab at column 6 gives two blanks
  EXPECT_EQ(Line(file, 2), "cr only");
  EXPECT_EQ(Line(file, 3), std::string(kSourceLineMax, 'x'));
  EXPECT_EQ(Line(file, 4), "next");
  EXPECT_EQ(Line(file, 5), std::string("nul\0inside", 10));
  EXPECT_EQ(Line(file, 6), "last");  // no final line end: delivered once
  EXPECT_EQ(Line(file, 7), "<end>");
  EXPECT_EQ(SourceFiles.LastLine, 7u);
  EXPECT_EQ(Line(file, 1), "abcdef  g");
  // Width 0 has no tab stops to work with; a tab then becomes a single blank.
  engine::Eng.TabWidth = 0;
  EXPECT_EQ(Line(file, 0), "ab c");
}

// The reader takes its buffer a stretch at a time: a line whose special bytes fall on either
// side of a buffer's end reads as any other.
TEST_F(SourceFilesTest, LinesAcrossTheBufferEnd) {
  struct Case {
    const char* before;  // the bytes of line 1 that end the first buffer
    const char* after;   // the bytes that start the next
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {"ab", "cd\nnext\n", "abcd", "next"},
      {"ab\n", "next\n", "ab", "next"},
      {"ab\r", "\nnext\n", "ab", "next"},
      {"ab\r", "dropped\tx\nnext\n", "ab", "next"},
      {"ab\rdro", "pped\nnext\n", "ab", "next"},
      {"a\t", "b\nnext\n", "a   b", "next"},
      {"ab", "\tc\nnext\n", "ab  c", "next"},
      {"ab", "\x1A\nnext\n", "ab", "<end>"},
      {"ab\r", "\x1A\nnext\n", "ab", "<end>"},
  };
  engine::Eng.TabWidth = 4;
  for (const Case& c : cases) {
    // The fill, its newline and before add up to exactly kSourceBufferBytes. With "ab" that is the
    // size less 3, plus 1, plus 2, so after begins with the first byte of the next buffer.
    const std::string before = c.before;
    // Line 0 fills the buffer up to where line 1's bytes start.
    const std::string contents = std::string(kSourceBufferBytes - 1 - before.size(), 'f') + "\n" + before + c.after;
    // Every round rewrites the same path with other contents, so what the reader holds from the
    // round before has to go.
    ClearSourceFiles();
    const std::string file = Write("b.c", contents);
    EXPECT_EQ(Line(file, 1), c.line1) << c.before << "|" << c.after;
    EXPECT_EQ(Line(file, 2), c.line2) << c.before << "|" << c.after;
  }
  // A line longer than the limit, across two buffer ends.
  const std::string file = Write("long.c", "x\n" + std::string(3 * kSourceBufferBytes, 'L') + "\ttail\nnext");
  ClearSourceFiles();
  EXPECT_EQ(Line(file, 1), std::string(kSourceLineMax, 'L'));
  EXPECT_EQ(Line(file, 2), "next");
}

// The byte 0x1A ends the file without adding a line: "two" is the last one and "three" is never
// seen. A final newline, by contrast, opens one more line, which is empty.
TEST_F(SourceFilesTest, EndOfFileByteEndsTheFile) {
  std::string file = Write("z.c", "one\ntwo\x1Athree\n");
  EXPECT_EQ(Line(file, 1), "two");
  EXPECT_EQ(Line(file, 2), "<end>");
  // A file with a final line end shows one empty last line.
  std::string ended = Write("e.c", "one\n");
  EXPECT_EQ(Line(ended, 1), "");
  EXPECT_EQ(Line(ended, 2), "<end>");
}

TEST_F(SourceFilesTest, ListingAndSourceViewOutput) {
  std::string file = Write("p.c", "alpha\nbeta\n");
  SourceFiles.Output = SourceOutput::Listing;
  EXPECT_EQ(Printed(file, 0), file + ":\xFF\x06" "0001\xFE:alpha");
  SourceFiles.Highlight = 1;
  // Index 2 is the empty line after the final newline; the listing shows it as [EOF]. Highlighting
  // puts one more pair of attribute codes around the whole printed line.
  EXPECT_EQ(Printed(file, 2), "\xFF" + file + ":\xFF\x06" "0003\xFE:[EOF]\xFE");
  SourceFiles.Highlight = 0;
  SourceFiles.Output = SourceOutput::SourceView;
  EXPECT_EQ(Printed(file, 1), "\xFF\x06" "0002\xFE beta");
  // The line is cut at the window's width.
  engine::EngineFlags.ScreenMode = engine::kModeCodeView;
  // Eight columns hold the four digits, one blank and three letters, "alp". The attribute codes
  // take no columns.
  engine::Scr.CodeColumns = 8;
  EXPECT_EQ(Printed(file, 0), "\xFF\x06" "0001\xFE alp");
  // SetUp does not reset the screen mode, so it is put back here for the tests that follow.
  engine::EngineFlags.ScreenMode = engine::kModeConsole;
}

// The index holds the file offset of every 20th line, filled in as reading passes them. Going back
// to 487 therefore starts at 24 * 20 = 480 and reads seven lines on; 991 starts at 980, met on the
// way to 999.
TEST_F(SourceFilesTest, LinesAreReachedThroughTheOffsetIndex) {
  std::string contents;
  std::vector<long> offsets;
  for (int i = 0; i < 1000; ++i) {
    offsets.push_back(static_cast<long>(contents.size()));
    contents += "line " + std::to_string(i) + "\n";
  }
  Write("BIG.C", contents);
  SetOvsrc(root);
  AddModule("BIG.C", 1000);
  EXPECT_EQ(Line("BIG.C", 500), "line 500");
  EXPECT_EQ(Line("BIG.C", 0), "line 0");
  EXPECT_EQ(Line("BIG.C", 499), "line 499");
  // Lines met on the way have their offsets: going back seeks straight to line 480.
  EXPECT_EQ(Line("BIG.C", 487), "line 487");
  EXPECT_EQ(SourceFiles.ReaderBase, offsets[480]);
  EXPECT_EQ(Line("BIG.C", 999), "line 999");
  EXPECT_EQ(Line("BIG.C", 991), "line 991");
  EXPECT_EQ(SourceFiles.ReaderBase, offsets[980]);
  EXPECT_EQ(Line("BIG.C", 1000), "");
  EXPECT_EQ(Line("BIG.C", 1001), "<end>");
  EXPECT_EQ(SourceFiles.LastLine, 1001u);
  EXPECT_EQ(Line("BIG.C", 5), "line 5");
}

// Only the ten lines shown are kept, with nothing read ahead, so 110 is absent. The ring belongs
// to one file, and showing a line of another empties it.
TEST_F(SourceFilesTest, SourceViewKeepsShownLinesInTheRing) {
  std::string contents;
  for (int i = 0; i < 400; ++i) contents += "L" + std::to_string(i) + "\n";
  std::string file = Write("r.c", contents);
  SourceFiles.Output = SourceOutput::SourceView;
  for (uint32_t n = 100; n < 110; ++n) Printed(file, n);
  ASSERT_NE(CachedSourceLine(105), nullptr);
  EXPECT_EQ(std::string(CachedSourceLine(105)->text, CachedSourceLine(105)->length), "L105");
  EXPECT_EQ(CachedSourceLine(110), nullptr);
  // Another file empties it.
  std::string other = Write("s.c", "x\n");
  Printed(other, 0);
  EXPECT_EQ(CachedSourceLine(105), nullptr);
}

// The ring holds one unbroken run of 155 lines, at first 200 to 354. Adding 355 drops 200; going
// down to 150 leaves 150 to 304. A line that neither lies in the run nor touches it, such as 10,
// starts a new run, since a gap cannot be represented. File names are compared ignoring case.
TEST_F(SourceFilesTest, RingGrowsAtBothEndsAndDropsTheFarEnd) {
  ResetSourceCache("A.C");
  auto text = [](uint32_t n) { return "t" + std::to_string(n); };
  auto put = [&](uint32_t n) { CacheSourceLine(n, text(n).c_str(), static_cast<uint32_t>(text(n).size())); };
  auto has = [&](uint32_t n) {
    const CachedLine* line = CachedSourceLine(n);
    return line && std::string(line->text, line->length) == text(n);
  };
  for (uint32_t n = 200; n < 200 + kCachedLineSlots; ++n) put(n);
  EXPECT_TRUE(has(200) && has(354));
  put(355);  // after the last: the first drops
  EXPECT_FALSE(CachedSourceLine(200));
  EXPECT_TRUE(has(201) && has(355));
  for (uint32_t n = 200; n >= 150; --n) put(n);  // before the first: the last ones drop
  EXPECT_TRUE(has(150) && has(304));
  EXPECT_FALSE(CachedSourceLine(305));
  put(250);  // inside: nothing changes
  EXPECT_TRUE(has(150) && has(304));
  ResetSourceCache("a.c");  // the same file keeps its lines
  EXPECT_TRUE(has(150));
  put(10);  // neither inside nor next to it: only that line
  EXPECT_TRUE(has(10));
  EXPECT_FALSE(CachedSourceLine(11) || CachedSourceLine(150));
  ResetSourceCache("B.C");
  EXPECT_FALSE(CachedSourceLine(10));
}

TEST_F(SourceFilesTest, HostileFilesAreReadSafely) {
  std::string noEnds(100000, 'q');
  std::string binary;
  // 7919 is odd, so the low byte runs through all 256 values. 0x1A is taken out afterwards, as it
  // would end the file at its first appearance.
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  binary.erase(std::remove(binary.begin(), binary.end(), '\x1A'), binary.end());
  std::string files[] = {Write("h1.c", noEnds), Write("h2.c", binary), Write("h3.c", std::string(5000, '\0')),
                         Write("h4.c", std::string(3000, '\t')), Write("h5.c", "")};
  SourceFiles.Output = SourceOutput::Listing;
  for (const std::string& f : files) {
    int result = 1;
    uint32_t n = 0;
    // Reading goes on until the reader reports the end. The bound turns a reader that never ends
    // into a failed check instead of a hang.
    for (; n < 100000 && result; ++n) Printed(f, n, &result);
    EXPECT_LT(n, 100000u) << f;
    EXPECT_EQ(Line(f, 0).size() <= kSourceLineMax, true);
  }
  EXPECT_EQ(Line(files[0], 0), std::string(kSourceLineMax, 'q'));
  // 100000 characters without a newline are one line: its text is cut at the limit and the rest is
  // passed over, not delivered as further lines. The empty file still has one empty line.
  EXPECT_EQ(Line(files[0], 1), "<end>");
  EXPECT_EQ(Line(files[4], 0), "");
}

TEST_F(SourceFilesTest, CloseSourceFilesClosesTheReader) {
  std::string file = Write("c.c", "a\nb\nc\n");
  EXPECT_EQ(Line(file, 0), "a");
  EXPECT_GT(SourceFiles.ReaderFile, 0);
  engine::CloseSourceFiles();
  EXPECT_EQ(SourceFiles.ReaderFile, 0);
  EXPECT_EQ(Line(file, 2), "c");  // opened again when needed
}

}  // namespace
