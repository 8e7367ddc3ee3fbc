// The memory and port commands typed at the console against the board: dumps in every unit
// and radix, the character column, entering values, moving, filling, searching, comparing,
// the calculator, and the ports.
#include <string>
#include <vector>

#include "engine/coroutine.h"
#include "commands/engine_gate.h"
#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/messages.h"
#include "program/float_text.h"
#include "program/watch_list.h"
#include "target/target_memory.h"
#include "tests/target/board_session.h"

using namespace target;

namespace {

using boardsession::BoardSession;

const char kBadAddress[] = "\n アドレス指定が誤りです";
const char kBadData[] = "\n データ指定が誤りです";
const char kMapError[] = "\nバス／アドレス／マップエラー";
const char kNotWhileRunning[] = "\n ターゲット実行中は使用できません";

TEST(FloatText, SixOrFifteenDigitsAndAThreeDigitExponent) {
  struct Case {
    // Six digits format the low word alone as a float; fifteen digits join both words into a
    // double.
    uint32_t low, high;
    int digits;
    const char* text;
  } cases[] = {
      {0x3F800000, 0, 6, "1.000000e+000"},
      {0xBF800000, 0, 6, "-1.000000e+000"},
      {0x447A0000, 0, 6, "1.000000e+003"},
      {0x00000001, 0, 6, "1.401298e-045"},
      {0x7F800000, 0, 6, "         inf"},
      {0x00000000, 0x3FF00000, 15, "1.000000000000000e+000"},
      {0x00000000, 0xBFF00000, 15, "-1.000000000000000e+000"},
      {0x2594C37D, 0x54B249AD, 15, "1.000000000000000e+100"},  // three digits already
      {0x00000001, 0x00000000, 15, "4.940656458412465e-324"},
  };
  for (const Case& c : cases) {
    // The low word comes first, so the double 1.0 is {0, 0x3FF00000}.
    const uint32_t words[2] = {c.low, c.high};
    char text[program::kFloatTextSize];
    program::FormatFloat(words, text, c.digits);
    // Exponents are padded to three digits, as in e+000. One that already has three, such as
    // e+100, must not gain another zero.
    EXPECT_STREQ(text, c.text);
  }
}

class MemoryCommands : public BoardSession {};

TEST_F(MemoryCommands, DumpsInEachUnitAndRadixKeepTheirSettings) {
  // Each byte equals its offset from 0x1000, so a dump shows directly which address it was read
  // from.
  Poke(0x1000, Counting(64));
  // The order of the cases matters, since settings carry over. A plain D goes on at 1010 because
  // the line before it ended at 100F, and "D 1020" is decimal because of the /D before it, until
  // /O and /H change the radix again. The refused lines cover a zero count, counts of 33 bytes and
  // 129 characters, an end below the start and an unknown option.
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"D 1000", "\n00001000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................"},
      {"D 1000,100F", "\n00001000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ................"},
      {"D", "\n00001010  10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................"},
      {"DW 1000,,4", "\n00001000  0100 0302  0504 0706  ........"},
      {"DD 1000,/D", "\n00001000     50462976   117835012    185207048   252579084  ................"},
      // The radix stays; the unit and count come from the command.
      {"D 1020", "\n00001020    32   33   34   35    36   37   38   39  " " !\"#$%&'"},
      {"DB 1000,,3,/O", "\n00001000  000 001 002  ..."},
      {"DW 1000,1007,2,/H", "\n00001000  0100  0302  ....\n00001004  0504  0706  ...."},
      {"DA 1030,,8", "\n00001030  0123 4567"},
      {"DA 1030,,129", kBadAddress},
      {"DB 1000,,33", kBadAddress},
      {"DW 1000,,0", kBadAddress},
      {"D 1000,FFF", kBadAddress},
      {"D 1000,/X", kBadAddress},
      {"D zz", kBadAddress},
      {"D 500000", kMapError},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
}

// Every address and value these commands print in hexadecimal has upper-case digits, as every
// other number of the console.
TEST_F(MemoryCommands, HexadecimalIsUpperCaseEverywhere) {
  // Stored low byte first, these bytes read as the word DEADBEEF; all its digits are letters, so a
  // lower-case one cannot hide.
  Poke(0xABC0, {0xEF, 0xBE, 0xAD, 0xDE});
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"D ABC0,ABC3", "\n0000ABC0  EF BE AD DE"},
      {"DD ABC0,,1", "\n0000ABC0  DEADBEEF  "},
      {"DS ABC0", "\n0000ABC0  EF BE AD DE    "},
      {"S ABC0,ABC3,AD", "\n0000ABC2 "},
      {"C ABC0,ABC0,ABC1", "\n0000ABC0  EF  BE  0000ABC1 "},
      {"H DEADBEEF", "  DEADBEEF  "},
      {"POD 200,ABCDEF12", ""},
      {"PID 200", "\n00000200   ABCDEF12   "},
  };
  // The second Run belongs to the failure message, which is built only if the check fails; the
  // command is then executed again.
  for (const Case& c : cases) EXPECT_TRUE(Contains(Run(c.line), c.output)) << c.line << "\n" << Run(c.line);
  Type("ED ABC0");
  // A lone "." ends the entry without storing anything. The prompt before it shows the word in
  // octal, signed decimal and hexadecimal.
  Type(".");
  EXPECT_TRUE(Contains(Transcript(), "' 33653337357  -559038737 DEADBEEF  .")) << Transcript();
}

