/*
 * Checks how the project file is split into sections, how window layout lines are parsed and
 * written, and how sections are loaded and saved without disturbing the rest of the file. The
 * section and layout tests work on strings and the global Layout, while the ProjectDir tests write
 * a real file into a temporary current directory, load or save sections, and compare the bytes.
 * Loading puts a section's text into Front, and saving writes it back from there, so a test either
 * loads a section or fills Front itself before it saves it. The SYS section is the exception, as
 * it is written from Layout.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_words.h"
#include "frontend/front_state.h"
#include "frontend/layout.h"
#include "frontend/project_file.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory, named after the process so that parallel runs do not
// collide, and makes it the current one because the project file is opened by its bare name.
// Layout, Front and the shared text are globals that outlive a test, so they are reset here.
struct ProjectDir : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("vxo-opj-" + std::to_string(::getpid()));
  fs::path old = fs::current_path();
  void SetUp() override {
    fs::create_directories(dir);
    fs::current_path(dir);
    ResetLayout();
    ResetFrontState();
    engine::Shared.SharedText[0] = 0;
  }
  // The old directory is restored first, so that the process does not stand in a directory that is
  // being removed.
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next load. Binary mode, here and in Read, keeps CR LF and the 0x1A end mark byte for byte.
  static void Write(const std::string& text) { std::ofstream(kProjectFileName, std::ios::binary) << text; }
  static std::string Read() {
    std::ifstream in(kProjectFileName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// A body starts after its key's line end and stops where the next key starts: for %SYS the text
// begins at offset 6 and ends at 9, where %BRK stands, which leaves "A\r\n". %END is found too,
// with an empty body.
TEST(ProjectSections, FoundByKeyAndEndedByTheNextLaterKey) {
  std::string text = "%SYS\r\nA\r\n%BRK\r\nB\r\n%OPT\r\n-X\r\n%END\r\n";
  struct Case {
    int section;
    bool found;
    const char* body;
  } cases[] = {
      {kSectionSys, true, "A\r\n"}, {kSectionBrk, true, "B\r\n"}, {kSectionOpt, true, "-X\r\n"},
      {kSectionEnd, true, ""},  {kSectionDir, false, ""},     {kSectionUsr1, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    SectionBounds b;
    ASSERT_EQ(FindSection(text, c.section, b), c.found);
    if (c.found) {
      EXPECT_EQ(text.substr(b.text, b.end - b.text), c.body);
    }
  }
  SectionBounds b;
  ASSERT_TRUE(FindSection("%SYS", kSectionSys, b));  // a key at the very end
  EXPECT_EQ(b.text, b.end);
}

// Covers where parsing stops. A line holds the rectangle, state, z-order, three colours, a number,
// nine font numbers and the face name. The unary plus hands EXPECT_EQ a copy of the field instead
// of a reference to it.
TEST(LayoutLines, ValuesAreTakenUntilTheFirstBadOne) {
  ApplyLayoutLine(11, "=[1,-4,300,2],2,7,[16777215,0,255],1,[-16,0,700,1,0,0,0,1,128],"
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn\r\n");
  const WindowLayoutRecord& r = Layout.Records[11];
  EXPECT_EQ(+r.left, 1);
  EXPECT_EQ(+r.top, -4);
  EXPECT_EQ(+r.state, 2);
  EXPECT_EQ(+r.zorder, 7);
  EXPECT_EQ(+r.colours[0], 16777215u);
  EXPECT_EQ(+r.colours[2], 255u);
  EXPECT_EQ(+r.fontWeight, 700);
  EXPECT_EQ(+r.charSet, 128);
  EXPECT_STREQ(r.faceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");  // 31 characters kept

  ApplyLayoutLine(0, "=[5,6,7,8],1,x,[1,2,3]");
  EXPECT_EQ(+Layout.Records[0].right, 7);
  EXPECT_EQ(+Layout.Records[0].state, 1);
  EXPECT_EQ(+Layout.Records[0].zorder, 0);  // the bad value and all after it are left alone

  ApplyLayoutLine(1, "=[1,2,3,4,5,6,7,8,9,10],1");  // ten numbers: invalid list
  EXPECT_EQ(+Layout.Records[1].right, +DefaultLayout().Records[1].right);

  ApplyLayoutLine(kOptWinStatusKey, "=[1,1,1,1,1,1]");  // six values: ignored whole
  EXPECT_EQ(Layout.OptWin[0], 0);
  ApplyLayoutLine(kOptWinStatusKey, "=[1,2,3,4,1,6,7]");
  EXPECT_EQ(Layout.OptWin[6], 7);
  ApplyLayoutLine(kResizeStatusKey, "=[1,1]");
  EXPECT_EQ(Layout.ResizeOption, 1);

  // After the leading 5 come 80 numbers, 400 to 479. Index 62 takes 462 as the 63rd entry, and
  // those from 463 on are dropped to leave room for the end mark.
  std::string many = "=5";
  for (int i = 0; i < 80; ++i) many += "," + std::to_string(400 + i);
  ApplyLayoutLine(kToolBarKey, many.c_str());
  EXPECT_EQ(Layout.BarSettings, 5);
  EXPECT_EQ(Layout.Toolbar[62], 462);
  EXPECT_EQ(Layout.Toolbar[63], -2);  // 63 entries and the end mark
}

// The four lines have no width, a bottom above the top, a width too large for a 32-bit int, and a
// right edge that is itself out of range. Nothing after the rectangle may be stored either, so the
// whole record is compared with the default.
TEST(LayoutLines, ARectangleWithoutWidthOrHeightLeavesTheRecordAlone) {
  const WindowLayoutRecord fresh = DefaultLayout().Records[2];
  for (const char* line : {"=[10,10,10,50],0,3", "=[10,50,40,20],0,3", "=[-2147483648,0,2147483647,9],0,3",
                           "=[0,0,99999999999,10],0,3"}) {
    SCOPED_TRACE(line);
    ResetLayout();
    ApplyLayoutLine(2, line);
    EXPECT_EQ(std::memcmp(&Layout.Records[2], &fresh, sizeof fresh), 0);
  }
}

// Goes from text to record to text and back to the record, so parser and writer have to agree on
// each field of these lines.
TEST(LayoutLines, AWrittenLineReadsBackTheSame) {
  struct Case {
    int record;
    const char* key;
    const char* value;
  } cases[] = {
      {12, "Code Window", "=[10,20,30,40],0,3,[1,2,3],0,[-20,0,400,0,0,0,0,1,128],IPAGothic\r\n"},
      // A maximised frame keeps its edges in the colour words, written signed.
      {kFrameRecord, "Frame Window", "=[0,50,960,720],2,0,[-2,1282,0],0,[0,0,0,0,0,0,0,0,0],\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ApplyLayoutLine(c.record, c.value);
    WindowLayoutRecord saved = Layout.Records[c.record];
    std::string line = FormatLayoutLine(c.record);
    EXPECT_EQ(line, std::string(c.key) + c.value);
    // Blanked so that the second parse must restore every value from the line; leftovers would
    // otherwise make the comparison pass.
    Layout.Records[c.record] = WindowLayoutRecord{};
    // The parser expects the text from the "=" on, so the window's name is skipped.
    ApplyLayoutLine(c.record, line.c_str() + std::strlen(c.key));
    EXPECT_EQ(std::memcmp(&saved, &Layout.Records[c.record], sizeof saved), 0);
  }
}

// The 70000 filler bytes push %OPT past offset 65536. The file's options go in front of the text
// already there, without their line end and with a space between, hence two spaces before PROG.
// SavedOptText keeps the line end, since it is what a later save writes.
TEST_F(ProjectDir, OptionsPastSixtyFourKilobytesAreRead) {
  Write("%SYS\r\n%USR1\r\n" + std::string(70000, 'x') + "\r\n%OPT\r\n-X5 -TQUMA\r\n%END\r\n\x1a");
  std::strcpy(engine::Shared.SharedText, " PROG ");
  LoadProjectSection(kSectionOpt);
  EXPECT_STREQ(engine::Shared.SharedText, "-X5 -TQUMA  PROG ");
  EXPECT_EQ(Front.SavedOptText, "-X5 -TQUMA\r\n");
}

// Break commands and options may contain text that looks like a key. The %END inside the braces
// must not cut the BRK section short, and the %SYS after -X5 must not be taken for the section at
// offset 0.
TEST(ProjectSections, KeysCountOnlyAtTheStartOfALine) {
  std::string text = "%SYS\r\n%BRK\r\nBP 100 {ECHO %END}\r\n%OPT\r\n-X5 %SYS\r\n%END\r\n";
  SectionBounds b;
  ASSERT_TRUE(FindSection(text, kSectionBrk, b));
  EXPECT_EQ(text.substr(b.text, b.end - b.text), "BP 100 {ECHO %END}\r\n");
  ASSERT_TRUE(FindSection(text, kSectionSys, b));
  EXPECT_EQ(b.key, 0u);
  EXPECT_FALSE(FindSection("%BRK\r\nX%DIR\r\n", kSectionDir, b));
}

// OPT and PRJ are loaded first, so saving them writes the same text again. SYS is rebuilt from the
// layout, which is why "old" disappears, and everything from %USR1 on must match byte for byte,
// except that the two 0x1A marks at the end become one.
TEST_F(ProjectDir, SavingKeepsEveryOtherByteAndTheOrder) {
  const std::string tail = "%BRK\r\nBP 100 {ECHO %END %SYS}\r\n%OPT\r\n-X5 %TRC\r\n%DIR\r\n/w\r\n%PRJ\r\n"
                           "opaque\x01\r\n%TRC\r\ntrace\r\n%END\r\n";
  const std::string usr = "%USR1\r\nkept as it is\r\n";
  Write("%SYS\r\nold\r\n" + usr + tail + "\x1a\x1a");
  for (int n : {kSectionOpt, kSectionPrj, kSectionDir}) LoadProjectSection(n);
  for (int n : {kSectionSys, kSectionOpt, kSectionPrj, kSectionEnd}) ASSERT_TRUE(SaveProjectSection(n));
  std::string text = Read();
  ASSERT_EQ(text.rfind("%SYS\r\n", 0), 0u);
  size_t usr1 = text.find("%USR1");
  ASSERT_NE(usr1, std::string::npos) << text;
  EXPECT_EQ(text.substr(usr1), usr + tail + "\x1a");
  EXPECT_EQ(text.find("old"), std::string::npos);
  ASSERT_TRUE(SaveProjectSection(kSectionUsr3));  // a missing section goes in front of %END
  text = Read();
  EXPECT_NE(text.find("%TRC\r\ntrace\r\n%USR3\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 7), "%END\r\n\x1a");
}

// "@Current" stands for the current directory, and any other text is taken as it is. Only the
// first line counts, and a path too long for the buffer, here 401 characters, is cut to leave room
// for the terminating zero.
TEST_F(ProjectDir, DirectorySectionNamesTheProjectDirectory) {
  Write("%SYS\r\n%DIR\r\n@Current\r\n%END\r\n");
  LoadProjectSection(kSectionDir);
  EXPECT_EQ(fs::path(Front.ProjectDirectory), fs::current_path());
  Write("%SYS\r\n%DIR\r\n/src/prog\r\n%END\r\n");
  LoadProjectSection(kSectionDir);
  EXPECT_STREQ(Front.ProjectDirectory, "/src/prog");
  Write("%SYS\n%DIR\n/src/lf\nsecond line\n%END\n");  // lines ended by LF alone
  LoadProjectSection(kSectionDir);
  EXPECT_STREQ(Front.ProjectDirectory, "/src/lf");
  Write("%SYS\r\n%DIR\r\n/" + std::string(400, 'd') + "\r\n%END\r\n");
  LoadProjectSection(kSectionDir);
  EXPECT_EQ(std::strlen(Front.ProjectDirectory), sizeof Front.ProjectDirectory - 1);
}

// The directory is set by hand here, so %DIR must change from "@Current" to "/work" while its
// neighbours stay put. The single Watch Window line grows into the full layout, and the empty
// %BRK, which is not saved, must survive.
TEST_F(ProjectDir, SavingASectionKeepsTheOthersInPlace) {
  Write("%SYS\r\nWatch Window=[1,1,2,2],0,0,[0,0,0],0,[0,0,0,0,0,0,0,0,0],\r\n%BRK\r\n%OPT\r\n-X5\r\n%DIR\r\n"
        "@Current\r\n%PRJ\r\nblock\r\n%END\r\n\x1a\x1a");
  LoadProjectSection(kSectionOpt);
  LoadProjectSection(kSectionPrj);
  std::snprintf(Front.ProjectDirectory, sizeof Front.ProjectDirectory, "/work");
  for (int n : {kSectionSys, kSectionOpt, kSectionDir, kSectionPrj, kSectionEnd}) ASSERT_TRUE(SaveProjectSection(n));
  std::string text = Read();
  size_t sys = text.find("%SYS"), brk = text.find("%BRK"), opt = text.find("%OPT"), dir = text.find("%DIR"),
         prj = text.find("%PRJ"), end = text.find("%END");
  EXPECT_EQ(sys, 0u);
  EXPECT_TRUE(sys < brk && brk < opt && opt < dir && dir < prj && prj < end) << text;
  EXPECT_NE(text.find("Command Window=["), std::string::npos);
  EXPECT_NE(text.find("OptWin Status=[0,0,0,0,0,0,0]\r\n"), std::string::npos);
  EXPECT_NE(text.find("%OPT\r\n-X5\r\n%DIR\r\n/work\r\n%PRJ\r\nblock\r\n%END\r\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\x1a');
  EXPECT_NE(text[text.size() - 2], '\x1a');
}

// A save of several sections leaves the bytes their single saves, one after the other, leave.
TEST_F(ProjectDir, OneSaveOfManySectionsWritesWhatSingleSavesWrite) {
  const char* starts[] = {
      nullptr,  // no file yet: a new project
      "",
      "%OPT\r\n-X",  // no %END, no final line end
      "%SYS\r\nold\r\n%USR1\r\nu\r\n%BRK\r\nBP 100\r\n%OPT\r\n-X5\r\n%DIR\r\n/w\r\n%PRJ\r\np\r\n%TRC\r\nt\r\n"
      "%END\r\n\x1a\x1a",
      "junk\r\n%PRJ\r\nfirst\r\n%SYS\r\n%END\r\n",  // out of order
  };
  for (const char* start : starts) {
    SCOPED_TRACE(start ? start : "(none)");
    // Brings the file and Front back to the same start for both runs. This is needed because
    // saving changes them: a new project, for instance, stops being new after its first save.
    auto prepare = [start] {
      fs::remove(kProjectFileName);
      if (start) Write(start);
      ResetFrontState();
      Front.NewProjectFile = start == nullptr;
      Front.SavedOptText = "-X7\r\n";
      Front.SavedPrjBlock = "block\r\n";
      std::snprintf(Front.ProjectDirectory, sizeof Front.ProjectDirectory, "/work");
    };
    // The single saves run first and their bytes become the expected result for the combined save.
    prepare();
    for (int n : {kSectionSys, kSectionBrk, kSectionOpt, kSectionDir, kSectionPrj, kSectionEnd, kSectionUsr2})
      ASSERT_TRUE(SaveProjectSection(n));
    const std::string single = Read();
    prepare();
    ASSERT_TRUE(SaveProjectSections(
        {kSectionSys, kSectionBrk, kSectionOpt, kSectionDir, kSectionPrj, kSectionEnd, kSectionUsr2}));
    EXPECT_EQ(Read(), single);
    EXPECT_FALSE(Front.NewProjectFile);
  }
}

// A save whose write fails part of the way (here the file size limit stops it) keeps the old
// file as it was, not the sections written before the failure.
TEST_F(ProjectDir, ASaveThatCannotBeWrittenWholeLeavesTheOldFile) {
  const std::string before = "%SYS\r\n" + std::string(4000, 'L') + "\r\n%OPT\r\n-X5\r\n%PRJ\r\nold\r\n%END\r\n\x1a";
  Write(before);
  LoadProjectSection(kSectionOpt);
  Front.SavedPrjBlock = std::string(8000, 'P') + "\r\n";  // more than the limit allows
  // Lowers the file size limit for as long as it lives. Exceeding the limit raises SIGXFSZ, which
  // would end the process by default; with the signal ignored, the write returns an error instead.
  // Only the soft limit changes, so the destructor may raise it again without privileges.
  struct Limit {
    rlimit old{};
    void (*oldSignal)(int) = nullptr;
    Limit(rlim_t bytes) {
      getrlimit(RLIMIT_FSIZE, &old);
      oldSignal = signal(SIGXFSZ, SIG_IGN);
      rlimit small = old;
      small.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldSignal);
    }
  };
  {
    // The limit is the size of the old file, about 4 KB, while the new PRJ block alone has 8002
    // bytes, so the save must fail. The enclosing block lifts the limit before the results are
    // examined.
    Limit limit(before.size());
    EXPECT_FALSE(SaveProjectSections({kSectionSys, kSectionOpt, kSectionPrj, kSectionEnd}, true));
  }
  EXPECT_EQ(Read(), before);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left
}

// The block comes from Front without a load, as when a project gains this section for the first
// time.
TEST_F(ProjectDir, AMissingSectionGoesInFrontOfTheEnd) {
  Write("%SYS\r\n%END\r\n");
  Front.SavedPrjBlock = "p\r\n";
  ASSERT_TRUE(SaveProjectSection(kSectionPrj));
  EXPECT_NE(Read().find("%PRJ\r\np\r\n%END"), std::string::npos);
}

}  // namespace
}  // namespace frontend
