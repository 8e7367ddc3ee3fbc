// The preprocessor: its output line for every input line, alike for CR LF, LF and CR line
// ends; its expressions, also against gcc -E; its symbol limit; and the private output file.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <sstream>

#include "tests/iodef/iodef_fixture.h"

namespace {

using namespace iodeftest;
using iodef::Pp;

class Preprocessor : public IodefTest {
 protected:
  // Runs the preprocessor over input (with V831 defined as IoLoad defines it) and returns
  // the output's lines.
  std::vector<std::string> Run(const std::string& input) {
    WriteFile("T.IO", input);
    EXPECT_GE(iodef::PpOpen("T.IO"), 0);
    iodef::PpDefine("V831 1");
    EXPECT_TRUE(iodef::PpRun());
    std::string out;
    char buffer[4096];
    long got;
    while ((got = read(static_cast<int>(Pp.OutputFile), buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
    iodef::PpCloseOutput();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) lines.push_back(out.substr(start, end - start));
    EXPECT_EQ(start, out.size()) << "every output line ends with CR LF";
    return lines;
  }
};

std::string WithLineEnds(const std::vector<std::string>& lines, const std::string& end, bool lastEnded = true) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i + 1 < lines.size() || lastEnded ? end : "");
  return text;
}

TEST_F(Preprocessor, EveryInputLineGivesOneOutputLineWhateverItsLineEnd) {
  struct Case {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"#define FOO", "#ifdef FOO", "yes", "#endif"}, {"// #define FOO", "// #ifdef FOO", "yes", "// #endif"}},
      {{"#define A 2", "#define A 3", "#if A == 3", "yes", "#endif"},
       {"// #define A 2", "// #define A 3", "// #if A == 3", "yes", "// #endif"}},
      {{"  #if X", "no", "#endif"}, {"//   #if X", "", "// #endif"}},
      {{"#define B 5", "#if FOO(1) + B // c", "line", "#else", "other", "#endif"},
       {"// #define B 5", "#if FOO(1) + 5 // c", "line", "#else", "other", "#endif"}},
      {{"#if 0", "#if 1", "a", "#elif 1", "b", "#endif", "#else", "c", "#endif", "d"},
       {"// #if 0", "", "", "", "", "", "// #else", "c", "// #endif", "d"}},
      {{"#if 1", "a", "#elif 1", "b", "#else", "c", "#endif"}, {"// #if 1", "a", "// #elif 1", "", "// #else", "", "// #endif"}},
      {{"#if 0", "a", "#elif V831", "b", "#else", "c", "#endif"}, {"// #if 0", "", "// #elif V831", "b", "// #else", "", "// #endif"}},
      {{"#ifndef V831", "a", "#else", "b", "#endif"}, {"// #ifndef V831", "", "// #else", "b", "// #endif"}},
      {{"#endif", "x", "#else", "y"}, {"// #endif", "x", "// #else", ""}},
      {{"#if(1)", "x"}, {"#if(1)", "x"}},
      {{"#if 0", "#pragma x", "#define Q 1", "#endif", "#pragma y", "#ifdef Q", "q", "#endif"},
       {"// #if 0", "", "", "// #endif", "#pragma y", "// #ifdef Q", "", "// #endif"}},
      {{"@#include x", "@x", "#if 0", "@#y", "#endif"}, {"#include x", "@x", "// #if 0", "", "// #endif"}},
      {{"#if 'AB' == 0x4142 && 010 == 8 && 1 + 2 << 1 == 6", "yes", "#endif"},
       {"// #if 'AB' == 0x4142 && 010 == 8 && 1 + 2 << 1 == 6", "yes", "// #endif"}},
      {{"#if 5 > -1", "yes", "#else", "no", "#endif"}, {"// #if 5 > -1", "", "// #else", "no", "// #endif"}},
      {{"#if V831 / 0", "yes", "#endif"}, {"#if 1 / 0", "yes", "#endif"}},
      {{"#ifdef   V831 // spaces", "yes", "#endif"}, {"// #ifdef   V831 // spaces", "yes", "// #endif"}},
      {{"#if", "a", "#elif", "b", "#endif"}, {"// #if", "", "// #elif", "", "// #endif"}},
  };
  for (const Case& c : cases) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
      SCOPED_TRACE(c.in[0] + std::string(" with line end ") + (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR"));
      EXPECT_EQ(Run(WithLineEnds(c.in, end)), c.out);
      EXPECT_EQ(Run(WithLineEnds(c.in, end, false)), c.out) << "the last line has no line end";
    }
  }
}

