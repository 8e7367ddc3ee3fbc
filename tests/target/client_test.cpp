// The target-access client: connection options, connecting at start-up, error display,
// pattern fills and monitor lines.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/console_output.h"
#include "host/codepage.h"
#include "tests/target/client_fixture.h"

using namespace target;

namespace {

using clienttest::OnBoard;
using clienttest::TargetTest;

TEST(ConnectionOptions, ChooseTheChannelOrStopAtTheFirstBadOne) {
  struct Case {
    const char* text;
    int error, comDev, parameter;
  } cases[] = {
      {"", 0, 1, 96},
      {"-COM2:19200", 0, 2, 192},
      {"-COMD3 : 38400", 0, 3, 384},
      {"-BPS 3", 0, 1, 1152},
      {"-BPS115200", 0, 1, 1152},
      {"-ISA:300", 0, 9, 0x300},
      {"-ISA : 2aF", 0, 9, 0x2AF},
      {"-LPT2", 0, 11, 2},
      {"-PCI", 0, 10, 0},
      // The engine's own options are passed over, up to the next option.
      {"-B100,10 -XC -SD /src/a-b -TAB4 -COM4:576", 0, 4, 576},
      {"-LOG keys.rec -COM2:9600", 0, 2, 96},
      {"PROGRAM.ELF -COM2:9600", 0, 1, 96},
      // Bad options: the ones read before stay in force.
      {"-COM2:19200 -COM9:", 1, 2, 192},
      {"-BPS 9601", 1, 1, 96},
      {"-ISA:30G", 1, 1, 96},
      {"-ISA:3", 1, 1, 96},
      {"-ISA300", 1, 1, 96},
      {"-LPT4", 1, 1, 96},
      {"-CX", 1, 1, 96},
      {"-PCX -COM2", 1, 1, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetMonitorLinkState();
    EXPECT_EQ(ParseConnectionOptions(c.text), c.error);
    EXPECT_EQ(engine::Eng.ErrorFlag, c.error);
    EXPECT_EQ(MonitorLink.comDev, c.comDev);
    EXPECT_EQ(MonitorLink.comParameter, c.parameter);
  }
  ResetMonitorLinkState();
  ParseConnectionOptions("-COM1:1152 -LOG");
  EXPECT_EQ(MonitorLink.log.logSwitch, 1);
  ResetMonitorLinkState();
}

class Connect : public TargetTest {
 protected:
  void SetOptionText(const char* text) {
    std::snprintf(engine::Shared.SharedText, sizeof engine::Shared.SharedText, "%s ", text);
  }
};

TEST_F(Connect, OpensTheLinkAndLogsFromTheFirstByteWithLog) {
  linktest::InProcessBoard board;
  setenv("VXO_COM2", board.path().c_str(), 1);
  SetOptionText("-LOG -COM2:115200");
  ASSERT_EQ(ConnectTarget(), 0);
  EXPECT_EQ(TargetClient.Handle, 1);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(MonitorLink.comDev, 2);
  VxeClose(TargetClient.Handle);
  std::string log = linktest::ReadFile("VxoMon.log");
  EXPECT_NE(log.find("COM2"), std::string::npos) << log;
  EXPECT_NE(log.find("AA"), std::string::npos) << log;  // the sync of the connect
}

TEST_F(Connect, ASilentBoardEndsStartUpWithTheExitBox) {
  board::BoardOptions silent;
  silent.silent = true;
  linktest::InProcessBoard board(silent);
  setenv("VXO_COM1", board.path().c_str(), 1);
  SetOptionText("-LOG -COM1:1152");
  host::UseFakeClock();
  EXPECT_EQ(ConnectTarget(), 1);
  host::UseRealClock();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  const host::BoxRequest& box = boxes_.boxes[0];
  EXPECT_EQ(box.caption, "ORVALE ERROR");
  EXPECT_EQ(box.icon, host::BoxIcon::Stop);
  EXPECT_EQ(host::Cp932ToUtf8(box.text), "モニタプログラムに接続できません\nCOM1: " + board.path() + " (VXO_COM1)\nExit ORVALE");
  // The program ends here without closing the link: its log is already complete.
  const std::string log = linktest::ReadFile("VxoMon.log");
  EXPECT_NE(log.find("SND(T-C) AA"), std::string::npos) << log;
  EXPECT_NE(log.find("} END   VxeOpen() vxoerr - 0000000E"), std::string::npos) << log;
}

// A port that will not open is named with what stands in the way; a FIFO is refused without
// being opened (its open would wait for a writer).
TEST_F(Connect, APortThatWillNotOpenIsNamedWithTheCause) {
  linktest::InProcessBoard board;
  const std::string here = std::filesystem::current_path().string();
  std::ofstream("ポート.txt") << "x";
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int holder = open(board.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  struct Case {
    std::string device;
    const char* why;
  } cases[] = {
      {here + "/ポート.txt", "is a regular file, not a serial port"},
      {here + "/folder", "is a directory, not a serial port"},
      {here + "/fifo", "is a FIFO, not a serial port"},
      {here + "/missing", "does not exist"},
      {board.path(), "is in use by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    boxes_.boxes.clear();
    ResetMonitorLinkState();
    setenv("VXO_COM1", c.device.c_str(), 1);
    SetOptionText("-COM1:1152");
    EXPECT_EQ(ConnectTarget(), 1);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(host::Cp932ToUtf8(boxes_.boxes[0].text),
              "通信異常が発生しました\nCOM1: " + c.device + " (VXO_COM1) " + c.why + "\nExit ORVALE");
  }
  close(holder);
  unsetenv("VXO_COM1");
}

TEST_F(OnBoard, ReportTargetErrorShowsTheTextAndMakesItTheCommandError) {
  EXPECT_EQ(ReportTargetError(0), 0u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
  EXPECT_EQ(engine::Hs.StatusCode, 0);

  EXPECT_EQ(NoteTargetError(20), 20u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 0);
  EXPECT_EQ(engine::Hs.StatusCode, 0x1000);
  EXPECT_EQ(host::Cp932ToUtf8(TargetClient.TargetErrorText), "通信シーケンスに異常が発生しました");

  EXPECT_EQ(ReportTargetError(14), 14u);
  EXPECT_EQ(engine::Eng.ErrorFlag, 14);
  EXPECT_EQ(std::string(target::LastTargetErrorText()), TargetClient.TargetErrorText);
  EXPECT_EQ(host::Cp932ToUtf8(target::LastTargetErrorText()), "モニタプログラムに接続できません");
}

TEST_F(OnBoard, TypedWrappersMoveLittleEndianValues) {
  LinkWriteValue(0x3000, 0x11223344, 4);
  EXPECT_EQ(Peek(0x3000, 4), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));
  LinkWriteValue(0x3004, 0xABCD, 2);
  LinkWriteValue(0x3006, 0x5A, 1);
  EXPECT_EQ(LinkReadValue(0x3004, 2), 0xABCDu);
  EXPECT_EQ(LinkReadValue(0x3006, 1), 0x5Au);
  EXPECT_EQ(LinkReadValue(0x3000, 4), 0x11223344u);
  uint8_t block[6] = {};
  EXPECT_EQ(LinkReadBlock(block, 0x3002, sizeof block), 0u);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 6), (std::vector<uint8_t>{0x22, 0x11, 0xCD, 0xAB, 0x5A, 0x00}));
}

TEST_F(OnBoard, FillPatternRepeatsOneValueOrAWholePattern) {
  const uint32_t one[] = {0xA55A};
  EXPECT_EQ(TargetFillPattern(0x5000, 8, one, 1, 2), 0);
  EXPECT_EQ(Peek(0x5000, 10), (std::vector<uint8_t>{0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0, 0}));

  const uint32_t three[] = {1, 2, 3};
  EXPECT_EQ(TargetFillPattern(0x5100, 8, three, 3, 1), 0);  // the last piece is shortened
  EXPECT_EQ(Peek(0x5100, 9), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 0}));

  // A range larger than one fill request goes in pieces of 64 KB.
  const uint32_t word[] = {0xDEADBEEF};
  size_t mark = LogMark();
  EXPECT_EQ(TargetFillPattern(0x10000, 0x18000, word, 1, 4), 0);
  EXPECT_EQ(linktest::Matching(LogSince(mark), "'T'").size(), 2u);
  EXPECT_EQ(Peek(0x27FFC, 5), (std::vector<uint8_t>{0xEF, 0xBE, 0xAD, 0xDE, 0}));
}

TEST_F(OnBoard, MonitorLineSwitchesTheLinkLog) {
  char line[] = "&logon";
  target::CmdMonitorCommand(line);
  EXPECT_EQ(MonitorLink.log.logSwitch, 1);
  char off[] = "  & LOGOFF";
  target::CmdMonitorCommand(off);
  EXPECT_EQ(MonitorLink.log.logSwitch, 0);
}

}  // namespace