TEST_F(MemoryCommands, FloatsAreEnteredAndDumpedWithTheirBytes) {
  // Values are laid down low byte first: -2.5 is the float C0200000 and becomes 00 00 20 C0. In
  // the last case the second double lands 8 bytes on, at 4028.
  struct Case {
    const char* enter;
    const char* dump;
    const char* output;
  } cases[] = {
      {"EL 4000,1.0", "DL 4000", "\n00004000  00 00 00 00 00 00 F0 3F      1.000000000000000e+000"},
      {"ES 4010,-2.5", "DS 4010", "\n00004010  00 00 20 C0     -2.500000e+000"},
      {"EL 4020,1e100,-1", "DL 4028", "\n00004028  00 00 00 00 00 00 F0 BF     -1.000000000000000e+000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.enter), "") << c.enter;
    EXPECT_EQ(Run(c.dump), c.output) << c.dump;
  }
  // Trailing text makes the number invalid; it is not read as 1.0 up to the x.
  EXPECT_EQ(Run("ES 4030,1.0x"), kBadData);
}

TEST_F(MemoryCommands, TheCharacterColumnShowsShiftJisPairsTogether) {
  // 82 A0 and E0 40 are pairs and print as one character each, while B1 and DF are single
  // half-width kana. 88 is a lead byte, but 20 cannot follow it, so it shows as '.' and the 20 as
  // a blank. The final 82 has nothing after it on the line.
  Poke(0x2000, {0x41, 0x82, 0xA0, 0xB1, 0x07, 0x88, 0x20, 0x7E, 0x7F, 0xDF, 0xE0, 0x40, 0xFD, 0xFF, 0x80, 0x82});
  // A lead byte without a trail byte after it, at the end of the line too, shows as '.'.
  EXPECT_EQ(Run("D 2000"), "\n00002000  41 82 A0 B1 07 88 20 7E  7F DF E0 40 FD FF 80 82  Aあｱ.. ~.ﾟ漾....");
}

TEST_F(MemoryCommands, DownAtTheConsolesEndContinuesTheDump) {
  // Three lines of 16 bytes, starting at 0x40 so that the whole character column is printable.
  Poke(0x3000, Counting(48, 0x40));
  Type("D 3000");
  // Each press adds the next 16 bytes, so two presses bring the dump to 302F.
  Key(0, engine::kKeyDown);
  Key(0, engine::kKeyDown);
  const std::string screen = driver_->ConsoleScreenUtf8();
  EXPECT_TRUE(Contains(screen,
                       "00003000  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO\n"
                       "00003010  50 51 52 53 54 55 56 57  58 59 5A 5B 5C 5D 5E 5F  PQRSTUVWXYZ[\\]^_\n"
                       "00003020  60 61 62 63 64 65 66 67  68 69 6A 6B 6C 6D 6E 6F  `abcdefghijklmno\n>"))
      << screen;
  // The next D goes on after the last line shown.
  Type("D");
  // 3030 lies just past the 48 bytes filled above, so zeros appear.
  EXPECT_TRUE(Contains(driver_->ConsoleScreenUtf8(), "mno\n>D\n00003030  00 00 00")) << driver_->ConsoleScreenUtf8();
}

TEST_F(MemoryCommands, EnterStepsThroughUnitsAndTakesValues) {
  Type("E 2000");
  // In turn: store 12 and advance, step back, jump to 2100, fail to jump, store two bytes and
  // advance by two, and leave. After the bad address the prompt comes back at the same place.
  for (const char* line : {"12", "-", "/2100", "/zz", "41,42", "."}) Type(line);
  EXPECT_TRUE(Contains(driver_->TextAfter("E 2000"),
                       "\naddress  asc oct  dec hex data"
                       "\n00002000 '.' 000    0 00  12"
                       "\n00002001 '.' 000    0 00  -"
                       "\n00002000 '.' 022   18 12  /2100"
                       "\n00002100 '.' 000    0 00  /zz"
                       "\n アドレス指定が誤りです"
                       "\n00002100 '.' 000    0 00  41,42"
                       "\n00002102 '.' 000    0 00  .\n>"))
      << driver_->TextAfter("E 2000");
  // The second byte is still 0, as "-" moved from 2001 without storing.
  EXPECT_EQ(Peek(0x2000, 2), (std::vector<uint8_t>{0x12, 0}));
  // A list typed at the prompt fills consecutive units, which is why the next prompt was at 2102.
  EXPECT_EQ(Peek(0x2100, 2), (std::vector<uint8_t>{0x41, 0x42}));
  Type("EW 2100");
  Type(".");
  // The halfword 4241 is shown from its high byte, so the bytes 41 42 read 'BA'.
  EXPECT_TRUE(Contains(Transcript(), "\naddress   asc   oct    dec  hex   data\n00002100 'BA' 041101  16961 4241  .")) << Transcript();
  Type("ED");  // the last E address
  Type(".");
  EXPECT_TRUE(Contains(Transcript(), "\n00002100 '..BA' 00000041101       16961 00004241  .")) << Transcript();
}

TEST_F(MemoryCommands, ValueListsAreCheckedWholeBeforeAnyWrite) {
  // A byte list may give up to 16 values: the line ending in 10 is taken, with that value at 303F,
  // while the one ending in 11 is refused. A 17-character string is refused as well. The zeros
  // expected after accepted data show that nothing was written past its end.
  struct Case {
    const char* line;
    const char* output;
    uint32_t address;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"EB 3000,'ABC'", "", 0x3000, {0x41, 0x42, 0x43, 0}},
      {"EW 3010,1234,-1", "", 0x3010, {0x34, 0x12, 0xFF, 0xFF}},
      {"ED 3020,12345678", "", 0x3020, {0x78, 0x56, 0x34, 0x12}},
      {"EB 3030,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10", "", 0x303F, {0x10, 0}},
      {"EB 3040,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11", kBadData, 0x3040, {0, 0}},
      {"EB 3050,'ABCDEFGHIJKLMNOPQ'", kBadData, 0x3050, {0, 0}},
      {"EB 3060,1,zz", kBadData, 0x3060, {0, 0}},
      {"EW 3070,1 2", kBadData, 0x3070, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.output) << c.line;
    // In the refused cases even the first value, valid by itself, must not have reached memory.
    EXPECT_EQ(Peek(c.address, c.bytes.size()), c.bytes) << c.line;
  }
}

