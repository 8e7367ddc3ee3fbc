// A failed link seen from the console, on the board in this process: an acknowledgement lost
// anywhere in a session, a board gone while the target runs, keys typed while a stop comes in,
// the top of the address space and a program that would run past it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "board/board.h"
#include "target/backtrace.h"
#include "target/breakpoints.h"
#include "target/monitor_link_state.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "tests/board/v830_asm.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kProgramBase = 0xFE000000;
constexpr uint32_t kMain = 0xFE00000C;
constexpr char kLinkFailureText[] = "通信シーケンスに異常が発生しました\n RESETで再接続します";
constexpr char kReconnectNote[] = "\n RESETで再接続します";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The board program and its bytes as objcopy lays them out from its first address.
std::vector<uint8_t> CopyProgram() {
  fs::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", "boardprog.elf");
  if (std::system("objcopy -I elf32-little -O binary boardprog.elf boardprog.bin") != 0) return {};
  return ReadBytes("boardprog.bin");
}

class Session : public ::testing::Test {
 protected:
  void StartBoard(const board::BoardOptions& options) {
    board_ = std::make_unique<linktest::InProcessBoard>(options);
    const char* bin = std::getenv("VXO_BIN");
    fs::copy_file(std::string(bin ? bin : ".") + "/VXODEBUG.CFG", "VXODEBUG.CFG");
  }
  // The engine on the board, as the front end starts it; false when the connect failed.
  bool StartEngine(const std::string& engineOptions = "") {
    linktest::UseDevice(board_->path());
    ResetRunControl();
    ResetBreakPointTable();
    ResetRegisterTable();
    ResetBacktrace();
    InstallRunControlHooks();
    EngineDriver::Options o;
    o.board = true;
    o.engineOptions = engineOptions;
    driver_ = std::make_unique<EngineDriver>(o);
    started_ = driver_->Start();
    return started_;
  }
  void TearDown() override {
    EndSession();
    board_.reset();
  }
  // EXIT, then the link is closed as the front end closes it at the end.
  void EndSession() {
    if (!driver_) return;
    if (started_) driver_->Quit();
    DisconnectTarget();
    transcript_ = driver_->TranscriptUtf8();
    boxes_ = driver_->Boxes();
    driver_.reset();
    ResetBreakPointTable();
    ResetRunControl();
  }
  void Type(const std::string& line) { ASSERT_TRUE(driver_->TypeLine(line)) << line; }
  bool WaitForRunEnd(uint32_t ms = 20000) {
    for (uint32_t waited = 0; waited < ms; waited += 10) {
      if (target::Run.RunState == kRunIdle && !target::Run.TargetStarted) return true;
      driver_->RunFor(10);
    }
    return false;
  }
  std::vector<std::string> BoardLog() { return board_->LogLines(); }
  bool BoardLogHas(const std::string& text) {
    for (const std::string& line : BoardLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<uint8_t> BoardBytes(uint32_t address, size_t count) {
    std::vector<uint8_t> bytes(count);
    board_->Inspect([&](board::Board& b) {
      for (size_t i = 0; i < count; ++i) bytes[i] = b.memory().Read8(address + static_cast<uint32_t>(i));
    });
    return bytes;
  }

  linktest::ScratchFolder folder_;
  std::unique_ptr<linktest::InProcessBoard> board_;
  std::unique_ptr<EngineDriver> driver_;
  bool started_ = false;
  std::string transcript_;
  std::string boxes_;
};

// L / BP main / G / R / EXIT with the N-th acknowledgement of the board lost. Every run that
// lost one shows the link's text, no register dump that was not read and no stop report
// without a run; after EXIT a fresh session on the same board finds the program as it was
// written, with no break instruction left. The board holds the program before the session, so
// its memory must equal it whatever the loss cut short. The last N lies past the session.
class DroppedAcknowledgement : public Session, public ::testing::WithParamInterface<uint32_t> {};
constexpr uint32_t kPastTheSession = 34;

TEST_P(DroppedAcknowledgement, NeverLooksLikeSuccessAndLeavesNoBreakBehind) {
  const std::vector<uint8_t> program = CopyProgram();
  ASSERT_FALSE(program.empty());
  board::BoardOptions options;
  options.drop_ack = GetParam();
  StartBoard(options);
  board_->Inspect([&](board::Board& b) { b.LoadImage(kProgramBase, program.data(), program.size()); });

  if (StartEngine()) {
    Type("L boardprog.elf");
    Type("BP main");
    Type("G");
    ASSERT_TRUE(WaitForRunEnd());
    Type("R");
  }
  EndSession();

  const bool dropped = BoardLogHas("(ack dropped)");
  // The table's last N loses nothing: every acknowledgement of the session has had its turn.
  if (GetParam() == kPastTheSession) {
    EXPECT_FALSE(dropped);
    EXPECT_NE(transcript_.find("ﾌﾞﾚｰｸ No.= 1"), std::string::npos) << transcript_;
  }
  // A connect that fails ends the program with its box; a session shows the text and the way back.
  const std::string shown = started_ ? transcript_ : boxes_;
  const std::string text = started_ ? kLinkFailureText : "通信シーケンスに異常が発生しました\nExit ORVALE";
  if (dropped) {
    EXPECT_NE(shown.find(text), std::string::npos) << shown;
  } else {
    EXPECT_EQ((transcript_ + boxes_).find("通信シーケンス"), std::string::npos) << transcript_ + boxes_;
  }
  // Registers are only ever shown as read at the stop, at main; a stop only after a run.
  for (size_t at = transcript_.find("    PC:"); at != std::string::npos; at = transcript_.find("    PC:", at + 1)) {
    EXPECT_EQ(transcript_.substr(at, 15), "    PC:FE00000C") << transcript_;
  }
  if (transcript_.find("ﾌﾞﾚｰｸ No.= 1") != std::string::npos) {
    EXPECT_TRUE(BoardLogHas("stop FF")) << transcript_;
  }

  EXPECT_EQ(BoardBytes(kProgramBase, program.size()), program);
  if (dropped) {
    // A fresh session through the link: the program, and no break at main.
    linktest::UseDevice(board_->path());
    VxeOpenParam param{};
    ASSERT_EQ(VxeOpen(&param), 1);
    VxeInit(1);
    std::vector<uint8_t> read(program.size());
    uint32_t length = static_cast<uint32_t>(read.size());
    VxeAddress at{1, 0, kProgramBase};
    EXPECT_EQ(VxeReadMemory(1, &at, &length, read.data()), 0u);
    EXPECT_EQ(read, program);
    EXPECT_NE(read[kMain - kProgramBase] | read[kMain - kProgramBase + 1] << 8, 0x6C24);
    VxeClose(1);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAcknowledgement, DroppedAcknowledgement, ::testing::Range(1u, kPastTheSession + 1));

// Connect, L, UX, D, R and K with the N-th acknowledgement lost: every row shows what the
// board holds, or the unreadable form; never a value that was not read. The link's text ends
// its line and stands once before the first prompt. The last N lies past the session.
class DroppedAcknowledgementInRows : public Session, public ::testing::WithParamInterface<uint32_t> {};
constexpr uint32_t kPastTheRows = 50;
constexpr uint32_t kDumpAt = 0xFE000100;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::vector<std::smatch> Rows(const std::string& text, const std::regex& row) {
  std::vector<std::smatch> rows;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back(*it);
  return rows;
}

TEST_P(DroppedAcknowledgementInRows, NoRowShowsAValueThatWasNotRead) {
  const std::vector<uint8_t> program = CopyProgram();
  ASSERT_FALSE(program.empty());
  board::BoardOptions options;
  options.drop_ack = GetParam();
  StartBoard(options);
  board_->Inspect([&](board::Board& b) {
    b.LoadImage(kProgramBase, program.data(), program.size());
    for (uint32_t i = 0; i < 16; ++i) b.memory().Write8(kDumpAt + i, static_cast<uint8_t>(0xA0 + i));
  });
  if (StartEngine("-XG")) {
    Type("L boardprog.elf");
    Type("UX FE000000,FE00003F");
    Type("D FE000100");
    Type("R");
    Type("K");
  }
  EndSession();
  const bool dropped = BoardLogHas("(ack dropped)");
  auto halfword = [&](uint32_t at) {
    const std::vector<uint8_t> bytes = BoardBytes(at, 2);
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X", bytes[1], bytes[0]);
    return std::string(text);
  };

  // Listing rows: address, the code columns, the text.
  const std::regex listing(R"((?:^|\n)([0-9A-F]{8}) ([0-9A-F?]{4})([0-9A-F? ]{4})    ([^\n]*))");
  size_t listed = 0;
  for (const std::smatch& m : Rows(transcript_, listing)) {
    const uint32_t at = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    const std::string first = m[2], second = m[3], text = m[4];
    if (first != "????") {
      EXPECT_EQ(first, halfword(at)) << m[0] << "\n" << transcript_;
    }
    if (second != "    " && second != "????") {
      EXPECT_EQ(second, halfword(at + 2)) << m[0] << "\n" << transcript_;
    }
    if (text == "???") {
      EXPECT_TRUE(first == "????" || second == "????") << m[0] << "\n" << transcript_;
    }
    ++listed;
  }
  // Dump rows: the bytes the board holds, or "????".
  const std::regex dump(R"((?:^|\n)([0-9a-f]{8})  ((?:[0-9a-f]{2} ){8} (?:[0-9a-f]{2} ){8}))");
  for (const std::smatch& m : Rows(transcript_, dump)) {
    const uint32_t at = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    std::string expected;
    const std::vector<uint8_t> bytes = BoardBytes(at, 16);
    for (int i = 0; i < 16; ++i) {
      char text[4];
      std::snprintf(text, sizeof text, "%02x ", bytes[i]);
      expected += text;
      if (i == 7) expected += ' ';
    }
    EXPECT_EQ(m[2].str(), expected) << transcript_;
  }
  // R: the registers, or the link's text in their place; never both.
  if (const size_t at = transcript_.find(">R\n"); at != std::string::npos) {
    const std::string r = transcript_.substr(at, transcript_.find(">K\n") - at);
    if (r.find(kReconnectNote) != std::string::npos) {
      EXPECT_EQ(r.find("PC:"), std::string::npos) << transcript_;
    }
  }
  // K: no frame once the link has failed, in the command or before it.
  if (const size_t at = transcript_.rfind(">K\n"); at != std::string::npos) {
    const std::string k = transcript_.substr(at);
    if (k.find(kReconnectNote) != std::string::npos) {
      EXPECT_EQ(k.find("_start()"), std::string::npos) << transcript_;
    }
  }

  // The link's text ends its line, and is told once before the first prompt.
  for (size_t at = transcript_.find(kReconnectNote); at != std::string::npos;
       at = transcript_.find(kReconnectNote, at + 1)) {
    const size_t end = at + std::strlen(kReconnectNote);
    EXPECT_TRUE(end == transcript_.size() || transcript_[end] == '\n') << transcript_;
  }
  EXPECT_LE(Count(transcript_.substr(0, transcript_.find("\n>")), kReconnectNote), 1u) << transcript_;

  if (GetParam() == kPastTheRows) {
    // Past the session nothing is lost, and every row was read: the listing, the dump with
    // the bytes put there, R and the frame of K.
    EXPECT_FALSE(dropped);
    EXPECT_GT(listed, 16u) << transcript_;
    EXPECT_NE(transcript_.find("\nFE00003E "), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("FE000100  A0 A1 A2 A3"), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("    PC:"), std::string::npos) << transcript_;
    EXPECT_NE(transcript_.find("_start()"), std::string::npos) << transcript_;
  } else if (dropped && started_) {
    EXPECT_NE(transcript_.find(kLinkFailureText), std::string::npos) << transcript_;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAcknowledgement, DroppedAcknowledgementInRows, ::testing::Range(1u, kPastTheRows + 1));

// RD with the N-th acknowledgement lost: a transfer the link cut short answers with the link's
// text alone, never as a bad file, a verify difference or a completed read. The last N lies
// past the session and reads the file whole.
class DroppedAcknowledgementInImageRead : public Session, public ::testing::WithParamInterface<uint32_t> {};
constexpr uint32_t kPastTheImageRead = 8;

TEST_P(DroppedAcknowledgementInImageRead, ACutTransferIsTheLinksFailureOnly) {
  std::ofstream("img.s") << "S00600004844521B\r\n"
                            "S315FE000100000102030405060708090A0B0C0D0E0F73\r\n"
                            "S705FE000100FB\r\n";
  board::BoardOptions options;
  options.drop_ack = GetParam();
  StartBoard(options);
  if (StartEngine()) Type("RD img.s");
  EndSession();
  if (!started_) return;  // the connect took the loss: the start-up tests cover it
  const size_t rd = transcript_.find(">RD img.s");
  ASSERT_NE(rd, std::string::npos) << transcript_;
  const std::string answer = transcript_.substr(rd);
  if (BoardLogHas("(ack dropped)")) {
    EXPECT_NE(answer.find(kLinkFailureText), std::string::npos) << answer;
    for (const char* wrong : {"チェックサム", "Ｖｅｒｉｆｙ", "Complete"}) EXPECT_EQ(answer.find(wrong), std::string::npos) << answer;
  } else {
    EXPECT_EQ(GetParam(), kPastTheImageRead) << answer;
    EXPECT_NE(answer.find("Complete: FE000100-FE00010F"), std::string::npos) << answer;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAcknowledgement, DroppedAcknowledgementInImageRead,
                         ::testing::Range(1u, kPastTheImageRead + 1));

// A loop that runs until the test plants a break instruction in it from the board's side,
// with a breakpoint at FE000110 that it never reaches.
constexpr uint32_t kLoop = 0xFE000100;

class RunningSession : public Session {
 protected:
  void SetUp() override {
    StartBoard({});
    v830asm::Program loop(kLoop);
    loop.addi5(1, 10).b_to(v830asm::kT, kLoop);
    const std::vector<uint8_t> bytes = loop.bytes();
    board_->Inspect([&](board::Board& b) { b.LoadImage(kLoop, bytes.data(), bytes.size()); });
    ASSERT_TRUE(StartEngine());
    Type("BP FE000110");
    Type("_pc=FE000100");
    Type("G");
    driver_->RunFor(100);
    ASSERT_EQ(target::Run.RunState, kRunRunning);
  }
};

// The board goes away while the program runs: reading memory then stops nothing by a reset,
// starts nothing again, and answers with the link's text at once.
TEST_F(RunningSession, AReadAfterTheBoardIsGoneIsAnsweredWithTheLinksText) {
  board_.reset();
  Type("U FE000100");
  const std::string output = driver_->TextAfter("U FE000100");
  EXPECT_NE(output.find(kReconnectNote), std::string::npos) << driver_->TranscriptUtf8();
  EXPECT_EQ(output.find("ﾌﾞﾚｰｸ"), std::string::npos) << output;
  EXPECT_EQ(output.find("    PC:"), std::string::npos) << output;
  EXPECT_EQ(target::Run.RunState, kRunIdle);
  EXPECT_FALSE(target::Run.TargetStarted);
  // The failure itself is still what the link holds: no reconnect was tried meanwhile.
  EXPECT_NE(MonitorLink.VxoError, 0u);
  EXPECT_NE(MonitorLink.VxoError, 14u);
  Type("R");
  EXPECT_NE(driver_->TextAfter("R").find(kReconnectNote), std::string::npos) << driver_->TranscriptUtf8();
}

// Giving up the session with the board gone: RESET cannot reconnect and names the address
// that still holds a break instruction, and so does the end of the session.
TEST_F(RunningSession, BreaksThatCannotBeRestoredAreNamed) {
  board_.reset();
  Type("U FE000100");
  Type("RESET");
  const std::string reset = driver_->TextAfter("RESET");
  EXPECT_NE(reset.find("ブレーク命令が残っています:\n FE000110"), std::string::npos) << reset;
  EndSession();
  EXPECT_NE(boxes_.find("ブレーク命令が残っています:\nFE000110"), std::string::npos) << boxes_;
}

// A stop that comes in while a command line is half typed is reported first; the keys typed
// so far come back on the new line, so the rest of the typing completes them.
TEST_F(RunningSession, KeysTypedWhenAStopComesAreKept) {
  for (char c : std::string("EXI")) ASSERT_TRUE(driver_->SendKey(static_cast<uint8_t>(c), 0, 0));
  board_->Inspect([](board::Board& b) { b.memory().Write16(kLoop, 0x6C24); });
  ASSERT_TRUE(WaitForRunEnd());
  driver_->RunFor(100);
  ASSERT_TRUE(driver_->SendKey('T', 0, 0));
  ASSERT_TRUE(driver_->SendKey(13, 0, 0));
  driver_->RunFor(100);
  EXPECT_TRUE(driver_->QuitSeen()) << driver_->TranscriptUtf8();
}

class TopOfSpace : public Session {
 protected:
  void SetUp() override {
    StartBoard({});
    ASSERT_TRUE(StartEngine());
  }
  // Commands logged by the board whose end address (the second operand) lies at or below
  // their start: an end that wrapped.
  std::vector<std::string> WrappedEnds() {
    std::vector<std::string> wrapped;
    const std::regex ranged("^'[PQRST]' ([0-9A-F]{8}) ([0-9A-F]{8})");
    for (const std::string& line : BoardLog()) {
      std::smatch m;
      if (std::regex_search(line, m, ranged) && std::stoul(m[2], nullptr, 16) <= std::stoul(m[1], nullptr, 16))
        wrapped.push_back(line);
    }
    return wrapped;
  }
};

TEST_F(TopOfSpace, TheLastSixteenBytesAreListedAndTheLinkStaysUp) {
  const std::vector<uint8_t> top = {0x01, 0x0A, 0x02, 0x0A, 0x03, 0x0A, 0x04, 0x0A,
                                    0x05, 0x0A, 0x06, 0x0A, 0x07, 0x0A, 0x08, 0x0A};
  board_->Inspect([&](board::Board& b) { b.LoadImage(0xFFFFFFF0, top.data(), top.size()); });
  Type("UX FFFFFFF0");
  const std::string listing = driver_->TextAfter("UX FFFFFFF0");
  for (const char* row : {"FFFFFFF0 0A01", "FFFFFFF8 0A05", "FFFFFFFE 0A08"})
    EXPECT_NE(listing.find(row), std::string::npos) << row << "\n" << listing;
  Type("VER");
  EXPECT_NE(driver_->TextAfter("VER").find("ROM: vxoboard monitor"), std::string::npos) << driver_->TextAfter("VER");
  EXPECT_EQ(MonitorLink.VxoError, 0u);
  EXPECT_EQ(WrappedEnds(), std::vector<std::string>{});
}

// A program with a section that runs past FFFFFFFF is refused with the address message before
// anything reaches the board.
TEST_F(TopOfSpace, AProgramRunningPastTheTopIsRefusedUnwritten) {
  CopyProgram();
  std::vector<uint8_t> elf = ReadBytes("boardprog.elf");
  // Section headers at e_shoff, 40 bytes each; .data (section 2) moves to FFFFFFF8, and so
  // does the program header that loads it.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) elf[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  auto get32 = [&](size_t at) {
    return static_cast<uint32_t>(elf[at] | elf[at + 1] << 8 | elf[at + 2] << 16 | elf[at + 3] << 24);
  };
  const size_t sections = get32(32), programHeaders = get32(28);
  ASSERT_EQ(get32(sections + 2 * 40 + 12), 0xFE001000u);
  put32(sections + 2 * 40 + 12, 0xFFFFFFF8);
  put32(programHeaders + 32 + 8, 0xFFFFFFF8);
  put32(programHeaders + 32 + 12, 0xFFFFFFF8);
  std::ofstream("wrap.elf", std::ios::binary).write(reinterpret_cast<const char*>(elf.data()),
                                                    static_cast<std::streamsize>(elf.size()));
  Type("L wrap.elf");
  EXPECT_NE(driver_->TextAfter("L wrap.elf").find("\n アドレス指定が誤りです"), std::string::npos)
      << driver_->TextAfter("L wrap.elf");
  EXPECT_FALSE(BoardLogHas("'Q'"));
  EXPECT_EQ(MonitorLink.VxoError, 0u);
}

}  // namespace
