// RD and WR against the board: S-record files that the S-record tools accept and compare equal,
// files of objcopy and srec_cat read back, records checked whole before anything is written,
// raw binary files, the command errors, and a mutation run over the S-record reader.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "host/tick.h"
#include "commands/image_files.h"
#include "tests/target/board_session.h"
#include "tests/target/client_fixture.h"

namespace {

using boardsession::BoardSession;

const char kBadFormat[] = "\n コマンドのフォーマットが不正です";  // messages 2 and 16
const char kChecksumError[] = "\n チェックサム エラー";
const char kBadFileFormat[] = "\n ファイル フォーマットが不正です";

std::vector<uint8_t> Pattern(size_t count, uint32_t seed = 12345) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool HaveTool(const char* tool) { return std::system((std::string(tool) + " --version > /dev/null 2>&1").c_str()) == 0; }

// An S-record with its count and checksum: type 1 to 3 (and 7 to 9 for the end), address,
// data bytes.
std::string Record(int type, uint32_t address, const std::vector<uint8_t>& data) {
  const int addressBytes = program::SRecordAddressBytes(type);
  std::vector<uint8_t> bytes{static_cast<uint8_t>(addressBytes + data.size() + 1)};
  for (int i = addressBytes - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  bytes.push_back(static_cast<uint8_t>(~sum));
  std::string line = "S" + std::to_string(type);
  char hex[3];
  for (uint8_t b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\r\n";
}

class ImageFiles : public BoardSession {
 protected:
  void SetUp() override {
    BoardSession::SetUp();
    data_ = Pattern(256);
    Poke(0x1000, data_);
    WriteFile("data.bin", data_);
  }
  // Types the line and waits for the prompt after it (a long transfer polls for Esc on the
  // way); what it printed before that prompt.
  std::string Run(const std::string& line) {
    Type(line);
    EXPECT_TRUE(driver_->RunUntilWaiting(false)) << line;
    std::string text = driver_->TextAfter(line);
    for (const std::string prompt : {"\n>", ">"}) {
      if (text.size() >= prompt.size() && text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0) {
        text.resize(text.size() - prompt.size());
        break;
      }
    }
    return text;
  }
  size_t LogMark() { return board_->LogLines().size(); }
  std::vector<std::string> LogSince(size_t mark) {
    const std::vector<std::string> lines = board_->LogLines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())), lines.end());
  }
  std::vector<uint8_t> data_;
};

TEST_F(ImageFiles, WrittenSRecordsPassTheToolsAndReadBack) {
  EXPECT_TRUE(Contains(Run("WR out.s,1000,10FF"), "Complete: 00001000-000010FF"));
  const std::string text = ReadText("out.s");
  EXPECT_EQ(Count(text, "\r\nS325"), 7u);
  EXPECT_EQ(text.substr(0, 12), "S32500001000");
  EXPECT_EQ(text.substr(text.size() - 16), "S70500000000FA\r\n");
  if (!HaveTool("srec_info")) GTEST_SKIP() << "srecord is not installed";
  EXPECT_EQ(std::system("srec_info out.s > /dev/null 2>&1"), 0);
  EXPECT_EQ(std::system("srec_cmp out.s data.bin -binary -offset 0x1000 > /dev/null 2>&1"), 0);
}

// The last line holds only the bytes of the range, so reading it back writes nothing past it.
TEST_F(ImageFiles, ARangeThatEndsInsideALineEndsWithAShortOne) {
  Run("WR out33.s,1000,1020");
  std::vector<uint8_t> last{data_[32]};
  EXPECT_EQ(ReadText("out33.s"), Record(3, 0x1000, std::vector<uint8_t>(data_.begin(), data_.begin() + 32)) +
                                     Record(3, 0x1020, last) + "S70500000000FA\r\n");
  Type("F 1000,10FF,FF");
  EXPECT_TRUE(Contains(Run("RD out33.s"), "Complete: 00001000-00001020"));
  std::vector<uint8_t> expected(data_.begin(), data_.begin() + 33);
  expected.push_back(0xFF);
  EXPECT_EQ(Peek(0x1000, 34), expected);
}