TEST_F(MemoryCommands, AValueTheTargetDoesNotKeepIsAVerifyError) {
  // The present contents are read so that the line below can ask for values that differ in every
  // bit; a value equal to the ROM's would pass the verification.
  const std::vector<uint8_t> rom = Peek(0xFFF00200, 2);
  char line[40];
  std::snprintf(line, sizeof line, "EB FFF00200,%X,%X", rom[0] ^ 0xFF, rom[1] ^ 0xFF);
  EXPECT_EQ(Run(line), "\n Ｖｅｒｉｆｙエラー");
}

// The board goes on at 0 after FFFFFFFF. A second range or a value list that would pass the
// top is refused with the address message before anything is read or written; one that ends
// exactly at FFFFFFFF is taken (the ROM there does not keep values: a verify error).
TEST_F(MemoryCommands, NothingPassesTheTopOfTheAddressSpace) {
  // This pattern at address 0 would be overwritten by a store that wrapped past the top.
  Poke(0x0, Counting(16, 0xA0));
  Poke(0xFE000000, std::vector<uint8_t>(16, 0x55));
  const std::vector<uint8_t> top = Peek(0xFFFFFFF0, 16);
  // The first move shows the arithmetic: 16 bytes placed at FFFFFFF8 would run on to address 7.
  // The last two cases depend on each other, since the compare finds equal data only because the
  // move before it copied the top 8 bytes.
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"M FE000000,FE00000F,FFFFFFF8", kBadAddress},
      {"C FE000000,FE00000F,FFFFFFF8", kBadAddress},
      {"EW FFFFFFFF,3456", kBadAddress},
      {"ED FFFFFFFE,12345678", kBadAddress},
      {"EB FFFFFFFE,1,2,3", kBadAddress},
      {"EB FFFFFFFE,'ABC'", kBadAddress},
      {"ES FFFFFFFE,1.0", kBadAddress},
      {"EL FFFFFFFC,1.0", kBadAddress},
      {"EW FFFFFFFE,3456", "\n Ｖｅｒｉｆｙエラー"},
      {"M FFFFFFF8,FFFFFFFF,FE000000", ""},
      {"C FE000000,FE000007,FFFFFFF8", "\n Ｃｏｍｐａｒｅ 開始\n Ｃｏｍｐａｒｅ ＯＫ"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
  // The interactive form and the memory window's data entry store through the same check.
  Type("EW FFFFFFFE");
  for (const char* line : {"/FFFFFFFF", "1234", "."}) Type(line);
  EXPECT_TRUE(Contains(driver_->TextAfter("EW FFFFFFFE"),
                       std::string("/FFFFFFFF\nFFFFFFFF ????  1234") + kBadAddress + "\nFFFFFFFF ????  .\n>"))
      << driver_->TextAfter("EW FFFFFFFE");
  MemoryWindowLayout layout;
  // Unit index 2 means 4-byte units, so one value at FFFFFFFE would need two bytes beyond the top.
  layout.UnitIndex = 2;
  engine::Hs.EngineRequest.Param[0] = 0xFFFFFFFE;
  engine::Hs.EngineRequest.Param[1] = 16;
  engine::Hs.EngineRequest.Param[2] = reinterpret_cast<intptr_t>(&layout);
  engine::Hs.EngineRequest.Param[3] = 0;
  EXPECT_EQ(engine::RunEngineCommand("12345678", engine::kGateStoreValues), 1);
  // Parameter 3 returns the number of bytes written; a refused list leaves it at 0.
  EXPECT_EQ(engine::Hs.EngineRequest.Param[3], 0);

  EXPECT_EQ(Peek(0x0, 16), Counting(16, 0xA0));
  EXPECT_EQ(Peek(0xFFFFFFF0, 16), top);
  // Eight bytes, because the accepted move copied FFFFFFF8 to FFFFFFFF, the second half of what
  // was saved in top.
  EXPECT_EQ(Peek(0xFE000000, 8), std::vector<uint8_t>(top.begin() + 8, top.end()));
}

