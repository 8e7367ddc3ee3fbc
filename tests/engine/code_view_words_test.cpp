// Words the code-view operations take from a source line, the order of the module list, and
// the small text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/code_view_ops.h"

namespace {

using engine::WordAtColumn;

struct WordCase {
  const char* line;
  size_t column;
  const char* word;  // null: none
};

TEST(CodeViewWords, TheExpressionAroundTheCursor) {
  const WordCase cases[] = {
      {"    q = p->next[3].x;", 8, "p->next[3].x"},   // on p: the whole expression
      {"    q = p->next[3].x;", 19, "p->next[3].x"},  // on x
      {"    q = p->next[3].x;", 12, "p->next[3].x"},  // on next
      {"    q = p->next[3].x;", 4, "q"},
      {"    q = p->next[3].x;", 5, "q"},               // just after the identifier
      {"a.b[0x1F].c", 0, "a.b[0x1F].c"},
      {"a[i] = 0;", 0, "a"},                           // an index that is no constant ends it
      {"f(a.b)", 2, "a.b"},
      {"x->", 0, "x"},                                 // a step without a member
      {"s.3", 0, "s"},
      {"  3x = 1", 2, nullptr},                        // a number is no word
      {"    (", 4, nullptr},
      {"", 0, nullptr},
      {"abc", 7, nullptr},                             // a column past the line
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column));
    char out[64] = "unchanged";
    const int found = WordAtColumn(c.line, std::strlen(c.line), c.column, out, sizeof out);
    EXPECT_EQ(found != 0, c.word != nullptr);
    if (c.word) {
      EXPECT_STREQ(out, c.word);
    }
  }
}

TEST(CodeViewWords, AWordFromALongLineFitsItsBuffer) {
  std::string line(65536, 'a');
  line[100] = ' ';
  char out[engine::kSelectedWordSize];
  ASSERT_EQ(WordAtColumn(line.data(), line.size(), 5000, out, sizeof out), 1);
  EXPECT_EQ(std::strlen(out), sizeof out - 1);
  // A line without its NUL is read only up to its length.
  const char cut[] = {'x', 'y', 'z'};
  ASSERT_EQ(WordAtColumn(cut, sizeof cut, 1, out, sizeof out), 1);
  EXPECT_STREQ(out, "xyz");
}

TEST(CodeViewWords, ModulesSortByNameThenNumber) {
  struct Case {
    std::vector<const char*> names;
    std::vector<uint16_t> order;
  };
  const Case cases[] = {
      {{"B.C", "A.C", "A.C"}, {1, 2, 0}},
      {{"Z.C"}, {0}},
      {{}, {}},
      {{"M.C", "K.C", "A.C", "K.C", "B.C", "Z.C", "A.C", "C.C", "Y.C", "X.C", "D.C", "E.C", "K.C"},
       {2, 6, 4, 7, 10, 11, 1, 3, 12, 0, 9, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> order(c.names.size());
    engine::SortModulesByName(order.data(), static_cast<int>(c.names.size()), c.names.data());
    EXPECT_EQ(order, c.order);
  }
}

TEST(CodeViewWords, TextHelpers) {
  char text[16] = "abcdef";
  engine::DropLeadingChars(text, 2);
  EXPECT_STREQ(text, "cdef");
  engine::DropLeadingChars(text, 10);
  EXPECT_STREQ(text, "");
  std::strcpy(text, "world");
  engine::PrependString(text, sizeof text, "hello ");
  EXPECT_STREQ(text, "hello world");
  engine::PrependString(text, sizeof text, "well, ");  // cut at the buffer's end
  EXPECT_STREQ(text, "well, hello wor");
  EXPECT_EQ(engine::WordPartKind(".x", 0), 1);
  EXPECT_EQ(engine::WordPartKind("->x", 0), 2);
  EXPECT_EQ(engine::WordPartKind("[12]", 0), 0x8001);
  EXPECT_EQ(engine::WordPartKind("[0x1f]", 0), 0x8001);
  EXPECT_EQ(engine::WordPartKind("[i]", 0), 0);
  EXPECT_EQ(engine::WordPartKind("[i]", 1), 0x2001);
  EXPECT_EQ(engine::WordPartKind("]", 0), 0x4001);
  EXPECT_EQ(engine::WordPartKind("x", 0), 0);
}

}  // namespace