TEST_F(ImageFiles, TheOffsetMovesTheRecordsBothWays) {
  Run("WR off.s,1000,100F,1000");
  EXPECT_EQ(ReadText("off.s").substr(0, 12), "S31500000000");
  EXPECT_TRUE(Contains(Run("RD off.s,3000"), "Complete: 00003000-0000300F"));
  EXPECT_EQ(Peek(0x3000, 16), std::vector<uint8_t>(data_.begin(), data_.begin() + 16));
}

TEST_F(ImageFiles, FilesOfTheSRecordToolsAreRead) {
  if (!HaveTool("objcopy") || !HaveTool("srec_cat")) GTEST_SKIP() << "objcopy or srecord is not installed";
  struct Case {
    const char* command;
    const char* file;
    uint32_t address;
  } cases[] = {
      {"objcopy -I binary -O srec --change-addresses 0x2000 data.bin a.srec", "a.srec", 0x2000},
      {"objcopy -I binary -O srec --change-addresses 0x12000 data.bin b.srec", "b.srec", 0x12000},
      {"objcopy -I binary -O srec --srec-forceS3 --change-addresses 0x4000 data.bin c.srec", "c.srec", 0x4000},
      {"srec_cat data.bin -binary -offset 0x5000 -execution-start-address=0x5000 -address-length=2 -o d.srec", "d.srec", 0x5000},
      {"srec_cat data.bin -binary -offset 0x6000 -execution-start-address=0x6000 -address-length=3 -o e.srec", "e.srec", 0x6000},
      {"srec_cat data.bin -binary -offset 0x7000 -execution-start-address=0x7000 -address-length=4 -o f.srec", "f.srec", 0x7000},
      // The tools' defaults: objcopy ends with S9; srec_cat ends with a count record (S5, or S6
      // past 65535 records) and no end record.
      {"objcopy -I binary -O srec data.bin g.srec", "g.srec", 0},
      {"srec_cat data.bin -binary -offset 0x8000 -o h.srec", "h.srec", 0x8000},
      {"srec_cat data.bin -binary -offset 0x3FF00 -o i.srec", "i.srec", 0x3FF00},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system(c.command), 0) << c.command;
    char complete[40];
    std::snprintf(complete, sizeof complete, "Complete: %08X-%08X", c.address, c.address + 255);
    EXPECT_TRUE(Contains(Run(std::string("RD ") + c.file), complete)) << c.command;
    EXPECT_EQ(Peek(c.address, 256), data_) << c.command;
  }
  // 65,536 one-byte records: srec_cat counts them in an S6 record.
  const std::vector<uint8_t> many = Pattern(65536, 99);
  WriteFile("many.bin", many);
  ASSERT_EQ(std::system("srec_cat many.bin -binary -offset 0x10000 -obs=1 -o many.srec"), 0);
  ASSERT_NE(ReadText("many.srec").find("\nS6"), std::string::npos);
  EXPECT_TRUE(Contains(Run("RD many.srec"), "Complete: 00010000-0001FFFF"));
  EXPECT_EQ(Peek(0x10000, many.size()), many);
  EXPECT_EQ(std::system("srec_cmp many.srec many.bin -binary -offset 0x10000 > /dev/null 2>&1"), 0);
}

// The form comes from the extension when it is S or MX (in any case), else from the first lines.
TEST_F(ImageFiles, TheFormComesFromTheExtensionOrTheFirstLines) {
  const std::string two = Record(1, 0x2000, {1, 2, 3}) + Record(9, 0, {});
  WriteFile("two.mx", two);
  WriteFile("two.bin", two);
  EXPECT_TRUE(Contains(Run("RD two.mx"), "Complete: 00002000-00002002"));
  EXPECT_EQ(Peek(0x2000, 3), (std::vector<uint8_t>{1, 2, 3}));
  // Two lines are too few to tell S-records: a raw file, which needs its address.
  EXPECT_EQ(Run("RD two.bin"), kBadFormat);
  EXPECT_TRUE(Contains(Run("RD two.bin,3000"), "Complete: 00003000-0000301D"));
  EXPECT_EQ(Peek(0x3000, 2), (std::vector<uint8_t>{'S', '1'}));
}

