// The link's trace "VxoMon.log" and its error log "VxoMon.err".
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "target/link_log.h"
#include "target/monitor_link_state.h"
#include "tests/target/link_fixture.h"

namespace {

using linktest::ReadFile;

class LinkLog : public ::testing::Test {
 protected:
  void SetUp() override { ResetMonitorLinkState(); }
  void TearDown() override { ResetMonitorLinkState(); }
  linktest::ScratchFolder folder_;
};

const char kTime[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}";

TEST_F(LinkLog, SwitchedOffLeavesTheHeaderAndANote) {
  // The speed is given in hundreds, so 1152 appears as 115200 in the header.
  VxoOpenLog(1, 1152, "ORVALE", "1.00");
  VxoLogByte(kLogSend, kLogCommand, 0xAA, 0);  // nothing more is written
  std::string text = ReadFile("VxoMon.log");
  std::regex header(
      "# ORVALE  Ver 1\\.00\n# Logging file\n#\n#   DATE: [0-9]{4}/[0-9]{2}/[0-9]{2}  TIME: "
      "[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}\n#   PORT: COM1 - 115200\n#\n\n# Don't Logging\n");
  // regex_match must cover the whole file, so the byte logged above would make it fail if it had
  // been written.
  EXPECT_TRUE(std::regex_match(text, header)) << text;
  // A negative descriptor means that no log file is held open.
  EXPECT_LT(MonitorLink.log.logFile, 0);

  VxoOpenLog(9, 0x300, "ORVALE", "1.00");
  // Port 9 is shown as BUS, and the speed argument 0x300 does not appear on that line.
  EXPECT_NE(ReadFile("VxoMon.log").find("#   PORT: BUS    \n#\n"), std::string::npos);
}

TEST_F(LinkLog, BytesRunTwentyFivePerLineAndAFailureStartsAfresh) {
  MonitorLink.log.logSwitch = 1;
  VxoOpenLog(2, 96, "P", "V");
  // Thirty bytes make one line of 25 and a second of 5, which has a time but blanks in place of
  // the direction.
  for (int i = 0; i < 30; ++i) VxoLogByte(kLogReceive, kLogData, static_cast<uint8_t>(i), 0);
  // A change of direction and kind begins a new line even though the previous one is not full.
  VxoLogByte(kLogSend, kLogCommand, 0x41, 0);
  VxoLogByte(kLogSend, kLogCommand, 0x42, 0);
  // The non-zero last argument marks the byte as failed: it gets its own line, with F instead of T
  // in the brackets.
  VxoLogByte(kLogSend, kLogCommand, 0x43, 3);
  VxoLogCall(kLogBegin, "VxeOpen()", "ComDev", 2);
  VxoCloseLog();
  std::string text = ReadFile("VxoMon.log");
  std::string first25 = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 ";
  std::string expected = std::string("#\n\n") + kTime + ": RCV\\(T-D\\) " + first25 + "\n" + kTime +
                         ":          19 1A 1B 1C 1D \n" + kTime + ": SND\\(T-C\\) 41 42 \n" + kTime +
                         ": SND\\(F-C\\) 43 \n" + kTime +
                         ": BEGIN \\{ VxeOpen\\(\\) ComDev - 00000002\n\n# End of Logging\n$";
  // regex_search suffices because the pattern starts at the end of the header; the closing $ ties
  // it to the end of the file.
  EXPECT_TRUE(std::regex_search(text, std::regex(expected))) << text;
  // The name of the last call stays in the state, with a colon added, after the log is closed.
  // Error groups use it as their prefix.
  EXPECT_STREQ(MonitorLink.log.callName, "VxeOpen():");
}

TEST_F(LinkLog, FailedTransferAppendsAGroupWhileTheTraceGoesOn) {
  MonitorLink.log.logSwitch = 1;
  MonitorLink.log.errorLogSwitch = 1;
  VxoOpenLog(1, 96, "P", "V");
  // Sets the call name that the error group's first line shows before VxoRcvAck().
  VxoLogCall(kLogBegin, "VxeReadMemory()", "address", 0x1000);
  // The numbers come out in hexadecimal: 20 is 14, the times 100, 5000 and 5100 are 64, 1388 and
  // 13EC, and the last value is FF.
  VxoLogErrorGroup("VxoRcvAck()", 20, 100, 5000, 5100, "VxoRcvAck() ", "Ack.code", 0xFF);
  VxoLogByte(kLogReceive, kLogResponse, 0x00, 0);
  VxoCloseLog();
  std::string errors = ReadFile("VxoMon.err");
  std::string t = kTime;
  // A group begins with a newline and ends without one, so groups can be appended directly after
  // each other.
  std::regex group("\n" + t + ": BEGIN \\{ VxeReadMemory\\(\\): VxoRcvAck\\(\\) - 00000014\n" + t +
                   ":   INFO  B_TIME    - 00000064\n" + t + ":   INFO  D_TIME    - 00001388\n" + t +
                   ":   INFO  E_TIME    - 000013EC\n" + t + ": \\} END   VxoRcvAck\\(\\)  Ack.code - 000000FF");
  EXPECT_TRUE(std::regex_match(errors, group)) << errors;
  // This byte was logged after the error group, so the trace stayed open while the error log was
  // written.
  EXPECT_NE(ReadFile("VxoMon.log").find("RCV(T-R) 00"), std::string::npos);

  MonitorLink.log.errorLogSwitch = 0;
  VxoLogErrorGroup("VxoRcvAck()", 20, 100, 5000, 5100, "VxoRcvAck() ", "Ack.code", 0xFF);
  // With the switch off, the same call appends nothing and the earlier group stays in place.
  EXPECT_EQ(ReadFile("VxoMon.err"), errors);
  VxoDeleteErrorLog();
  EXPECT_EQ(ReadFile("VxoMon.err"), "");
}

// The trace reaches the file at the end of every call and at every failed byte, so a session
// that never closes its log (a start-up that failed) leaves it whole.
TEST_F(LinkLog, TheTraceIsWrittenThroughAtEveryCallsEndAndEveryFailure) {
  MonitorLink.log.logSwitch = 1;
  VxoOpenLog(1, 96, "P", "V");
  VxoLogCall(kLogBegin, "VxeOpen()", "ComDev", 1);
  // A byte without an error, so the steps below are what must bring text to the file.
  VxoLogByte(kLogSend, kLogCommand, 0xAA, 0);

  struct Step {
    const char* what;
    std::function<void()> log;
    const char* written;
  };
  // The order matters: the failed byte is checked before the call's end, which would write out
  // pending text as well.
  const Step steps[] = {
      {"a failed byte", [] { VxoLogByte(kLogReceive, kLogResponse, 0x00, 2); }, "RCV(F-R) 00 "},
      {"a call's end", [] { VxoLogCall(kLogEnd, "VxeOpen()", "vxoerr", 14); }, "} END   VxeOpen() vxoerr - 0000000E"},
  };
  for (const Step& step : steps) {
    step.log();
    // The log is still open here, so this sees just what has already been handed to the file.
    const std::string text = ReadFile("VxoMon.log");
    EXPECT_NE(text.find(step.written), std::string::npos) << step.what << "\n" << text;
    // The closing note would mean that the log had been closed rather than written through.
    EXPECT_EQ(text.find("# End of Logging"), std::string::npos) << step.what;
  }
}

}  // namespace
