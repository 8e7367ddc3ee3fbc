// The ISA, PCI and ECP channels through the library's exports, over simulated cards in front
// of the board in this process, on the fake clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "commdrv/ecp_channel.h"
#include "commdrv/pci_channel.h"
#include "commdrv/vxodrv.h"
#include "host/tick.h"
#include "portdrv/dispatch.h"
#include "portdrv/driver_codes.h"
#include "portdrv/simulated_bus.h"

namespace {

using portdrv::BusKind;
using portdrv::SimulatedBusOptions;

// Opens the ISA, PCI and ECP channels through the library's exported calls and checks return
// codes, port accesses, elapsed time and what remains after a close. A test builds options with
// Kind, gives them to Use, which installs a fresh simulated bus, and then opens the channel with
// that bus's own kind and parameter. The exports take no handle, so the open channel is state
// shared by the whole process and must be closed before its bus is replaced. The bus's hal()
// supplies the access counts and grant checks that show whether a call reached a port.
constexpr uint8_t kSync = 0xAA;  // the monitor echoes it

class BusChannel : public ::testing::Test {
 protected:
  // Time must be simulated before a channel opens, because the tests below compare waits to the
  // exact millisecond.
  void SetUp() override { host::UseFakeClock(0x10000); }
  void TearDown() override {
    // Closing comes first, so the library gives its ports back while the bus behind them still
    // exists.
    VxeCloseCommonDriver();
    bus_.reset();
    host::UseRealClock();
    portdrv::ResetPortDriver();
  }
  // Safe to call repeatedly within a test. The new bus is constructed before the assignment
  // destroys the old one, and Install runs after both, so the installed bus is the new one. The
  // returned reference is good until the next Use or TearDown.
  portdrv::SimulatedBus& Use(const SimulatedBusOptions& options) {
    VxeCloseCommonDriver();
    bus_ = std::make_unique<portdrv::SimulatedBus>(options);
    bus_->Install();
    return *bus_;
  }
  // Needs a Use beforehand, since bus_ is null until then.
  int Open() { return VxeOpenCommonDriver(bus_->ChannelKind(), bus_->ChannelParameter()); }
  static SimulatedBusOptions Kind(BusKind kind) {
    SimulatedBusOptions o;
    o.kind = kind;
    return o;
  }
  // Milliseconds that f takes on the fake clock.
  template <typename F>
  static uint32_t Took(F f) {
    const uint32_t start = host::Tick();
    f();
    // The unsigned difference stays right even if the tick wraps between the two readings.
    return host::Tick() - start;
  }

