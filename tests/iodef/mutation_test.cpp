// Thousands of truncated, byte-changed and line-shuffled copies of the shipped VXOV831.IO go
// through the load, every item and every help text: each ends with a tree or with an error
// that names a line of the copy, never with a crash, a hang or a read outside its data (the
// sanitizers watch).
#include <random>

#include "tests/iodef/iodef_fixture.h"

using namespace target;

namespace {

using namespace iodeftest;

// Lines as the preprocessor counts them: CR LF, LF or CR end one; text after the last end
// is a line too; Ctrl-Z ends the file.
uint32_t LineCount(const std::string& bytes) {
  uint32_t lines = 0;
  bool open = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++lines;
      open = false;
    } else {
      open = true;
    }
  }
  return lines + (open ? 1 : 0);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) lines.push_back(text.substr(start, end - start + 2));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class Mutation : public IodefTest {
 protected:
  // Loads the copy and goes through every item and help text; returns the error code.
  uint16_t Exercise(const std::string& bytes, const std::string& what) {
    SCOPED_TRACE(what);
    const uint32_t lines = LineCount(bytes);
    Load(bytes);
    if (uint16_t code = CheckError(lines)) return code;
    for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
      const iodef::IoNode node = *iodef::IoNodeRecord(id);
      if (node.helpPosition) HelpLines(node.helpPosition);
      if (node.flags & iodef::kNodeGroup) continue;
      if (iodef::IoOpenItem(id, 1) != 0) return CheckError(lines);
      for (uint32_t f = 0; f < iodef::Io.CurrentItem.fieldCount; ++f)
        if (const iodef::IoField* field = iodef::IoFieldRecord(f); field && field->helpPosition) HelpLines(field->helpPosition);
    }
    return CheckError(lines);
  }

  uint16_t CheckError(uint32_t lines) {
    uint16_t value = 0, line = 0;
    const uint16_t code = Error(&value, &line);
    if (code == 0 || code == 61) return code;
    EXPECT_TRUE(code == 3 || code == 4 || code == 5) << code;
    EXPECT_GE(line, 1);
    EXPECT_LE(line, lines);
    return code;
  }

  void SetUp() override {
    IodefTest::SetUp();
    BoardConfig.BasePio = {0xC000, true};
    text_ = ShippedFile();
    ASSERT_GT(text_.size(), 1000u);
  }
  std::string text_;
  std::mt19937 random_{831};
};

TEST_F(Mutation, TruncatedCopies) {
  std::map<uint16_t, int> codes;
  for (size_t cut = 0; cut < text_.size(); cut += 2) ++codes[Exercise(text_.substr(0, cut), "cut at " + std::to_string(cut))];
  EXPECT_GT(codes[3] + codes[4] + codes[5], 100);
}

TEST_F(Mutation, ByteChangedCopies) {
  std::map<uint16_t, int> codes;
  for (int n = 0; n < 2500; ++n) {
    std::string copy = text_;
    const int changes = 1 + static_cast<int>(random_() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = random_() % copy.size();
      if (n % 2)
        copy[at] = static_cast<char>(copy[at] ^ (1u << (random_() % 8)));
      else
        copy[at] = static_cast<char>(random_());
    }
    ++codes[Exercise(copy, "copy " + std::to_string(n))];
  }
  // The changes land anywhere: many in texts and comments, which still load.
  EXPECT_GT(codes[0], 250);
  EXPECT_GT(codes[3] + codes[4] + codes[5], 250);
}

TEST_F(Mutation, LineShuffledCopies) {
  const std::vector<std::string> lines = SplitLines(text_);
  std::map<uint16_t, int> codes;
  for (int n = 0; n < 1500; ++n) {
    std::vector<std::string> copy = lines;
    const size_t a = random_() % copy.size(), b = random_() % copy.size();
    switch (n % 3) {
      case 0: std::swap(copy[a], copy[b]); break;
      case 1: copy.erase(copy.begin() + static_cast<std::ptrdiff_t>(a)); break;
      default: copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(a), copy[b]); break;
    }
    std::string text;
    for (const std::string& line : copy) text += line;
    ++codes[Exercise(text, "shuffle " + std::to_string(n))];
  }
  EXPECT_GT(codes[0], 100);
  EXPECT_GT(codes[3] + codes[5], 100);
}

}  // namespace