TEST_F(Preprocessor, CtrlZEndsTheInputAndLongLinesStayOneLine) {
  EXPECT_EQ(Run("a\r\nb\x1A" "c\r\nd\r\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Run("a\r\n\x1A" "b\r\n"), (std::vector<std::string>{"a"}));
  const std::vector<std::string> lines = Run(std::string(3000, 'x') + "\ny\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(iodef::kPpLineSize - 1, 'x'));
  EXPECT_EQ(lines[1], "y");
  // A Shift-JIS lead byte last on a line takes no line end with it.
  EXPECT_EQ(Run("\x82\nz\n"), (std::vector<std::string>{"\x82", "z"}));
}

TEST_F(Preprocessor, AFullSymbolTableWritesItsLineInPlaceOfTheDefinition) {
  std::vector<std::string> in, out;
  // V831 takes one of the entries.
  for (uint32_t i = 0; i < iodef::kPpMaxSymbols; ++i) {
    in.push_back("#define S" + std::to_string(i) + " " + std::to_string(i));
    out.push_back(i + 1 < iodef::kPpMaxSymbols ? "// " + in.back() : "Symbol Area Full");
  }
  in.push_back("#if S98 == 98");
  out.push_back("// " + in.back());
  in.push_back("x");
  out.push_back("x");
  EXPECT_EQ(Run(WithLineEnds(in, "\n")), out);

  // The names' area fills before the table does.
  in.clear();
  out.clear();
  const std::string longName(1000, 'N');  // 1002 bytes an entry: the ninth does not fit
  for (char c = 'a'; c <= 'i'; ++c) {
    in.push_back("#define " + longName + c + " 1");
    out.push_back(c == 'i' ? "Symbol Area Full" : "// " + in.back());
  }
  EXPECT_EQ(Run(WithLineEnds(in, "\n")), out);
}

TEST_F(Preprocessor, GroupsNestedBeyondTheLevelStackGoToTheReaderAtTheirLine) {
  std::vector<std::string> in;
  for (int i = 0; i < 120; ++i) in.push_back("#if 1");
  in.push_back("x");
  for (int i = 0; i < 120; ++i) in.push_back("#endif");
  in.push_back("y");
  const std::vector<std::string> out = Run(WithLineEnds(in, "\n"));
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[97], "// #if 1");
  EXPECT_EQ(out[98], "#if 1");  // the 99th open group does not fit
  EXPECT_EQ(out[120], "x");
  EXPECT_EQ(out.back(), "y");
  EXPECT_EQ(iodef::Pp.Depth, 1);
}

TEST_F(Preprocessor, ExpressionsAreUnsigned32BitWithTheirErrors) {
  iodef::Pp.SymbolCount = 0;
  iodef::Pp.NameUsed = 0;
  iodef::PpDefine("ONE 1");
  iodef::PpDefine("BIG 0x12345");
  struct Case {
    const char* text;
    uint32_t value;
    bool error;
  } cases[] = {
      {"'AB' == 0x4142", 1, false}, {"010 == 8", 1, false},      {"1 + 2 << 1", 6, false},
      {"5 > -1", 0, false},        {"-1 >> 28", 15, false},      {"~0", 0xFFFFFFFF, false},
      {"1 << 33", 2, false},       {"10 - 2 - 3", 5, false},     {"2 * 3 + 4 * 5", 26, false},
      {"100 / 7 % 4", 2, false},   {"3 > 2 > 1", 0, false},      {"1 || 0 && 0", 1, false},
      {"!5 + !0", 1, false},       {"0xFfF", 0xFFF, false},      {"ONE + BIG", 0x12346, false},
      {"UNDEFINED", 0, false},     {"'\\n' + '\\x41' + '\\101'", 10 + 0x41 + 0x41, false},
      {"''", 0, false},            {"", 0, false},               {"1 + 2) * 5", 3, false},
      {"(1 + 2) * 5", 15, false},  {"4 >= 4 && 3 <= 2 || 7 != 7", 0, false},
      {"6 & 3 | 8 ^ 1", 2 | (8 ^ 1), false},
      {"7 / 0", 7, true},          {"7 % (1 - 1)", 7, true},     {"(1 + 2", 1, true},
      {"FOO(1)", 0, true},         {"1 = 1", 1, true},           {"1 ! 2", 1, true},
      {"'", 0, true},              {"0x", 0, true},              {"08", 0, true},
      {"1 2", 1, true},            {"*3", 0, true},              {"2 + #", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(iodef::PpEvaluate(c.text), c.value);
    EXPECT_EQ(iodef::Pp.EvalError != 0, c.error);
  }
  // Nesting as deep as a line allows ends with an error, not a deep stack.
  const std::string deep = std::string(1000, '(') + "1" + std::string(1000, ')');
  iodef::PpEvaluate(deep.c_str());
  EXPECT_NE(iodef::Pp.EvalError, 0);
  const std::string unary(1000, '-');
  iodef::PpEvaluate((unary + "1").c_str());
  EXPECT_NE(iodef::Pp.EvalError, 0);
}

// Random conditions free of negatives, division, overflow and shifts past 31: the branch
// kept is the one gcc -E keeps.
class ExpressionMaker {
 public:
  explicit ExpressionMaker(unsigned seed) : random_(seed) {}
  // An expression and whether it stays within the range where both readings agree.
  std::string Make(int depth, int64_t& value, bool& ok) {
    // A binary operator at the top, leaves below depth 3.
    const int pick = depth == 0 ? 6 : static_cast<int>(random_() % (depth > 3 ? 4 : 12));
    if (pick < 4) return Leaf(pick, value);
    if (pick == 4) {
      std::string inner = Make(depth + 1, value, ok);
      return "(" + inner + ")";
    }
    if (pick == 5) {
      const std::string inner = Make(depth + 1, value, ok);
      value = !value;
      return "!" + inner;
    }
    static const char* const kOps[] = {"+", "-", "*", "<<", ">>", "<", "<=", ">", ">=", "==", "!=", "&", "^", "|", "&&", "||"};
    const std::string op = kOps[random_() % 16];
    int64_t a = 0, b = 0;
    // Operands are parenthesised: precedence is tested by the fixed cases, agreement here.
    const std::string left = Make(depth + 1, a, ok), right = Make(depth + 1, b, ok);
    if (!ok) {  // no agreement to test; and no arithmetic on values out of range
      value = 0;
      return left;
    }
    if (op == "+") value = a + b;
    if (op == "-") value = a - b;
    if (op == "*") value = a * b;
    if (op == "<<") value = b < 31 ? a << b : -1;
    if (op == ">>") value = b < 31 ? a >> b : -1;
    if (op == "<") value = a < b;
    if (op == "<=") value = a <= b;
    if (op == ">") value = a > b;
    if (op == ">=") value = a >= b;
    if (op == "==") value = a == b;
    if (op == "!=") value = a != b;
    if (op == "&") value = a & b;
    if (op == "^") value = a ^ b;
    if (op == "|") value = a | b;
    if (op == "&&") value = a && b;
    if (op == "||") value = a || b;
    if (value < 0 || value >= (int64_t{1} << 31)) ok = false;
    return "(" + left + " " + op + " " + right + ")";
  }

 private:
  std::string Leaf(int pick, int64_t& value) {
    value = static_cast<int64_t>(random_() % 40);
    char text[16];
    switch (pick) {
      case 0: std::snprintf(text, sizeof text, "%d", static_cast<int>(value)); break;
      case 1: std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value)); break;
      case 2: std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(value)); break;
      default:
        value = random_() % 2 ? 1 : 0;
        return value ? "V831" : "NOT_DEFINED";
    }
    return text;
  }
  std::mt19937 random_;
};

