// RD and WR against the board: S-record files that the S-record tools accept and compare equal,
// files of objcopy and srec_cat read back, records checked whole before anything is written,
// raw binary files, the command errors, and a mutation run over the S-record reader.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_words.h"
#include "engine/host_services.h"
#include "program/image_files.h"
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
  std::vector<uint8_t> data_;
};

TEST_F(ImageFiles, WrittenSRecordsPassTheToolsAndReadBack) {
  EXPECT_TRUE(Contains(Run("WR out.s,1000,10FF"), "Complete: 00001000-000010ff"));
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
  EXPECT_TRUE(Contains(Run("RD off.s,3000"), "Complete: 00003000-0000300f"));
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
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system(c.command), 0) << c.command;
    char complete[40];
    std::snprintf(complete, sizeof complete, "Complete: %08x-%08x", c.address, c.address + 255);
    EXPECT_TRUE(Contains(Run(std::string("RD ") + c.file), complete)) << c.command;
    EXPECT_EQ(Peek(c.address, 256), data_) << c.command;
  }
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
  EXPECT_TRUE(Contains(Run("RD two.bin,3000"), "Complete: 00003000-0000301d"));
  EXPECT_EQ(Peek(0x3000, 2), (std::vector<uint8_t>{'S', '1'}));
}

TEST_F(ImageFiles, ABadRecordIsNotWrittenAndEndsTheRead) {
  const std::string r1 = Record(1, 0x4000, {0x11, 0x22});
  const std::string r2 = Record(1, 0x4010, {0x33, 0x44});
  const std::string r3 = Record(1, 0x4020, {0x55, 0x66});
  const std::string end = Record(9, 0, {});
  std::string digit = r2;
  digit[9] = digit[9] == '3' ? '4' : '3';  // a data digit
  std::string nonHex = r2;
  nonHex[10] = 'G';
  struct Case {
    std::string text;
    const char* output;
    bool r1Written, r3Written;
  } cases[] = {
      {r1 + digit + r3 + end, kChecksumError, true, false},
      {r1 + nonHex + r3 + end, kChecksumError, true, false},
      {r1 + "S1020000FD\r\n" + r3 + end, kChecksumError, true, false},  // a count below the address
      {r1 + "SX" + r2.substr(2) + r3 + end, kChecksumError, true, false},
      {r1 + "S4" + r2.substr(2) + r3 + end, kBadFileFormat, true, false},
      {r1 + r2 + r3, kBadFileFormat, true, true},  // no end record: every data record is written
      {"\r\n  " + r1 + "\n" + r2 + r3 + end, "Complete: 00004000-00004021", true, true},
  };
  for (const Case& c : cases) {
    Type("F 4000,402F,FF");
    WriteFile("bad.s", c.text);
    const std::string out = Run("RD bad.s");
    EXPECT_TRUE(Contains(out, c.output)) << c.text << out;
    EXPECT_EQ(Peek(0x4000, 2), (c.r1Written ? std::vector<uint8_t>{0x11, 0x22} : std::vector<uint8_t>{0xFF, 0xFF})) << c.text;
    if (c.text.find(digit) != std::string::npos || c.text.find(nonHex) != std::string::npos) {
      EXPECT_EQ(Peek(0x4010, 2), (std::vector<uint8_t>{0xFF, 0xFF})) << c.text;
    }
    EXPECT_EQ(Peek(0x4020, 2), (c.r3Written ? std::vector<uint8_t>{0x55, 0x66} : std::vector<uint8_t>{0xFF, 0xFF})) << c.text;
  }
}

TEST_F(ImageFiles, RawBinaryFilesNeedAnAddress) {
  Type("F 5000,50FF,0");
  EXPECT_EQ(Run("RD data.bin"), kBadFormat);
  EXPECT_EQ(Peek(0x5000, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(Contains(Run("RD data.bin,5000"), "Complete: 00005000-000050ff"));
  EXPECT_EQ(Peek(0x5000, 256), data_);
  EXPECT_TRUE(Contains(Run("WR copy.bin,5000,50FF"), "Complete: 00005000-000050ff"));
  EXPECT_EQ(ReadText("copy.bin"), std::string(data_.begin(), data_.end()));
}

// Esc while a transfer runs cancels it; what was moved so far stays.
TEST_F(ImageFiles, EscCancelsATransfer) {
  for (const char* line : {"WR big.s,0,FFFFF", "RD big.s"}) {
    Type(line);
    Key(27);
    const std::string out = driver_->TextAfter(line);
    EXPECT_TRUE(Contains(out, "Cancel                         \n>")) << line << out;
    EXPECT_FALSE(Contains(out, "Complete")) << line;
  }
}

TEST_F(ImageFiles, CommandErrors) {
  struct Case {
    const char* line;
    const char* output;
  } cases[] = {
      {"WR x.s,1000,1000", kBadFormat},      {"WR x.s,1000,FFF", kBadFormat}, {"WR x.s", kBadFormat},
      {"WR x.s,1000", kBadFormat},           {"WR x.s,1000,10FF,0 9", kBadFormat},
      {"WR nodir/x.s,1000,10FF", "\nWrite nodir/x.s\n コマンドのフォーマットが不正です"},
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