// The last line of the address space dumps the units that lie below the top, in the columns
// of a whole line; a dump that would start with no whole unit left is refused.
TEST_F(MemoryCommands, TheLastLineOfTheAddressSpaceDumps) {
  // Poke changes this ROM area, where values stored by the console commands are not kept.
  Poke(0xFFFFFFF0, Counting(16, 0x40));
  // From FFFFFFF1 there are 15 bytes left: DW shows seven halfwords and drops the odd byte. One
  // byte is too few for DW at FFFFFFFF, and four are too few for DL at FFFFFFFC, so both are
  // refused.
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"D FFFFFFF0", "\nFFFFFFF0  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO"},
      {"D FFFFFFF8,FFFFFFFF", "\nFFFFFFF8  48 49 4A 4B 4C 4D 4E 4F  HIJKLMNO"},
      {"D FFFFFFF8", "\nFFFFFFF8  48 49 4A 4B 4C 4D 4E 4F  HIJKLMNO"},
      {"D FFFFFFF1,FFFFFFFF", "\nFFFFFFF1  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F  ABCDEFGHIJKLMNO"},
      {"D FFFFFFFF,FFFFFFFF", "\nFFFFFFFF  4F  O"},
      {"DW FFFFFFFE,FFFFFFFF", "\nFFFFFFFE  4F4E  NO"},
      {"DW FFFFFFF1,FFFFFFFF", "\nFFFFFFF1  4241 4443 4645 4847  4A49 4C4B 4E4D  ABCDEFGHIJKLMN"},
      {"DD FFFFFFFC,FFFFFFFF", "\nFFFFFFFC  4F4E4D4C  LMNO"},
      {"DS FFFFFFFC", "\nFFFFFFFC  4C 4D 4E 4F      3.461172e+009"},
      {"DA FFFFFFF8,,20", "\nFFFFFFF8  HIJKLMNO"},
      {"DW FFFFFFFF", kBadAddress},
      {"DL FFFFFFFC", kBadAddress},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
  MemoryWindowLayout layout;
  // Row 1 starts 16 bytes further on, at FFFFFFF8, and has only 8 bytes left to show.
  layout.Start = 0xFFFFFFE8;
  char text[200];
  FormatMemoryWindowLine(text, sizeof text, 1, layout, -1);
  EXPECT_STREQ(text, "FFFFFFF8   48 49 4A 4B 4C 4D 4E 4F  HIJKLMNO");
}

// E and A with the N-th acknowledgement of the board lost, for every N of the session: a
// write the link lost, or any write after it, shows the link's text and no verify error, and A
// echoes no halfwords it could not read back. The first acknowledgement is the connect's (its
// loss ends the program before any command); the last N lies past the session.
class StoresOnADeadLink : public boardtest::EngineOnBoard, public ::testing::WithParamInterface<uint32_t> {};
// Has to stay larger than the number of acknowledgements the session uses. If the typed commands
// come to need more, this value must grow, or the later ones go untested.
constexpr uint32_t kPastTheStores = 18;