  std::unique_ptr<portdrv::SimulatedBus> bus_;
};

constexpr BusKind kKinds[] = {BusKind::Isa, BusKind::Pci, BusKind::Ecp};

// Runs a table of 19 cases, seven for particular kinds and four for each of the three kinds. Each
// case gets a new bus, must fail with its own code, and must then leave the other exports refusing
// without another port access.
TEST_F(BusChannel, FailedOpensGiveTheirCodeAndKeepNothing) {
  struct Case {
    const char* what;
    SimulatedBusOptions options;
    int parameter;  // -1: the bus's own
    int code;
  };
  std::vector<Case> cases;
  // Starts from the plain options of the kind and lets change alter them before they are stored,
  // so each row states only how it differs from a working card.
  auto add = [&cases](const char* what, BusKind kind, int code, auto change, int parameter = -1) {
    SimulatedBusOptions o = Kind(kind);
    change(o);
    cases.push_back({what, o, parameter, code});
  };
  auto same = [](SimulatedBusOptions&) {};
  add("ISA, no card (status 0xFF)", BusKind::Isa, kDrvIsaStatusWrong, [](SimulatedBusOptions& o) { o.card = false; });
  add("ISA base 0", BusKind::Isa, kDrvIsaStatusWrong, same, 0);
  // The status port is at least two above the base, as base 0x306 with its status port in the
  // group from 0x308 shows. Here 0xFFFE + 2 is 0x10000, which no 16-bit port number can hold.
  add("ISA base past the last port", BusKind::Isa, kDrvIsaStatusWrong, same, 0xFFFE);
  add("PCI, no card", BusKind::Pci, kDrvPciPortInvalid, [](SimulatedBusOptions& o) { o.card = false; });
  add("PCI memory base register", BusKind::Pci, kDrvPciPortInvalid, [](SimulatedBusOptions& o) { o.pci.memory_bar = true; });
  add("ECR mirrors the DCR", BusKind::Ecp, kDrvEcpNoMode, [](SimulatedBusOptions& o) { o.ecp.ecr_mirrors_dcr = true; });
  add("LPT4", BusKind::Ecp, kDrvLptNotFound, same, 4);
  for (BusKind kind : kKinds) {
    add("access refused", kind, kDrvDeviceOpenFailed, same);
    add("grants refused", kind, kDrvDeviceOpenFailed, same);
    add("driver does not start", kind, kDrvServiceStartFailed, same);
    add("no port back end", kind, kDrvServiceOpenFailed, same);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", channel kind " << static_cast<int>(c.options.kind));
    portdrv::SimulatedBus& bus = Use(c.options);
    // These faults belong to the port layer of an installed bus, so they cannot be set through the
    // options. They are picked by the case's text, which must match the strings passed to add
    // exactly; a reworded case would run without its fault.
    const std::string what = c.what;
    if (what == "access refused") bus.hal().accessStatus = portdrv::STATUS_ACCESS_DENIED;
    if (what == "grants refused") bus.hal().refuseGrants = true;
    if (what == "driver does not start") bus.hal().startStatus = portdrv::STATUS_UNSUCCESSFUL;
    if (what == "no port back end") bus.hal().startStatus = portdrv::STATUS_NOT_SUPPORTED;
    // Zero is a real parameter here (the ISA base 0 case), so only negative values select the
    // bus's own.
    const int parameter = c.parameter >= 0 ? c.parameter : bus.ChannelParameter();
    EXPECT_EQ(VxeOpenCommonDriver(bus.ChannelKind(), parameter), c.code);
    EXPECT_EQ(VxeGetLastErrorCode(), c.code);
    // Taken right after the open, so the later comparison isolates the accesses of the calls that
    // follow.
    const uint64_t touched = bus.hal().accesses();
    // A refusal comes before any port is touched; so does the check of an ISA base of 0.
    const bool cardLookedAt = c.code == kDrvIsaStatusWrong || c.code == kDrvPciPortInvalid || c.code == kDrvEcpNoMode;
    // The LPT4 case falls under the strict half: its code is not among the three, so it must fail
    // with no access at all.
    EXPECT_TRUE(cardLookedAt || touched == 0u) << touched;
    EXPECT_TRUE(parameter != 0 || touched == 0u) << touched;
    // Nothing works on the channel, and nothing of it touches a port.
    uint8_t byte = 0;
    EXPECT_EQ(VxePutCharCommonDriver(kSync), kDrvTransmitFailed);
    EXPECT_EQ(VxeGetCharCommonDriver(&byte, 10), kDrvReceiveTimeout);
    EXPECT_EQ(VxeGetCheckCommonDriver(), 0);
    EXPECT_EQ(VxeSendBreakCommonDriver(), kDrvTransmitFailed);
    // Closing when the open failed counts as success, so callers need not track whether a channel
    // exists.
    EXPECT_EQ(VxeCloseCommonDriver(), kDrvOk);
    EXPECT_EQ(bus.hal().accesses(), touched);
    EXPECT_EQ(bus.hal().outsideGrant(), 0u);
    EXPECT_FALSE(portdrv::ServiceLoaded());
    EXPECT_TRUE(bus.ecp() == nullptr || bus.ecp()->dcr() == 0x0C);  // as before the open
  }
}

TEST_F(BusChannel, LptBasesFromTheEnvironmentOrTheSystemList) {
  char pattern[] = "/tmp/vxoparportXXXXXX";
  // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
  // array.
  const std::string folder = mkdtemp(pattern);
  std::filesystem::create_directories(folder + "/parport0");
  // The list gives decimal numbers and the first is the base: 888 is 0x378. The folder parport0
  // answers for LPT1, one less than the port number.
  std::ofstream(folder + "/parport0/base-addr") << "888\t1912\n";
  commdrv::Ecp.parportFolder = folder;
  unsetenv("VXO_LPT1");
  unsetenv("VXO_LPT2");
  EXPECT_EQ(commdrv::FindLptBase(1), 0x378u);
  EXPECT_EQ(commdrv::FindLptBase(2), 0u);  // a machine with one port
  // The environment value is read as hexadecimal without a prefix, unlike the decimal list.
  setenv("VXO_LPT2", "278", 1);
  EXPECT_EQ(commdrv::FindLptBase(2), 0x278u);
  // The whole string must be a usable number: a leading letter or sign and a trailing blank are
  // refused, and so is FFFF, although it is well-formed hexadecimal.
  for (const char* bad : {"x278", "-278", "FFFF", "278 "}) {
    setenv("VXO_LPT2", bad, 1);
    EXPECT_EQ(commdrv::FindLptBase(2), 0u) << bad;
  }
  unsetenv("VXO_LPT2");
  EXPECT_EQ(commdrv::FindLptBase(0), 0u);

  Use(Kind(BusKind::Ecp));  // the port at LPT1 only
  // With the variable cleared after Use, the LPT1 open below has only the system list to find its
  // base in.
  unsetenv("VXO_LPT1");
  EXPECT_EQ(VxeOpenCommonDriver(kChannelEcp, 2), kDrvLptNotFound);
  EXPECT_EQ(bus_->hal().accesses(), 0u);
  EXPECT_EQ(VxeOpenCommonDriver(kChannelEcp, 1), kDrvOk);  // 378 from the system list
  std::filesystem::remove_all(folder);
}