TEST_F(Preprocessor, KeptBranchesAgreeWithGcc) {
  ExpressionMaker maker(831);
  std::vector<std::string> in;
  int made = 0;
  while (made < 400) {
    int64_t value = 0;
    bool ok = true;
    const std::string e = maker.Make(0, value, ok);
    if (!ok) continue;
    in.insert(in.end(), {"#if " + e, "K" + std::to_string(made), "#else", "D" + std::to_string(made), "#endif"});
    ++made;
  }
  in.push_back("#if 'a' + 1 == 98");
  in.push_back("KCHAR");
  in.push_back("#endif");
  const std::string text = WithLineEnds(in, "\n");
  WriteFile("gcc.c", text);
  FILE* pipe = popen("gcc -E -P -DV831=1 -x c gcc.c 2>&1", "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> gccKept;
  char line[256];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (!s.empty()) gccKept.insert(s);
  }
  ASSERT_EQ(pclose(pipe), 0);
  std::set<std::string> kept;
  for (const std::string& s : Run(text))
    if (!s.empty() && s[0] != '/') kept.insert(s);
  EXPECT_EQ(kept, gccKept);
  EXPECT_EQ(kept.size(), static_cast<size_t>(made) + 1);
}

TEST_F(Preprocessor, OutputIsAPrivateNewFileDeletedAtClose) {
  WriteFile("T.IO", "x\n");
  // A link with the old fixed name must not be followed.
  WriteFile("target", "keep");
  ASSERT_EQ(symlink((folder_.path() + "/target").c_str(), (tmp_ + "/ifdef$.$$$").c_str()), 0);
  ASSERT_GE(iodef::PpOpen("T.IO"), 0);
  const std::vector<std::string> made = FilesStartingWith(tmp_, "ifdef$.");
  ASSERT_EQ(made.size(), 2u);
  const std::string path = Pp.OutputPath;
  EXPECT_EQ(path.rfind(tmp_ + "/ifdef$.", 0), 0u) << path;
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  iodef::PpRun();
  iodef::PpCloseOutput();
  EXPECT_EQ(FilesStartingWith(tmp_, "ifdef$."), std::vector<std::string>{"ifdef$.$$$"});
  EXPECT_EQ(ReadAll("target"), "keep");

  // TMPDIR before TMP, TEMP when neither is set, /tmp when none is: never the working folder.
  // A trailing separator is not doubled.
  fs::create_directory("tmpdir");
  setenv("TMPDIR", (folder_.path() + "/tmpdir").c_str(), 1);
  ASSERT_GE(iodef::PpOpen("T.IO"), 0);
  EXPECT_EQ(Pp.OutputPath.rfind(folder_.path() + "/tmpdir/ifdef$.", 0), 0u) << Pp.OutputPath;
  unsetenv("TMPDIR");
  unsetenv("TMP");
  fs::create_directory("temp");
  setenv("TEMP", (folder_.path() + "/temp/").c_str(), 1);
  ASSERT_GE(iodef::PpOpen("T.IO"), 0);  // closes and deletes the previous output first
  EXPECT_TRUE(FilesStartingWith("tmpdir", "ifdef$.").empty());
  EXPECT_EQ(Pp.OutputPath.rfind(folder_.path() + "/temp/ifdef$.", 0), 0u) << Pp.OutputPath;
  unsetenv("TEMP");
  ASSERT_GE(iodef::PpOpen("T.IO"), 0);
  EXPECT_TRUE(FilesStartingWith("temp", "ifdef$.").empty());
  EXPECT_EQ(Pp.OutputPath.rfind("/tmp/ifdef$.", 0), 0u) << Pp.OutputPath;
  EXPECT_TRUE(FilesStartingWith(".", "ifdef$.").empty());
  iodef::PpCloseOutput();
  EXPECT_TRUE(FilesStartingWith(".", "ifdef$.").empty());

  // A folder named in Japanese (the system spells it in UTF-8).
  const std::string japanese = folder_.path() + "/\xE4\xB8\x80\xE6\x99\x82";  // 一時
  fs::create_directory(japanese);
  setenv("TMP", japanese.c_str(), 1);
  ASSERT_GE(iodef::PpOpen("T.IO"), 0);
  EXPECT_EQ(FilesStartingWith(japanese, "ifdef$.").size(), 1u);
  iodef::PpCloseOutput();
  EXPECT_TRUE(FilesStartingWith(japanese, "ifdef$.").empty());
  unsetenv("TMP");

  // A definition file that cannot be opened leaves no output behind.
  EXPECT_EQ(iodef::PpOpen("MISSING.IO"), -1);
  EXPECT_TRUE(FilesStartingWith(".", "ifdef$.").empty());
  setenv("TMP", (folder_.path() + "/no/such/folder").c_str(), 1);
  EXPECT_EQ(iodef::PpOpen("T.IO"), -1);
}

// A process that ends with its output file still open (an error box that ends the program,
// or the quit path after a signal) takes the file with it.
TEST_F(Preprocessor, OutputFileGoesWhenTheProcessExits) {
  WriteFile("T.IO", "x\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool made = iodef::PpOpen("T.IO") >= 0 && FilesStartingWith(tmp_, "ifdef$.").size() == 1;
    std::exit(made ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(FilesStartingWith(tmp_, "ifdef$.").empty());
}

}  // namespace
