// The shipped VXOV831.IO: it loads without error under the shipped board configuration, its
// tree is the file's items in order and nesting, every item opens and every help text ends.
#include <regex>
#include <sstream>

#include "tests/iodef/iodef_fixture.h"

using namespace target;

namespace {

using namespace iodeftest;

// One line of the tree, built once from the file's text and once from the loaded nodes. The
// defaulted comparison covers all four members.
struct Item {
  std::string name, title;
  bool group;
  int depth;
  bool operator==(const Item&) const = default;
};

// Used by gtest when the two lists differ. The title is compared but not printed.
std::ostream& operator<<(std::ostream& out, const Item& i) {
  return out << (i.group ? "$" : "") << i.name << " depth " << i.depth;
}

// The items as the file writes them: one to a line, "$NAME : "title"", "%NAME : "title"" or
// "NAME : "title"", indented four columns a group level.
std::vector<Item> ItemsOfTheFile(const std::string& text) {
  std::vector<Item> items;
  std::istringstream in(text);
  std::string line;
  // Groups of the match: 1 the indent, 2 the marker, 3 the name, 4 the title. The closing "= {" is
  // required, so a line without a body is no item. Nothing anchors the end of the line, which lets
  // the carriage return left by getline pass.
  const std::regex head(R"(^( *)([$%]?)([A-Za-z_][A-Za-z0-9_]*) *: *"([^"]*)\" *= *\{)");
  while (std::getline(in, line)) {
    std::smatch m;
    // A "title" entry inside an item has the same shape as an item head, so it is told apart by
    // its name.
    if (!std::regex_search(line, m, head) || m[3] == "title") continue;
    // An indent of 8 columns gives depth 2. Just "$" makes a group; a "%" item is listed like a
    // plain one.
    items.push_back({m[3], m[4], m[2] == "$", static_cast<int>(m[1].length() / 4)});
  }
  return items;
}

// Takes the peripheral base from the shipped VXODEBUG.CFG, read as hexadecimal, so the definitions
// are tested together with the configuration they ship with. It has to be set before Load, and a
// configuration without a BASE_PIO line fails the setup.
class ShippedFile : public IodefTest {
 protected:
  void SetUp() override {
    IodefTest::SetUp();
    text_ = iodeftest::ShippedFile();
    ASSERT_FALSE(text_.empty());
    const char* bin = std::getenv("VXO_BIN");
    const std::string cfg = ReadAll(std::string(bin ? bin : ".") + "/VXODEBUG.CFG");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(cfg, m, std::regex(R"(BASE_PIO ([0-9A-Fa-f]+))")));
    BoardConfig.BasePio = {static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)), true};
  }
  std::string text_;
};

TEST_F(ShippedFile, TreeIsTheFilesItems) {
  EXPECT_NE(text_.find("\r\n"), std::string::npos);
  ASSERT_GT(Load(text_), 0);
  ASSERT_EQ(Error(), 0);
  // Open every group, then read the tree line by line.
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) iodef::IoNodeToLine(id);
  std::vector<Item> tree;
  // Lines count from 1. With the groups open, each node has a line of its own, which the size
  // check against HighestNode confirms.
  for (uint32_t line = 1; line <= iodef::IoVisibleLines(); ++line) {
    const iodef::IoNode* n = iodef::IoNodeAt(line, nullptr);
    ASSERT_NE(n, nullptr);
    tree.push_back({Text(n->name), Text(n->title), (n->flags & iodef::kNodeGroup) != 0, n->depth});
  }
  const std::vector<Item> file = ItemsOfTheFile(text_);
  EXPECT_EQ(tree, file);
  EXPECT_EQ(tree.size(), iodef::IoStores.HighestNode);
  // The board's branch of the #if on its id was taken.
  ASSERT_EQ(iodef::IoOpenItem(NodeNamed("BOARD"), 1), 0);
  EXPECT_NE(Text(iodef::IoFieldRecord(0)->name).find("(ID 16)"), std::string::npos);
}

TEST_F(ShippedFile, EveryItemOpensAndEveryHelpEnds) {
  ASSERT_GT(Load(text_), 0);
  int registers = 0, helps = 0;
  for (uint32_t id = 1; id <= iodef::IoStores.HighestNode; ++id) {
    const iodef::IoNode node = *iodef::IoNodeRecord(id);
    SCOPED_TRACE(Text(node.name));
    // Position 0 stands for no help. Groups may have help too, so this comes before they are
    // skipped.
    if (node.helpPosition) {
      // HelpLines reads the text to its end, and the count must agree with the one stored in the
      // node at load time.
      EXPECT_EQ(HelpLines(node.helpPosition).size(), node.helpLines);
      ++helps;
    }
    if (node.flags & iodef::kNodeGroup) continue;
    ASSERT_EQ(iodef::IoOpenItem(id, 1), 0);
    EXPECT_GT(iodef::Io.CurrentItem.fieldCount, 0);
    for (uint32_t f = 0; f < iodef::Io.CurrentItem.fieldCount; ++f) {
      const iodef::IoField field = *iodef::IoFieldRecord(f);
      if (field.helpPosition) {
        EXPECT_EQ(HelpLines(field.helpPosition).size(), field.helpLines);
        ++helps;
      }
    }
    ++registers;
  }
  EXPECT_EQ(Error(), 0);
  // Lower bounds, so that a nearly empty tree cannot pass by giving the loops nothing to check.
  EXPECT_GT(registers, 10);
  EXPECT_GT(helps, 20);
}

TEST_F(ShippedFile, RegistersSitWhereTheBoardHasThem) {
  ASSERT_GT(Load(text_), 0);
  // Flags are compared as a whole, so an extra flag fails as surely as a missing one. SDATA spans
  // the addresses of STXD and SRXD, and like SRXD it starts out stale because it is not read on
  // its own.
  struct Case {
    const char* name;
    uint32_t address1, address2;
    uint16_t size, flags;
  } cases[] = {
      {"TMCNT", 0xC000, 0, 4, 0},
      {"TMCMP", 0xC004, 0, 4, 0},
      {"TMCTL", 0xC008, 0, 1, 0},
      {"ICPND", 0xC010, 0, 2, 0},
      {"ICMSK", 0xC012, 0, 2, 0},
      {"SCTL", 0xC020, 0, 1, 0},
      {"SSTAT", 0xC021, 0, 1, 0},
      {"STXD", 0xC022, 0, 1, 0},
      {"SRXD", 0xC023, 0, 1, iodef::kNodeNotRead | iodef::kNodeStale},
      {"SDATA", 0xC022, 0xC023, 1, iodef::kNodeTwoAddresses | iodef::kNodeNotRead | iodef::kNodeStale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const iodef::IoNode* n = iodef::IoNodeRecord(NodeNamed(c.name));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->address1, c.address1);
    EXPECT_EQ(n->address2, c.address2);
    EXPECT_EQ(n->size, c.size);
    EXPECT_EQ(n->flags, c.flags);
  }
}

}  // namespace