// Each card variant goes through a full cycle of open, send, check, receive and close, then must
// have its port released and the service unloaded.
TEST_F(BusChannel, OpensAcceptTheCardsAndMoveBytes) {
  struct Case {
    const char* what;
    SimulatedBusOptions options;
  };
  std::vector<Case> cases;
  for (BusKind kind : kKinds) cases.push_back({"plain", Kind(kind)});
  SimulatedBusOptions stale = Kind(BusKind::Isa);
  stale.isa.stale_byte = true;  // status 3, then 2 after the drain
  cases.push_back({"ISA with a byte waiting", stale});
  SimulatedBusOptions odd = Kind(BusKind::Isa);
  odd.isa.base = 0x306;  // the status port is in the next 8-port group
  cases.push_back({"ISA at 306", odd});
  SimulatedBusOptions plx = Kind(BusKind::Pci);
  plx.pci.vendor = 0x10B5;
  plx.pci.device = 0x906E;
  plx.pci.io_base = 0xE480;  // base register 0xE481
  cases.push_back({"PCI card 10B5/906E", plx});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    portdrv::SimulatedBus& bus = Use(c.options);
    ASSERT_EQ(Open(), kDrvOk);
    // The I/O marker in bit 0 of the base register must be stripped, so 0xE481 has to be kept as
    // 0xE480.
    EXPECT_TRUE(bus.pci() == nullptr || commdrv::Pci.base == c.options.pci.io_base);
    const uint8_t syncs[3] = {kSync, kSync, kSync};
    EXPECT_EQ(VxePutBlockCommonDriver(syncs, 3), kDrvOk);
    // The check reports waiting data without consuming it; all three echoes are still received
    // afterwards.
    EXPECT_EQ(VxeGetCheckCommonDriver(), 1);
    uint8_t echo[3] = {};
    EXPECT_EQ(VxeGetBlockCommonDriver(echo, 3, 1000), kDrvOk);
    EXPECT_EQ(std::vector<uint8_t>(echo, echo + 3), std::vector<uint8_t>(3, kSync));
    EXPECT_EQ(VxeGetCheckCommonDriver(), 0);
    EXPECT_EQ(VxeCloseCommonDriver(), kDrvOk);
    EXPECT_EQ(bus.hal().outsideGrant(), 0u);
    // Picks one port the open channel uses for each kind. For the card at 0xE480 that is 0xE4C0.
    const uint32_t port = bus.isa() ? c.options.isa.base : bus.pci() ? c.options.pci.io_base + 0x40u : 0x378u;
    EXPECT_FALSE(bus.hal().Holds(1, static_cast<uint16_t>(port)));  // given back
    EXPECT_FALSE(portdrv::ServiceLoaded());
  }
}

TEST_F(BusChannel, TimeOutsOnTheTick) {
  for (BusKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    Use(Kind(kind));
    ASSERT_EQ(Open(), kDrvOk);
    uint8_t byte = 0;
    // Equality rather than a range is possible because only the fake clock is measured.
    EXPECT_EQ(Took([&] { EXPECT_EQ(VxeGetCharCommonDriver(&byte, 100), kDrvReceiveTimeout); }), 100u);
    EXPECT_EQ(VxeGetLastErrorCode(), kDrvReceiveTimeout);
  }
  // Never ready to send.
  SimulatedBusOptions stuck = Kind(BusKind::Pci);
  stuck.pci.stuck_busy = true;
  Use(stuck);
  ASSERT_EQ(Open(), kDrvOk);
  EXPECT_EQ(Took([] { EXPECT_EQ(VxePutCharCommonDriver(kSync), kDrvTransmitFailed); }), 5000u);
  EXPECT_EQ(VxeGetLastErrorCode(), kDrvTransmitFailed);

  SimulatedBusOptions full = Kind(BusKind::Ecp);
  full.ecp.stuck_peripheral = true;
  Use(full);
  ASSERT_EQ(Open(), kDrvOk);
  // One byte more than the FIFO holds. The peripheral takes nothing, so the first fifo_depth bytes
  // fit and the last one has to wait out the send time-out.
  const std::vector<uint8_t> block(full.ecp.fifo_depth + 1, kSync);
  const uint32_t took =
      Took([&] { EXPECT_EQ(VxePutBlockCommonDriver(block.data(), static_cast<int>(block.size())), kDrvTransmitFailed); });
  EXPECT_GE(took, 5000u);  // the last byte's wait, after a few status reads for the others
  EXPECT_LT(took, 5100u);
  // The byte that found no room must not be pushed into the full FIFO.
  EXPECT_EQ(bus_->ecp()->lost(), 0u);
}