TEST_P(StoresOnADeadLink, ShowTheLinksTextAlone) {
  board::BoardOptions options;
  // The board leaves out just this acknowledgement, counted from the connect.
  options.drop_ack = GetParam();
  StartBoard(options);
  const char* bin = std::getenv("VXO_BIN");
  // Puts the configuration into the working folder before the driver is started.
  std::filesystem::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG");
  linktest::UseDevice(board_->path());
  ResetRunControl();
  InstallRunControlHooks();
  EngineDriver::Options o;
  o.board = true;
  driver_ = std::make_unique<EngineDriver>(o);
  ASSERT_TRUE(driver_->Start());
  // "nop" is assembled at 2100 and the empty line ends the assembler's input.
  for (const char* line : {"EB 2000,12", "EW 2002,FFFF", "A 2100", "nop", ""}) Type(line);
  const std::string transcript = driver_->TranscriptUtf8();

  std::string lost;
  // The board marks the answer it held back in its log. An empty result means that the session
  // never got as far as acknowledgement N.
  for (const std::string& line : board_->LogLines())
    if (line.find("(ack dropped)") != std::string::npos) lost = line;
  if (GetParam() == kPastTheStores) {
    // Proves that the range reaches past the session: with the last N nothing may have been
    // dropped.
    EXPECT_EQ(lost, "");
  }
  if (!lost.empty()) {
    EXPECT_TRUE(Contains(transcript, "通信シーケンスに異常が発生しました\n RESETで再接続します")) << transcript;
  }
  // A verify message would blame the memory for what was a failure of the link.
  EXPECT_FALSE(Contains(transcript, "Ｖｅｒｉｆｙ")) << lost << transcript;
  // ffff here would be a read that failed, echoed as if it were the assembled instruction.
  EXPECT_FALSE(Contains(transcript, "00002100 ffff")) << lost << transcript;
}

// The end of Range is exclusive, so the +1 brings in kPastTheStores itself.
INSTANTIATE_TEST_SUITE_P(EveryAcknowledgement, StoresOnADeadLink, ::testing::Range(2u, kPastTheStores + 1));

TEST_F(MemoryCommands, MoveCopiesOverlappingRangesEitherWay) {
  Poke(0x1000, Counting(256));
  // The destination begins inside the source. Copying upwards would overwrite 1080 before it was
  // read, so the copy has to run from the end.
  Type("M 1000,10FF,1080");
  EXPECT_EQ(Peek(0x1080, 256), Counting(256));
  Poke(0x1000, Counting(256));
  // Taken after the second Poke, which also rewrote 1080 to 10FF, the first half of this source.
  const std::vector<uint8_t> source = Peek(0x1080, 256);
  // Here the destination lies below the source, so a copy from the end would destroy data not yet
  // moved.
  Type("M 1080,117F,1000");
  EXPECT_EQ(Peek(0x1000, 256), source);
}

TEST_F(MemoryCommands, FillRepeatsThePatternByUnit) {
  // The pattern restarts until the range is full and may be cut: five bytes of AA,BB end in AA.
  // The kind of refusal depends on the fault: a bad range, a missing value or the unit L gives the
  // address message, an unreadable value the data message, and unmapped memory the map message.
  struct Case {
    const char* line;
    const char* output;
    uint32_t address;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"FW 2000,2007,1234,5678", "", 0x2000, {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x78, 0x56, 0}},
      {"F 2010,2014,AA,BB", "", 0x2010, {0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0}},
      {"FD 2020,2023,11223344", "", 0x2020, {0x44, 0x33, 0x22, 0x11, 0}},
      {"FL 2030,2037,1", kBadAddress, 0x2030, {0}},
      {"F 2030,202F,1", kBadAddress, 0x2030, {0}},
      {"F 2030,2037", kBadAddress, 0x2030, {0}},
      {"F 2030,2037,zz", kBadData, 0x2030, {0}},
      {"F 2030,500000,1", kMapError, 0x2030, {0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.output) << c.line;
    // The zero after the filled bytes checks that the end address is not passed; for refused lines
    // it checks that 2030 is untouched.
    EXPECT_EQ(Peek(c.address, c.bytes.size()), c.bytes) << c.line;
  }
}

// A match lies wholly inside the range: the pair that starts at its last byte is not one.
TEST_F(MemoryCommands, SearchListsEveryWholeMatch) {
  Poke(0x1800, {0x12, 0x34});
  // This pair straddles 1FFF and 2000, so a search that ends at 1FFF must not report it.
  Poke(0x1FFF, {0x12, 0x34});
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"S 1000,1FFF,12,34", "\n00001800 "},
      {"S 1000,2000,12,34", "\n00001800 \n00001FFF "},
      {"S 1000,2000,'4'", "\n00001801 \n00002000 "},
      {"SW 1000,1FFF,3412", "\n00001800 "},
      {"S 1000,1FFF,99,98", "\n サーチ データは見つかりません"},
      {"S 1801,1801,34", "\n00001801 "},
  };
  // The character '4' is the byte 34, and the halfword 3412 matches the bytes 12 34. A range of
  // one byte is still searched.
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
}

