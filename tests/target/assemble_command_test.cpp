// The A command against the board: what is written and echoed, lines that are refused, labels,
// symbols, comments, ORG, DW and DD, and the addresses A refuses.
#include <string>
#include <vector>

#include "tests/target/board_session.h"

namespace {

using boardsession::BoardSession;

class AssembleCommand : public BoardSession {
 protected:
  // Types the lines into an A command already running, then an empty line to end it.
  std::string Assemble(const std::string& start, const std::vector<std::string>& lines) {
    Type(start);
    for (const std::string& line : lines) Type(line);
    Type("");
    return driver_->TextAfter(start);
  }
};

TEST_F(AssembleCommand, InstructionsAreWrittenEchoedAndTheLocationMoves) {
  const std::string out = Assemble("A 1000", {"mov 0x12345678, r6", "mov 0x12340000, r7", "mov -20, r6", "jr 1000"});
  // The echo starts with a carriage return over the typed line (the transcript leaves it out).
  EXPECT_TRUE(Contains(out,
                       "\n00001000 \t\t\tmov 0x12345678, r600001000 BCC01234A0C65678"
                       "\n00001008 \t\t\tmov 0x12340000, r700001008 BCE01234"
                       "\n0000100C \t\t\tmov -20, r60000100C A0C0FFE0"
                       "\n00001010 \t\t\tjr 100000001010 ABFFFFF0"
                       "\n00001014 \t\t\t\n>"))
      << out;
  EXPECT_EQ(Peek(0x1000, 8), (std::vector<uint8_t>{0xC0, 0xBC, 0x34, 0x12, 0xC6, 0xA0, 0x78, 0x56}));
}

TEST_F(AssembleCommand, ARefusedLineWritesNothingAndAsksAgain) {
  Poke(0x1000, {0x11, 0x22, 0x33, 0x44});
  const std::string out = Assemble("A 1000", {"bnz 1200", "ld.w 0x8000[sp],r10", "trap 20", "movea 8000,r0,r1", "xyz r1"});
  EXPECT_EQ(Count(out, "\n?\n00001000 \t\t\t"), 5u) << out;
  EXPECT_EQ(Peek(0x1000, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
}

TEST_F(AssembleCommand, LabelsSymbolsAndCommentsAskForTheSameLocation) {
  const std::string out = Assemble("A 1000", {"loop:", "x = 10", "count=x+1", "-- note: a = b", "nop ; a=b",
                                              "add -1,r10 // and more", "bnz loop # back", "* star:"});
  EXPECT_TRUE(Contains(out,
                       "\n00001000 \t\t\tloop:"
                       "\n00001000 \t\t\tx = 10"
                       "\n00001000 \t\t\tcount=x+1"
                       "\n00001000 \t\t\t-- note: a = b"
                       "\n00001000 \t\t\tnop ; a=b00001000 9A00"
                       "\n00001002 \t\t\tadd -1,r10 // and more00001002 455F"
                       "\n00001004 \t\t\tbnz loop # back00001004 95FC"
                       "\n00001006 \t\t\t* star:"
                       "\n00001006 \t\t\t\n>"))
      << out;
  EXPECT_EQ(Run("X loop"), "\n00001000 loop");
  EXPECT_EQ(Run("X x"), "\n00000010 x");
  EXPECT_EQ(Run("X count"), "\n00000011 count");
  // Nothing of the comments was taken for a symbol.
  const std::string none = Run("X nosuchname");
  for (const char* name : {"a", "note", "star"}) EXPECT_EQ(Run(std::string("X ") + name), none) << name;
}

TEST_F(AssembleCommand, OrgAndDataWords) {
  const std::string out = Assemble("A 1000", {"org 2000", "dw 1234,5678", "dd 12345678", "dw zz", "/3001", "/3000", "nop"});
  EXPECT_TRUE(Contains(out,
                       "\n00001000 \t\t\torg 2000"
                       "\n00002000 \t\t\tdw 1234,567800002000 1234"
                       "\n00002004 \t\t\tdd 1234567800002004 56781234"
                       "\n00002008 \t\t\tdw zz\n データ指定が誤りです"
                       "\n00002008 \t\t\t/3001\n アドレス指定が誤りです"
                       "\n00002008 \t\t\t/3000"
                       "\n00003000 \t\t\tnop00003000 9A00"))
      << out;
  EXPECT_EQ(Peek(0x2000, 8), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56, 0x78, 0x56, 0x34, 0x12}));
}

TEST_F(AssembleCommand, OddUnmappedOrUnkeptAddressesEndIt) {
  EXPECT_EQ(Run("A 1001"), "\n アドレス指定が誤りです");
  EXPECT_EQ(Run("A 500000"), "\nバス／アドレス／マップエラー");
  // The monitor's ROM does not keep what is written: the echo shows what is there, then the
  // verify error ends the command.
  ASSERT_NE(Peek(0xFFF00100, 2), (std::vector<uint8_t>{0x00, 0x9A}));
  Type("A FFF00100");
  Type("nop");
  EXPECT_TRUE(Contains(driver_->TextAfter("A FFF00100"), "\n Ｖｅｒｉｆｙエラー\n>")) << driver_->TextAfter("A FFF00100");
}

// The board goes on at 0 after FFFFFFFF: an instruction or data line whose bytes would pass
// the top is refused with the address message and ends the command; nothing is written at 0.
TEST_F(AssembleCommand, NothingIsWrittenPastTheTopOfTheAddressSpace) {
  Poke(0x0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  struct Case {
    const char* start;
    const char* line;
  } cases[] = {
      {"A FFFFFFFC", "mov 0x12345678, r6"},  // 8 bytes from FFFFFFFC
      {"A FFFFFFFE", "jr 0"},
      {"A FFFFFFFE", "dd 12345678"},
      {"A FFFFFFFE", "dw 1,2"},
  };
  for (const Case& c : cases) {
    const std::string out = Assemble(c.start, {c.line});
    EXPECT_TRUE(Contains(out, std::string(c.line) + "\n アドレス指定が誤りです\n>")) << out;
  }
  EXPECT_EQ(Peek(0x0, 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
}

}  // namespace
