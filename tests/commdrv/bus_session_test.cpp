// Debugging sessions through the engine over the ISA, PCI and ECP channels, with the board in
// this process behind its simulated card, compared with the same session over the serial line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "commdrv/vxodrv.h"
#include "host/dialogs.h"
#include "host/tick.h"
#include "portdrv/simulated_bus.h"
#include "target/breakpoints.h"
#include "target/monitor_link_state.h"
#include "target/register_table.h"
#include "target/run_control.h"
#include "target/target_client.h"
#include "target/vxe_interface.h"
#include "tests/target/link_fixture.h"
#include "tools/engine_driver.h"

using namespace target;

namespace {

namespace fs = std::filesystem;
using portdrv::BusKind;

// Runs a complete debugging session with the engine on a simulated card and checks that the board
// logs the same commands as in a serial session. The expected memory comes from readelf and
// objcopy, run through Shell, and is compared with the board's memory after the load.
// RunsAsOverTheSerialLine drives the engine in this process, then OverSerial repeats the steps of
// kScript in a separate program, and Commands strips both logs of what depends on timing. A last
// test checks the error when the board never answers.
std::string Shell(const std::string& command) {
  std::string out;
  // A command that cannot start gives an empty string, the same as one that prints nothing. Only
  // standard output is captured unless the command redirects its errors.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The loadable sections of the program as objcopy writes them, with their addresses.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> ObjcopySections(const std::string& file) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sections;
  // The W option keeps each section on one line, which the row pattern below depends on.
  const std::string table = Shell("readelf -SW " + file);
  // Accepts only PROGBITS rows with A among their flags. That leaves out .bss, which has no bytes
  // in the file, and debug sections, which are never loaded.
  const std::regex row(R"(\]\s+(\S+)\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+(\S*A\S*))");
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it) {
    const std::smatch& m = *it;
    // Naming the input format as generic little-endian ELF lets the host's objcopy read the
    // program without knowing its processor. Each pass overwrites section.bin, so it must be read
    // before the next one.
    Shell("objcopy -I elf32-little -O binary -j " + m[1].str() + " " + file + " section.bin");
    sections.push_back({static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16)), ReadBytes("section.bin")});
  }
  return sections;
}

// The board's log lines without their time column.
std::vector<std::string> LogLines(const std::string& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    // The time may be padded with blanks, so the text starts after the first blank that follows
    // it: "  12 sync AA" becomes "sync AA". A line with nothing after the time becomes an empty
    // string.
    const size_t time = line.find_first_not_of(' ');
    const size_t text = line.find(' ', time);
    lines.push_back(text == std::string::npos ? "" : line.substr(text + 1));
  }
  return lines;
}

// The lines without what depends on the moment: how many syncs it took to connect, and where
// the loop was when Esc stopped it.
std::string Commands(const std::vector<std::string>& log) {
  std::string out, last;
  for (const std::string& line : log) {
    // Only a run of equal syncs shrinks to one; a sync after another command is kept. The hang-up
    // line below does not update last, so it does not break such a run.
    if (line.rfind("sync AA", 0) == 0 && line == last) continue;
    // The serial line's end is logged; a card has no line to hang up.
    if (line == "hang-up") continue;
    last = line;
    out += std::regex_replace(line, std::regex("pc=[0-9A-F]{8}"), "pc=?") + "\n";
  }
  return out;
}

// The session: load the program, stop at main, run the loop and stop it with Esc.
const char* const kScript[] = {"L boardprog.elf", "BP main", "G", "#!sleep 500", "G", "#!sleep 300", "#!key Esc", "#!sleep 300"};

class BusSession : public ::testing::TestWithParam<BusKind> {
 protected:
  void SetUp() override {
    bin_ = std::getenv("VXO_BIN") ? std::getenv("VXO_BIN") : ".";
    // copy_file throws if the target exists, so this relies on a fresh working folder; folder_ is
    // constructed with the fixture, before SetUp.
    fs::copy_file(bin_ + "/VXODEBUG.CFG", "VXODEBUG.CFG");
    fs::copy_file(std::string(VXO_FIXTURE_DIR) + "/boardprog.elf", "boardprog.elf");
    sections_ = ObjcopySections("boardprog.elf");
    // Without sections the memory comparison would loop over nothing and pass, for example when
    // readelf is not installed.
    ASSERT_FALSE(sections_.empty());
  }

  // The board's log of the session over the serial line (vxoboard on a pseudo-terminal).
  std::vector<std::string> OverSerial() {
    fs::create_directories("serial");
    fs::copy_file("VXODEBUG.CFG", "serial/VXODEBUG.CFG");
    fs::copy_file("boardprog.elf", "serial/boardprog.elf");
    std::ofstream script("serial/script.txt");
    for (const char* line : kScript) script << line << "\n";
    // Closing flushes the script to disk before the shell command reads it.
    script.close();
    // The path is made absolute so that it means the same to the script program, which is given
    // its own working folder.
    const std::string folder = fs::absolute("serial").string();
    Shell(bin_ + "/engine-script --workdir " + folder + " --board --board-args '--log " + folder + "/board.log' < " +
        folder + "/script.txt > " + folder + "/transcript.txt 2>&1");
    return LogLines(folder + "/board.log");
  }