TEST_F(MemoryCommands, CompareListsTheDifferences) {
  Poke(0x1000, Counting(256));
  Poke(0x2000, Counting(256));
  EXPECT_EQ(Run("C 1000,10FF,2000"), "\n Ｃｏｍｐａｒｅ 開始\n Ｃｏｍｐａｒｅ ＯＫ");
  Poke(0x2010, {0xEE});
  // 20FF is the counterpart of the last source byte, so finding it shows that the end address is
  // included.
  Poke(0x20FF, {0x00});
  // A difference line gives the source address and byte, then the other byte and its address. The
  // closing word changes from ＯＫ to 終了.
  EXPECT_EQ(Run("C 1000,10FF,2000"),
            "\n Ｃｏｍｐａｒｅ 開始\n00001010  10  EE  00002010 \n000010FF  FF  00  000020FF \n Ｃｏｍｐａｒｅ 終了");
}

TEST_F(MemoryCommands, RangeAndPortCommandsWaitForAStoppedTarget) {
  // The hook table is global, so it is saved here and put back below for the tests that follow.
  const MemoryHookTable saved = MemoryHooks;
  // Makes the commands believe that the target runs, without starting it.
  MemoryHooks.TargetRunning = [] { return true; };
  for (const char* line : {"F 1000,10FF,0", "S 1000,10FF,0", "M 1000,10FF,2000", "C 1000,10FF,2000", "PIB 100", "POB 100,1"})
    EXPECT_EQ(Run(line), kNotWhileRunning) << line;
  MemoryHooks = saved;
}

TEST_F(MemoryCommands, CalculatorShowsSumDifferenceAndTheirDouble) {
  // With two numbers, the sum is 13 and the difference D. The double is built from the operands,
  // not from those results: 10 is the high word and 3 the low word, giving the tiny value
  // 3.395193265692655e-313.
  EXPECT_EQ(Run("H 10,3"),
            "\n          oct           dec       hex      asc      float"
            "\n + :  00000000023           19  00000013  '....'  2.662467e-044"
            "\n - :  00000000015           13  0000000D  '....'  1.821688e-044"
            "\ndouble: 3.395193265692655e-313");
  // A single number has neither sum nor difference, so it gets one line without a sign and no
  // double.
  EXPECT_EQ(Run("H 3F800000"),
            "\n          oct           dec       hex      asc      float"
            "\n      07740000000   1065353216  3F800000  '?...'  1.000000e+000");
  EXPECT_EQ(Run("H 1,2,3"), kBadData);
  EXPECT_EQ(Run("H zz"), kBadData);
}

TEST_F(MemoryCommands, PortsAreReadInBinaryAndWritten) {
  EXPECT_EQ(Run("POB 100,5A"), "");
  const std::vector<board::IoAccess> log = IoLog();
  // back() on an empty log would be undefined, so this has to stop the test.
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().write && log.back().size == 1 && log.back().address == 0x100 && log.back().value == 0x5A);
  Type("POW 200,1234");
  // Bits are grouped in fours, with 5A as 0101 1010. A halfword port must be even and a word port
  // divisible by 4, so 101 and 102 are refused as addresses, as is the unit L.
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"PIB 100", "\naddress  : data     : bit data\n00000100    5A        0101 1010"},
      {"PIW 200", "\naddress  : data     : bit data\n00000200   1234       0001 0010 0011 0100"},
      {"PID 200", "\naddress  : data     : bit data\n00000200   00001234   0000 0000 0000 0000 0001 0010 0011 0100"},
      {"PIB 100,102",
       "\naddress  : data     : bit data\n00000100    5A        0101 1010\n00000101    00        0000 0000\n00000102    00        0000 0000"},
      {"PIW 101", kBadAddress},
      {"PID 102", kBadAddress},
      {"PIL 100", kBadAddress},
      {"PIB 100,FF", kBadAddress},
      {"POW 101,1", kBadAddress},
      {"POB 100,zz", kBadData},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
}

// The repeated forms end at a key, also with no pause at all between the writes.
TEST_F(MemoryCommands, RepeatedPortAccessesEndAtAKey) {
  const size_t before = IoLog().size();
  // /C repeats the write and the 0 after it asks for no pause, so the key has to be noticed
  // between writes.
  Type("POB 100,1,/C 0");
  Key(27);
  // More than one new access shows that the write really was repeated before the key ended it.
  EXPECT_GT(IoLog().size(), before + 1);
  EXPECT_EQ(Run("PIB 100"), "\naddress  : data     : bit data\n00000100    01        0000 0001");
  Type("PIB 100,/C");
  Key('x');
  // Mode 0 shows that the key also gave the console back after a repeated read.
  EXPECT_EQ(engine::EngineFlags.ScreenMode, 0);
  Type("PIB 100,/C,/S");
  Key('x');
  EXPECT_TRUE(Contains(driver_->TextAfter("PIB 100,/C,/S"), "\n00000100    01        0000 0001\n"));
  EXPECT_EQ(Run("PIB 100"), "\naddress  : data     : bit data\n00000100    01        0000 0001");
}