// The whole file is checked before its first byte is written: a file with any bad record, or
// that ends with neither an end record nor a count record that matches its data records,
// leaves memory as it was.
TEST_F(ImageFiles, AFileIsCheckedWholeBeforeAnythingIsWritten) {
  const std::string r1 = Record(1, 0x4000, {0x11, 0x22});
  const std::string r2 = Record(1, 0x4010, {0x33, 0x44});
  const std::string r3 = Record(1, 0x4020, {0x55, 0x66});
  const std::string end = Record(9, 0, {});
  std::string sum = r3;
  sum[9] = sum[9] == '5' ? '6' : '5';  // a data digit: the checksum no longer fits
  std::string digit = r3;
  digit[10] = 'G';
  std::string count = r3;
  count[3] = count[3] == '5' ? '6' : '5';  // the count byte one more than the record holds
  struct Case {
    std::string text;
    const char* output;
  } cases[] = {
      {r1 + r2 + sum + end, kChecksumError},
      {r1 + r2 + r3.substr(0, 9) + "\r\n" + end, kChecksumError},  // a truncated line
      {r1 + r2 + digit + end, kChecksumError},
      {r1 + r2 + count + end, kChecksumError},
      {r1 + r2 + "SX" + r3.substr(2) + end, kChecksumError},
      {r1 + r2 + "S4" + r3.substr(2) + end, kBadFileFormat},
      {r1 + r2 + r3, kBadFileFormat},                         // neither an end record nor a count
      {r1 + r2 + r3 + Record(5, 2, {}), kBadFileFormat},       // a count that misses a record
      {r1 + r2 + r3 + Record(5, 3, {}) + r1, kBadFileFormat},  // data after the count
      {r1 + r2 + r3.substr(0, 9), kChecksumError},             // the file cut inside a record
  };
  for (const Case& c : cases) {
    Type("F 4000,402F,FF");
    WriteFile("bad.s", c.text);
    const std::string out = Run("RD bad.s");
    EXPECT_TRUE(Contains(out, c.output)) << c.text << out;
    EXPECT_EQ(Peek(0x4000, 0x30), std::vector<uint8_t>(0x30, 0xFF)) << c.text;
  }
  const std::vector<uint8_t> none(2, 0xFF), one{0x11, 0x22}, three{0x55, 0x66};
  struct Good {
    std::string text;
  } good[] = {
      {"\r\n  " + r1 + "\n" + r2 + r3 + end},
      {Record(0, 0, {'h'}) + r1 + r2 + r3 + Record(5, 3, {})},  // a count record ends it
      {r1 + r2 + r3 + Record(6, 3, {}) + "\r\n"},
  };
  for (const Good& g : good) {
    Type("F 4000,402F,FF");
    WriteFile("good.s", g.text);
    EXPECT_TRUE(Contains(Run("RD good.s"), "Complete: 00004000-00004021")) << g.text;
    EXPECT_EQ(Peek(0x4000, 2), one) << g.text;
    EXPECT_EQ(Peek(0x4020, 2), three) << g.text;
  }
}