  static void Type(EngineDriver& driver, const std::string& line) { EXPECT_TRUE(driver.TypeLine(line)) << line; }
  // Advances the engine in steps of 10 ms, for at most 15000 ms. Both conditions are needed: the
  // run state must be idle and no start may be pending. Running out records a failure but does not
  // end the test, so the caller goes on.
  static void WaitForStop(EngineDriver& driver) {
    for (uint32_t waited = 0; waited < 15000; waited += 10) {
      if (target::Run.RunState == kRunIdle && !target::Run.TargetStarted) return;
      driver.RunFor(10);
    }
    ADD_FAILURE() << "no stop";
  }

  std::string bin_;
  linktest::ScratchFolder folder_;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sections_;
};

TEST_P(BusSession, RunsAsOverTheSerialLine) {
  portdrv::SimulatedBusOptions options;
  options.kind = GetParam();
  portdrv::SimulatedBus bus(options);
  bus.Install();
  std::vector<std::string> log;
  // Installed before the engine starts, so the log also holds the syncs of the connection.
  bus.board().SetLog([&log](std::string_view line) { log.emplace_back(line); });
  // The engine keeps this state in globals that outlive a test, so it is cleared before each
  // channel's session.
  ResetMonitorLinkState();
  ResetRunControl();
  ResetBreakPointTable();
  ResetRegisterTable();
  InstallRunControlHooks();
  EngineDriver::Options o;
  o.board = true;
  o.engineOptions = bus.ChannelOption();
  EngineDriver driver(o);
  ASSERT_TRUE(driver.Start()) << driver.Boxes();
  EXPECT_NE(driver.TranscriptUtf8().find("V831 simulated board\nROM: vxoboard monitor 1.00"), std::string::npos)
      << driver.TranscriptUtf8();

  Type(driver, "L boardprog.elf");
  for (const auto& [address, bytes] : sections_) {
    std::vector<uint8_t> memory(bytes.size());
    // Reads the board's memory directly, not over the channel, so an error in the transfer cannot
    // hide itself.
    for (size_t i = 0; i < bytes.size(); ++i) memory[i] = bus.board().memory().Read8(address + static_cast<uint32_t>(i));
    EXPECT_EQ(memory, bytes) << std::hex << address;
  }
  Type(driver, "BP main");
  Type(driver, "G");
  WaitForStop(driver);
  EXPECT_NE(driver.TextAfter("G").find("ﾌﾞﾚｰｸ No.= 1"), std::string::npos) << driver.TranscriptUtf8();
  Type(driver, "G");
  driver.RunFor(300);
  EXPECT_EQ(target::Run.RunState, kRunRunning);
  // 27 is the Esc character, the counterpart of the script's key line.
  EXPECT_TRUE(driver.SendKey(27, 0, 0));
  WaitForStop(driver);
  EXPECT_NE(driver.TextAfter("G").find("強制ブレーク"), std::string::npos) << driver.TranscriptUtf8();
  driver.RunFor(300);
  driver.Quit();
  DisconnectTarget();

  EXPECT_EQ(bus.hal().outsideGrant(), 0u);
  // The texts must match in full, so an additional, absent or reordered command on either side
  // fails the test.
  EXPECT_EQ(Commands(log), Commands(OverSerial()));
}

// The returned text becomes the end of the test's name, where gtest accepts only letters, digits
// and underscores.
std::string ChannelName(const ::testing::TestParamInfo<BusKind>& info) {
  switch (info.param) {
    case BusKind::Isa: return "Isa";
    case BusKind::Pci: return "Pci";
    default: return "Ecp";
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, BusSession, ::testing::Values(BusKind::Isa, BusKind::Pci, BusKind::Ecp), ChannelName);

class SilentBoard : public ::testing::Test {
 protected:
  linktest::ScratchFolder folder_;
};

TEST_F(SilentBoard, ConnectFailsWithTheMonitorError) {
  for (BusKind kind : {BusKind::Isa, BusKind::Pci, BusKind::Ecp}) {
    SCOPED_TRACE(static_cast<int>(kind));
    portdrv::SimulatedBusOptions options;
    options.kind = kind;
    options.board.silent = true;
    portdrv::SimulatedBus bus(options);
    bus.Install();
    ResetMonitorLinkState();
    VxeSetChannel(bus.ChannelKind(), bus.ChannelParameter());
    // The waits for a board that never answers then run on simulated time.
    host::UseFakeClock();
    VxeOpenParam param{};
    // The return value is 0 even though the connection failed; the failure is told by errorCode
    // alone.
    EXPECT_EQ(VxeOpen(&param), 0);
    EXPECT_EQ(param.errorCode, 14);
    VxeClose(1);
    host::UseRealClock();
  }
}

}  // namespace