TEST_F(BusChannel, BreaksReachTheBoard) {
  for (BusKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    portdrv::SimulatedBus& bus = Use(Kind(kind));
    ASSERT_EQ(Open(), kDrvOk);
    EXPECT_EQ(VxeSendBreakCommonDriver(), kDrvOk);
    // Only the accessor for the installed kind returns a card; the others give null.
    const uint32_t breaks = bus.isa() ? bus.isa()->breaks() : bus.pci() ? bus.pci()->breaks() : bus.ecp()->breaks();
    EXPECT_EQ(breaks, 1u);
    if (bus.ecp()) {
      // The mask drops the two low bits, which report FIFO full and empty and vary with traffic.
      // In 0x74 the top three bits are 011, the ECP mode.
      EXPECT_EQ(bus.ecp()->ecr() & 0xFC, 0x74);  // back in ECP mode
      EXPECT_EQ(bus.ecp()->last_strobe_ms(), 1u);
    }
  }
}

TEST_F(BusChannel, EcpReceiveAfterASendWaitsForTheFifoToEmpty) {
  portdrv::SimulatedBus& bus = Use(Kind(BusKind::Ecp));
  ASSERT_EQ(Open(), kDrvOk);
  // Enough bytes that some are still in the FIFO when the receive begins. Turning the port round
  // before they drain would lose them, which the echo comparison and lost() would show.
  const std::vector<uint8_t> syncs(40, kSync);
  ASSERT_EQ(VxePutBlockCommonDriver(syncs.data(), static_cast<int>(syncs.size())), kDrvOk);
  EXPECT_GT(bus.ecp()->fifo_count(), 0u);  // still on its way
  std::vector<uint8_t> echo(40);
  EXPECT_EQ(VxeGetBlockCommonDriver(echo.data(), 40, 1000), kDrvOk);
  EXPECT_EQ(echo, syncs);
  EXPECT_EQ(bus.ecp()->lost(), 0u);
}

TEST_F(BusChannel, EcpStopByteThatArrivesBeforeASendIsStillReceived) {
  portdrv::SimulatedBus& bus = Use(Kind(BusKind::Ecp));
  const uint8_t breakInstruction[2] = {0x24, 0x6C};
  bus.board().LoadImage(0xFE000000, breakInstruction, 2);
  // The program counter is set to the loaded instruction, so the 'g' sent below makes the board
  // stop at once and report it.
  bus.board().cpu().set_pc(0xFE000000);
  ASSERT_EQ(Open(), kDrvOk);
  ASSERT_EQ(VxePutCharCommonDriver('g'), kDrvOk);
  ASSERT_EQ(VxeGetCheckCommonDriver(), 1);  // the stop byte waits in the FIFO
  ASSERT_EQ(VxePutCharCommonDriver(kSync), kDrvOk);
  EXPECT_EQ(VxeGetCheckCommonDriver(), 1);
  uint8_t got[2] = {};
  EXPECT_EQ(VxeGetBlockCommonDriver(got, 2, 1000), kDrvOk);
  // The stop byte was in the FIFO before the sync was sent, so it must come out first; a send that
  // discarded waiting input would lose it.
  EXPECT_EQ(got[0], 0xFF);
  EXPECT_EQ(got[1], kSync);
  EXPECT_EQ(bus.ecp()->lost(), 0u);
}

TEST_F(BusChannel, OnlyTheOpeningThreadTouchesThePorts) {
  for (BusKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    portdrv::SimulatedBus& bus = Use(Kind(kind));
    ASSERT_EQ(Open(), kDrvOk);
    const uint64_t touched = bus.hal().accesses();
    std::thread other([] {
      uint8_t byte = 0;
      EXPECT_EQ(VxePutCharCommonDriver(kSync), kDrvTransmitFailed);
      EXPECT_EQ(VxeGetCharCommonDriver(&byte, 10), kDrvReceiveTimeout);
      EXPECT_EQ(VxeGetCheckCommonDriver(), 0);
      EXPECT_EQ(VxeSendBreakCommonDriver(), kDrvTransmitFailed);
      EXPECT_EQ(VxeCloseCommonDriver(), kDrvTransmitFailed);
    });
    // Joining first makes sure the other thread's calls are finished before the access count is
    // read.
    other.join();
    EXPECT_EQ(bus.hal().accesses(), touched);
    // The refused close left the channel open, so the opening thread can still send and then close
    // it.
    EXPECT_EQ(VxePutCharCommonDriver(kSync), kDrvOk);
    EXPECT_EQ(VxeCloseCommonDriver(), kDrvOk);
  }
}

}  // namespace