// Every range RD and WR would write is checked against the top of the address space and the
// board's memory map (RAM 0-3FFFFF and FE000000-FE0FFFFF, ROM FFF00000-FFFFFFFF) first: a
// refused file writes nothing, not even its records that lie inside the map.
TEST_F(ImageFiles, RangesOutsideTheMapOrPastTheTopAreRefused) {
  const std::string inside = Record(3, 0x4000, {0x11, 0x22});
  struct Case {
    std::string record;
    const char* output;
  } cases[] = {
      {Record(3, 0x00400000, {1, 2}), "\nバス／アドレス／マップエラー 00400000-00400001"},
      {Record(3, 0x003FFFFF, {1, 2}), "\nバス／アドレス／マップエラー 003FFFFF-00400000"},
      {Record(3, 0x80000000, {1, 2}), "\nバス／アドレス／マップエラー 80000000-80000001"},
      {Record(3, 0xFE0FFFF0, std::vector<uint8_t>(32, 7)), "\nバス／アドレス／マップエラー FE0FFFF0-FE10000F"},
      {Record(3, 0xFFFFFFF8, std::vector<uint8_t>(16, 7)), "\n アドレス指定が誤りです"},
  };
  for (const Case& c : cases) {
    Type("F 4000,400F,FF");
    Type("F FE0FFFF0,FE0FFFFF,FF");
    Type("F 0,F,FF");
    WriteFile("out.s", inside + c.record + Record(7, 0, {}));
    const std::string out = Run("RD out.s");
    EXPECT_TRUE(Contains(out, c.output)) << out;
    EXPECT_FALSE(Contains(out, "Complete")) << out;
    EXPECT_EQ(Peek(0x4000, 2), std::vector<uint8_t>(2, 0xFF)) << out;
    EXPECT_EQ(Peek(0xFE0FFFF0, 16), std::vector<uint8_t>(16, 0xFF)) << out;
    EXPECT_EQ(Peek(0, 16), std::vector<uint8_t>(16, 0xFF)) << out;
  }
  // A raw file: its whole length is checked at its address.
  Type("F 3FFF00,3FFFFF,FF");
  EXPECT_TRUE(Contains(Run("RD data.bin,3FFF80"), "\nバス／アドレス／マップエラー 003FFF80-0040007F"));
  EXPECT_EQ(Peek(0x3FFF80, 0x80), std::vector<uint8_t>(0x80, 0xFF));
  EXPECT_TRUE(Contains(Run("RD data.bin,FFFFFF80"), "\n アドレス指定が誤りです"));

  // WR: nothing is read and no file is made; an old file keeps its bytes.
  WriteFile("part.bin", std::string("old"));
  for (const char* line : {"WR part.bin,380000,47FFFF", "WR part.bin,3FFFF0,40000F", "WR w.s,3FFFF0,40000F"}) {
    const size_t mark = LogMark();
    EXPECT_TRUE(Contains(Run(line), "\nバス／アドレス／マップエラー ")) << line;
    EXPECT_TRUE(LogSince(mark).empty()) << line;
  }
  EXPECT_EQ(ReadText("part.bin"), "old");
  EXPECT_FALSE(std::filesystem::exists("w.s"));
  // Moved by the offset, the S-record addresses would pass FFFFFFFF.
  EXPECT_EQ(Run("WR w.s,0,FF,10"), "\n アドレス指定が誤りです");
  EXPECT_FALSE(std::filesystem::exists("w.s"));
}

// A write that does not stick (the ROM of the map) is found by reading the block back.
TEST_F(ImageFiles, AWriteThatDoesNotReadBackIsReported) {
  const std::vector<uint8_t> rom = Peek(0xFFF00100, 4);
  std::vector<uint8_t> other(4);
  for (size_t i = 0; i < 4; ++i) other[i] = static_cast<uint8_t>(~rom[i]);
  WriteFile("rom.s", Record(3, 0xFFF00100, other) + Record(7, 0, {}));
  const std::string out = Run("RD rom.s");
  EXPECT_TRUE(Contains(out, "\n Ｖｅｒｉｆｙエラー FFF00100")) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  EXPECT_EQ(Peek(0xFFF00100, 4), rom);
}