// The memory window asks for its rows from the front end, outside any command: the layout by
// unit, the marker column, and "????" where the map ends.
TEST_F(MemoryCommands, MemoryWindowRowsFollowTheirLayout) {
  Poke(0x1000, Counting(64));
  // A count of 0 selects a default, 16 for bytes and 1 for floats. The row address is the start
  // plus row times count times unit size: row 12 with 4 characters is 1030. A marker of 5 prints
  // as +5 and one of 20 as +*.
  struct Case {
    uint16_t unitIndex, radix, count;
    int row, marker;
    uint16_t width, unitSize, effectiveCount;
    const char* text;
  } cases[] = {
      {0, kRadixHex, 0, 1, -1, 2, 1, 16, "00001010   10 11 12 13 14 15 16 17  18 19 1A 1B 1C 1D 1E 1F  ................"},
      {1, kRadixDecimal, 2, 0, 5, 6, 2, 2, "00001000+5    256     770  ...."},
      {2, kRadixOctal, 1, 1, 20, 11, 4, 1, "00001004+* 00701402404  ...."},
      {3, kRadixHex, 0, 0, -1, 13, 4, 1, "00001000   00 01 02 03      3.820471e-037"},
      {4, kRadixHex, 0, 0, -1, 23, 8, 1, "00001000   00 01 02 03 04 05 06 07      7.949928895127363e-275"},
      {6, kRadixHex, 4, 12, -1, 1, 1, 4, "00001030   01 23"},
  };
  for (const Case& c : cases) {
    MemoryWindowLayout layout;
    layout.Start = 0x1000;
    layout.UnitIndex = c.unitIndex;
    layout.Radix = c.radix;
    layout.Count = c.count;
    // The first call uses up this request, which is why the second call, with the same layout,
    // prints the row.
    layout.LayoutRequest = 2;
    char text[200] = "unchanged";
    FormatMemoryWindowLine(text, sizeof text, c.row, layout, c.marker);
    EXPECT_STREQ(text, "");  // request 2 only lays out
    EXPECT_EQ(layout.ColumnWidth, c.width) << c.unitIndex;
    EXPECT_EQ(layout.UnitSize, c.unitSize) << c.unitIndex;
    // After the layout call, Count holds the number of units in use instead of the 0 that asked
    // for the default.
    EXPECT_EQ(layout.Count, c.effectiveCount) << c.unitIndex;
    FormatMemoryWindowLine(text, sizeof text, c.row, layout, c.marker);
    EXPECT_STREQ(text, c.text) << c.unitIndex;
  }
  MemoryWindowLayout beyond;
  beyond.Start = 0x3FFFF8;
  FormatMemoryWindowLine(nullptr, 0, 0, beyond, -1);  // nowhere to write: nothing happens
  char text[200];
  FormatMemoryWindowLine(text, sizeof text, 0, beyond, -1);
  EXPECT_STREQ(text, "003FFFF8   ????");
  // The failed read must leave no message behind, since no command is there to show it.
  EXPECT_EQ(engine::Hs.PendingMessage, 0);
  // The link cannot read a running target, and a window never stops it.
  const MemoryHookTable saved = MemoryHooks;
  MemoryHooks.TargetRunning = [] { return true; };
  beyond.Start = 0x1000;
  FormatMemoryWindowLine(text, sizeof text, 0, beyond, 1);
  MemoryHooks = saved;
  EXPECT_STREQ(text, "00001000+1 ????");
}