TEST_F(ImageFiles, RawBinaryFilesNeedAnAddress) {
  Type("F 5000,50FF,0");
  EXPECT_EQ(Run("RD data.bin"), kBadFormat);
  EXPECT_EQ(Peek(0x5000, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(Contains(Run("RD data.bin,5000"), "Complete: 00005000-000050FF"));
  EXPECT_EQ(Peek(0x5000, 256), data_);
  EXPECT_TRUE(Contains(Run("WR copy.bin,5000,50FF"), "Complete: 00005000-000050FF"));
  EXPECT_EQ(ReadText("copy.bin"), std::string(data_.begin(), data_.end()));
}

// Esc while a transfer runs cancels it. RD leaves memory as far as it was written; WR leaves
// the file it would have replaced as it was.
TEST_F(ImageFiles, EscCancelsATransfer) {
  std::string big;
  const std::vector<uint8_t> line(32, 0x5A);
  for (uint32_t at = 0; at < 0x100000; at += 32) big += Record(3, 0x100000 + at, line);
  WriteFile("big.s", big + Record(7, 0, {}));
  for (const char* command : {"WR big.s,0,FFFFF", "RD big.s"}) {
    // A command looks for a key first 300 ms after its line was taken: on a quiet machine the
    // whole transfer is over by then. The line is typed under a clock 10 s behind, so that
    // look comes with the transfer's first block whatever the machine's speed.
    host::UseFakeClock(host::Tick() - 10000);
    for (const char* c = command; *c; ++c) ASSERT_TRUE(driver_->SendKey(static_cast<uint8_t>(*c), 0, 0, true));
    host::UseRealClock();
    ASSERT_TRUE(driver_->SendKey(13, 0, 0, true));
    ASSERT_TRUE(driver_->RunUntilWaiting(true));
    Key(27);
    ASSERT_TRUE(driver_->RunUntilWaiting(false)) << command;
    const std::string out = driver_->TextAfter(command);
    EXPECT_TRUE(Contains(out, "Cancel                         \n>")) << command << out;
    EXPECT_FALSE(Contains(out, "Complete")) << command;
  }
  EXPECT_EQ(ReadText("big.s"), big + Record(7, 0, {}));
}

// A WR that cannot write every byte (the file size limit stands in for a full disk) keeps the
// old file byte for byte and leaves no temporary file beside it.
TEST_F(ImageFiles, AFailedWriteKeepsTheOldFile) {
  const std::string old = Record(3, 0x1000, data_) + "S70500000000FA\r\n";
  WriteFile("keep.s", old);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 12 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string out = Run("WR keep.s,0,FFFF");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_TRUE(Contains(out, "\n ディスクがいっぱいです")) << out;
  EXPECT_FALSE(Contains(out, "Complete")) << out;
  EXPECT_EQ(ReadText("keep.s"), old);
  for (const auto& entry : std::filesystem::directory_iterator("."))
    EXPECT_EQ(entry.path().filename().string().find("keep.s.~"), std::string::npos) << entry.path();
  // The same command with room to write replaces it.
  EXPECT_TRUE(Contains(Run("WR keep.s,0,FFFF"), "Complete: 00000000-0000FFFF"));
  EXPECT_EQ(ReadText("keep.s").size(), 0x10000 / 32 * 80 + 16);
}

TEST_F(ImageFiles, CommandErrors) {
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"WR x.s,1000,1000", kBadFormat},      {"WR x.s,1000,FFF", kBadFormat}, {"WR x.s", kBadFormat},
      {"WR x.s,1000", kBadFormat},           {"WR x.s,1000,10FF,0 9", kBadFormat},
      {"WR nodir/x.s,1000,10FF", "\nWrite nodir/x.s\n ファイルがクリエートできません"},
      {"RD missing.s", "\n 指定ファイルがありません"},
      {"RD data.bin,zz", "\n アドレス指定が誤りです"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.output) << c.line;
}

// Mutated S-record files never crash the reader or read past what it was given; it ends with a
// result for each.
class SRecordMutations : public clienttest::OnBoard {};

TEST_F(SRecordMutations, EveryMutationEndsWithAResult) {
  std::string base;
  const std::vector<uint8_t> data = Pattern(96);
  for (uint32_t at = 0; at < data.size(); at += 16)
    base += Record(1 + static_cast<int>(at / 32), 0x6000 + at, std::vector<uint8_t>(data.begin() + at, data.begin() + at + 16));
  base += Record(8, 0, {});
  uint32_t seed = 7;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    for (uint32_t edits = 1 + next(3); edits > 0 && !text.empty(); --edits) {
      const size_t at = next(static_cast<uint32_t>(text.size()));
      switch (next(4)) {
        case 0: text[at] = "0123456789ABCDEFSs\r\n x"[next(22)]; break;
        case 1: text.erase(at, 1); break;
        case 2: text.insert(at, 1, static_cast<char>(next(256))); break;
        default: text.resize(at); break;
      }
    }
    WriteFile("m.s", text);
    program::ImageFiles = program::ImageFileWords{};
    program::ImageFiles.File = engine::SysOpenFile("m.s", 0);
    ASSERT_GT(program::ImageFiles.File, 0);
    program::ImageFiles.FileSize = text.size();
    uint32_t first = 0, last = 0;
    const program::ImageStatus status = program::ReadSRecordImage(0, &first, &last);
    engine::SysCloseFile(program::ImageFiles.File);
    EXPECT_TRUE(status == program::ImageStatus::Ok || status == program::ImageStatus::FormatError ||
                status == program::ImageStatus::RecordError)
        << text;
    EXPECT_LE(program::ImageFiles.FilePosition, text.size()) << text;
  }
}

}  // namespace