// The W command's memory form keeps its own copy of the dump settings; a start is required.
TEST_F(MemoryCommands, WatchDumpArgumentsAreKeptApart) {
  // Without a unit letter the line counts as bytes in hexadecimal with a count of 1; A takes 32
  // characters. A W here is refused.
  struct Case {
    const char* text;
    bool accepted;
    DumpSettings settings;
  } cases[] = {
      {"B 1000,8,/D", true, {0x1000, kRadixDecimal, 3, 8, 'B'}},
      {" 2000", true, {0x2000, kRadixHex, 0, 1, 'B'}},
      {"A 1000", true, {0x1000, kRadixHex, 0, 32, 'A'}},
      {"W 1000,,4", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    engine::CommandLine line(text);
    // Starts from fresh settings, so values left by the previous case cannot pass for parsed ones.
    target::MemoryCommands = MemoryCommandWords{};
    // GuardedCall turns the parser's refusal into false instead of letting it leave the test.
    EXPECT_EQ(engine::GuardedCall([&] { ParseDumpArgs(line, 1); }), c.accepted) << c.text;
    // The error marks of a refused line are cleared by hand so that they do not reach the next
    // case.
    engine::Eng.ErrorFlag = 0;
    engine::Hs.PendingMessage = 0;
    if (!c.accepted) continue;
    const DumpSettings& w = target::MemoryCommands.WatchDump;
    EXPECT_EQ(w.Address, c.settings.Address) << c.text;
    EXPECT_EQ(w.Radix, c.settings.Radix) << c.text;
    EXPECT_EQ(w.Format, c.settings.Format) << c.text;
    EXPECT_EQ(w.Count, c.settings.Count) << c.text;
    EXPECT_EQ(w.Unit, c.settings.Unit) << c.text;
    EXPECT_FALSE(target::MemoryCommands.DumpListed) << c.text;  // nothing was dumped
  }
}

// W with an address keeps a dump line of its own settings (one unit by default, 32
// characters for A); a unit letter counts only directly after the W.
TEST_F(MemoryCommands, MemoryWatchesAreDumpLinesOfTheirOwnSettings) {
  Poke(0x1000, Counting(64));
  // Defines a symbol at 1010, whose name then appears at the end of the second watch line.
  Type("here=1010");
  // In "W D000" the blank keeps D from being read as a unit letter, so it is the first digit of
  // the address.
  for (const char* line : {"W 1000", "WB 1010,8,/D", "WA 1030", "W D000"}) EXPECT_EQ(Run(line), "") << line;
  EXPECT_EQ(Run("W 1000"), "\n ウォッチ指定が重複しています");
  EXPECT_EQ(Run("W"), kBadAddress);
  EXPECT_EQ(Run("WW 1000,,4"), kBadAddress);
  // The second line is decimal because of its own /D, and the third runs 16 characters past the
  // filled memory, where zeros show as dots.
  const char* const lines[] = {
      " 1| 00001000  00 ",
      " 2| 00001010    16   17   18   19    20   21   22   23  here",
      " 3| 00001030  0123456789:;<=>? ................",
      " 4| 0000D000  00 ",
  };
  // Four entries: the duplicate, the bare W and the refused WW left nothing in the table.
  ASSERT_EQ(program::WatchTable.Count, 4);
  for (int n = 0; n < 4; ++n) {
    char text[256] = {};
    EXPECT_EQ(program::FormatWatchLine(text, n), 1) << n;
    EXPECT_STREQ(text, lines[n]) << n;
  }
}

// The memory window's data entry goes through the gate: the unit of the window, the radix it
// gives, and the bytes written in parameter 4.
TEST_F(MemoryCommands, TheGateStoresAMemoryWindowsDataList) {
  // written counts bytes, not values: two halfwords make 4. With radix 10 the text "10,20" stores
  // 0A and 14.
  struct Case {
    uint16_t unitIndex, radix;
    const char* text;
    int result;
    intptr_t written;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, 16, "1234,5678", 0, 4, {0x34, 0x12, 0x78, 0x56}},
      {0, 10, "10,20", 0, 2, {10, 20, 0}},
      {0, 16, "'AB'", 0, 2, {'A', 'B', 0}},
      {2, 16, "zz", 1, 0, {0, 0, 0}},
  };
  uint32_t address = 0x2000;
  for (const Case& c : cases) {
    MemoryWindowLayout layout;
    // The window's layout supplies the unit: index 1 is a halfword and index 2 a 4-byte word.
    layout.UnitIndex = c.unitIndex;
    engine::Hs.EngineRequest.Param[0] = address;
    engine::Hs.EngineRequest.Param[1] = c.radix;
    engine::Hs.EngineRequest.Param[2] = reinterpret_cast<intptr_t>(&layout);
    // Set to 0 beforehand, so the count read back comes from this call.
    engine::Hs.EngineRequest.Param[3] = 0;
    EXPECT_EQ(engine::RunEngineCommand(c.text, engine::kGateStoreValues), c.result) << c.text;
    EXPECT_EQ(engine::Hs.EngineRequest.Param[3], c.written) << c.text;
    EXPECT_EQ(Peek(address, c.bytes.size()), c.bytes) << c.text;
    // The radix given in parameter 1 holds for this list alone; the console's own is 16 again
    // afterwards, also when the list was refused.
    EXPECT_EQ(engine::Eng.Radix, 16) << c.text;
    // Gives the next case untouched memory, so its expected zeros mean that nothing was written
    // there.
    address += 0x10;
  }
  // Depends on the refused "zz" being the last case; the status is the message number plus one.
  EXPECT_EQ(engine::Hs.StatusCode, host::kMsgBadData + 1);
}

}  // namespace
